#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

// A small rounded label filled with the colour, its text black or white to read on it.
class MxPill : public QLabel {
    Q_OBJECT
public:
    MxPill(const QColor& colour, const QString& text, QWidget* parent = nullptr);
    QColor colour() const { return colour_; }

private:
    QColor colour_;
};
