#pragma once

// The helicopter editor's "Seating per activity": where the loadsheet seats each crew role of
// an activity, per cabin configuration.

#include <QWidget>

class Repo;
class Helicopter;

class HeliSeatingCard : public QWidget {
    Q_OBJECT
public:
    HeliSeatingCard(Repo& repo, const Helicopter& helicopter, QWidget* parent = nullptr);
    // The chosen activity, configuration and role are kept per helicopter while the program runs,
    // so that the card, rebuilt with its page after each change, stays where the user left it.
    static void forgetChoices();

private:
    void fill();

    Repo& repo_;
    QString heliId_;
    QWidget* content_ = nullptr;
};
