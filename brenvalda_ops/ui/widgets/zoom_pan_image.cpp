/*
 * Wraps a child in a ZoomPanView that fills this widget edge to edge, driven by a controller that
 * belongs to this widget.
 */
#include "ui/widgets/zoom_pan_image.h"

#include <QVBoxLayout>

ZoomPanImage::ZoomPanImage(QWidget* child, double minScale, double maxScale, QWidget* parent)
    : QWidget(parent), controller_(new ZoomPanController(this))
{
    ZoomPanController* controller = controller_;
    view_ = new ZoomPanView(controller, child,
                            {.minScale = minScale,
                             .maxScale = maxScale,
                             .sizeToChild = true,
                             .onDoubleTap = [controller] { controller->reset(); },
                             .keepInView = true,
                             .fitWidth = false,
                             .ctrlToZoom = false},
                            this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // The view took its policy from the child, so an outer layout stretches this widget as it
    // would the child.
    setSizePolicy(view_->sizePolicy());
}
