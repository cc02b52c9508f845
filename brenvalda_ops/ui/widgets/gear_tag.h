#pragma once

// A small coloured tag of a list row.

#include <QColor>
#include <QLabel>
#include <QWidget>

class GearTag : public QLabel {
    Q_OBJECT
public:
    GearTag(const QString& text, const QColor& colour, QWidget* parent = nullptr);
    QString tagText() const { return text_; }
    QColor colour() const { return colour_; }

private:
    QString text_;
    QColor colour_;
};
