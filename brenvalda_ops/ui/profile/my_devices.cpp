/*
 * Lists the sessions the server reports for the signed-in person and signs out one or all of the
 * others. load() fetches the list into sessions_ or a message into error_, and rebuild() draws
 * from these and busy_. Both kinds of sign-out go through run(), which blocks the buttons,
 * performs the request, shows its message and loads the list again, so a row disappears because
 * the server no longer reports it. After a wait the coroutines test a QPointer before they use the
 * screen.
 */
#include "ui/profile/my_devices.h"

#include "services/api_client.h"
#include "services/session.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/card_frame.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"
#include "model/json_members.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString devicesOffline = QStringLiteral("Needs a connection to the server");

} // namespace

// Works in whole minutes, rounded down: 119 seconds are 1 minute and read "just now", 120 seconds
// read "2 minutes ago", and 150 minutes read "2 hours ago". 13 days and 23 hours are 20100
// minutes, and 20100 / 1440 gives "13 days ago"; at 20160 minutes the date takes over. A time
// ahead of now gives a negative count and so also reads "just now".
QString sessionAgo(const QString& iso, const QDateTime& now)
{
    const QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (iso.isEmpty() || !at.isValid()) return QStringLiteral("unknown");
    const qint64 seconds = at.secsTo(now);
    const qint64 minutes = seconds / 60;
    if (minutes < 2) return QStringLiteral("just now");
    if (minutes < 60) return QString::number(minutes) + QStringLiteral(" minutes ago");
    if (minutes / 60 < 24) return QString::number(minutes / 60) + QStringLiteral(" hours ago");
    if (minutes / 1440 < 14) return QString::number(minutes / 1440) + QStringLiteral(" days ago");
    return toLocal(at).date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Zero gets its own sentence because the request can succeed with nothing to sign out.
QString endedDevicesText(int ended)
{
    if (ended == 0) return QStringLiteral("No other device was signed in");
    if (ended == 1) return QStringLiteral("1 device signed out");
    return QString::number(ended) + QStringLiteral(" devices signed out");
}

// refresh_ and content_ have to exist before the first rebuild(), which uses both. That first
// drawing shows the progress bar, as there is neither a list nor an error yet; load() then
// replaces it.
MyDevicesScreen::MyDevicesScreen(Session* session, std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent), session_(session), now_(std::move(now))
{
    setObjectName(QStringLiteral("my-devices"));
    if (!now_) {
        // The app's service clock, as the client keeps it.
        const ServiceClock* clock = session && session->client() ? session->client()->config().clock : nullptr;
        now_ = [clock] { return clock ? QDateTime::fromMSecsSinceEpoch(clock->nowMillis()) : QDateTime::currentDateTime(); };
    }
    auto* holder = new QWidget;
    content_ = new QVBoxLayout(holder);
    content_->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new PageScaffold(QStringLiteral("My devices"), holder);
    refresh_ = iconButton(QStringLiteral("devices-refresh"), QStringLiteral("refresh"), QStringLiteral("Refresh"));
    connect(refresh_, &QToolButton::clicked, this, [this] { load(); });
    scaffold->addAction(refresh_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    rebuild();
    load();
}

// A successful answer replaces the whole list and clears the error. A failure keeps the old
// sessions_, but rebuild() looks at error_ first, so the message is shown in place of the list
// until a later load succeeds.
QCoro::Task<> MyDevicesScreen::load()
{
    QPointer<MyDevicesScreen> self(this);
    std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client) {
        error_ = devicesOffline;
        rebuild();
        Q_EMIT loaded();
        co_return;
    }
    const CallResult<JsonObject> answer = co_await tryCall(client->getJson(QStringLiteral("/api/me/sessions")));
    if (!self) co_return;
    if (!answer) {
        error_ = answer.errorOr(devicesOffline);
    } else {
        // Entries that are no objects are dropped here because rebuild() calls as_object() on what
        // remains without testing it. An answer without a "sessions" array counts as an empty
        // list, not as an error.
        JsonArray list;
        if (const Json* s = answer->if_contains("sessions"); s && s->is_array())
            for (const Json& e : s->as_array())
                if (e.is_object()) list.push_back(e);
        sessions_ = std::move(list);
        error_.reset();
    }
    rebuild();
    Q_EMIT loaded();
}

// The common path of both sign-outs; action returns the message to show on success. It is taken by
// value so that the function and what it captured live in this coroutine's frame until the request
// has ended.
QCoro::Task<> MyDevicesScreen::run(std::function<QCoro::Task<QString>()> action)
{
    QPointer<MyDevicesScreen> self(this);
    busy_ = true;
    rebuild();
    const CallResult<QString> text = co_await tryCall(action);
    if (!self) co_return;
    // Reset before either way out, since the next rebuild() reads it to enable the buttons again.
    // On success that drawing comes from load(), on failure from the line after the message.
    busy_ = false;
    if (!text) {
        showMessage(this, text.errorOr(devicesOffline), {.error = true});
        rebuild();
        co_return;
    }
    showMessage(this, *text);
    co_await load();
}

// The question comes before run(), so the buttons are not blocked while it is open and a refusal
// changes nothing.
QCoro::Task<> MyDevicesScreen::logoutOthers()
{
    QPointer<MyDevicesScreen> self(this);
    std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client) co_return;
    const bool ok = co_await confirm(this, QStringLiteral("Log out all other devices?"),
                                     QStringLiteral("Every device except this one is signed out now. They can sign in again with your password."),
                                     QStringLiteral("Log out others"));
    if (!ok || !self) co_return;
    // Named first: GCC 12 destroys a lambda made inside a co_await operand twice.
    std::function<QCoro::Task<QString>()> action = [client]() -> QCoro::Task<QString> {
        const JsonObject answer = co_await client->postJson(QStringLiteral("/api/me/sessions/logout-others"), JsonObject{});
        // An answer without a usable "ended" count is treated as 0.
        co_return endedDevicesText(JsonMembers::whole<int>(answer, "ended").value_or(0));
    };
    co_await run(std::move(action));
}

// Draws one of three states, tested in this order: the error, the progress bar while no list has
// come, or the list. An empty list still gets the introduction and the button for all others,
// which is then disabled.
void MyDevicesScreen::rebuild()
{
    while (QLayoutItem* item = content_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    refresh_->setEnabled(!busy_);
    if (error_) {
        auto* hint = new EmptyHint(QStringLiteral("cloud_off"), *error_);
        hint->setObjectName(QStringLiteral("devices-error"));
        content_->addWidget(hint);
        return;
    }
    if (!sessions_) {
        auto* spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("devices-loading"));
        spinner->setRange(0, 0);
        spinner->setMaximumWidth(120);
        content_->addWidget(spinner, 0, Qt::AlignCenter);
        return;
    }
    auto* body = new PageBody(720);
    auto* intro = new QLabel(QStringLiteral("Where you are signed in. Not you? Log out the device and change your password."));
    intro->setWordWrap(true);
    intro->setProperty("small", true);
    body->addWidget(intro);
    bool anyOther = false;
    // Taken once, so that the ages in all rows are measured from the same moment.
    const QDateTime now = now_();
    for (const Json& e : *sessions_) {
        const JsonObject& s = e.as_object();
        const QString id = JsonMembers::text(s, "id");
        const Json* cur = s.if_contains("current");
        // Just a true boolean marks this device. With the member absent or of another type, the
        // session counts as another device and gets a sign-out button.
        const bool current = cur && cur->is_bool() && cur->as_bool();
        anyOther = anyOther || !current;
        QString device = JsonMembers::text(s, "device");
        if (device.isEmpty()) device = QStringLiteral("Unknown device");
        QStringList lines;
        if (current) lines << QStringLiteral("This device");
        lines << QStringLiteral("Last used ") + sessionAgo(JsonMembers::text(s, "lastSeen"), now);
        if (const QString ip = JsonMembers::text(s, "ip"); !ip.isEmpty()) lines << QStringLiteral("Address ") + ip;
        lines << QStringLiteral("Signed in ") + sessionAgo(JsonMembers::text(s, "created"), now);
        // Stays null for this device, so its row has no button at the end.
        QToolButton* out = nullptr;
        if (!current) {
            out = iconButton(QStringLiteral("device-logout"), QStringLiteral("logout"), QStringLiteral("Log out this device"));
            out->setEnabled(!busy_);
            std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
            connect(out, &QToolButton::clicked, this, [this, client, id] {
                if (!client) return;
                // The action captures the client and id by value and not the row, because run()
                // redraws the list before the request starts and the row is gone by then. The id
                // is percent-encoded to stay one path segment: "a/b" becomes "a%2Fb".
                run([client, id]() -> QCoro::Task<QString> {
                    co_await client->postJson(QStringLiteral("/api/me/sessions/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) +
                                                  QStringLiteral("/logout"),
                                              JsonObject{});
                    co_return QStringLiteral("Device signed out");
                });
            });
        }
        auto* row = new ListEntry(device, {.icon = current ? QStringLiteral("smartphone") : QStringLiteral("devices_other"),
                                           .subtitle = lines.join(QLatin1Char('\n')),
                                           .trailing = out});
        row->setObjectName(QStringLiteral("device-") + id);
        auto* card = new CardFrame;
        auto* cl = new QVBoxLayout(card);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->addWidget(row);
        body->addWidget(card);
    }
    auto* others = new QPushButton(materialIcon(QStringLiteral("logout")), QStringLiteral("Log out all other devices"));
    others->setObjectName(QStringLiteral("logout-other-devices"));
    // Needs at least one session that is not this device, besides no action being under way.
    others->setEnabled(!busy_ && anyOther);
    connect(others, &QPushButton::clicked, this, [this] { logoutOthers(); });
    body->addWidget(others);
    content_->addWidget(body);
}
