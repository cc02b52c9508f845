#pragma once

// The shared logins of terminals, bases or helicopters: each station with the state of its
// login; a creator activates a login or gives it a new password (shown once), people managers
// and admins end every session of a login.

#include "ui/widgets/people_services.h"
#include "util/json.h"

#include <QCoroTask>
#include <QWidget>

class RepoBuilder;

struct StationRow {
    QString title;
    QString accountId;
    JsonObject body;
};

class StationLoginsCard : public QWidget {
    Q_OBJECT
public:
    // Base mode when both are false.
    StationLoginsCard(PeopleServices services, bool helicopters = false, bool terminals = false, QWidget* parent = nullptr);

    QList<StationRow> rows() const;
    QCoro::Task<> activate(StationRow row, bool existing);
    QCoro::Task<> logoutAll(StationRow row);
    bool isOpen() const { return open_; }
    void setOpen(bool open);

Q_SIGNALS:
    void finished();
    // The list was opened or closed (a page that rebuilds keeps the choice).
    void openChanged(bool open);

private:
    QWidget* build();

    PeopleServices services_;
    bool helicopters_;
    bool terminals_;
    bool open_ = false;
    // Counts openings: a result for a card closed meanwhile shows nothing.
    int opening_ = 0;
    RepoBuilder* builder_;
};
