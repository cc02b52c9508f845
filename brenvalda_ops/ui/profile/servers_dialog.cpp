/*
 * Shows the server addresses this installation knows and adds another once that server has
 * answered. The constructor builds the fixed widgets once; redraw() refills just the list, reading
 * the session and its pool afresh. Adding runs as a coroutine: the address is checked for
 * encryption before any request goes out, the server's information is awaited, its data id is
 * compared with ours, and then the session takes the address. The session keeps the addresses,
 * while rows_ records what was last drawn.
 */
#include "ui/profile/servers_dialog.h"

#include "services/api_client.h"
#include "services/repo.h"
#include "services/server_pool.h"
#include "services/session.h"
#include "ui/profile/profile_parts.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/server_call.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// Asked twice for one address: first with both ids unknown, so that the encryption rule alone
// decides before anything is sent, then with the ids once the server has answered.
QString serverAddRefusal(const QString& normalized, const std::optional<QString>& theirs, const std::optional<QString>& ours)
{
    // The session's token goes to every listed server: only encrypted addresses (or this
    // computer) that hold this same data set are added.
    if (!ApiClient::isSecureUrl(QUrl(normalized))) return QStringLiteral("Only https addresses can be added: ") + normalized;
    // The ids are compared only when both are known and ours is not empty. A server that names no
    // id comes in as an empty string, not as nullopt: theirs "" against ours "b" is refused just
    // as "a" against "b" is.
    if (theirs && ours && !ours->isEmpty() && *theirs != *ours)
        return QStringLiteral("This server holds the data of another installation: ") + normalized;
    return {};
}

ServersDialog::ServersDialog(Session& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setWindowTitle(QStringLiteral("Servers"));
    setObjectName(QStringLiteral("servers-dialog"));
    auto* col = new QVBoxLayout(this);
    // The addresses get a widget and layout of their own, so that redraw() can empty them without
    // touching the input and the status line below.
    auto* list = new QWidget;
    list->setFixedWidth(420);
    list_ = new QVBoxLayout(list);
    list_->setContentsMargins(0, 0, 0, 0);
    col->addWidget(list);
    col->addSpacing(8);
    col->addWidget(ProfileParts::text(QStringLiteral("Add a server address"), "small"));
    input_ = new QLineEdit;
    input_->setObjectName(QStringLiteral("servers-input"));
    // The company's cloud server shows how an address is written.
    input_->setPlaceholderText(session_.cloudServer().isEmpty() ? QStringLiteral("https://") : session_.cloudServer());
    input_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    col->addWidget(input_);
    status_ = ProfileParts::text(QString(), "small");
    status_->setObjectName(QStringLiteral("servers-status"));
    status_->hide();
    col->addWidget(status_);
    auto* buttons = new QDialogButtonBox;
    auto* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    auto* test = buttons->addButton(QStringLiteral("Test and add"), QDialogButtonBox::ActionRole);
    test->setObjectName(QStringLiteral("servers-test"));
    test->setProperty("filled", true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The returned task is dropped here; a QCoro task starts at once and runs on to its end
    // without its handle.
    connect(test, &QPushButton::clicked, this, [this] { testAndAdd(); });
    col->addWidget(buttons);
    redraw();
}

void ServersDialog::redraw()
{
    // takeAt() gives up the layout item but does not delete its widget, so both are deleted here.
    // For a spacing item widget() is null, which delete accepts.
    while (QLayoutItem* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rows_.clear();
    const std::shared_ptr<ServerPool>& pool = session_.serverPool();
    // The pool's current server wins, then the session's own address; "-" stands when neither is
    // known.
    const QString inUse = pool && !pool->current().isEmpty() ? pool->current() : session_.serverAddress().value_or(QStringLiteral("-"));
    auto* using_ = ProfileParts::text(QStringLiteral("In use: ") + inUse);
    using_->setObjectName(QStringLiteral("servers-in-use"));
    list_->addWidget(using_);
    list_->addSpacing(8);
    list_->addWidget(ProfileParts::text(QStringLiteral("The app tries these in turn; the cloud server is always last:")));
    const QStringList extras = session_.extraServers();
    // An address keeps the place where it first came up, since rows_ is searched before each
    // addition. Pool a, b, extras b, c and cloud server c give the rows a, b, c.
    auto add = [&](const QString& address) {
        if (address.isEmpty() || rows_.contains(address)) return;
        rows_ << address;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("servers-row"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(ProfileParts::text(address), 1);
        // Only this device's own addresses go again.
        if (extras.contains(address)) {
            auto* remove = new QToolButton;
            remove->setIcon(materialIcon(QStringLiteral("close")));
            remove->setObjectName(QStringLiteral("servers-remove-") + address);
            remove->setToolTip(QStringLiteral("Remove"));
            remove->setAutoRaise(true);
            connect(remove, &QToolButton::clicked, this, [this, address] {
                session_.removeServer(address);
                // redraw() deletes the very button whose click is being handled, so it waits for
                // the event loop. With the dialog as context, the call is dropped if the dialog
                // goes first.
                QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
            });
            h->addWidget(remove);
        }
        list_->addWidget(row);
    };
    // The pool's servers, then this device's extra ones, then the company's cloud server.
    if (pool)
        for (const QString& a : pool->urls()) add(a);
    else if (session_.serverAddress())
        add(*session_.serverAddress());
    for (const QString& a : extras) add(a);
    add(session_.cloudServer());
}

void ServersDialog::showStatus(const QString& text)
{
    status_->setText(text);
    status_->show();
}

QCoro::Task<> ServersDialog::testAndAdd()
{
    const QString typed = input_->text().trimmed();
    if (typed.isEmpty()) co_return;
    const QString normalized = ApiClient::normalize(typed);
    if (const QString refused = serverAddRefusal(normalized, std::nullopt, std::nullopt); !refused.isEmpty()) {
        showStatus(refused);
        co_return;
    }
    // The dialog may be deleted while the answer is awaited. The pointer is then null, and no
    // member may be touched after the wait until that has been checked.
    QPointer<ServersDialog> self(this);
    Session& session = session_;
    const CallResult<JsonObject> info = co_await tryCall(session.serverInfo(typed));
    if (!self) co_return;
    if (!info) {
        showStatus(QStringLiteral("Server not reachable: ") + normalized);
        redraw();
        co_return;
    }
    const Json* dataId = info->if_contains("dataId");
    // A missing id, or one that is not a string, becomes the empty string and goes through the
    // comparison as such.
    const QString theirs = dataId && dataId->is_string() ? toQString(dataId->as_string()) : QString();
    if (const QString refused = serverAddRefusal(normalized, theirs, session.repo().metaText(QStringLiteral("dataId"))); !refused.isEmpty()) {
        showStatus(refused);
        co_return;
    }
    const QString added = session.addServer(typed);
    // The input is emptied on success alone; after a refusal or a failed call the typed text stays
    // for correction.
    input_->clear();
    const Json* name = info->if_contains("name");
    showStatus(QStringLiteral("Added ") + added + QStringLiteral(" (") +
               (name && name->is_string() ? toQString(name->as_string()) : QStringLiteral("server")) + u')');
    redraw();
}
