// The card scan fed through the text channel: camera frames to the registered recogniser, its
// text to the scan. A scripted recogniser answers each frame with the text a reader would
// return for it.

#include "personnel/card_scan.h"
#include "services/text_reader.h"

#include <QImage>
#include <QPainter>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

CameraFrame cardScanReaderFrame(int shade)
{
    QImage image(64, 40, QImage::Format_ARGB32);
    image.fill(QColor(shade, shade, shade));
    CameraFrame frame;
    frame.width = image.width();
    frame.height = image.height();
    frame.planes << CameraFrame::Plane{QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()),
                                       int(image.bytesPerLine())};
    return frame;
}

// Answers frame n with script[n], the last one again after the end.
struct ScriptedRecognizer final : TextRecognizer {
    QStringList script;
    int frames = 0;
    bool available() const override { return true; }
    QString read(const QByteArray& bytes, int, int, int, int, const QString& format) override
    {
        EXPECT_FALSE(bytes.isEmpty());
        EXPECT_EQ(format, "bgra");
        return script.value(qMin<qsizetype>(frames++, script.size() - 1));
    }
};

} // namespace

TEST(CardScanThroughTheTextChannel, AgreesOverFramesAndStopsAtTheKey)
{
    PluginRegistry plugins;
    auto recognizer = std::make_unique<ScriptedRecognizer>();
    recognizer->script = {
        "COGNOME\nROSSI\nMARIO\n123456",       // a clean frame
        "COGNOME\nR0SSI\n\n128456",            // a noisy one: other values, no vote for the given names
        "COGNOME\nROSSI\nMARIO\n123456",
        "COGNOME\nROSSI\nMARIO\n123456",
    };
    ScriptedRecognizer* script = recognizer.get();
    ASSERT_TRUE(plugins.add(std::move(recognizer)));

    CardScan scan(QDate(2026, 6, 15));
    int frame = 0;
    while (!scan.hasKey() && frame < 10) scan.add(QCoro::waitFor(TextReader::read(&plugins, cardScanReaderFrame(40 * frame++), 90)));
    EXPECT_EQ(frame, 4) << "three matching readings of the CAN, the noisy frame in between";
    EXPECT_EQ(script->frames, 4);
    const IdCardData card = scan.data();
    EXPECT_EQ(card.can.value_or(""), "123456");
    EXPECT_EQ(card.lastName, "Rossi");
    EXPECT_EQ(card.firstName, "Mario");
}

TEST(CardScanThroughTheTextChannel, ACheckedZoneOpensTheChipAtOnce)
{
    PluginRegistry plugins;
    auto recognizer = std::make_unique<ScriptedRecognizer>();
    recognizer->script = {"I<UTOD231458907<<<<<<<<<<<<<<<\n7408122F1204159UTO<<<<<<<<<<<6\nERIKSSON<<ANNA<MARIA<<<<<<<<<<"};
    plugins.add(std::move(recognizer));
    CardScan scan(QDate(2026, 6, 15));
    scan.add(QCoro::waitFor(TextReader::read(&plugins, cardScanReaderFrame(128), 0)));
    EXPECT_TRUE(scan.hasKey());
    EXPECT_EQ(scan.data().documentNumber.value_or(""), "D23145890");
    EXPECT_EQ(scan.data().lastName, "Eriksson");
}
