#include "ui/profile/id_card_section.h"

#include "model/json_members.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/app_services.h"
#include "services/card_cache.h"
#include "services/image_prep.h"
#include "services/session.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/tap_area.h"
#include "util/work_threads.h"

#include <QCoroFuture>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The card cache of the window the section lives in; none outside a window with services.
CardCache* idCardCacheOf(const QWidget* section)
{
    AppServices* app = AppScope::of(section);
    return app ? &app->cardCache() : nullptr;
}

QString idCardPersonPath(const QString& person)
{
    return QStringLiteral("/api/id-card/") + QString::fromLatin1(QUrl::toPercentEncoding(person));
}

QCoro::Task<JsonObject> idCardFetchStatus(std::shared_ptr<ApiClient> client, QString person)
{
    const JsonObject status = co_await client->getJson(idCardPersonPath(person));
    co_return status;
}

// The photo's bytes; none when the server has none.
QCoro::Task<std::optional<QByteArray>> idCardFetchPhoto(std::shared_ptr<ApiClient> client, QString person, QString side)
{
    const ApiResponse answer = co_await client->send("GET", idCardPersonPath(person) + QLatin1Char('/') + side, std::nullopt, {}, {}, RequestOptions());
    if (answer.status == 404) co_return std::nullopt;
    if (answer.status >= 400) ApiClient::decode(answer);
    const QByteArray body = answer.body;
    co_return body;
}

QString idCardErrorText(const std::exception& e)
{
    if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->message();
    return QString::fromUtf8(e.what());
}

// The stored photo scaled to cover the slot, or the add-photo icon with its text.
TapArea* idCardPhotoSlot(const QString& name, const std::optional<QByteArray>& bytes, const QString& emptyText)
{
    auto* slot = new TapArea;
    slot->setObjectName(name);
    slot->setFixedSize(220, 139); // the card's 1.58 proportion
    slot->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 10px; }").arg(name, cssColour(withOpacity(ScreenColours::now().neutral, 0.6))));
    slot->setAttribute(Qt::WA_StyledBackground);
    auto* col = new QVBoxLayout(slot);
    col->setContentsMargins(2, 2, 2, 2);
    QPixmap picture;
    if (bytes) picture.loadFromData(*bytes);
    if (!picture.isNull()) {
        const QSize size = slot->size() - QSize(4, 4);
        const QPixmap covered = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        auto* image = new QLabel;
        image->setObjectName(name + QStringLiteral("-picture"));
        image->setPixmap(covered.copy((covered.width() - size.width()) / 2, (covered.height() - size.height()) / 2, size.width(),
                                      size.height()));
        col->addWidget(image);
    } else {
        auto* icon = new QLabel;
        icon->setPixmap(materialIcon(QStringLiteral("add_a_photo")).pixmap(28, 28));
        icon->setAlignment(Qt::AlignCenter);
        col->addWidget(icon);
        auto* text = new QLabel(emptyText);
        text->setObjectName(name + QStringLiteral("-empty"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
    }
    return slot;
}

// Empties the layout, the rows inside it too; their widgets go at once from view.
void idCardClear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout* inner = item->layout()) idCardClear(inner);
        delete item;
    }
}

QLabel* idCardErrorLine(const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("card-error"));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(displayThemeOf(l).scheme.error.name()));
    return l;
}

QProgressBar* idCardBusyBar()
{
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("card-busy"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    return bar;
}

// The chosen picture as a JPEG of at most 2800 pixels on the longer side; none when nothing
// was chosen. Throws with "This image format is not supported" for bytes that are no image.
QCoro::Task<std::optional<QByteArray>> idCardChooseJpeg(QWidget* context)
{
    const std::optional<QByteArray> picked = co_await PhotoSources::choose(context);
    if (!picked) co_return std::nullopt;
    const QByteArray raw = *picked;
    QFuture<std::optional<QByteArray>> prepared = QtConcurrent::run(WorkThreads::pool(), [raw] { return prepareDocumentPhoto(raw, 2800); });
    const std::optional<QByteArray> jpeg = co_await prepared;
    if (!jpeg) throw std::invalid_argument(PhotoPickTexts::unsupported.toStdString());
    co_return jpeg;
}

} // namespace

// ---- identity card ----------------------------------------------------------------------------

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

void IdCardSection::setBusy(bool on)
{
    busy_ = on;
    rebuild();
}

void IdCardSection::rebuild()
{
    idCardClear(content_);
    if (!error_.isEmpty()) content_->addWidget(idCardErrorLine(error_));
    if (!status_) return;
    const JsonObject& status = *status_;
    auto* slots = new QHBoxLayout;
    for (const QString& side : {QStringLiteral("front"), QStringLiteral("rear")}) {
        const QString emptyText = side == u"front" ? QStringLiteral("Front: take a photo or upload")
                                                   : QStringLiteral("Rear: take a photo or upload");
        std::optional<QByteArray> bytes;
        if (photos_.contains(side)) bytes = photos_.value(side);
        TapArea* slot = idCardPhotoSlot(QStringLiteral("id-card-") + side, bytes, emptyText);
        connect(slot, &TapArea::tapped, this, [this, side] {
            if (!busy_) addPhoto(side);
        });
        slots->addWidget(slot);
    }
    slots->addStretch(1);
    content_->addLayout(slots);
    if (busy_) content_->addWidget(idCardBusyBar());
    const QString number = JsonMembers::stringOr(status, "number");
    QToolButton* read = nullptr;
    if (JsonMembers::flag(status, "front")) {
        read = iconButton(QStringLiteral("id-card-read-number"), QStringLiteral("document_scanner"),
                          QStringLiteral("Read the number from the photo"));
        read->setEnabled(!busy_);
        connect(read, &QToolButton::clicked, this, [this] { readNumber(); });
    }
    auto* field = new AutoField(number, [this](const QString& typed) { sendNumber(typed); },
                                {.label = QStringLiteral("Document number"),
                                 .automatic = JsonMembers::flag(status, "numberAuto") && !number.isEmpty(),
                                 .automaticSource = QStringLiteral("photo of the ID card"),
                                 .suffixView = read});
    field->setObjectName(QStringLiteral("id-card-number"));
    content_->addWidget(field);
    const bool complete = JsonMembers::flag(status, "complete");
    auto* state = new QLabel(complete ? QStringLiteral("Complete.") : QStringLiteral("Add both sides and the number."));
    state->setObjectName(QStringLiteral("id-card-state"));
    state->setProperty("small", true);
    state->setStyleSheet(complete ? QStringLiteral("color: %1;").arg(cssColour(ScreenColours::now().go)) : QStringLiteral("color: palette(mid);"));
    content_->addWidget(state);
    if (JsonMembers::flag(status, "front") || JsonMembers::flag(status, "rear") || !number.isEmpty()) {
        auto* remove = new QPushButton(QStringLiteral("Remove my ID card"));
        remove->setObjectName(QStringLiteral("id-card-remove"));
        remove->setFlat(true);
        connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
        content_->addWidget(remove, 0, Qt::AlignRight);
    }
}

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
    try {
        const JsonObject status = co_await idCardFetchStatus(client, QStringLiteral("me"));
        QMap<QString, QByteArray> photos;
        for (const QString& side : {QStringLiteral("front"), QStringLiteral("rear")}) {
            if (!JsonMembers::flag(status, side == u"front" ? "front" : "rear")) continue;
            const std::optional<QByteArray> bytes = co_await idCardFetchPhoto(client, QStringLiteral("me"), side);
            if (bytes) photos.insert(side, *bytes);
        }
        if (!self) co_return;
        status_ = status;
        if (CardCache* cards = idCardCacheOf(this)) cards->setIdCard(status);
        photos_ = photos;
        error_.clear();
    } catch (const std::exception& e) {
        if (!self) co_return;
        error_ = QStringLiteral("Could not read your ID card: ") + idCardErrorText(e);
    }
    rebuild();
    Q_EMIT settled();
}

QCoro::Task<> IdCardSection::addPhoto(QString side)
{
    QPointer<IdCardSection> self(this);
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client) co_return;
    setBusy(true);
    bool reload = false;
    try {
        const std::optional<QByteArray> jpeg = co_await idCardChooseJpeg(this);
        if (jpeg && self) {
            RequestOptions request{.waitMillis = 60'000};
            co_await client->putBytes(QStringLiteral("/api/id-card/me/") + side, *jpeg, QStringLiteral("image/jpeg"),
                                      std::move(request));
            reload = true;
        }
    } catch (const std::invalid_argument& e) {
        if (self) showMessage(this, QString::fromUtf8(e.what()), {.error = true});
    } catch (const std::exception& e) {
        if (self) showMessage(this, QStringLiteral("Could not save the photo: ") + idCardErrorText(e), {.error = true});
    }
    if (!self) co_return;
    busy_ = false;
    if (reload) co_await load();
    else {
        rebuild();
        Q_EMIT settled();
    }
}

QCoro::Task<> IdCardSection::sendNumber(QString number)
{
    QPointer<IdCardSection> self(this);
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client) co_return;
    JsonObject body;
    body["number"] = toJson(number.trimmed());
    try {
        const QByteArray json = JsonText::serialize(Json(body));
        const ApiResponse answer = co_await client->send("PUT", QStringLiteral("/api/id-card/me/number"), std::nullopt, json,
                                                         QStringLiteral("application/json"), RequestOptions());
        const JsonObject status = ApiClient::decode(answer);
        if (!self) co_return;
        status_ = status;
        if (CardCache* cards = idCardCacheOf(this)) cards->setIdCard(status);
        rebuild();
    } catch (const std::exception& e) {
        if (self) showMessage(this, idCardErrorText(e), {.error = true});
    }
    if (self) Q_EMIT settled();
}

QCoro::Task<> IdCardSection::readNumber()
{
    QPointer<IdCardSection> self(this);
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client || busy_) co_return;
    setBusy(true);
    try {
        RequestOptions request{.waitMillis = 60'000};
        const JsonObject status =
            co_await client->postJson(QStringLiteral("/api/id-card/me/read-number"), {}, std::move(request));
        if (self) {
            status_ = status;
            if (CardCache* cards = idCardCacheOf(this)) cards->setIdCard(status);
        }
    } catch (const std::exception& e) {
        if (self) showMessage(this, idCardErrorText(e), {.error = true});
    }
    if (!self) co_return;
    setBusy(false);
    Q_EMIT settled();
}

QCoro::Task<> IdCardSection::remove()
{
    QPointer<IdCardSection> self(this);
    const bool sure = co_await confirm(this, QStringLiteral("Remove your ID card?"),
                                       QStringLiteral("Both photos and the number are deleted from the server."), QStringLiteral("Remove"));
    if (!sure || !self) co_return;
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client) co_return;
    try {
        co_await client->deleteJson(QStringLiteral("/api/id-card/me"));
    } catch (const std::exception& e) {
        if (self) {
            showMessage(this, idCardErrorText(e), {.error = true});
            Q_EMIT settled();
        }
        co_return;
    }
    if (self) co_await load();
}

// ---- health card ------------------------------------------------------------------------------

HealthCardSection::HealthCardSection(Session* session, std::function<QString()> taxCode, std::function<void(const QString&)> onTaxCode,
                                     QWidget* parent)
    : QWidget(parent), session_(session), taxCode_(std::move(taxCode)), onTaxCode_(std::move(onTaxCode))
{
    setObjectName(QStringLiteral("health-card-section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new SectionCard(QStringLiteral("Health card (tessera sanitaria)"),
                                 {.subtitle = QStringLiteral("The tax code printed on it is read from the photo into your profile. Only "
                                                             "you and the company see the photo."),
                                  .icon = QStringLiteral("health_and_safety")});
    auto* inner = new QWidget;
    content_ = new QVBoxLayout(inner);
    content_->setContentsMargins(0, 0, 0, 0);
    card->addWidget(inner);
    layout->addWidget(card);
    load(false);
}

void HealthCardSection::setBusy(bool on)
{
    busy_ = on;
    rebuild();
}

void HealthCardSection::rebuild()
{
    idCardClear(content_);
    if (!error_.isEmpty()) content_->addWidget(idCardErrorLine(error_));
    if (!status_) return;
    TapArea* slot = idCardPhotoSlot(QStringLiteral("health-card-photo"), photo_, QStringLiteral("Take a photo or upload"));
    connect(slot, &TapArea::tapped, this, [this] {
        if (!busy_) addPhoto();
    });
    content_->addWidget(slot);
    if (busy_) content_->addWidget(idCardBusyBar());
    if (JsonMembers::flag(*status_, "health")) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* read = new QPushButton(materialIcon(QStringLiteral("document_scanner")), QStringLiteral("Read the tax code"));
        read->setObjectName(QStringLiteral("health-card-read"));
        read->setEnabled(!busy_);
        connect(read, &QPushButton::clicked, this, [this] { readTaxCode(); });
        row->addWidget(read);
        auto* remove = new QPushButton(QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("health-card-remove"));
        remove->setFlat(true);
        connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
        row->addWidget(remove);
        content_->addLayout(row);
    }
}

QCoro::Task<> HealthCardSection::load(bool fill)
{
    QPointer<HealthCardSection> self(this);
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client) {
        error_ = QStringLiteral("Connect to the server to keep your health card.");
        rebuild();
        Q_EMIT settled();
        co_return;
    }
    try {
        const JsonObject status = co_await idCardFetchStatus(client, QStringLiteral("me"));
        std::optional<QByteArray> photo;
        if (JsonMembers::flag(status, "health")) photo = co_await idCardFetchPhoto(client, QStringLiteral("me"), QStringLiteral("health"));
        if (!self) co_return;
        if (CardCache* cards = idCardCacheOf(this)) cards->setHealthCard(status);
        const QString read = JsonMembers::stringOr(status, "taxCodeRead");
        if (fill && !read.isEmpty() && (!taxCode_ || taxCode_().trimmed().isEmpty()) && onTaxCode_) onTaxCode_(read);
        status_ = status;
        photo_ = photo;
        error_.clear();
    } catch (const std::exception& e) {
        if (!self) co_return;
        error_ = QStringLiteral("Could not read your health card: ") + idCardErrorText(e);
    }
    rebuild();
    Q_EMIT settled();
}

QCoro::Task<> HealthCardSection::addPhoto()
{
    QPointer<HealthCardSection> self(this);
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client) co_return;
    setBusy(true);
    bool reload = false;
    try {
        const std::optional<QByteArray> jpeg = co_await idCardChooseJpeg(this);
        if (jpeg && self) {
            const RequestOptions request{.waitMillis = 60'000};
            co_await client->putBytes(QStringLiteral("/api/id-card/me/health"), *jpeg, QStringLiteral("image/jpeg"), request);
            // The server reads the printed code as the photo arrives.
            co_await client->postJson(QStringLiteral("/api/id-card/me/read-tax-code"), {}, request);
            reload = true;
        }
    } catch (const std::invalid_argument& e) {
        if (self) showMessage(this, QString::fromUtf8(e.what()), {.error = true});
    } catch (const std::exception& e) {
        if (self) showMessage(this, QStringLiteral("Could not save the photo: ") + idCardErrorText(e), {.error = true});
    }
    if (!self) co_return;
    busy_ = false;
    if (reload) co_await load(true);
    else {
        rebuild();
        Q_EMIT settled();
    }
}

QCoro::Task<> HealthCardSection::readTaxCode()
{
    QPointer<HealthCardSection> self(this);
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client || busy_) co_return;
    setBusy(true);
    try {
        RequestOptions request{.waitMillis = 60'000};
        const JsonObject status =
            co_await client->postJson(QStringLiteral("/api/id-card/me/read-tax-code"), {}, std::move(request));
        if (self) {
            if (CardCache* cards = idCardCacheOf(this)) cards->setHealthCard(status);
            if (onTaxCode_) onTaxCode_(JsonMembers::stringOr(status, "taxCodeRead"));
            status_ = status;
        }
    } catch (const std::exception& e) {
        if (self) showMessage(this, idCardErrorText(e), {.error = true});
    }
    if (!self) co_return;
    setBusy(false);
    Q_EMIT settled();
}

QCoro::Task<> HealthCardSection::remove()
{
    QPointer<HealthCardSection> self(this);
    const bool sure = co_await confirm(this, QStringLiteral("Remove your health card?"),
                                       QStringLiteral("The photo is deleted from the server. Your tax code stays in your profile."),
                                       QStringLiteral("Remove"));
    if (!sure || !self) co_return;
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client) co_return;
    const QPointer<CardCache> cards = idCardCacheOf(this);
    try {
        const JsonObject status = co_await client->deleteJson(QStringLiteral("/api/id-card/me/health"));
        if (cards) cards->setHealthCard(status);
    } catch (const std::exception& e) {
        if (self) {
            showMessage(this, idCardErrorText(e), {.error = true});
            Q_EMIT settled();
        }
        co_return;
    }
    if (self) co_await load(false);
}

// ---- another person's card --------------------------------------------------------------------

QCoro::Task<> showIdCardDialog(QWidget* context, Session* session, QString name, QString userId)
{
    const std::shared_ptr<ApiClient> client = session ? session->client() : nullptr;
    if (!client || !context) co_return;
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

    std::optional<JsonObject> status;
    std::optional<QByteArray> front, rear;
    QString error;
    try {
        status = co_await idCardFetchStatus(client, userId);
        if (JsonMembers::flag(*status, "front")) front = co_await idCardFetchPhoto(client, userId, QStringLiteral("front"));
        if (JsonMembers::flag(*status, "rear")) rear = co_await idCardFetchPhoto(client, userId, QStringLiteral("rear"));
    } catch (const std::exception& e) {
        error = idCardErrorText(e);
    }
    if (!dialog) co_return;
    delete loading;
    auto text = [col](const QString& t, const char* key) {
        auto* l = new QLabel(t);
        l->setObjectName(QString::fromLatin1(key));
        l->setWordWrap(true);
        col->addWidget(l);
    };
    if (!status) {
        text(error, "id-card-dialog-error");
    } else {
        const QString number = JsonMembers::stringOr(*status, "number");
        text(QStringLiteral("Number: ") + (number.isEmpty() ? QStringLiteral("not given") : number), "id-card-dialog-number");
        const std::pair<const std::optional<QByteArray>*, const char*> sides[] = {{&front, "front"}, {&rear, "rear"}};
        for (const auto& [bytes, side] : sides) {
            QPixmap picture;
            if (*bytes) picture.loadFromData(**bytes);
            if (picture.isNull()) {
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
