/*
 * Shows one photo at a time from a list of photo numbers. The buttons in the bar and the arrow
 * keys both go through turnTo, which asks the source for the photo's download, wraps it in a new
 * picture widget and drops the previous one. The picture uses a finished download at once;
 * otherwise it leaves a callback in the download's waiting list and repaints when that runs.
 * Positions count from zero within the list and are not the photo numbers the source takes.
 */
#include "ui/base/scans/scan_photo_pager.h"

#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/zoom_pan_image.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// A page of the pager: the photo whole inside the page at any size, a spinner while it loads, a
// broken-image icon when it failed.
class ScanPhotoPicture final : public QWidget {
public:
    explicit ScanPhotoPicture(std::shared_ptr<ScanPhotoDownload> download) : download_(std::move(download))
    {
        setObjectName(QStringLiteral("scan-photo-picture"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumSize(200, 200);
        if (download_->done) {
            take();
            return;
        }
        // The download can outlive this page, since turning on destroys the widget but leaves its
        // callback in the waiting list; the guard turns a late call into nothing.
        QPointer<ScanPhotoPicture> guard(this);
        download_->waiting.push_back([guard] {
            if (guard) guard->take();
        });
    }
    // Done is tested first because the image is also null while loading. A finished download whose
    // bytes do not decode counts as failed.
    QString state() const { return !download_->done ? QStringLiteral("loading") : image_.isNull() ? QStringLiteral("failed") : QStringLiteral("shown"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!image_.isNull()) return paintFitted(p, rect(), image_, ImageFit::contain);
        const QColor ink = ScreenColours::now().onStage;
        if (!download_->done) {
            p.setPen(ink);
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("…"));
            return;
        }
        const QPixmap broken = materialIcon(QStringLiteral("broken_image"), ink).pixmap(48, 48);
        p.drawPixmap(QPointF(width() / 2.0 - 24, height() / 2.0 - 24), broken);
    }

private:
    // Needs done to be set, or state() would still answer loading. After a failure the image stays
    // null, which paintEvent shows as the broken icon.
    void take()
    {
        if (!download_->failed) image_ = QImage::fromData(download_->bytes);
        setProperty("photoState", state());
        update();
    }

    std::shared_ptr<ScanPhotoDownload> download_;
    QImage image_;
};

} // namespace

ScanPhotoPager::ScanPhotoPager(QList<int> indices, int position, ScanPhotoSource source, QString name, QWidget* parent)
    : QWidget(parent), indices_(std::move(indices)), position_(position), source_(std::move(source)), name_(std::move(name))
{
    setObjectName(QStringLiteral("scan-photo-pager"));
    setAutoFillBackground(true);
    followLook(this, [this](const DisplayTheme& theme) {
        QPalette black = palette();
        black.setColor(QPalette::Window, ScreenColours::of(theme).stage);
        black.setColor(QPalette::WindowText, ScreenColours::of(theme).onStage);
        setPalette(black);
    });
    auto* body = new QWidget;
    new QVBoxLayout(body);
    scaffold_ = new PageScaffold(QString(), body, this);
    styleFromLook(scaffold_->titleBar(), [](const DisplayTheme& theme) {
        const ScreenColours& c = ScreenColours::of(theme);
        return QStringLiteral("background: %1; color: %2;").arg(cssColour(c.stage), cssColour(c.onStage));
    });
    auto* previous = new QToolButton;
    previous->setObjectName(QStringLiteral("scan-photo-previous"));
    connect(previous, &QToolButton::clicked, this, [this] { turnTo(position_ - 1); });
    auto* next = new QToolButton;
    next->setObjectName(QStringLiteral("scan-photo-next"));
    connect(next, &QToolButton::clicked, this, [this] { turnTo(position_ + 1); });
    scaffold_->addAction(previous);
    scaffold_->addAction(next);
    styleFromLook(scaffold_->backButton(), [](const DisplayTheme& theme) {
        return QStringLiteral("color: %1;").arg(cssColour(ScreenColours::of(theme).onStage));
    });
    followLook(this, [this, previous, next](const DisplayTheme& theme) {
        const QColor ink = ScreenColours::of(theme).onStage;
        scaffold_->backButton()->setIcon(materialIcon(QStringLiteral("arrow_back"), ink));
        previous->setIcon(materialIcon(QStringLiteral("chevron_left"), ink));
        next->setIcon(materialIcon(QStringLiteral("chevron_right"), ink));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    setFocusPolicy(Qt::StrongFocus);
    // Builds the first page and title. The position must lie inside the list: turnTo does nothing
    // otherwise, and title() indexes without a check.
    turnTo(position);
}

QString ScanPhotoPager::title() const
{
    // With photos 3, 7 and 9, position 1 gives "photo 7 (2 of 3)". One arg call fills in all the
    // values, so a "%2" inside the name is left as it is.
    return QStringLiteral("%1: photo %2 (%3 of %4)")
        .arg(name_, QString::number(indices_[position_]), QString::number(position_ + 1), QString::number(indices_.size()));
}

void ScanPhotoPager::turnTo(int position)
{
    // Stepping past either end does nothing, so the buttons and keys need no check of their own.
    if (position < 0 || position >= indices_.size()) return;
    // Set before the title is made, because title() reads it.
    position_ = position;
    scaffold_->setTitle(title());
    QLayout* layout = scaffold_->body()->layout();
    if (page_) {
        layout->removeWidget(page_);
        page_->deleteLater();
    }
    page_ = new ZoomPanImage(new ScanPhotoPicture(source_(indices_[position_])), 1, 6);
    page_->setObjectName(QStringLiteral("scan-photo-%1").arg(indices_[position_]));
    layout->addWidget(page_);
}

void ScanPhotoPager::keyPressEvent(QKeyEvent* event)
{
    // An arrow key is used up here even at the first or last photo; other keys get the default
    // handling.
    if (event->key() == Qt::Key_Left) return turnTo(position_ - 1);
    if (event->key() == Qt::Key_Right) return turnTo(position_ + 1);
    QWidget::keyPressEvent(event);
}
