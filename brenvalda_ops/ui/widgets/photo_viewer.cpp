#include "ui/widgets/photo_viewer.h"

#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/zoom_pan_controller.h"
#include "ui/widgets/zoom_pan_image.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

PhotoViewer::PhotoViewer(Repo& repo, const QString& blobId, const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("photo-viewer"));
    styleFromLook(this, [](const DisplayTheme& theme) {
        const ScreenColours& c = ScreenColours::of(theme);
        return QStringLiteral("QWidget#photo-viewer, QWidget#photo-stage { background: %1; }"
                              " QWidget#photo-viewer QLabel, QWidget#photo-viewer QToolButton { color: %2; }")
            .arg(cssColour(c.stage), cssColour(c.onStage));
    });
    setAttribute(Qt::WA_StyledBackground);
    image_ = new BlobImage(repo, blobId, {.fit = ImageFit::contain, .width = 0, .height = 0});
    image_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    zoom_ = new ZoomPanImage(image_, 1, 6);
    zoom_->setObjectName(QStringLiteral("photo-stage"));
    zoom_->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new PageScaffold(title, zoom_, this);
    styleFromLook(scaffold->titleBar(), [](const DisplayTheme& theme) {
        const ScreenColours& c = ScreenColours::of(theme);
        return QStringLiteral("background: %1; color: %2;").arg(cssColour(c.stage), cssColour(c.onStage));
    });
    styleFromLook(scaffold->backButton(), [](const DisplayTheme& theme) { return QStringLiteral("color: %1;").arg(cssColour(ScreenColours::of(theme).onStage)); });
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
