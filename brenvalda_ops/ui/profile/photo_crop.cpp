/*
 * Shows a photo under a fixed circle and turns the visible square back into photo pixels to cut.
 * The pan offset and zoom live in the ZoomPanController, which the view and the slider share; its
 * changed signal brings the slider back in step. A resize of the page body goes through layoutFor,
 * which sizes the square, fits the photo to it and resets the view. Accepting runs the cut on a
 * worker pool, and the outcome reaches the caller through the shared result_ before the page is
 * popped.
 */
#include "ui/profile/photo_crop.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/zoom_pan_controller.h"
#include "ui/widgets/zoom_pan_view.h"
#include "util/work_threads.h"

#include <QCoroFuture>

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// The slider runs in hundredths of the zoom.
constexpr int kPhotoCropSliderSteps = 100;
constexpr double kPhotoCropMinZoom = 1.0;
constexpr double kPhotoCropMaxZoom = 6.0;

// The photo stretched to exactly the box it is given; decoded once.
class PhotoCropPicture final : public QWidget {
public:
    explicit PhotoCropPicture(const QImage& image) : image_(image)
    {
        setObjectName(QStringLiteral("photo-crop-picture"));
        // The image fills the whole widget, so Qt need not clear the background before each paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // box_ is set before the layout request goes out, because sizeHint answers from it while the
    // view lays out again.
    void setBox(const QSizeF& box)
    {
        box_ = box.toSize();
        resize(box_);
        // The zoom view lays its child out again on a layout request.
        QEvent request(QEvent::LayoutRequest);
        // sendEvent delivers at once, so the view has handled the new size before layoutFor goes
        // on to reset the offset.
        QCoreApplication::sendEvent(this, &request);
    }
    QSize sizeHint() const override { return box_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), image_);
    }

private:
    QImage image_;
    QSize box_;
};

// Darkens everything outside the centred circle and rings it; lets every touch through.
class PhotoCropRoundFrame final : public QWidget {
public:
    explicit PhotoCropRoundFrame(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("photo-crop-frame"));
        // The frame lies on top of the view, so without this it would swallow the drags meant for
        // the photo.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(rect());
        const double m = std::min(area.width(), area.height());
        const QPointF centre = area.center();
        QPainterPath shade;
        // With the odd-even rule the circle, lying inside the rectangle, counts twice and stays
        // unpainted, so one path shades just the surroundings.
        shade.setFillRule(Qt::OddEvenFill);
        shade.addRect(area);
        shade.addEllipse(centre, m / 2, m / 2);
        painter.fillPath(shade, withOpacity(displayThemeOf(this).scheme.scrim, 0x99 / 255.0));
        painter.setPen(QPen(palette().color(QPalette::Window), 2));
        painter.setBrush(Qt::NoBrush);
        // The radius is one less than the circle's so that the pen, 2 wide, stays within the
        // widget: for a 300 pixel square it covers radius 148 to 150.
        painter.drawEllipse(centre, m / 2 - 1, m / 2 - 1);
    }
};

// A small turning arc while the picture is cut.
class PhotoCropSpinner final : public QWidget {
public:
    explicit PhotoCropSpinner(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("photo-crop-spinner"));
        setFixedSize(16, 16);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // 30 degrees every 50 ms makes a full turn in 12 steps, about 0.6 seconds.
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }

protected:
    // The timer follows visibility, so a hidden spinner costs no wake-ups.
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, counter-clockwise; the minus sign makes the
        // arc turn clockwise.
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
};

QLabel* photoCropIcon(const QString& name)
{
    auto* label = new QLabel;
    label->setPixmap(materialIcon(name).pixmap(20, 20));
    return label;
}

} // namespace

PhotoCropScreen::PhotoCropScreen(CropSource source, QWidget* parent)
    : PageScaffold(QStringLiteral("Crop the picture"), new QWidget, parent), source_(std::move(source)),
      controller_(new ZoomPanController(this))
{
    setObjectName(QStringLiteral("photo-crop"));
    QWidget* content = body();
    // The square's size depends on the body's, so the body's resize events are watched.
    content->installEventFilter(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    auto* hint = new QLabel(QStringLiteral("Drag and zoom the photo to fit the circle"));
    hint->setObjectName(QStringLiteral("photo-crop-hint"));
    hint->setProperty("muted", true);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);

    square_ = new QWidget;
    square_->setObjectName(QStringLiteral("photo-crop-square"));
    // Stays empty until the first body resize gives layoutFor a real size.
    square_->setFixedSize(0, 0);
    auto* picture = new PhotoCropPicture(QImage::fromData(source_.jpeg));
    picture_ = picture;
    view_ = new ZoomPanView(controller_, picture,
                            {.minScale = kPhotoCropMinZoom, .maxScale = kPhotoCropMaxZoom, .keepInView = true}, square_);
    view_->setObjectName(QStringLiteral("photo-crop-view"));
    frame_ = new PhotoCropRoundFrame(square_);
    column->addWidget(square_, 0, Qt::AlignHCenter);

    zoomRow_ = new QWidget;
    auto* zoomLine = new QHBoxLayout(zoomRow_);
    zoomLine->setContentsMargins(0, 0, 0, 0);
    zoomLine->addWidget(photoCropIcon(QStringLiteral("zoom_out")));
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setObjectName(QStringLiteral("photo-crop-zoom"));
    slider_->setRange(int(kPhotoCropMinZoom * kPhotoCropSliderSteps), int(kPhotoCropMaxZoom * kPhotoCropSliderSteps));
    zoomLine->addWidget(slider_, 1);
    zoomLine->addWidget(photoCropIcon(QStringLiteral("zoom_in")));
    column->addWidget(zoomRow_, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    cancel_->setObjectName(QStringLiteral("photo-crop-cancel"));
    buttons->addWidget(cancel_);
    use_ = new QPushButton(materialIcon(QStringLiteral("check")), QStringLiteral("Use picture"));
    use_->setObjectName(QStringLiteral("photo-crop-use"));
    use_->setProperty("filled", true);
    spinner_ = new PhotoCropSpinner(use_);
    spinner_->move(10, 0);
    spinner_->hide();
    buttons->addWidget(use_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);

    // Slider and controller drive each other: a slider move calls setZoom, which sets the
    // controller, whose change calls syncSlider. The signal blocker there ends the circle.
    connect(controller_, &ZoomPanController::changed, this, &PhotoCropScreen::syncSlider);
    connect(slider_, &QSlider::valueChanged, this, [this](int v) { setZoom(double(v) / kPhotoCropSliderSteps); });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        result_.complete(std::nullopt);
        popPage(this);
    });
    connect(use_, &QPushButton::clicked, this, [this] { done(); });
    syncSlider();
}

// Covers leaving by the back action, so a waiting caller still gets an answer. It also runs after
// Cancel or a finished cut, so result_ has to keep its first completion.
PhotoCropScreen::~PhotoCropScreen() { result_.complete(std::nullopt); }

bool PhotoCropScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == body() && event->type() == QEvent::Resize) layoutFor(body()->size());
    return PageScaffold::eventFilter(watched, event);
}

void PhotoCropScreen::layoutFor(const QSize& available)
{
    // The 32 matches the column's two side margins of 16, and 180 is kept back from the height for
    // the other rows. A body of 400 by 700 gives min(368, 520, 420) = 368; a tiny one gives 0, not
    // a negative side.
    const double s = std::max(0.0, std::min({available.width() - 32.0, available.height() - 180.0, 420.0}));
    // An unchanged side keeps the user's drag and zoom; a changed one ends in reset() and loses
    // them.
    if (s == side_) return;
    side_ = s;
    const int shorter = std::min(source_.width, source_.height);
    // The shorter edge exactly fills the square at zoom 1: a 4000 by 3000 photo in a side of 300
    // gets 0.1 and a box of 400 by 300. A source without a size falls back to 1.
    baseScale_ = shorter > 0 ? side_ / shorter : 1.0;
    const int px = int(std::round(side_));
    square_->setFixedSize(px, px);
    view_->setGeometry(0, 0, px, px);
    frame_->setGeometry(0, 0, px, px);
    frame_->raise();
    zoomRow_->setFixedWidth(px);
    // picture_ is a plain QWidget in the header because its class is local to this file; the
    // constructor puts nothing else there, so the cast holds.
    static_cast<PhotoCropPicture*>(picture_)->setBox(QSizeF(source_.width * baseScale_, source_.height * baseScale_));
    reset();
}

void PhotoCropScreen::reset()
{
    // Half the overhang goes off each side: a 400 by 300 box in a side of 300 gets the offset
    // (-50, 0).
    controller_->set(QPointF(-(source_.width * baseScale_ - side_) / 2, -(source_.height * baseScale_ - side_) / 2), 1.0);
}

// Works from the controller's current offset and scale, which must not be zero. With side 300, a
// 400 by 300 box and offset (-50, 0), going from 1 to 2 gives x = 150 - 200 * 2 = -250 and y = 150
// - 150 * 2 = -150, both within their limits.
void PhotoCropScreen::setZoom(double zoom)
{
    const double s = controller_->scale();
    const QPointF t = controller_->offset();
    const double h = side_ / 2;
    // The point under the circle's centre stays put unless the photo would uncover the square.
    const double tx = std::clamp(h - (h - t.x()) * zoom / s, std::min(0.0, side_ - source_.width * baseScale_ * zoom), 0.0);
    // min(0.0, ...) keeps the lower bound from passing the upper one when rounding leaves the
    // photo a hair smaller than the square; std::clamp is undefined for crossed bounds.
    const double ty = std::clamp(h - (h - t.y()) * zoom / s, std::min(0.0, side_ - source_.height * baseScale_ * zoom), 0.0);
    controller_->set(QPointF(tx, ty), zoom);
}

void PhotoCropScreen::syncSlider()
{
    const double zoom = std::clamp(controller_->scale(), kPhotoCropMinZoom, kPhotoCropMaxZoom);
    // Without the blocker the slider's rounding would feed back into the view: a pinch to 1.234
    // would set 123 and snap the zoom to 1.23.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(int(std::lround(zoom * kPhotoCropSliderSteps)));
}

PhotoCropCut PhotoCropScreen::cut() const
{
    // Screen pixels per photo pixel. At base scale 0.1, zoom 2 and offset (-250, -150) it is 0.2,
    // so a side of 300 cuts 1500 photo pixels from x 1250, y 750.
    const double f = controller_->scale() * baseScale_;
    const QPointF t = controller_->offset();
    // lround rounds halves away from zero.
    return {.side = int(std::lround(side_ / f)), .x = int(std::lround(-t.x() / f)), .y = int(std::lround(-t.y() / f))};
}

QCoro::Task<> PhotoCropScreen::done()
{
    // One cut at a time; busy_ is never cleared, since the page closes once the cut is over.
    if (busy_) co_return;
    busy_ = true;
    cancel_->setEnabled(false);
    use_->setEnabled(false);
    use_->setIcon(QIcon());
    spinner_->show();
    // Taken before the wait, so a drag while the cut runs does not alter it. The worker gets
    // copies and touches no member of the page.
    const PhotoCropCut square = cut();
    const QByteArray jpeg = source_.jpeg;
    QPointer<PhotoCropScreen> alive(this);
    const ModalResult<QByteArray> result = result_;
    // Started in its own statement: a lambda inside the awaited expression is destroyed twice
    // by the compiler in use.
    QFuture<std::optional<QByteArray>> cutting =
        QtConcurrent::run(WorkThreads::pool(), [jpeg, square] { return cropProfilePhoto(jpeg, square.side, square.x, square.y); });
    const std::optional<QByteArray> bytes = co_await cutting;
    // The event loop runs during the wait, so the page may be gone by now. Its destructor has then
    // completed the result with none.
    if (!alive) co_return;
    // A cut that yields nothing also closes the page, and the caller sees the same as on Cancel.
    result.complete(bytes);
    popPage(alive);
}
