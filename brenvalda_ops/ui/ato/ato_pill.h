#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

// A short text on a rounded background of the colour.
class AtoPill : public QLabel {
    Q_OBJECT
public:
    AtoPill(const QString& text, const QColor& colour, QWidget* parent = nullptr);
};
