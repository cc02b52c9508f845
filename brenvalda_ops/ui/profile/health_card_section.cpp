/*
 * Manages the photo of the signed-in person's health card on the server and passes the tax code
 * read from it to the profile. The widgets are drawn by rebuild() from status_, photo_, error_ and
 * busy_, so the other methods change those and then redraw. load() fetches the state, addPhoto()
 * uploads and then loads again, readTaxCode() repeats only the reading, and remove() deletes and
 * reloads. Each of them may outlive the section, so they check a QPointer after waiting before
 * they touch it. New states also go to the CardCache when there is one.
 */
#include "ui/profile/health_card_section.h"

#include "model/json_members.h"
#include "services/api_client.h"
#include "services/card_cache.h"
#include "services/session.h"
#include "ui/profile/id_card_parts.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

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
    // Comes last because without a client load() runs straight through to rebuild(), which needs
    // content_.
    load(false);
}

void HealthCardSection::setBusy(bool on)
{
    busy_ = on;
    rebuild();
}

void HealthCardSection::rebuild()
{
    IdCardParts::clear(content_);
    if (!error_.isEmpty()) content_->addWidget(IdCardParts::errorLine(error_));
    // Before the first successful load there is no status, so only the error line, if any, is
    // shown. After a later failure the old status and photo stay visible under the error.
    if (!status_) return;
    TapArea* slot = IdCardParts::photoSlot(QStringLiteral("health-card-photo"), photo_, QStringLiteral("Take a photo or upload"));
    connect(slot, &TapArea::tapped, this, [this] {
        // The slot stays on screen during work, so the tap itself has to be refused; addPhoto()
        // does not check busy_.
        if (!busy_) addPhoto();
    });
    content_->addWidget(slot);
    if (busy_) content_->addWidget(IdCardParts::busyBar());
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

// With fill set, a code the server has read may go into the profile. Only the load after an upload
// asks for that; opening the section or removing the card leaves the profile alone.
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
    using Card = std::pair<JsonObject, std::optional<QByteArray>>;
    // Joins both requests so that one tryCall handles a failure in either. The lambda refers to
    // locals of this coroutine, whose frame stays alive while the steps are awaited.
    const auto steps = [&]() -> QCoro::Task<Card> {
        Card card;
        card.first = co_await IdCardParts::fetchStatus(client, QStringLiteral("me"));
        // The photo is requested only when the status says there is one; otherwise photo_ ends up
        // empty and a removed picture disappears from the slot.
        if (JsonMembers::flag(card.first, "health"))
            card.second = co_await IdCardParts::fetchPhoto(client, QStringLiteral("me"), QStringLiteral("health"));
        co_return card;
    };
    const CallResult<Card> card = co_await tryCall(steps);
    if (!self) co_return;
    if (card) {
        const JsonObject& status = card->first;
        if (CardCache* cards = IdCardParts::cacheOf(this)) cards->setHealthCard(status);
        const QString read = JsonMembers::stringOr(status, "taxCodeRead");
        // A code already in the profile is never replaced here. If the profile holds only spaces,
        // the read code is handed over; if it holds any other text, it is kept. Without a taxCode_
        // function the profile counts as blank.
        if (fill && !read.isEmpty() && (!taxCode_ || taxCode_().trimmed().isEmpty()) && onTaxCode_) onTaxCode_(read);
        status_ = status;
        photo_ = card->second;
        error_.clear();
    } else {
        error_ = QStringLiteral("Could not read your health card: ") + card.error();
    }
    rebuild();
    Q_EMIT settled();
}

QCoro::Task<> HealthCardSection::addPhoto()
{
    QPointer<HealthCardSection> self(this);
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client) co_return;
    // Set before the picture is chosen, so a second tap cannot start another upload meanwhile.
    setBusy(true);
    // True once a photo went up; false when none was chosen.
    const auto steps = [&]() -> QCoro::Task<bool> {
        const std::optional<QByteArray> jpeg = co_await IdCardParts::chooseJpeg(this, session_->repo());
        // A section closed during the choice uploads nothing. After this point the upload and the
        // reading carry on even if it closes.
        if (!jpeg || !self) co_return false;
        const RequestOptions request{.waitMillis = 60'000};
        co_await client->putBytes(QStringLiteral("/api/id-card/me/health"), *jpeg, QStringLiteral("image/jpeg"), request);
        // The server reads the printed code as the photo arrives.
        co_await client->postJson(QStringLiteral("/api/id-card/me/read-tax-code"), {}, request);
        co_return true;
    };
    const CallResult<bool> saved = co_await tryCall(steps);
    if (!self) co_return;
    // A picture that is no image says so on its own.
    if (!saved)
        showMessage(this,
                    saved.holds<std::invalid_argument>() ? saved.error() : QStringLiteral("Could not save the photo: ") + saved.error(),
                    {.error = true});
    // Cleared without a redraw, since both branches below lead to rebuild().
    busy_ = false;
    if (saved && *saved) co_await load(true);
    else {
        rebuild();
        Q_EMIT settled();
    }
}

// Unlike load(), this hands over the result without looking at the code already in the profile,
// because the user pressed the button for it. photo_ is untouched, as the picture is the same.
QCoro::Task<> HealthCardSection::readTaxCode()
{
    QPointer<HealthCardSection> self(this);
    const std::shared_ptr<ApiClient> client = session_ ? session_->client() : nullptr;
    if (!client || busy_) co_return;
    setBusy(true);
    RequestOptions request{.waitMillis = 60'000};
    const CallResult<JsonObject> status =
        co_await tryCall(client->postJson(QStringLiteral("/api/id-card/me/read-tax-code"), {}, std::move(request)));
    if (!self) co_return;
    if (status) {
        if (CardCache* cards = IdCardParts::cacheOf(this)) cards->setHealthCard(*status);
        if (onTaxCode_) onTaxCode_(JsonMembers::stringOr(*status, "taxCodeRead"));
        status_ = *status;
    } else {
        showMessage(this, status.error(), {.error = true});
    }
    // Redraws after success and failure alike, which enables the button again.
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
    // Looked up before the request, while the section still exists to search from.
    const QPointer<CardCache> cards = IdCardParts::cacheOf(this);
    const CallResult<JsonObject> status = co_await tryCall(client->deleteJson(QStringLiteral("/api/id-card/me/health")));
    // The cache learns of it even when the section has closed.
    if (status && cards) cards->setHealthCard(*status);
    if (!self) co_return;
    if (!status) {
        showMessage(this, status.error(), {.error = true});
        // Nothing changed on the server as far as is known, so the widgets stay as they are and
        // only the signal is sent.
        Q_EMIT settled();
        co_return;
    }
    co_await load(false);
}
