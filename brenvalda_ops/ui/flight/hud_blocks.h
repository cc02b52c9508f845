#pragma once

// Two plain pieces the flight screens share: a notice box in the warning colour and a small
// section title in the primary colour.

#include <QFrame>

class HudNotice : public QFrame {
    Q_OBJECT
public:
    // symbol: a Material icon name.
    HudNotice(const QString& symbol, const QString& text, QWidget* parent = nullptr);
};

class HudSectionTitle : public QWidget {
    Q_OBJECT
public:
    HudSectionTitle(const QString& symbol, const QString& text, QWidget* parent = nullptr);
};
