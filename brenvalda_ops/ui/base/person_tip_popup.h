#pragma once

// The floating box of a person's card (person_card), shown next to their mark on a roster.

#include "model/person.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>

class PersonCard;
class Repo;

// The floating box around a card, shown next to a mark.
class PersonTipPopup : public QWidget {
    Q_OBJECT
public:
    PersonTipPopup(Repo& repo, const Person& person, const QStringList& lines, QWidget* parent = nullptr);

    PersonCard* card() const { return card_; }
    // Shows the popup below and to the right of a global position, kept on the screen.
    void showAt(QPoint global);

private:
    PersonCard* card_;
};
