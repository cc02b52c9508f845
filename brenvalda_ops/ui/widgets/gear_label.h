#pragma once

#include <QLabel>
#include <QWidget>

// A bold or muted small label.
QLabel* gearLabel(const QString& text, bool muted = false, QWidget* parent = nullptr);
