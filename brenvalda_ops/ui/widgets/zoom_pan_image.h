#pragma once

#include "ui/widgets/zoom_pan_controller.h"
#include "ui/widgets/zoom_pan_view.h"

#include <QWidget>

// A zoomable picture: a ZoomPanView over the child with its own controller, scale from 1 to the
// given maximum, sized to the child, kept in view, and reset to scale 1 and offset 0 by a
// double tap.
class ZoomPanImage : public QWidget {
    Q_OBJECT
public:
    ZoomPanImage(QWidget* child, double minScale = 1.0, double maxScale = 6.0, QWidget* parent = nullptr);

    ZoomPanController* controller() const { return controller_; }
    ZoomPanView* view() const { return view_; }

private:
    ZoomPanController* controller_;
    ZoomPanView* view_;
};
