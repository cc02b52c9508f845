#pragma once

// A small section title in the primary colour.

#include <QWidget>

class HudSectionTitle : public QWidget {
    Q_OBJECT
public:
    HudSectionTitle(const QString& symbol, const QString& text, QWidget* parent = nullptr);
};
