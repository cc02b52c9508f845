#pragma once

#include <QFrame>

// A frame with the card look. Cards are known to the style sheet by their class, so that
// neither a card nor what lies inside one is found by asking widgets for a property.
class CardFrame : public QFrame {
    Q_OBJECT
public:
    explicit CardFrame(QWidget* parent = nullptr) : QFrame(parent) {}
};
