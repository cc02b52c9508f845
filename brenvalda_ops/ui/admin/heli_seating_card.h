#pragma once

// The helicopter editor's "Seating per activity": where the loadsheet seats each crew role of
// an activity, per cabin configuration.

#include <QList>
#include <QWidget>

class Activity;
class Helicopter;
class Repo;
struct HeliConfig;

class HeliSeatingCard : public QWidget {
    Q_OBJECT
public:
    // The chosen activity, configuration and role are kept per helicopter while the store lives,
    // so that the card, rebuilt with its page after each change, stays where the user left it.
    HeliSeatingCard(Repo& repo, const Helicopter& helicopter, QWidget* parent = nullptr);

private:
    void fill();
    QWidget* menus(const QList<Activity>& eligible, const QList<HeliConfig>& configs, const QString& activityId, const QString& configId);

    Repo& repo_;
    QString heliId_;
    QWidget* content_ = nullptr;
};
