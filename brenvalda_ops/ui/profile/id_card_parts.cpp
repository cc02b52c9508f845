#include "ui/profile/id_card_parts.h"

#include "services/api_client.h"
#include "services/app_services.h"
#include "services/image_prep.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/tap_area.h"
#include "util/work_threads.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace {

QString idCardPersonPath(const QString& person)
{
    return QStringLiteral("/api/id-card/") + QString::fromLatin1(QUrl::toPercentEncoding(person));
}

} // namespace

// The card cache of the window the section lives in; none outside a window with services.
CardCache* IdCardParts::cacheOf(const QWidget* section)
{
    AppServices* app = AppScope::of(section);
    return app ? &app->cardCache() : nullptr;
}

QCoro::Task<JsonObject> IdCardParts::fetchStatus(std::shared_ptr<ApiClient> client, QString person)
{
    const JsonObject status = co_await client->getJson(idCardPersonPath(person));
    co_return status;
}

// The photo's bytes; none when the server has none.
QCoro::Task<std::optional<QByteArray>> IdCardParts::fetchPhoto(std::shared_ptr<ApiClient> client, QString person, QString side)
{
    const ApiResponse answer = co_await client->send("GET", idCardPersonPath(person) + QLatin1Char('/') + side, std::nullopt, {}, {}, RequestOptions());
    if (answer.status == 404) co_return std::nullopt;
    if (answer.status >= 400) ApiClient::decode(answer);
    const QByteArray body = answer.body;
    co_return body;
}

// The stored photo scaled to cover the slot, or the add-photo icon with its text.
TapArea* IdCardParts::photoSlot(const QString& name, const std::optional<QByteArray>& bytes, const QString& emptyText)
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
void IdCardParts::clear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout* inner = item->layout()) IdCardParts::clear(inner);
        delete item;
    }
}

QLabel* IdCardParts::errorLine(const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("card-error"));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(displayThemeOf(l).scheme.error.name()));
    return l;
}

QProgressBar* IdCardParts::busyBar()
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
QCoro::Task<std::optional<QByteArray>> IdCardParts::chooseJpeg(QWidget* context, const Repo& store)
{
    const std::optional<QByteArray> picked = co_await PhotoSources::choose(context, store);
    if (!picked) co_return std::nullopt;
    const QByteArray raw = *picked;
    QFuture<std::optional<QByteArray>> prepared = QtConcurrent::run(WorkThreads::pool(), [raw] { return prepareDocumentPhoto(raw, 2800); });
    const std::optional<QByteArray> jpeg = co_await prepared;
    if (!jpeg) throw std::invalid_argument(PhotoPickTexts::unsupported.toStdString());
    co_return jpeg;
}
