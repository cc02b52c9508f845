/*
 * Brings a sign-in link or a new login to a person by e-mail, over one of two routes chosen by the
 * server's info answer. On yes, a post lets the server send the message itself; on no,
 * openSignInLinkInMailApp posts for a link, builds the text and a mailto URL from the answer and
 * opens it. The posts and the info call go through tryCall, so their failures come back as values
 * that can be shown. The coroutines keep no shared state: they hold their services by value and
 * watch the widget through a QPointer.
 */
#include "ui/widgets/link_opener.h"
#include "ui/widgets/sign_in_mail.h"

#include "model/json_members.h"
#include "model/lookups.h"
#include "model/people_rules.h"
#include "services/api_client.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "ui/widgets/sign_in_qr.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/server_call.h"

#include <QPointer>
#include <QRandomGenerator>

namespace {

// An answer without a usable "minutes" counts as 15, the same number sendLoginByMail names in its
// question before any answer exists.
int signInMailMinutes(const JsonObject& o)
{
    return JsonMembers::whole<int>(o, "minutes").value_or(15);
}

// The people screens that send these always have a store.
bool signInMailOpen(const PeopleServices& s, const QUrl& url) { return s.repo && LinkOpener::open(*s.repo, url); }

// Null without a session, so callers test the result before the first request. The shared pointer
// they keep holds the client alive while a request is waiting.
std::shared_ptr<ApiClient> signInMailClient(const PeopleServices& s) { return s.session ? s.session->client() : nullptr; }

} // namespace

bool canEmailSignInLink(const std::optional<Person>& viewer, const Person& person)
{
    return PeopleRules::canMailSignInLink(viewer, person);
}

// The empty strings in the list become blank lines when joined. A first name of " Ana " greets
// with "Hello Ana,", while one of spaces only is empty after trimming and falls back to the full
// name.
QString signInMailText(const Person& person, const JsonObject& answer)
{
    const QString first = person.firstName().trimmed();
    const QString server = JsonMembers::stringOr(answer, "server");
    return QStringList{
        QStringLiteral("Hello ") + (first.isEmpty() ? person.fullName() : first) + u',',
        QString(),
        QStringLiteral("here is your link to sign in to Brenvalda Ops:"),
        JsonMembers::stringOr(answer, "link"),
        QString(),
        QStringLiteral("It signs you in as @") + JsonMembers::stringOr(answer, "username") + QStringLiteral(" on ") + server +
            QStringLiteral(", works once and expires in ") + QString::number(signInMailMinutes(answer)) +
            QStringLiteral(" minutes. Open it on the device you want to use. In the app you can also paste it under \"Sign in "
                           "with a link\" on the sign-in screen."),
        QStringLiteral("After signing in, choose your own password under Profile > Change password."),
        QString(),
        QStringLiteral("Install the app: ") + server + QStringLiteral("/download"),
    }
        .join(u'\n');
}

// Encoding each part keeps its own signs from being read as URL syntax: a line break in the text
// becomes %0A and an & becomes %26, which would otherwise end the body. The string is complete and
// encoded before QUrl sees it, hence the strict mode.
QUrl signInMailto(const QString& to, const QString& text)
{
    const auto enc = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    return QUrl(QStringLiteral("mailto:") + enc(to) + QStringLiteral("?subject=") + enc(QStringLiteral("Brenvalda Ops: your sign-in link")) +
                    QStringLiteral("&body=") + enc(text),
                QUrl::StrictMode);
}

// The alphabet leaves out i, l, o, I, O, 0 and 1, which gives 23 + 24 + 8 = 55 characters.
// bounded(55) draws 0 to 54, so the index stays inside the string; taking the bound from size()
// keeps this true when the alphabet changes. A character may occur more than once.
QString generatePassword()
{
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString out;
    for (int i = 0; i < 10; ++i) out += alphabet[int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
    return out;
}

// Only a real boolean true counts as yes. A missing member or the text "true" gives no, since the
// kind is tested before the value is read.
QCoro::Task<bool> serverSendsEmail(std::shared_ptr<ApiClient> client)
{
    if (!client) co_return false;
    const CallResult<JsonObject> info = co_await tryCall(client->info());
    if (!info) co_return false;
    const Json* email = info->if_contains("email");
    co_return email && email->is_bool() && email->as_bool();
}

QCoro::Task<bool> openSignInLinkInMailApp(QWidget* context, PeopleServices services, Person person)
{
    // Must be made before the first co_await: the widget can be deleted while the answer is
    // awaited, and the bare context pointer would not show it.
    QPointer<QWidget> self(context);
    const std::shared_ptr<ApiClient> client = signInMailClient(services);
    if (!client) co_return false;
    // The id is percent-encoded so that a slash or question mark in it stays within its own path
    // segment.
    const CallResult<JsonObject> link = co_await tryCall(client->postJson(
        QStringLiteral("/api/admin/users/") + QString::fromLatin1(QUrl::toPercentEncoding(person.id())) + QStringLiteral("/mail-app-link"),
        JsonObject()));
    if (!link) {
        if (self) showMessage(self, link.errorOr(QStringLiteral("Could not open the e-mail app")), {.error = true});
        co_return false;
    }
    // From here on the widget is needed for messages, so a closed page ends the work before the
    // e-mail program opens.
    if (!self) co_return false;
    const JsonObject& answer = *link;
    const QUrl mail = signInMailto(JsonMembers::stringOr(answer, "to"), signInMailText(person, answer));
    if (!signInMailOpen(services, mail)) {
        showMessage(self, QStringLiteral("No e-mail app found on this device"), {.error = true});
        co_return false;
    }
    showMessage(self, QStringLiteral("Your e-mail app is open. Send the message within ") + QString::number(signInMailMinutes(answer)) +
                          QStringLiteral(" minutes."));
    co_return true;
}

// Asks first, with a text that fits the route: a one-time link leaves the password as it is, while
// the server's login mail replaces it. The person is looked up by id because the link route needs
// the name for the question and the greeting.
QCoro::Task<bool> sendLoginByMail(QWidget* context, PeopleServices services, QString userId, QString email)
{
    QPointer<QWidget> self(context);
    const std::shared_ptr<ApiClient> client = signInMailClient(services);
    const std::optional<Person> person = services.repo ? Lookups::person(*services.repo, userId) : std::nullopt;
    // Starts as true so that a missing client or an unknown person takes the lower route. Without
    // a client, the steps there throw and the user gets a message instead of silence.
    bool serverMails = true;
    if (client && person) serverMails = co_await serverSendsEmail(client);
    if (client && person && !serverMails) {
        if (!self) co_return false;
        const bool go = co_await confirm(self, QStringLiteral("Send a sign-in link to ") + email + u'?',
                                         QStringLiteral("Your e-mail app opens with a message holding a one-time link that signs ") +
                                             person->fullName() +
                                             QStringLiteral(" in. It works once, for 15 minutes. The password does not change."),
                                         QStringLiteral("Open e-mail app"));
        // The question is awaited too, so both the reply and the widget are tested again before
        // anything is sent.
        if (!go || !self) co_return false;
        const bool opened = co_await openSignInLinkInMailApp(self, services, *person);
        if (opened && services.sync) co_await services.sync->syncNow();
        co_return opened;
    }
    if (!self) co_return false;
    const bool go = co_await confirm(self, QStringLiteral("Send the login to ") + email + u'?',
                                     QStringLiteral("A new password is made and e-mailed with the username. Any older password stops working."),
                                     QStringLiteral("Send"));
    if (!go || !self) co_return false;
    // The lambda refers to locals of this coroutine, which stay alive because tryCall is awaited
    // here. A throw in the post skips the synchronisation, and both steps give one result.
    const auto steps = [&]() -> QCoro::Task<> {
        // Thrown inside the coroutine, so tryCall catches it. It is no refusal by a server, so
        // refusalOr below shows the text about the missing connection.
        if (!client) throw std::runtime_error("no server");
        co_await client->postJson(QStringLiteral("/api/admin/users/") + QString::fromLatin1(QUrl::toPercentEncoding(userId)) +
                                      QStringLiteral("/send-login"),
                                  JsonObject());
        if (services.sync) co_await services.sync->syncNow();
    };
    const CallResult<void> sent = co_await tryCall(steps);
    if (!sent) {
        if (self) showMessage(self, sent.refusalOr(QStringLiteral("Sending needs a connection to the server")), {.error = true});
        co_return false;
    }
    if (self) showMessage(self, QStringLiteral("Login sent to ") + email);
    co_return true;
}

QCoro::Task<> sendEmailSignInLink(QWidget* context, PeopleServices services, Person person)
{
    QPointer<QWidget> self(context);
    const std::shared_ptr<ApiClient> client = signInMailClient(services);
    if (!client) co_return;
    const bool serverMails = co_await serverSendsEmail(client);
    // A server that cannot be reached also counts as one that sends no e-mail. The other route
    // then makes its own request and reports the failure if that one breaks off too.
    if (!serverMails) {
        if (self) co_await openSignInLinkInMailApp(self, services, person);
        co_return;
    }
    const CallResult<JsonObject> sent = co_await tryCall(client->postJson(
        QStringLiteral("/api/admin/users/") + QString::fromLatin1(QUrl::toPercentEncoding(person.id())) + QStringLiteral("/email-link"),
        JsonObject()));
    // Tested before the result, because both the failure and the success message need the widget.
    if (!self) co_return;
    if (!sent) {
        showMessage(self, sent.errorOr(QStringLiteral("Needs a connection to the server")), {.error = true});
        co_return;
    }
    showMessage(self, QStringLiteral("Sign-in link sent to ") + JsonMembers::stringOr(*sent, "to") + QStringLiteral(". It works once, for ") +
                          QString::number(signInMailMinutes(*sent)) + QStringLiteral(" minutes."));
}
