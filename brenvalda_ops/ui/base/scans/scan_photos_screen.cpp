/*
 * Shows a scan's photos as a grid of square thumbnails and opens the pager at the one clicked. The
 * constructor draws a loading state, then load() fetches the photo numbers and rebuild() draws
 * again with the tiles, an empty note or the error. Tiles and pager pages both get their pictures
 * through photo(), which caches recently used downloads and lets several viewers wait on the same
 * one.
 */
#include "ui/base/scans/scan_photos_screen.h"

#include "services/api_exception.h"
#include "services/scan_api.h"
#include "ui/base/scans/scan_photo_pager.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/server_call.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shows a download's picture (or its spinner and failure) in a label once it is there.
void scanPhotoShow(QLabel* label, const std::shared_ptr<ScanPhotoDownload>& download, int width, bool crop)
{
    auto paint = [label, download, width, crop] {
        if (download->failed) {
            label->setPixmap(materialIcon(QStringLiteral("broken_image")).pixmap(32, 32));
            label->setProperty("photoState", QStringLiteral("failed"));
            return;
        }
        QImage image = QImage::fromData(download->bytes);
        if (image.isNull()) {
            label->setPixmap(materialIcon(QStringLiteral("broken_image")).pixmap(32, 32));
            label->setProperty("photoState", QStringLiteral("failed"));
            return;
        }
        // A 4000 by 3000 photo becomes 300 by 225; the middle 225 by 225 is then cut out from x =
        // 37 and scaled to the 150 by 150 label.
        image = image.scaledToWidth(width, Qt::SmoothTransformation);
        if (crop) {
            const int side = std::min(image.width(), image.height());
            image = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
        }
        label->setPixmap(QPixmap::fromImage(image).scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        label->setProperty("photoState", QStringLiteral("shown"));
    };
    if (download->done) {
        paint();
        return;
    }
    label->setText(QStringLiteral("…"));
    label->setProperty("photoState", QStringLiteral("loading"));
    QPointer<QLabel> guard(label);
    // The closure paint holds a bare label pointer, so the guard is tested first in case a rebuild
    // deleted the tile. It also holds the download that stores it; that loop ends when photo()
    // moves the list out and drops it after the calls.
    download->waiting.push_back([guard, paint] {
        if (guard) paint();
    });
}

} // namespace

ScanPhotosScreen::ScanPhotosScreen(std::shared_ptr<ScanApi> api, BuildingScan scan, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), scan_(std::move(scan))
{
    setObjectName(QStringLiteral("scan-photos"));
    body_ = new QWidget;
    scaffold_ = new PageScaffold(QString(), body_, this);
    auto* download = iconButton(QStringLiteral("scan-photos-download"), QStringLiteral("download"),
                                QStringLiteral("Download all photos to this device"));
    connect(download, &QToolButton::clicked, this, [this] {
        downloadScanPhotos(this, api_->store(), *api_, scan_);
    });
    scaffold_->addAction(download);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    // rebuild() fills this layout, so it must exist before the first call.
    new QVBoxLayout(body_);
    rebuild();
    load();
}

void ScanPhotosScreen::load()
{
    QPointer<ScanPhotosScreen> self(this);
    // The lambda captures nothing and takes parameters, which are copied into the coroutine.
    // Captures would be gone once load() returns, while the call is still waiting.
    auto task = [](QPointer<ScanPhotosScreen> self, std::shared_ptr<ScanApi> api, QString id) -> QCoro::Task<> {
        CallResult<QList<int>> list = co_await tryCall(api->photoIndices(id));
        if (!self) co_return;
        if (list) self->indices_ = std::move(*list);
        else self->error_ = list.error();
        self->rebuild();
    };
    task(self, api_, scan_.id);
}

// A hit is taken out and appended again, so the list runs from least to most recently used and the
// front is dropped first. A photo still loading is handed out as it is, so a second viewer joins
// the same download. Failed entries stay cached too and are not fetched again while they remain.
std::shared_ptr<ScanPhotoDownload> ScanPhotosScreen::photo(int index)
{
    std::shared_ptr<ScanPhotoDownload> entry;
    for (qsizetype i = 0; i < cache_.size(); ++i)
        if (cache_[i].first == index) {
            entry = cache_.takeAt(i).second;
            break;
        }
    if (!entry) {
        entry = std::make_shared<ScanPhotoDownload>();
        ++downloads_;
        auto task = [](std::shared_ptr<ScanApi> api, QString id, int n, std::shared_ptr<ScanPhotoDownload> d) -> QCoro::Task<> {
            CallResult<QByteArray> photo = co_await tryCall(api->photo(id, n));
            if (photo) d->bytes = std::move(*photo);
            else d->failed = true;
            // Set before the callbacks run, because the pager's picture reads it to tell loading
            // from shown or failed.
            d->done = true;
            auto waiting = std::move(d->waiting);
            for (auto& w : waiting) w();
        };
        task(api_, scan_.id, index, entry);
    }
    // An entry pushed out of the cache stays alive for the coroutine, callbacks and pager pages
    // that hold it; only a later request downloads it again.
    cache_.append({index, entry});
    while (cache_.size() > cacheSize) cache_.removeFirst();
    return entry;
}

void ScanPhotosScreen::rebuild()
{
    const qsizetype count = indices_ ? indices_->size() : scan_.photoCount;
    scaffold_->setTitle(QStringLiteral("%1: %2 photos").arg(scan_.name, QString::number(count)));
    QLayout* layout = body_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto centred = [layout](const QString& text, const QString& name) {
        auto* label = new QLabel(text);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    };
    // Tested before the loading case: after a failed load the numbers are still unset, so the
    // screen would otherwise go on saying it is loading.
    if (error_) return centred(*error_, QStringLiteral("scan-photos-error"));
    if (!indices_) return centred(QStringLiteral("Loading…"), QStringLiteral("scan-photos-loading"));
    if (indices_->isEmpty()) return centred(QStringLiteral("No photos on the server"), QStringLiteral("scan-photos-empty"));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* grid = new QWidget;
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(8, 8, 8, 8);
    cells->setSpacing(6);
    // 16 is the two side margins and 156 a tile of 150 plus 6 spacing, so a width of 800 gives 784
    // / 156, or 5 columns. Widths below 320 count as 320, which gives one.
    const int columns = std::max(1, (std::max(width(), 320) - 16) / 156);
    for (qsizetype i = 0; i < indices_->size(); ++i) {
        const int n = (*indices_)[i];
        auto* tile = new QToolButton;
        tile->setObjectName(QStringLiteral("scan-photo-tile-%1").arg(n));
        tile->setFixedSize(150, 150);
        auto* picture = new QLabel(tile);
        picture->setObjectName(QStringLiteral("scan-photo-picture"));
        // Sized before scanPhotoShow, which scales to the label's size and paints at once when the
        // photo is already there.
        picture->setGeometry(0, 0, 150, 150);
        picture->setAlignment(Qt::AlignCenter);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* number = new QLabel(QString::number(n), tile);
        number->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 4px; padding: 1px 4px;")
                                  .arg(cssColour(withOpacity(ScreenColours::now().stage, 150 / 255.0)), cssColour(ScreenColours::now().onStage)));
        number->adjustSize();
        number->move(4, 150 - number->height() - 4);
        number->setAttribute(Qt::WA_TransparentForMouseEvents);
        scanPhotoShow(picture, photo(n), 300, true);
        const int position = static_cast<int>(i);
        connect(tile, &QToolButton::clicked, this, [this, position] { openPager(position); });
        cells->addWidget(tile, static_cast<int>(i / columns), static_cast<int>(i % columns));
    }
    // The stretch goes to an empty row below the tiles and keeps them at the top: 10 photos in 4
    // columns fill rows 0 to 2, and row 3 takes the spare height.
    cells->setRowStretch(static_cast<int>(indices_->size() / columns) + 1, 1);
    scroll->setWidget(grid);
    layout->addWidget(scroll);
}

void ScanPhotosScreen::openPager(int position)
{
    if (!indices_ || position < 0 || position >= indices_->size()) return;
    QPointer<ScanPhotosScreen> self(this);
    // The pager shares this screen's cache. Once the screen is gone it gets an empty entry instead
    // of null, because its picture reads the download straight away.
    ScanPhotoSource source = [self](int n) { return self ? self->photo(n) : std::make_shared<ScanPhotoDownload>(); };
    pushPage(this, new ScanPhotoPager(*indices_, position, source, scan_.name));
}

// Passes the address of the zip with the photos to the link opener, without using photo() or its
// cache. With a null context a failed start shows no message.
void downloadScanPhotos(QWidget* context, const Repo& store, const ScanApi& api, const BuildingScan& scan)
{
    const bool started = LinkOpener::open(store, api.photosZipUri(scan.id));
    if (!started && context) showMessage(context, QStringLiteral("The download could not be started"));
}
