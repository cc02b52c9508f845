#pragma once

// While the signed-in person has an unread mission of the operation centre, a full-window
// alert lies over the pages with the mission's card and one button, "Read". It follows the
// store: a read mark from another device, a closed mission or signing out takes it away.

#include "comms/comms.h"

#include <QList>
#include <QWidget>

class Repo;
class RepoBuilder;

namespace MissionAlerts {
// The operation-centre missions the signed-in person has not read yet.
QList<ChatMessage> unread(const Repo& repo);
} // namespace MissionAlerts

class MissionAlert : public QWidget {
    Q_OBJECT
public:
    MissionAlert(Repo& repo, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* build();
    void read();

    Repo& repo_;
    RepoBuilder* builder_;
};
