/*
 * Shows the signed-in person's identity card and lets them change it, and fills a dialog with
 * another person's card. In the section a coroutine asks the server and puts the answer in
 * status_, photos_ or error_, and rebuild() then draws the content again from those members. A new
 * status also goes to the window's card cache where there is one. The coroutines outlive the click
 * that started them, so after a wait they test a QPointer before they touch the section again.
 * settled() tells listeners that a load or change has finished, whether or not it succeeded.
 */
#include "ui/profile/id_card_section.h"

#include "model/json_members.h"
#include "services/api_client.h"
#include "services/card_cache.h"
#include "services/session.h"
#include "ui/profile/id_card_parts.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/tap_area.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// The frame is built once and stays; rebuild() replaces just what lies in content_. load() comes
// last because it can draw at once: without a client it calls rebuild() before its first wait, and
// that needs content_.
IdCardSection::IdCardSection(Session* session, QWidget* parent) : QWidget(parent), session_(session)
{
    setObjectName(QStringLiteral("id-card-section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new SectionCard(QStringLiteral("Identity card"),
                                 {.subtitle = QStringLiteral("Used by the company and for line flights: you do not enter it again at "
                                                             "the terminal."),
                                  .icon = QStringLiteral("credit_card")});
    auto* inner = new QWidget;
    content_ = new QVBoxLayout(inner);
    content_->setContentsMargins(0, 0, 0, 0);
    card->addWidget(inner);
    layout->addWidget(card);
    load();
}

// busy_ changes together with a redraw because the progress bar and the enabled state of the read
// button are fixed when rebuild() makes them. The photo slots differ: they look at busy_ at the
// moment of the tap.
void IdCardSection::setBusy(bool on)
{
    busy_ = on;
    rebuild();
}

// Draws from the members alone and asks the server nothing. It relies on clear() deleting widgets
// later: a tap on a slot or a click on the read button leads here through setBusy(), and deleting
// that widget at once would destroy the sender in the middle of its own signal.
void IdCardSection::rebuild()
{
    IdCardParts::clear(content_);
    if (!error_.isEmpty()) content_->addWidget(IdCardParts::errorLine(error_));
    // Until a status has arrived there is nothing to draw but the error line. Later a failed
    // reload keeps the old status_, so its error stands above the last known card.
    if (!status_) return;
    const JsonObject& status = *status_;
    auto* slots = new QHBoxLayout;
    for (const QString& side : {QStringLiteral("front"), QStringLiteral("rear")}) {
        const QString emptyText = side == u"front" ? QStringLiteral("Front: take a photo or upload")
                                                   : QStringLiteral("Rear: take a photo or upload");
        std::optional<QByteArray> bytes;
        // A side is absent from photos_ when the server reported or sent no photo for it. bytes
        // then stays empty and the slot shows its invitation text.
        if (photos_.contains(side)) bytes = photos_.value(side);
        TapArea* slot = IdCardParts::photoSlot(QStringLiteral("id-card-") + side, bytes, emptyText);
        connect(slot, &TapArea::tapped, this, [this, side] {
            if (!busy_) addPhoto(side);
        });
        slots->addWidget(slot);
    }
    slots->addStretch(1);
    content_->addLayout(slots);
    if (busy_) content_->addWidget(IdCardParts::busyBar());
    const QString number = JsonMembers::stringOr(status, "number");
    // Stays null without a front photo, and the field then gets no button. A stored rear photo
    // alone does not bring it up.
    QToolButton* read = nullptr;
    if (JsonMembers::flag(status, "front")) {
        read = iconButton(QStringLiteral("id-card-read-number"), QStringLiteral("document_scanner"),
                          QStringLiteral("Read the number from the photo"));
        read->setEnabled(!busy_);
        connect(read, &QToolButton::clicked, this, [this] { readNumber(); });
    }
    // The automatic mark needs a number as well as the server's flag, so an empty field is not
    // presented as read from the photo.
    auto* field = new AutoField(number, [this](const QString& typed) { sendNumber(typed); },
                                {.label = QStringLiteral("Document number"),
                                 .automatic = JsonMembers::flag(status, "numberAuto") && !number.isEmpty(),
                                 .automaticSource = QStringLiteral("photo of the ID card"),
                                 .suffixView = read});
    field->setObjectName(QStringLiteral("id-card-number"));
    content_->addWidget(field);
    // Whether the card is complete is taken from the server's answer, not worked out from the
    // photos and number held here.
    const bool complete = JsonMembers::flag(status, "complete");
    auto* state = new QLabel(complete ? QStringLiteral("Complete.") : QStringLiteral("Add both sides and the number."));
    state->setObjectName(QStringLiteral("id-card-state"));
    state->setProperty("small", true);
    state->setStyleSheet(complete ? QStringLiteral("color: %1;").arg(cssColour(ScreenColours::now().go)) : QStringLiteral("color: palette(mid);"));
    content_->addWidget(state);
    // One stored part is enough to offer removal, for example a number without photos.
    if (JsonMembers::flag(status, "front") || JsonMembers::flag(status, "rear") || !number.isEmpty()) {
        auto* remove = new QPushButton(QStringLiteral("Remove my ID card"));
        remove->setObjectName(QStringLiteral("id-card-remove"));
        remove->setFlat(true);
        // In this block the name remove means the button, so the method has to be called through
        // this.
        connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
        content_->addWidget(remove, 0, Qt::AlignRight);
    }
}

// Reads the status and the photos into a local pair and takes both over together. If a request
// fails, status_ and photos_ stay as they were and just error_ changes. It runs at construction,
// after an upload and after a removal.
QCoro::Task<> IdCardSection::load()
{
    QPointer<IdCardSection> self(this);
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client) {
        error_ = QStringLiteral("Connect to the server to keep your ID card.");
        rebuild();
        Q_EMIT settled();
        co_return;
    }
    using Card = std::pair<JsonObject, QMap<QString, QByteArray>>;
    // A coroutine lambda reads its captures from the lambda object, so steps is a named local that
    // exists until the awaited call has ended.
    const auto steps = [&]() -> QCoro::Task<Card> {
        Card card;
        card.first = co_await IdCardParts::fetchStatus(client, QStringLiteral("me"));
        for (const QString& side : {QStringLiteral("front"), QStringLiteral("rear")}) {
            // A side the status does not report is not asked for: with a front and no rear, two
            // requests go out, the status and the front.
            if (!JsonMembers::flag(card.first, side == u"front" ? "front" : "rear")) continue;
            const std::optional<QByteArray> bytes = co_await IdCardParts::fetchPhoto(client, QStringLiteral("me"), side);
            // A photo the server answers with 404 comes back as none and leaves its side out of
            // the map, without failing the load.
            if (bytes) card.second.insert(side, *bytes);
        }
        co_return card;
    };
    const CallResult<Card> card = co_await tryCall(steps);
    if (!self) co_return;
    if (card) {
        status_ = card->first;
        if (CardCache* cards = IdCardParts::cacheOf(this)) cards->setIdCard(card->first);
        photos_ = card->second;
        error_.clear();
    } else {
        error_ = QStringLiteral("Could not read your ID card: ") + card.error();
    }
    rebuild();
    Q_EMIT settled();
}

// Chooses, prepares and uploads one side, then reloads so that the slot shows what the server
// holds. side is taken by value because the coroutine goes on after the tap handler has returned.
QCoro::Task<> IdCardSection::addPhoto(QString side)
{
    QPointer<IdCardSection> self(this);
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client) co_return;
    setBusy(true);
    // True once a photo went up; false when none was chosen.
    const auto steps = [&]() -> QCoro::Task<bool> {
        const std::optional<QByteArray> jpeg = co_await IdCardParts::chooseJpeg(this, session_->repo());
        // The section can be gone by the time a picture is chosen; nothing is uploaded then.
        if (!jpeg || !self) co_return false;
        RequestOptions request{.waitMillis = 60'000};
        co_await client->putBytes(QStringLiteral("/api/id-card/me/") + side, *jpeg, QStringLiteral("image/jpeg"), std::move(request));
        co_return true;
    };
    const CallResult<bool> saved = co_await tryCall(steps);
    if (!self) co_return;
    // A picture that is no image says so on its own.
    if (!saved)
        showMessage(this,
                    saved.holds<std::invalid_argument>() ? saved.error() : QStringLiteral("Could not save the photo: ") + saved.error(),
                    {.error = true});
    // Cleared without setBusy() because both branches below redraw anyway. The old bar stays in
    // view until they do.
    busy_ = false;
    // An upload leads to a reload. A failure and a cancelled choice, where the call succeeds with
    // false, both just redraw the state from before.
    if (saved && *saved) co_await load();
    else {
        rebuild();
        Q_EMIT settled();
    }
}

// Sends the trimmed number, an empty one included, and takes the server's answer as the new
// status. The photos are not fetched again, since the number does not affect them.
QCoro::Task<> IdCardSection::sendNumber(QString number)
{
    QPointer<IdCardSection> self(this);
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client) co_return;
    JsonObject body;
    body["number"] = toJson(number.trimmed());
    const auto steps = [&]() -> QCoro::Task<JsonObject> {
        const QByteArray json = JsonText::serialize(Json(body));
        const ApiResponse answer = co_await client->send("PUT", QStringLiteral("/api/id-card/me/number"), std::nullopt, json,
                                                         QStringLiteral("application/json"), RequestOptions());
        co_return ApiClient::decode(answer);
    };
    const CallResult<JsonObject> status = co_await tryCall(steps);
    if (!self) co_return;
    if (status) {
        status_ = *status;
        if (CardCache* cards = IdCardParts::cacheOf(this)) cards->setIdCard(*status);
        rebuild();
    } else {
        // There is no redraw on failure, so the field the person typed in is not replaced.
        showMessage(this, status.error(), {.error = true});
    }
    Q_EMIT settled();
}

// Asks the server to read the number from the photo it already stores, so no image is sent. busy_
// is tested here as well as in the button's enabled state, which keeps a second reading or an
// upload from overlapping.
QCoro::Task<> IdCardSection::readNumber()
{
    QPointer<IdCardSection> self(this);
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client || busy_) co_return;
    setBusy(true);
    RequestOptions request{.waitMillis = 60'000};
    const CallResult<JsonObject> status =
        co_await tryCall(client->postJson(QStringLiteral("/api/id-card/me/read-number"), {}, std::move(request)));
    if (!self) co_return;
    if (status) {
        status_ = *status;
        if (CardCache* cards = IdCardParts::cacheOf(this)) cards->setIdCard(*status);
    } else {
        showMessage(this, status.error(), {.error = true});
    }
    // Comes after status_ is set, because this redraw is what brings the new number to the field.
    setBusy(false);
    Q_EMIT settled();
}

// Asks first, deletes, then leaves it to load() to replace status_, photos_ and the cached card
// and to emit settled(). A refused question ends without the signal.
QCoro::Task<> IdCardSection::remove()
{
    QPointer<IdCardSection> self(this);
    const bool sure = co_await confirm(this, QStringLiteral("Remove your ID card?"),
                                       QStringLiteral("Both photos and the number are deleted from the server."), QStringLiteral("Remove"));
    if (!sure || !self) co_return;
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client) co_return;
    const CallResult<JsonObject> removed = co_await tryCall(client->deleteJson(QStringLiteral("/api/id-card/me")));
    if (!self) co_return;
    if (!removed) {
        showMessage(this, removed.error(), {.error = true});
        Q_EMIT settled();
        co_return;
    }
    co_await load();
}

// Opens the dialog at once with a running bar and fills it when the answers are in. name and
// userId are copies because the caller may have moved on by then.
QCoro::Task<> showIdCardDialog(QWidget* context, Session* session, QString name, QString userId)
{
    const std::shared_ptr<ApiClient> client = session ? session->client() : nullptr;
    if (!client || !context) co_return;
    // The dialog deletes itself on closing, perhaps while the requests still run. The QPointer
    // then turns null, and loading and col, which belong to the dialog, must not be used any more.
    QPointer<QDialog> dialog(new QDialog(context->window()));
    dialog->setObjectName(QStringLiteral("id-card-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("ID card of ") + name);
    auto* layout = new QVBoxLayout(dialog);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFixedWidth(420);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    auto* loading = new QProgressBar;
    loading->setObjectName(QStringLiteral("id-card-dialog-loading"));
    loading->setRange(0, 0);
    col->addWidget(loading);
    scroll->setWidget(body);
    layout->addWidget(scroll);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("id-card-dialog-close"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    dialog->open();

    // A photo that fails to come still shows the number beside it.
    std::optional<JsonObject> status;
    std::optional<QByteArray> front, rear;
    // The results are written to variables outside the lambda, so what arrived before a failure is
    // kept. If the status comes and the front photo fails, the rear is not requested, and the
    // dialog shows the number and two lines about absent photos.
    const auto steps = [&]() -> QCoro::Task<> {
        status = co_await IdCardParts::fetchStatus(client, userId);
        if (JsonMembers::flag(*status, "front")) front = co_await IdCardParts::fetchPhoto(client, userId, QStringLiteral("front"));
        if (JsonMembers::flag(*status, "rear")) rear = co_await IdCardParts::fetchPhoto(client, userId, QStringLiteral("rear"));
    };
    const CallResult<void> fetched = co_await tryCall(steps);
    const QString error = fetched ? QString() : fetched.error();
    if (!dialog) co_return;
    delete loading;
    auto text = [col](const QString& t, const char* key) {
        auto* l = new QLabel(t);
        l->setObjectName(QString::fromLatin1(key));
        l->setWordWrap(true);
        col->addWidget(l);
    };
    // The error text appears just when even the status is absent; a photo's failure is not spelled
    // out.
    if (!status) {
        text(error, "id-card-dialog-error");
    } else {
        const QString number = JsonMembers::stringOr(*status, "number");
        text(QStringLiteral("Number: ") + (number.isEmpty() ? QStringLiteral("not given") : number), "id-card-dialog-number");
        const std::pair<const std::optional<QByteArray>*, const char*> sides[] = {{&front, "front"}, {&rear, "rear"}};
        for (const auto& [bytes, side] : sides) {
            QPixmap picture;
            if (*bytes) picture.loadFromData(**bytes);
            // One test covers both a photo that never came and bytes that do not decode as a
            // picture.
            if (picture.isNull()) {
                // string_view compares the characters; comparing the two const char pointers would
                // compare addresses.
                text(QStringLiteral("No photo of the %1.").arg(QString::fromLatin1(side)), side == std::string_view("front")
                                                                                                 ? "id-card-dialog-no-front"
                                                                                                 : "id-card-dialog-no-rear");
            } else {
                auto* image = new QLabel;
                image->setObjectName(QStringLiteral("id-card-dialog-") + QString::fromLatin1(side));
                image->setPixmap(picture.scaledToWidth(390, Qt::SmoothTransformation));
                col->addWidget(image);
            }
        }
    }
    col->addStretch(1);
}
