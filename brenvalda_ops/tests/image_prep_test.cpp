/*
 * Builds small two-coloured pictures in memory, runs them through the image preparation functions
 * and decodes the results to compare size, format and colour. A second group of tests drives
 * TextReader::read with an empty plugin registry, with none, and with a recognizer that echoes its
 * arguments. There a helper waits for the coroutine and turns its result or exception into a
 * string, so each outcome is checked by one comparison.
 */
#include "services/image_prep.h"
#include "services/text_reader.h"

#include <QCoro/QCoroTask>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A imagePrepPicture whose left half is red and right half blue, optionally stored turned by an
// orientation tag.
QByteArray imagePrepPicture(int width, int height, const char* format = "JPEG",
                   QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    // The blue part takes the remainder, so an odd width leaves no unpainted column: 5 gives 2 red
    // and 3 blue.
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    painter.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // For JPEG the turn is written as a tag only; the stored pixels keep the size and layout
    // painted above.
    writer.setTransformation(turn);
    writer.write(image);
    return out;
}

// The reader is left at its default of not applying orientation tags, so a picture that was merely
// tagged decodes unturned. Bytes that can't be read give a null image, whose size matches no
// expected one.
QImage decoded(const QByteArray& bytes, QByteArray* format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format) *format = reader.format();
    return reader.read();
}

} // namespace

TEST(ImagePrep, ScalesEncodesAndKeepsTheAspect)
{
    struct Case {
        const char* what;
        std::function<std::optional<QByteArray>(const QByteArray&)> prepare;
        QSize from, to;
        QByteArray format;
    };
    // The longer side sets the scale: 200x400 with a limit of 100 is divided by 4 to 50x100.
    // Profile photos become squares of the shorter side first, so 1000x600 gives 600, then 480,
    // while 300x200 stays at 200.
    const Case cases[] = {
        {"document", [](const QByteArray& b) { return prepareDocumentPhoto(b); }, {3600, 1800}, {1800, 900}, "jpeg"},
        {"document, small", [](const QByteArray& b) { return prepareDocumentPhoto(b); }, {300, 200}, {300, 200}, "jpeg"},
        {"document, maxSide", [](const QByteArray& b) { return prepareDocumentPhoto(b, 100); }, {200, 400}, {50, 100}, "jpeg"},
        {"logo", [](const QByteArray& b) { return prepareLogo(b); }, {1024, 256}, {512, 128}, "png"},
        {"id card", [](const QByteArray& b) { return prepareIdCardPhoto(b); }, {3000, 1500}, {2800, 1400}, "jpeg"},
        {"profile", [](const QByteArray& b) { return prepareProfilePhoto(b); }, {1000, 600}, {480, 480}, "jpeg"},
        {"profile, small", [](const QByteArray& b) { return prepareProfilePhoto(b); }, {300, 200}, {200, 200}, "jpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The source is PNG, so a "jpeg" result shows that even a picture too small to be scaled
        // was encoded anew.
        const std::optional<QByteArray> out = c.prepare(imagePrepPicture(c.from.width(), c.from.height(), "PNG"));
        ASSERT_TRUE(out);
        QByteArray format;
        EXPECT_EQ(decoded(*out, &format).size(), c.to);
        EXPECT_EQ(format, c.format);
        EXPECT_FALSE(c.prepare("not an image"));
        EXPECT_FALSE(c.prepare({}));
    }

    const std::optional<CropSource> crop = prepareForCrop(imagePrepPicture(3200, 1600));
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->width, 1600);
    EXPECT_EQ(crop->height, 800);
    EXPECT_EQ(decoded(crop->jpeg).size(), QSize(1600, 800));
}

TEST(ImagePrep, TurnsPhotosUprightByTheirOrientationTag)
{
    const QByteArray turned = imagePrepPicture(400, 200, "JPEG", QImageIOHandler::TransformationRotate90);
    const QImage upright = decoded(*prepareDocumentPhoto(turned));
    EXPECT_EQ(upright.size(), QSize(200, 400));
    // Left red, right blue, turned a quarter clockwise: red on top.
    EXPECT_GT(QColor(upright.pixel(100, 50)).red(), 200);
    // Rows 50 and 350 lie well inside the two halves, which meet at row 200. JPEG is lossy, hence
    // a threshold and not an exact colour.
    EXPECT_GT(QColor(upright.pixel(100, 350)).blue(), 200);
}

TEST(ImagePrep, CropsAClampedSquare)
{
    const QByteArray source = imagePrepPicture(400, 200);
    // A side of 100 in a 400x200 source leaves x at most 300, so 1000 becomes 300 and y = -5
    // becomes 0.
    const QImage right = decoded(*cropProfilePhoto(source, 100, 1000, -5, 480));
    EXPECT_EQ(right.size(), QSize(100, 100)) << "not scaled up";
    EXPECT_GT(QColor(right.pixel(50, 50)).blue(), 200) << "x clamped to the right edge";
    // A square in this source can be at most 200 wide, so 5000 is cut down before scaling to 64; a
    // side of 0 is raised to 1.
    EXPECT_EQ(decoded(*cropProfilePhoto(source, 5000, 0, 0, 64)).size(), QSize(64, 64));
    EXPECT_EQ(decoded(*cropProfilePhoto(source, 0, 0, 0)).size(), QSize(1, 1));
    EXPECT_FALSE(cropProfilePhoto("junk", 10, 0, 0));
}

namespace {

// The text read, else which failure reached the caller.
QString textReaderOutcome(QCoro::Task<QString> reading)
{
    // The task is a parameter and not a capture, so the coroutine's own frame holds it. A failure
    // of the reading is rethrown at the co_await, which must therefore stay inside the try.
    return QCoro::waitFor([](QCoro::Task<QString> task) -> QCoro::Task<QString> {
        try {
            co_return co_await task;
        } catch (const PlatformChannelError&) {
            co_return QStringLiteral("no handler");
        } catch (const std::exception& e) {
            co_return QStringLiteral("failed: ") + QString::fromUtf8(e.what());
        }
    }(std::move(reading)));
}

} // namespace

TEST(TextReaderChannel, FailsWithoutAHandler)
{
    PluginRegistry plugins;
    CameraFrame frame;
    EXPECT_EQ(textReaderOutcome(TextReader::read(&plugins, frame, 90)), "") << "no planes, no call";
    // Two rows of 8 bytes: 2 pixels of 4 bytes each, 16 in all.
    frame.planes << CameraFrame::Plane{QByteArray(16, '\0'), 8};
    frame.width = 2;
    frame.height = 2;
    EXPECT_EQ(textReaderOutcome(TextReader::read(&plugins, frame, 90)), "no handler");
    EXPECT_EQ(textReaderOutcome(TextReader::read(nullptr, frame, 90)), "no handler");

    struct Echo final : TextRecognizer {
        bool available() const override { return true; }
        QString read(const QByteArray& bytes, int w, int h, int row, int rotation, const QString& format) override
        {
            if (rotation == 45) throw std::invalid_argument("no multiple of 90");
            return QStringLiteral("%1 %2x%3 %4 %5 %6").arg(bytes.size()).arg(w).arg(h).arg(row).arg(rotation).arg(format);
        }
    };
    // Added only now, because the "no handler" expectations above need the registry empty.
    plugins.add(std::make_unique<Echo>());
    EXPECT_EQ(textReaderOutcome(TextReader::read(&plugins, frame, 90)), "16 2x2 8 90 bgra");
    EXPECT_EQ(textReaderOutcome(TextReader::read(&plugins, frame, 45)), "failed: no multiple of 90") << "the handler's failure reaches the caller";
}
