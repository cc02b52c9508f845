#pragma once

// The hidden page behind the logo: the company's motto.

#include <QWidget>

class Motto : public QWidget {
    Q_OBJECT
public:
    explicit Motto(QWidget* parent = nullptr);
    // Pushes the page over from.
    static bool open(const QWidget* from);
};
