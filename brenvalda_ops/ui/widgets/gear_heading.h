#pragma once

// A small section heading of a list, with a count.

#include <QColor>
#include <QLabel>
#include <QWidget>

class GearHeading : public QWidget {
    Q_OBJECT
public:
    GearHeading(const QString& title, int count, const QColor& colour, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* title_;
    QLabel* count_;
};
