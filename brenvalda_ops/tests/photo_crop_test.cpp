// "Crop the picture" as a person uses it: the photo centred under the circle, zoomed with the
// slider, dragged, cut with "Use picture" at the photo's own resolution, and left with "Cancel".
#include "held_workers.h"
#include "ui/profile/photo_crop.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/zoom_pan_view.h"
#include "ui_test_support.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A 1600 × 1200 photo: black outside the columns 200 to 1399, white inside, so a cut that
// strays sideways shows black at its edges.
CropSource photoCropLandscape()
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(Qt::black);
    // The painter is a temporary that ends with this statement, so the drawing is complete before
    // the image is saved.
    QPainter(&image).fillRect(200, 0, 1200, 1200, Qt::white);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // JPEG loses some detail, so the tests compare brightness with limits and not with exact white
    // or black.
    image.save(&buffer, "JPEG", 95);
    return {.width = 1600, .height = 1200, .jpeg = jpeg};
}

class PhotoCrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = UiTest::shownWindow(800, 900);
        stack = new PageStack(window.get());
        stack->resize(window->size());
        stack->show();
        // With a root page in place, a depth of 1 means that the crop page has closed.
        stack->setRoot(new QWidget);
    }

    PhotoCropScreen* open(CropSource source)
    {
        auto* screen = new PhotoCropScreen(std::move(source));
        stack->push(screen);
        // Lets the page be laid out; side, scale and offset depend on its size.
        UiTest::pump(10);
        return screen;
    }

    QPushButton* button(PhotoCropScreen* screen, const char* name)
    {
        return screen->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Uses the picture and waits for the page to close with its result.
    std::optional<QByteArray> usePicture(PhotoCropScreen* screen)
    {
        // Taken before the click, because the page closes with its result and the screen should
        // not be asked afterwards.
        const ModalResult<QByteArray> result = screen->result();
        QTest::mouseClick(button(screen, "photo-crop-use"), Qt::LeftButton);
        EXPECT_TRUE(UiTest::waitUntil([&] { return result.isDone(); }));
        UiTest::pump(5);
        // Reads the finished result directly, without a coroutine; it is empty when the page gave
        // no picture.
        return result.await_resume();
    }

    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
};

TEST_F(PhotoCrop, ALandscapePhotoIsCentredAndCutAtItsOwnResolution)
{
    PhotoCropScreen* screen = open(photoCropLandscape());
    // The shorter edge fills the square: 420 / 1200 = 0.35. The photo is then 560 wide, and half
    // of the 140 left over gives the offset of -70.
    EXPECT_EQ(screen->side(), 420);
    EXPECT_DOUBLE_EQ(screen->baseScale(), 0.35);
    EXPECT_EQ(screen->controller()->offset(), QPointF(-70, 0));
    EXPECT_EQ(screen->controller()->scale(), 1.0);
    const PhotoCropCut cut = screen->cut();
    // Back in photo pixels: 420 / 0.35 = 1200 for the side and 70 / 0.35 = 200 for x, exactly
    // where the white columns begin.
    EXPECT_EQ(cut.side, 1200);
    EXPECT_EQ(cut.x, 200);
    EXPECT_EQ(cut.y, 0);

    const ModalResult<QByteArray> result = screen->result();
    {
        // The cut runs on a worker: until it comes back the page is busy.
        UiTest::HeldWorkers held;
        QTest::mouseClick(button(screen, "photo-crop-use"), Qt::LeftButton);
        UiTest::pump();
        EXPECT_TRUE(screen->busy());
        EXPECT_FALSE(result.isDone()) << "the picture is not cut on the interface thread";
        EXPECT_FALSE(button(screen, "photo-crop-use")->isEnabled());
        EXPECT_FALSE(button(screen, "photo-crop-cancel")->isEnabled());
        EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("photo-crop-spinner"))->isVisible());
    }
    // Waited for outside the block, once the held workers are gone and the cut can run.
    ASSERT_TRUE(UiTest::waitUntil([&] { return result.isDone(); }));
    UiTest::pump(5);
    const std::optional<QByteArray> bytes = result.await_resume();
    ASSERT_TRUE(bytes);
    const QImage cropped = QImage::fromData(*bytes, "JPEG");
    EXPECT_EQ(cropped.size(), QSize(480, 480)) << "scaled down from 1200";
    // At 1200 to 480 one pixel covers 2.5 photo columns, so the samples near both edges turn dark
    // if the cut strays by more than a few columns.
    for (const QPoint at : {QPoint(1, 240), QPoint(478, 240), QPoint(240, 240)})
        EXPECT_GT(qGray(cropped.pixel(at)), 200) << "only the white columns are cut, at " << at.x();
    EXPECT_EQ(stack->depth(), 1) << "the page closes with the picture";
}

TEST_F(PhotoCrop, TheSliderZoomsAroundTheCircleAndTheCutIsNeverScaledUp)
{
    PhotoCropScreen* screen = open(photoCropLandscape());
    auto* slider = screen->findChild<QSlider*>(QStringLiteral("photo-crop-zoom"));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value(), slider->minimum());
    const QPointF centre(210, 210);
    const QPointF underCircle = screen->controller()->toChild(centre);
    // toChild takes off the offset and the zoom but not the base scale: 210 + 70 = 280, the middle
    // of the 560 wide photo.
    EXPECT_EQ(underCircle, QPointF(280, 210)) << "the photo's centre";

    // The slider counts in hundredths: 200 is a zoom of 2.
    slider->setValue(200);
    EXPECT_EQ(screen->controller()->scale(), 2.0);
    EXPECT_EQ(screen->controller()->toChild(centre), underCircle) << "zooming keeps the centre under the circle";

    slider->setValue(slider->maximum());
    EXPECT_EQ(screen->controller()->scale(), 6.0);
    // 1200 / 6 = 200 photo pixels. That is below 480, so the picture keeps this size.
    EXPECT_EQ(screen->cut().side, 200);
    const std::optional<QByteArray> bytes = usePicture(screen);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(QImage::fromData(*bytes, "JPEG").size(), QSize(200, 200));
}

TEST_F(PhotoCrop, NeitherDraggingNorZoomingOutUncoversTheSquare)
{
    PhotoCropScreen* screen = open(photoCropLandscape());
    auto* slider = screen->findChild<QSlider*>(QStringLiteral("photo-crop-zoom"));
    auto* view = screen->findChild<ZoomPanView*>(QStringLiteral("photo-crop-view"));
    ASSERT_TRUE(view);
    const auto covers = [screen] {
        const double s = screen->controller()->scale();
        const QPointF t = screen->controller()->offset();
        const double side = screen->side(), k = screen->baseScale();
        // The top-left corner must not lie inside the square, nor the bottom-right corner. At zoom
        // 3 the photo is 1680 × 1260, so x may run from -1260 to 0 and y from -840 to 0; 0.01
        // allows for rounding.
        return t.x() <= 0.01 && t.y() <= 0.01 && t.x() >= side - 1600 * k * s - 0.01 && t.y() >= side - 1200 * k * s - 0.01;
    };

    // Zoom 3 around the centre puts the offset at 210 - 280 × 3 = -630 and 210 - 210 × 3 = -420,
    // so a drag of 800 overshoots both ways.
    slider->setValue(300);
    // A drag far to the bottom right stops at the photo's top-left corner.
    QWidget* surface = view->viewport();
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(100, 100));
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(surface, QPoint(100 + 80 * i, 100 + 80 * i));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(900, 900));
    UiTest::pump(5);
    EXPECT_TRUE(covers());
    EXPECT_EQ(screen->controller()->offset(), QPointF(0, 0));

    // Zooming out from that corner pulls the photo along so that it still covers the square.
    slider->setValue(120);
    // Holding the centre alone would give 210 - 70 × 1.2 = 126, a gap at the left and the top; the
    // offset has to be held at 0.
    EXPECT_TRUE(covers());
    slider->setValue(100);
    EXPECT_TRUE(covers());
    // Back at the smallest zoom the photo is not centred again, which would give 200.
    EXPECT_EQ(screen->cut().x, 0) << "the left edge of the photo";
}

TEST_F(PhotoCrop, ASmallerPageStartsTheCropOver)
{
    PhotoCropScreen* screen = open(photoCropLandscape());
    screen->findChild<QSlider*>(QStringLiteral("photo-crop-zoom"))->setValue(400);
    ASSERT_EQ(screen->controller()->scale(), 4.0);

    window->resize(332, 900);
    // The stack was sized by hand in SetUp, so it has to follow the window by hand too.
    stack->resize(window->size());
    UiTest::pump(10);
    // Read from the laid out page, as the body need not be as wide as the window.
    const double side = screen->body()->width() - 32;
    EXPECT_LT(side, 420);
    EXPECT_EQ(screen->side(), side) << "the width less 32";
    EXPECT_DOUBLE_EQ(screen->baseScale(), side / 1200);
    EXPECT_EQ(screen->controller()->scale(), 1.0);
    // Half of what sticks out, as at the start. With a side of 300, for example, the photo is 400
    // wide and the offset -50.
    EXPECT_DOUBLE_EQ(screen->controller()->offset().x(), -(1600 * side / 1200 - side) / 2);
    EXPECT_EQ(screen->controller()->offset().y(), 0);
}

TEST_F(PhotoCrop, CancelTheBackKeyAndAnUndecodablePhotoGiveNothing)
{
    PhotoCropScreen* cancelled = open(photoCropLandscape());
    const ModalResult<QByteArray> byCancel = cancelled->result();
    QTest::mouseClick(button(cancelled, "photo-crop-cancel"), Qt::LeftButton);
    UiTest::pump(5);
    EXPECT_TRUE(byCancel.isDone());
    EXPECT_FALSE(byCancel.await_resume());
    EXPECT_EQ(stack->depth(), 1);

    PhotoCropScreen* left = open(photoCropLandscape());
    const ModalResult<QByteArray> byBack = left->result();
    // Sent to the stack and not to the page: closing by key is tested where the stack receives it.
    QTest::keyClick(stack, Qt::Key_Escape);
    UiTest::pump(5);
    EXPECT_TRUE(byBack.isDone());
    EXPECT_FALSE(byBack.await_resume());

    // The size is stated beside the bytes, so the page opens and the failure shows only at the
    // cut. It must still close, with an empty result.
    PhotoCropScreen* broken = open({.width = 800, .height = 600, .jpeg = QByteArray("not a picture")});
    EXPECT_FALSE(usePicture(broken));
    EXPECT_EQ(stack->depth(), 1);
}

TEST_F(PhotoCrop, TheFrameDarkensAllButTheCircle)
{
    PhotoCropScreen* screen = open(photoCropLandscape());
    auto* square = screen->findChild<QWidget*>(QStringLiteral("photo-crop-square"));
    ASSERT_TRUE(square);
    const QImage shot = square->grab().toImage();
    screen->grab().save(UiTest::screenshotDir() + QStringLiteral("/photo_crop.png"));
    // The grabbed image is in device pixels while the points below are in widget units.
    const double dpr = shot.devicePixelRatio();
    const auto at = [&](double x, double y) { return QColor(shot.pixel(int(x * dpr), int(y * dpr))); };
    EXPECT_GT(at(210, 210).lightness(), 200) << "the photo shows clear inside the circle";
    // (60, 8) lies about 252 from the centre (210, 210), outside the radius of 210, and over photo
    // column 130 / 0.35 = 371, which is white. Any darkness there comes from the frame.
    EXPECT_LT(at(60, 8).lightness(), 130) << "white photo darkened outside the circle";
    // The lower limit shows that the photo still shines through the shade.
    EXPECT_GT(at(60, 8).lightness(), 60);
    EXPECT_LT(at(412, 412).lightness(), 130) << "each corner";
    const QColor ring = at(210, 1);
    EXPECT_NEAR(ring.lightness(), screen->palette().color(QPalette::Window).lightness(), 40) << "the ring";
}

} // namespace
