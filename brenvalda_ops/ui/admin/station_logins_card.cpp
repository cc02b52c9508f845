/*
 * Shows the shared logins of a kind of station and lets permitted people activate them, renew
 * their password or end their sessions. rows lists the stations, build draws them inside a
 * RepoBuilder from what the Repo holds, and the row buttons start the coroutines activate and
 * logoutAll, which ask the server through AdminApi. setOpen opens and closes the list and moves
 * the counter opening_ on; a coroutine compares it after a wait to learn whether the opening it
 * started from still lasts.
 */
#include "ui/admin/station_logins_card.h"

#include "line/line_terminal.h"
#include "model/base.h"
#include "model/helicopter.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/people_rules.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "services/admin_api.h"
#include "ui/theme/hud.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "util/counted.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// word is set into the text after both "per" and "the", so it must be a singular noun, here
// "helicopter" or "base". Terminals have their own wording in build, because their login opens one
// tab and does not sign for people on duty.
QString stationLoginsExplanation(const QString& word)
{
    return QStringLiteral("One login per ") + word +
           QStringLiteral(", signed in on as many devices as you like, so nobody signs in and out all day. It uses the data of the ") + word +
           QStringLiteral(", has no rights of its own and can sign only for the people on duty there; every such signature names the "
                          "person and the login, and is written to the Activity log. \"Log out all devices\" ends every session of a "
                          "login on the server, for example when a device is lost.");
}

} // namespace

StationLoginsCard::StationLoginsCard(PeopleServices services, bool helicopters, bool terminals, QWidget* parent)
    : QWidget(parent), services_(services), helicopters_(helicopters), terminals_(terminals)
{
    setObjectName(QStringLiteral("station-logins"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The Repo is dereferenced here and again in rows and build, so services must arrive with it
    // set. Only the session and the sync service can be filled in later.
    builder_ = new RepoBuilder(*services_.repo, [this] { return build(); });
    layout->addWidget(builder_);
}

void StationLoginsCard::setOpen(bool open)
{
    // Leaving early when nothing changes keeps the counter still, so a repeated setOpen(true) does
    // not silence an activation under way, and openChanged is sent only for a real change.
    if (open == open_) return;
    open_ = open;
    // Closing counts as well as opening. If activate starts at 1 and the card is then closed (2)
    // and opened again (3), open_ is true once more, but 3 is not 1, so the old result stays
    // hidden.
    ++opening_;
    builder_->rebuild();
    Q_EMIT openChanged(open_);
}

QList<StationRow> StationLoginsCard::rows() const
{
    // The account id is a prefix plus the station's own id: base "b1" gives "station-base-b1".
    // build looks the login up as a person under that id and logoutAll sends it to the server, so
    // the prefixes must match the ids of the accounts. activate sends body instead, which carries
    // the station's own id.
    QList<StationRow> out;
    const Repo& repo = *services_.repo;
    // Terminals out of use are asked for as well, so their logins can still be reached from here.
    if (terminals_)
        for (const LineTerminal& t : LineTerminalLookups::terminals(repo, {.includeInactive = true}))
            out.append({QStringLiteral("Terminal ") + t.name(), QStringLiteral("station-terminal-") + t.id(),
                        JsonObject{{"terminalId", toJson(t.id())}}});
    if (!terminals_ && !helicopters_)
        for (const Base& b : Lookups::bases(repo))
            out.append({QStringLiteral("Base ") + b.name(), QStringLiteral("station-base-") + b.id(), JsonObject{{"baseId", toJson(b.id())}}});
    if (helicopters_)
        for (const Helicopter& h : Lookups::helicopters(repo))
            out.append({h.label(), QStringLiteral("station-heli-") + h.id(), JsonObject{{"helicopterId", toJson(h.id())}}});
    return out;
}

QWidget* StationLoginsCard::build()
{
    Repo& repo = *services_.repo;
    const std::optional<Person> me = repo.signedInPerson();
    const bool creator = PeopleRules::canActivateStations(me);
    const bool manager = PeopleRules::canManageLogins(me);
    // The two rights are separate: a creator gets the password button, a manager the one that logs
    // devices out. With neither, the builder still has to return a widget, so it returns an empty
    // one.
    if (!creator && !manager) return new QWidget;
    const QString title = terminals_ ? QStringLiteral("Terminals logins") : helicopters_ ? QStringLiteral("Helicopter logins") : QStringLiteral("Base logins");
    const QString count = terminals_ ? QStringLiteral("terminals") : helicopters_ ? QStringLiteral("helicopters") : QStringLiteral("bases");
    // The rows are read before the test of open_, because the closed card shows their number too.
    const QList<StationRow> list = rows();
    auto* card = new SectionCard(title, {.subtitle = QString::number(list.size()) + u' ' + count, .icon = QStringLiteral("devices")});
    card->setObjectName(QStringLiteral("station-logins-card"));
    auto* header = new QPushButton(open_ ? materialIcon(QStringLiteral("expand_less")) : materialIcon(QStringLiteral("expand_more")), QString());
    header->setObjectName(QStringLiteral("station-logins-toggle"));
    header->setFlat(true);
    header->setAccessibleName(title);
    header->setAccessibleDescription(open_ ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    connect(header, &QPushButton::clicked, this, [this] { setOpen(!open_); });
    card->addWidget(header);
    if (!open_) return card;
    auto* explanation = new QLabel(
        terminals_ ? QStringLiteral("One login per terminal, signed in on as many devices as you like. It opens the Terminal tab at its own "
                                    "terminal to check in passengers and cargo, and has no other rights. The password is shown once when you "
                                    "activate it. \"Log out all devices\" ends every session of a login on the server, for example when a "
                                    "device is lost.")
                   : stationLoginsExplanation(helicopters_ ? QStringLiteral("helicopter") : QStringLiteral("base")));
    explanation->setWordWrap(true);
    explanation->setProperty("muted", true);
    card->addWidget(explanation);
    for (const StationRow& row : list) {
        const std::optional<Person> account = Lookups::person(repo, row.accountId);
        // The green mark needs an account that exists, has the station role and is active. The
        // buttons go by existence alone: an inactive account reads "not activated" while its
        // button says "New password".
        const bool activated = account && account->hasRole(UserRole::station) && account->active();
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("station-row-") + row.accountId);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 2, 0, 2);
        h->addWidget(activated ? new IconLabel(QStringLiteral("check_circle"), 22, Hud::green())
                               : new IconLabel(QStringLiteral("radio_button_unchecked"), 22));
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(row.title));
        auto* state = new QLabel(activated ? QStringLiteral("login ") + account->record().str(u"username").value_or(QString())
                                           : QStringLiteral("not activated"));
        state->setObjectName(QStringLiteral("station-state"));
        state->setProperty("muted", true);
        texts->addWidget(state);
        h->addLayout(texts, 1);
        if (account && manager) {
            auto* out = new QPushButton(QStringLiteral("Log out all devices"));
            out->setObjectName(QStringLiteral("station-logout"));
            out->setFlat(true);
            // The handler copies row, since list is a local of build and is gone by the time of a
            // click.
            connect(out, &QPushButton::clicked, this, [this, row] { logoutAll(row); });
            h->addWidget(out);
        }
        if (creator) {
            const bool existing = account.has_value();
            auto* act = new QPushButton(existing ? QStringLiteral("New password") : QStringLiteral("Activate"));
            act->setObjectName(QStringLiteral("station-activate"));
            connect(act, &QPushButton::clicked, this, [this, row, existing] { activate(row, existing); });
            h->addWidget(act);
        }
        card->addWidget(w);
    }
    return card;
}

QCoro::Task<> StationLoginsCard::activate(StationRow row, bool existing)
{
    QPointer<StationLoginsCard> self(this);
    const int opening = opening_;
    // The lambda refers to locals that live in the coroutine's frame across the waits. self is
    // tested first, because open_ and opening_ are members and cannot be read once the card is
    // destroyed.
    auto shown = [&] { return self && open_ && opening_ == opening; };
    // Only a login that exists can have devices signed in with its password, so a first activation
    // asks nothing.
    if (existing) {
        const bool yes = co_await confirm(this, QStringLiteral("New password for ") + row.title + QStringLiteral("?"),
                                          QStringLiteral("Every device signed in with this login is signed out and needs the new password."),
                                          QStringLiteral("New password"));
        if (!yes || !shown()) co_return;
    }
    // When no session was handed in, it is taken from the app on first use and kept in services_
    // for later calls. If the app cannot be found either, client stays null and the call ends with
    // the message below.
    if (!services_.session)
        if (AppServices* app = AppScope::of(this)) services_.session = &app->session(), services_.sync = &app->sync();
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    if (!client) {
        showMessage(this, QStringLiteral("Needs a connection to the server"), {.error = true});
        co_return;
    }
    const CallResult<JsonObject> made = co_await tryCall(AdminApi::makeStationLogin(client, row.body));
    // Only the destruction of the card ends the run here. By now the server may have made the
    // login, so a card that is merely closed still goes on to the sync; the messages and the
    // dialog depend on shown().
    if (!self) co_return;
    if (!made) {
        if (shown()) showMessage(this, made.refusalOr(QStringLiteral("Needs a connection to the server")), {.error = true});
        co_return;
    }
    const JsonObject& answer = *made;
    // build reads the accounts from the Repo, and this method does not write the answer there, so
    // the row depends on the sync to learn of the new login.
    if (services_.sync) co_await services_.sync->syncNow();
    if (!shown()) co_return;
    const QString password = JsonMembers::stringOr(answer, "password");
    auto* dialog = new AskDialog(this, row.title, QStringLiteral("Done"));
    dialog->setObjectName(QStringLiteral("station-credentials"));
    dialog->cancelButton()->hide();
    auto* box = new QWidget(dialog);
    auto* column = new QVBoxLayout(box);
    column->addWidget(new IconLabel(QStringLiteral("key"), 28));
    column->addWidget(new QLabel(QStringLiteral("Enter this once on each device. The password is not shown again.")));
    auto* lines =
        new QLabel(QStringLiteral("Username: ") + JsonMembers::stringOr(answer, "username") + QStringLiteral("\nPassword: ") + password);
    lines->setObjectName(QStringLiteral("station-credentials-lines"));
    lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(16);
    lines->setFont(mono);
    column->addWidget(lines);
    auto* copy = new QPushButton(QStringLiteral("Copy password"));
    copy->setObjectName(QStringLiteral("station-copy-password"));
    // The button holds its own copy of the password, because open() returns at once and the
    // coroutine's locals are gone while the dialog is still up.
    connect(copy, &QPushButton::clicked, copy, [password] { QApplication::clipboard()->setText(password); });
    column->addWidget(copy);
    dialog->setBody(box);
    // The dialog is a child of the card and not of the list that build returns, so a rebuild of
    // the list leaves it open. Closing it deletes it together with the label and the button that
    // hold the password.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // Sent as soon as the dialog is open, not when it is closed. A refused or abandoned activation
    // does not send it.
    Q_EMIT finished();
}

QCoro::Task<> StationLoginsCard::logoutAll(StationRow row)
{
    QPointer<StationLoginsCard> self(this);
    const int opening = opening_;
    auto shown = [&] { return self && open_ && opening_ == opening; };
    const bool yes = co_await confirm(this, QStringLiteral("Log ") + row.title + QStringLiteral(" out of all devices?"),
                                      QStringLiteral("Every device signed in with this login is signed out now. The password stays valid, "
                                                     "so the devices you still have can sign in again."),
                                      QStringLiteral("Log out all devices"));
    // Both a cancelled question and a card closed while it was open stop here, before the server
    // is asked anything.
    if (!yes || !shown()) co_return;
    if (!services_.session)
        if (AppServices* app = AppScope::of(this)) services_.session = &app->session(), services_.sync = &app->sync();
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    if (!client) {
        showMessage(this, QStringLiteral("Needs a connection to the server"), {.error = true});
        co_return;
    }
    const CallResult<int> out = co_await tryCall(AdminApi::logoutStationEverywhere(client, row.accountId));
    // From here on the method uses the card for messages, so this test has to come first; it
    // covers a destroyed card as well as a closed one. A card closed meanwhile gets neither the
    // result nor the refusal.
    if (!shown()) co_return;
    if (!out) {
        showMessage(this, out.refusalOr(QStringLiteral("Needs a connection to the server")), {.error = true});
        co_return;
    }
    // Zero is a success too: no session was there to end, so the message says that, and finished()
    // is sent as for any other count.
    const int ended = *out;
    showMessage(this, ended == 0 ? QStringLiteral("No device was signed in")
                                 : counted(ended, QStringLiteral("device")) +
                                       QStringLiteral(" signed out"));
    Q_EMIT finished();
}
