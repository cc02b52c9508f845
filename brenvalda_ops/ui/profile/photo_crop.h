#pragma once

// "Crop the picture": the round profile picture chosen out of a larger photo, dragged and zoomed
// under a fixed circle. "Use picture" cuts the square around the circle at the photo's own
// resolution; the page stores nothing itself.

#include "services/image_prep.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoro/QCoroTask>

#include <QByteArray>

class QPushButton;
class QSlider;
class ZoomPanController;
class ZoomPanView;

// Where the square around the circle lies in photo pixels.
struct PhotoCropCut {
    int side = 0;
    int x = 0;
    int y = 0;
};

class PhotoCropScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit PhotoCropScreen(CropSource source, QWidget* parent = nullptr);
    ~PhotoCropScreen() override;

    // The cut JPEG, or none on "Cancel", the back action or a photo that does not decode.
    ModalResult<QByteArray> result() const { return result_; }

    ZoomPanController* controller() const { return controller_; }
    // The crop square's side in logical pixels and the logical pixels per photo pixel at zoom 1.
    double side() const { return side_; }
    double baseScale() const { return baseScale_; }
    bool busy() const { return busy_; }
    // The square the current view would cut.
    PhotoCropCut cut() const;

    // Zoom 1 with the photo centred.
    void reset();
    // Zoom around the circle's centre, the photo kept covering the square.
    void setZoom(double zoom);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutFor(const QSize& available);
    void syncSlider();
    QCoro::Task<> done();

    CropSource source_;
    ModalResult<QByteArray> result_;
    ZoomPanController* controller_;
    QWidget* square_;
    QWidget* picture_;
    ZoomPanView* view_;
    QWidget* frame_;
    QWidget* zoomRow_;
    QSlider* slider_;
    QPushButton* cancel_;
    QPushButton* use_;
    QWidget* spinner_;
    double side_ = 0;
    double baseScale_ = 1;
    bool busy_ = false;
};
