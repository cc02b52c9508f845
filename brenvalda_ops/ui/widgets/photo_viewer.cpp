#include "ui/widgets/photo_viewer.h"

#include "ui/widgets/blob_image.h"
#include "ui/widgets/page_stack.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {
constexpr double kMinScale = 1.0;
constexpr double kMaxScale = 6.0;
} // namespace

PhotoViewer::PhotoViewer(Repo* repo, const QString& blobId, const QString& title, QWidget* parent)
    : QWidget(parent), stage_(new QWidget(this))
{
    setObjectName(QStringLiteral("photo-viewer"));
    setStyleSheet(QStringLiteral("QWidget#photo-viewer, QWidget#photo-stage { background: black; }"
                                 " QWidget#photo-viewer QLabel, QWidget#photo-viewer QToolButton { color: white; }"));
    setAttribute(Qt::WA_StyledBackground);
    stage_->setObjectName(QStringLiteral("photo-stage"));
    stage_->setAttribute(Qt::WA_StyledBackground);
    image_ = new BlobImage(repo, blobId, {.fit = ImageFit::contain, .width = 0, .height = 0}, stage_);
    stage_->installEventFilter(this);
    image_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new PageScaffold(title, stage_, this);
    scaffold->titleBar()->setStyleSheet(QStringLiteral("background: black; color: white;"));
    scaffold->backButton()->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(scaffold);
}

bool PhotoViewer::open(const QWidget* from, Repo* repo, const QString& blobId, const QString& title)
{
    return pushPage(from, new PhotoViewer(repo, blobId, title));
}

void PhotoViewer::place()
{
    const QSizeF size = QSizeF(stage_->size()) * scale_;
    image_->setGeometry(QRectF(offset_, size).toRect());
}

void PhotoViewer::keepInView()
{
    const QSizeF view = stage_->size();
    const QSizeF content = view * scale_;
    offset_.setX(qBound(view.width() - content.width(), offset_.x(), 0.0));
    offset_.setY(qBound(view.height() - content.height(), offset_.y(), 0.0));
}

void PhotoViewer::zoomAt(const QPointF& point, double factor)
{
    const double next = qBound(kMinScale, scale_ * factor, kMaxScale);
    if (!std::isfinite(next)) return;
    // The point under the pointer stays where it is.
    offset_ = point - (point - offset_) * (next / scale_);
    scale_ = next;
    keepInView();
    place();
}

void PhotoViewer::reset()
{
    scale_ = 1.0;
    offset_ = {};
    place();
}

bool PhotoViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != stage_ && watched != image_) return QWidget::eventFilter(watched, event);
    auto stagePoint = [this, watched](const QPointF& p) {
        return watched == image_ ? QPointF(image_->mapTo(stage_, p.toPoint())) : p;
    };
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == stage_) {
            keepInView();
            place();
        }
        break;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        zoomAt(stagePoint(wheel->position()), std::exp(wheel->angleDelta().y() / 1050.0));
        return true;
    }
    case QEvent::MouseButtonDblClick:
        reset();
        return true;
    case QEvent::MouseButtonPress:
        dragging_ = true;
        dragFrom_ = stagePoint(static_cast<QMouseEvent*>(event)->position());
        return true;
    case QEvent::MouseMove:
        if (dragging_) {
            const QPointF at = stagePoint(static_cast<QMouseEvent*>(event)->position());
            offset_ += at - dragFrom_;
            dragFrom_ = at;
            keepInView();
            place();
        }
        return true;
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
