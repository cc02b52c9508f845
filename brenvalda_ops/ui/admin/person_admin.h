#pragma once

// The administration page of one person: names, home base, roles and roster categories, the
// terminal and account switches, the page and function rights, contacts, private details and
// the login (new password, sign-out everywhere) and the removal. Every control writes its own
// field at once through the store; the login calls go to the company server.

#include "ui/widgets/people_services.h"
#include "util/json.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class AutoField;
class Person;
class RepoBuilder;
class SectionCard;
struct AutoFieldOptions;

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
    struct Rights;

    QWidget* build();
    std::function<void(const QString&, Json)> writer() const;
    static QString text(const Person& person, const char* key);
    static QString trimmed(const QString& typed);
    AutoField* textField(const char* key, const QString& label, const QString& value, AutoFieldOptions options,
                         std::function<QString(const QString&)> transform);
    QWidget* weightField(const Person& person);
    QWidget* homeBaseChoice(const Person& person);
    void addRoleTrees(SectionCard* card, const Person& person, const std::optional<Person>& viewer);
    QWidget* personCard(const Person& person, const std::optional<Person>& viewer, const Rights& rights);
    QWidget* accessCard(const Person& person, const std::optional<Person>& viewer, const Rights& rights);
    QWidget* typesCard(const Person& person);
    QWidget* contactsCard(const Person& person);
    QWidget* prefsCard(const Person& person);
    QWidget* loginCard(const Person& person, const Rights& rights);
    QWidget* loginButtons(const QString& username, const QString& privateEmail, const Rights& rights);
    void write(const QString& key, Json value);

    PeopleServices services_;
    QString userId_;
    RepoBuilder* builder_;
};
