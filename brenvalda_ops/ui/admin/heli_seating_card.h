#pragma once

// The helicopter editor's "Seating per activity": where the loadsheet seats each crew role of
// an activity, per cabin configuration.

#include <QWidget>

class Repo;
class Helicopter;

class HeliSeatingCard : public QWidget {
    Q_OBJECT
public:
    // The chosen activity, configuration and role are kept per helicopter while the store lives,
    // so that the card, rebuilt with its page after each change, stays where the user left it.
    HeliSeatingCard(Repo& repo, const Helicopter& helicopter, QWidget* parent = nullptr);

private:
    void fill();

    Repo& repo_;
    QString heliId_;
    QWidget* content_ = nullptr;
};
