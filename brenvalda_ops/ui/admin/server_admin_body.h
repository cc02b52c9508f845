#pragma once

// The server page of the administration: the server in use and its versions, the creators'
// act-as-all-roles switch, and the creators' server cards (settings, server group, partners).

#include "services/api_client.h"
#include "ui/widgets/people_services.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;
class RepoBuilder;
class UiPrefs;

class QUrl;

class ServerAdminBody : public QWidget {
    Q_OBJECT
public:
    ServerAdminBody(PeopleServices services, UiPrefs* prefs = nullptr, QWidget* parent = nullptr);

    // "Not reachable right now", the three lines, or empty while loading or without a client.
    QString infoLine() const { return info_; }

Q_SIGNALS:
    void infoLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* build();
    QCoro::Task<> loadInfo();
    // Makes the creator's server cards once, and shows them only to a creator with a server.
    void placeCards();

    PeopleServices services_;
    UiPrefs* prefs_;
    bool started_ = false;
    bool infoDone_ = false;
    QString info_;
    RepoBuilder* builder_ = nullptr;
    QWidget* cards_ = nullptr;
    bool cardsMade_ = false;
};
