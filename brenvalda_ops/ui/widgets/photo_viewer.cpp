#include "ui/widgets/photo_viewer.h"

#include "ui/widgets/blob_image.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/zoom_pan.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

PhotoViewer::PhotoViewer(Repo& repo, const QString& blobId, const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("photo-viewer"));
    setStyleSheet(QStringLiteral("QWidget#photo-viewer, QWidget#photo-stage { background: black; }"
                                 " QWidget#photo-viewer QLabel, QWidget#photo-viewer QToolButton { color: white; }"));
    setAttribute(Qt::WA_StyledBackground);
    image_ = new BlobImage(repo, blobId, {.fit = ImageFit::contain, .width = 0, .height = 0});
    image_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    zoom_ = new ZoomPanImage(image_, 1, 6);
    zoom_->setObjectName(QStringLiteral("photo-stage"));
    zoom_->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new PageScaffold(title, zoom_, this);
    scaffold->titleBar()->setStyleSheet(QStringLiteral("background: black; color: white;"));
    scaffold->backButton()->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(scaffold);
}

bool PhotoViewer::open(const QWidget* from, Repo& repo, const QString& blobId, const QString& title)
{
    return pushPage(from, new PhotoViewer(repo, blobId, title));
}

double PhotoViewer::scale() const { return zoom_->controller()->scale(); }

QPointF PhotoViewer::offset() const { return zoom_->controller()->offset(); }

void PhotoViewer::zoomAt(const QPointF& point, double factor)
{
    ZoomPanController* c = zoom_->controller();
    c->zoomAt(point, factor, 1, 6);
    c->settle(zoom_->view()->viewportSize(), zoom_->view()->contentSize());
}

void PhotoViewer::reset() { zoom_->controller()->reset(); }
