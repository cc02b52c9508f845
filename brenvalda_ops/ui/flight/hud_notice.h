#pragma once

// A notice box in the warning colour.

#include <QFrame>

class HudNotice : public QFrame {
    Q_OBJECT
public:
    // symbol: a Material icon name.
    HudNotice(const QString& symbol, const QString& text, QWidget* parent = nullptr);
};
