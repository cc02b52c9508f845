#pragma once

#include <QFrame>

// A frame with the card look. Cards are known to the style sheet by their class, so that
// the rules for what lies inside a card find it by name and not by asking every parent of
// every label for a property.
class CardFrame : public QFrame {
    Q_OBJECT
public:
    explicit CardFrame(QWidget* parent = nullptr);
};
