#pragma once

// The administration page of one person: names, home base, roles and roster categories, the
// terminal and account switches, the page and function rights, contacts, private details and
// the login (new password, sign-out everywhere) and the removal. Every control writes its own
// field at once through the store; the login calls go to the company server.

#include "ui/widgets/people_services.h"
#include "util/json.h"

#include <QCoroTask>
#include <QWidget>

class RepoBuilder;

class PersonAdmin : public QWidget {
    Q_OBJECT
public:
    PersonAdmin(PeopleServices services, QString userId, QWidget* parent = nullptr);

    RepoBuilder* builder() const { return builder_; }

    // The login flows, as their buttons run them.
    QCoro::Task<> setPassword();
    QCoro::Task<> logoutAll();
    QCoro::Task<> removePerson();

private:
    QWidget* build();
    void write(const QString& key, Json value);

    PeopleServices services_;
    QString userId_;
    RepoBuilder* builder_;
};
