#pragma once

// Logins and sign-in links sent by e-mail: by the server when it sends e-mail, else through the
// e-mail program of this computer with a ready message holding a one-time link.

#include "model/person.h"
#include "ui/widgets/people_services.h"
#include "util/json.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;

// Viewer known with the right to manage people, the person active and not deleted.
bool canEmailSignInLink(const std::optional<Person>& viewer, const Person& person);

// The message of the e-mail program: greeting, link, what it does, where to get the app.
QString signInMailText(const Person& person, const JsonObject& answer);
// "mailto:<to>?subject=…&body=…", each part encoded as one URI component.
QUrl signInMailto(const QString& to, const QString& text);

// 10 characters from 55 that cannot be mistaken for one another, from the system's secure source.
QString generatePassword();

// The server says it sends e-mail itself; any failure counts as no.
QCoro::Task<bool> serverSendsEmail(std::shared_ptr<ApiClient> client);
// Asks for a one-time link and opens the e-mail program with the message; true when it opened.
QCoro::Task<bool> openSignInLinkInMailApp(QWidget* context, PeopleServices services, Person person);
// The person's login by e-mail (or, without e-mail on the server, a sign-in link through the
// e-mail program), after asking; true when something went out.
QCoro::Task<bool> sendLoginByMail(QWidget* context, PeopleServices services, QString userId, QString email);
// The e-mail sign-in link of the person page.
QCoro::Task<> sendEmailSignInLink(QWidget* context, PeopleServices services, Person person);
