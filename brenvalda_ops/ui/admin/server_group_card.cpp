/*
 * Lists the servers that share the data and shows how to pair another one. load() fetches the
 * group, stores the answer or the error, and calls rebuild(), which throws the whole card away and
 * draws it again from those two members. addServer() asks the server for a pairing code and opens
 * a dialog with the command and the code; closing that dialog loads the list again. Both calls are
 * coroutines that check after waiting whether the card still exists.
 */
#include "ui/admin/server_group_card.h"

#include "model/json_members.h"
#include "services/admin_api.h"
#include "ui/admin/admin_cards.h"
#include "ui/widgets/accessibility.h"
#include "ui/theme/hud.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Selectable with the mouse, so that the command and the code can be copied by hand; mono picks
// the system's fixed-width font.
QLabel* serverGroupCardSelectable(const QString& text, bool mono)
{
    auto* l = new QLabel(text);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setWordWrap(true);
    if (mono) l->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return l;
}

// The browser gets a short-lived ticket for the folder list, never the session token.

} // namespace

ServerGroupCard::ServerGroupCard(std::shared_ptr<ApiClient> client, QWidget* parent) : QWidget(parent), client_(std::move(client))
{
    setObjectName(QStringLiteral("server-group-card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Draws the card before any answer exists; the request itself waits for the first show.
    rebuild();
}

void ServerGroupCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later show events do not fetch again; after the first, the list is renewed by the refresh
    // button or by closing the pairing dialog.
    if (started_) return;
    started_ = true;
    load();
}

// Tries the time with milliseconds, then without. Text that is no ISO time, such as "yesterday",
// comes back unchanged, so the row still shows what the server sent. The result carries day, month
// and time but no year.
QString ServerGroupCard::lastSeenText(const QString& text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) return text;
    return toLocal(t).toString(QStringLiteral("dd.MM. HH:mm"));
}

QCoro::Task<> ServerGroupCard::load()
{
    QPointer<ServerGroupCard> self(this);
    CallResult<JsonObject> fetched = co_await tryCall(client_->getJson(QStringLiteral("/api/admin/cluster")));
    // The card may have been destroyed during the call, and everything below uses its members.
    if (!self) co_return;
    // A success clears the previous error. A failure leaves answer_ alone, so the last good list
    // is kept beside the new error.
    error_ = fetched ? std::nullopt : std::optional<QString>(fetched.error());
    if (fetched) answer_ = std::move(*fetched);
    rebuild();
    Q_EMIT loaded();
}

void ServerGroupCard::rebuild()
{
    // Deleting the old card also takes it out of the layout, together with its rows and buttons;
    // on the first call the pointer is null and nothing happens. No pointer to a widget inside the
    // card may be kept across a rebuild.
    delete content_;
    auto* refresh = iconButton(QStringLiteral("server-group-refresh"), QStringLiteral("refresh"), QStringLiteral("Refresh"));
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    auto* card = new SectionCard(QStringLiteral("Servers"),
                                 {.subtitle = QStringLiteral("Servers sharing the data. All of them work at the same time; when one goes away the apps move to another by themselves."),
                                  .icon = QStringLiteral("dns"), .trailing = refresh});
    content_ = card;
    layout()->addWidget(card);
    // Everything below reads *answer_, so the method must stop here while there is none. The
    // refresh button is already in place by then and allows another try.
    if (!AdminCards::ready(card, error_, answer_.has_value(), QStringLiteral("server-group-error"))) return;
    // Adds one server line to the card. The object name is passed in because it differs per row,
    // while the labels inside have the same names in every row.
    auto row = [card](const QString& icon, QColor colour, const QString& title, const QString& line, const QString& name) {
        auto* w = new QWidget;
        w->setObjectName(name);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 2, 0, 2);
        h->addWidget(new IconLabel(icon, 22, colour));
        auto* texts = new QVBoxLayout;
        auto* t = new QLabel(title);
        t->setObjectName(QStringLiteral("server-row-title"));
        texts->addWidget(t);
        auto* l = new QLabel(line);
        l->setObjectName(QStringLiteral("server-row-line"));
        l->setProperty("muted", true);
        texts->addWidget(l);
        h->addLayout(texts, 1);
        card->addWidget(w);
    };
    const JsonObject& a = *answer_;
    const Json* name = a.if_contains("name");
    // The display name is preferred, then the server's id, then "-".
    const QString own =
        name && name->is_string() ? toQString(name->as_string()) : JsonMembers::str(a, "serverId").value_or(QStringLiteral("-"));
    const Json* runs = a.if_contains("runsJobs");
    // Anything but a true boolean in "runsJobs", including a missing value, counts as standing by.
    row(QStringLiteral("check_circle"), Hud::green(), own + QStringLiteral(" (this server)"),
        runs && runs->is_bool() && runs->as_bool() ? QStringLiteral("Sends the e-mails and runs the automatic jobs")
                                                   : QStringLiteral("Ready to take over the automatic jobs"),
        QStringLiteral("server-self"));
    // Counts the rows shown, not the entries received, and numbers their object names. With an
    // object, a string and another object in the list, the string is skipped and the rows become
    // server-peer-0 and server-peer-1.
    int peers = 0;
    if (const Json* list = a.if_contains("peers"); list && list->is_array())
        for (const Json& p : list->as_array()) {
            if (!p.is_object()) continue;
            const JsonObject& peer = p.as_object();
            const Json* online = peer.if_contains("online");
            // A missing "online" or one that is not a boolean is shown as not reachable.
            const bool up = online && online->is_bool() && online->as_bool();
            const Json* peerName = peer.if_contains("name");
            const QString title = peerName && peerName->is_string() ? toQString(peerName->as_string())
                                                                    : JsonMembers::str(peer, "id").value_or(QStringLiteral("-"));
            QString line;
            // The two states use different members: "via" is read only for a connected peer,
            // "lastSeen" only for one that is away. Either may be missing, and the line then ends
            // after the state.
            if (up) {
                line = QStringLiteral("Connected");
                if (const Json* via = peer.if_contains("via"); via && via->is_string()) line += QStringLiteral(" via ") + toQString(via->as_string());
            } else {
                line = QStringLiteral("Not reachable");
                if (const Json* seen = peer.if_contains("lastSeen"); seen && seen->is_string())
                    line += QStringLiteral(" - last seen ") + lastSeenText(toQString(seen->as_string()));
            }
            row(up ? QStringLiteral("check_circle") : QStringLiteral("error_outline"),
                up ? Hud::green() : palette().color(QPalette::BrightText), title, line,
                QStringLiteral("server-peer-%1").arg(peers++));
        }
    // Also reached when "peers" is missing, is no list or holds no objects.
    if (peers == 0) card->addWidget(new QLabel(QStringLiteral("Only this server so far.")));
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add a server"));
    add->setObjectName(QStringLiteral("server-group-add"));
    connect(add, &QPushButton::clicked, this, [this] { addServer(); });
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch();
    card->bodyLayout()->addLayout(addRow);
}

QCoro::Task<> ServerGroupCard::addServer()
{
    QPointer<ServerGroupCard> self(this);
    const CallResult<JsonObject> reply = co_await tryCall(client_->postJson(QStringLiteral("/api/admin/cluster/pair-code"), JsonObject()));
    if (!self) co_return;
    // Without a code there is nothing to pair with, so the error is shown and no dialog opens.
    if (!reply) {
        showMessage(this, reply.error());
        co_return;
    }
    const JsonObject& answer = *reply;
    const Json* codeValue = answer.if_contains("code");
    // The code may come as text or as a number: "4821" and 4821 both show as 4821. A missing or
    // null code gives an empty string.
    const QString code = !codeValue || codeValue->is_null() ? QString()
                         : codeValue->is_string()          ? toQString(codeValue->as_string())
                                                           : QString::fromUtf8(JsonText::serialize(*codeValue));
    QString address;
    // Takes the first address the server names for itself; with no list or an empty one, the
    // address this app uses stands in.
    if (const Json* urls = answer.if_contains("urls"); urls && urls->is_array() && !urls->as_array().empty()) {
        const Json& first = urls->as_array()[0];
        address = first.is_string() ? toQString(first.as_string()) : QString::fromUtf8(JsonText::serialize(first));
    } else {
        address = client_->baseUrl();
    }
    // Used only for the text of the dialog; nothing here counts the time down.
    const int minutes = JsonMembers::whole<int>(answer, "minutes").value_or(15);

    auto* dialog = new AskDialog(this, QStringLiteral("Add a server"), QStringLiteral("Done"));
    dialog->setObjectName(QStringLiteral("server-pair-dialog"));
    // There is nothing to cancel once the code has been issued, so only "Done" remains.
    dialog->cancelButton()->hide();
    auto* box = new QWidget(dialog);
    auto* column = new QVBoxLayout(box);
    // Servers of a group talk over https only; a plain address cannot be paired with.
    if (!address.startsWith(QStringLiteral("https://"))) {
        auto* none = new QLabel(QStringLiteral("This server has no https address yet. Servers of a group connect only over https: "
                                               "give this server its public https address, then pair."));
        none->setObjectName(QStringLiteral("server-pair-no-https"));
        none->setWordWrap(true);
        column->addWidget(none);
    } else {
        column->addWidget(new QLabel(QStringLiteral("On the other computer, start the server once with:")));
        // The part in angle brackets is for the reader to replace; the address is put in ready to
        // use.
        auto* command = serverGroupCardSelectable(QStringLiteral("brenvalda-server --data <its data folder> --pair-with ") + address, true);
        command->setObjectName(QStringLiteral("server-pair-command"));
        column->addWidget(command);
        column->addSpacing(12);
        column->addWidget(new QLabel(QStringLiteral("and type this code when it asks (valid ") + QString::number(minutes) +
                                     QStringLiteral(" minutes, once):")));
        auto* codeRow = new QHBoxLayout;
        auto* codeLabel = serverGroupCardSelectable(code, false);
        codeLabel->setObjectName(QStringLiteral("server-pair-code"));
        QFont f = codeLabel->font();
        f = scaledFont(f, 2);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        codeLabel->setFont(f);
        codeRow->addWidget(codeLabel);
        auto* copy = new QToolButton;
        copy->setIcon(materialIcon(QStringLiteral("content_copy")));
        copy->setToolTip(QStringLiteral("Copy"));
        // The code is captured by value because the dialog stays open after this coroutine has
        // ended and its local variables are gone.
        connect(copy, &QToolButton::clicked, copy, [code] { QApplication::clipboard()->setText(code); });
        codeRow->addWidget(copy);
        codeRow->addStretch();
        column->addLayout(codeRow);
        column->addSpacing(12);
        auto* note = new QLabel(QStringLiteral("It copies all data from this server first, then both work at the same time and keep each other "
                                               "up to date. Type the code yourself: do not send it in a chat or an e-mail."));
        note->setWordWrap(true);
        column->addWidget(note);
    }
    dialog->setBody(box);
    // open() returns at once and nobody here keeps the dialog, so it has to delete itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ServerGroupCard> card(this);
    // Closing the dialog is the only sign that pairing may have happened, so the list is fetched
    // again however it was closed. A server that joins later appears after a refresh.
    connect(dialog, &QDialog::finished, this, [card] {
        if (card) card->load();
    });
    dialog->open();
}
