/*
 * Checks the shared PDF building blocks in three ways: painted into an image and probed pixel by
 * pixel, asked for their texts, and laid out in a whole document that is saved and read back. The
 * pixel tests go through paintBlock, which measures an element first and then paints it into just
 * that size, as the layout would. Their probe positions are points times commonTestScale, some
 * already multiplied out. The later tests cover number formats, the loading of fonts and logo, and
 * a report that flows over several sheets.
 */
#include "pdf/common.h"

#include "support/pdf_fixture.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace Pdf;

namespace {

// Pixels per point. Some probes below are plain pixel numbers worked out for 8, such as x = 160
// for 20 points, so they have to change together with this value.
constexpr double commonTestScale = 8;

// The image is in pixels and the size in points; the image is also a little larger than the size,
// see paintBlock.
struct PaintedBlock {
    QImage image;
    QSizeF size;
};

// Paints an element at 8 pixels per point on white, measured as a document measures it.
PaintedBlock paintBlock(const El& element, double width)
{
    // Device and theme are made once and kept for all calls; the context holds a pointer to the
    // theme, which therefore has to outlive it.
    static MeasureDevice device;
    static const Theme theme = PdfFixture::resources().theme();
    const Ctx ctx{device.device(), &theme};
    const QSizeF size = element->measure(ctx, width);
    // Rounded up, with two spare pixels to the right and below. A box 20 points high gives 162
    // rows, so its last own row is 159, which the tests write as height() - 3.
    QImage image(int(std::ceil(size.width() * commonTestScale)) + 2, int(std::ceil(size.height() * commonTestScale)) + 2,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(commonTestScale, commonTestScale);
    element->paint(ctx, painter, QRectF(QPointF(0, 0), size));
    // Painting has to be finished before the image is copied into the result.
    painter.end();
    return {image, size};
}

QSizeF measureBlock(const El& element, double width) { return paintBlock(element, width).size; }

// Tells a drawn line from white or a light fill. A black line that covers half a pixel on white
// gives a grey of about 128 and counts as dark; one that covers a quarter gives about 191 and does
// not.
bool darkAt(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 160; }

// The dark pixel runs down one column of the image.
std::vector<std::pair<int, int>> darkRuns(const QImage& image, int x)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        if (!darkAt(image, x, y))
            continue;
        // A dark pixel right below the last run lengthens it, any other starts a new run. Both
        // ends are inclusive, so a run is second - first + 1 pixels long.
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    return runs;
}

QStringList texts(const El& element)
{
    QStringList out;
    element->collectText(out);
    return out;
}

} // namespace

TEST(PdfCommon, CellsDrawTheirTopLineOnlyWhenAskedSoStackedRowsShareOneLine)
{
    const El one = cellBox(nullptr, {.height = 10, .width = 40});
    const El noTop = cellBox(nullptr, {.height = 10, .top = false, .width = 40});
    // The cell is 320 by 80 pixels: the probes are the middle column near the top and the bottom,
    // and the left edge at half height.
    const PaintedBlock single = paintBlock(noTop, 40);
    EXPECT_FALSE(darkAt(single.image, 160, 1)) << "no top line";
    EXPECT_TRUE(darkAt(single.image, 160, 78)) << "bottom line";
    EXPECT_TRUE(darkAt(single.image, 1, 40)) << "left line";

    // Only the first cell draws a top line, so three cells give one top line and three bottom
    // lines. The height of exactly 30 shows that the lines take no extra space.
    const PaintedBlock stack = paintBlock(column({one, noTop, noTop}), 40);
    EXPECT_EQ(stack.size, QSizeF(40, 30));
    const auto runs = darkRuns(stack.image, 160);
    ASSERT_EQ(runs.size(), 4u) << "top, two shared lines, bottom";
    // 0.75 points are 6 pixels, and one more is left for rounding. Two lines lying next to each
    // other would make a run of about 12.
    for (const auto& [from, to] : runs)
        EXPECT_LE(to - from + 1, 7) << "a line 0.75 thick, never two on top of each other";
}

TEST(PdfCommon, ABoxBorderIsDottedOnlyWhenAskedAndStaysClosedOnEverySide)
{
    // Dark pixel runs along the top and the left edge: one run for a solid line, many for a dotted one.
    const auto edgeRuns = [](const QImage& image, bool top) {
        int runs = 0;
        bool inRun = false;
        // Leaves out the two spare pixels that paintBlock adds beyond the box.
        const int length = top ? image.width() - 2 : image.height() - 2;
        for (int i = 0; i < length; ++i) {
            const bool dark = top ? darkAt(image, i, 1) : darkAt(image, 1, i);
            if (dark && !inRun) ++runs;
            inRun = dark;
        }
        return runs;
    };
    const El solid = box({.width = 40, .height = 20, .border = Qt::black, .borderWidth = 0.5});
    const El dotted =
        box({.width = 40, .height = 20, .border = Qt::black, .borderWidth = 0.5, .borderDash = std::pair{1.0, 1.5}});
    const PaintedBlock s = paintBlock(solid, 40);
    const PaintedBlock d = paintBlock(dotted, 40);
    EXPECT_EQ(edgeRuns(s.image, true), 1);
    EXPECT_EQ(edgeRuns(s.image, false), 1);
    // 40 pt of 1 pt dots 1.5 pt apart.
    EXPECT_GE(edgeRuns(d.image, true), 14);
    // A dot and its gap take 2.5 points, which gives 40 / 2.5 = 16 dots along the top and 20 / 2.5
    // = 8 down the left side. The limits of 14 and 7 leave room for dots that are cut or run
    // together at the corners.
    EXPECT_GE(edgeRuns(d.image, false), 7);
    // Two columns are tried because either one may fall into a gap of the dotted line.
    EXPECT_TRUE(darkAt(d.image, 1, d.image.height() - 3) || darkAt(d.image, 4, d.image.height() - 3)) << "bottom edge";
}

TEST(PdfCommon, BlocksKeepTheirGivenMeasures)
{
    // A fill-in line with a child ignores text, size and bold but keeps width, inset and line.
    const El child = txt(QStringLiteral("CHILD"), {.size = 20});
    // Size 4 and child size 20 are far apart, so the height check below shows which of the two was
    // used.
    const El field = lineField(QStringLiteral("ignored"), 120, {.bold = true, .child = child, .size = 4});
    EXPECT_EQ(texts(field), QStringList{QStringLiteral("CHILD")});
    EXPECT_DOUBLE_EQ(measureBlock(field, 500).width(), 120);
    // The line adds 1.5 points below the child.
    EXPECT_NEAR(measureBlock(field, 500).height(), measureBlock(child, 500).height() + 1.5, 0.01);
    const PaintedBlock line = paintBlock(field, 500);
    // Column 480 is 60 points, the middle of the 120 wide field, and the row lies just above its
    // lower edge.
    EXPECT_TRUE(darkAt(line.image, 480, int(line.size.height() * commonTestScale) - 2));

    // An empty signature box keeps its space.
    EXPECT_EQ(measureBlock(signatureBox(std::nullopt, 28, 70), 500), QSizeF(70, 28));
    // Bytes that are no image count like a missing signature: the space stays and nothing is
    // thrown. The box takes height before width, while QSizeF takes width first.
    EXPECT_EQ(measureBlock(signatureBox(QByteArray("not an image"), 28, 70), 500), QSizeF(70, 28));
    EXPECT_EQ(measureBlock(checkBox(true, 12), 500), QSizeF(12, 12));
}

TEST(PdfCommon, CheckBoxIsTickedOnlyForTrue)
{
    const PaintedBlock ticked = paintBlock(checkBox(true, 12), 100);
    // A spot 2.5 points from the left and 10 points down in the 12 point box, inside the border
    // and clear of the tick.
    const QColor corner = ticked.image.pixelColor(20, 80);
    EXPECT_EQ(corner, QColor(0, 117, 255)) << "blue fill";
    // The tick runs through (0.42 s, 0.30 s) from the bottom: white there.
    const QColor tick = ticked.image.pixelColor(int(0.42 * 12 * commonTestScale), int((1 - 0.30) * 12 * commonTestScale));
    // The blue fill has full blue as well, so this check alone cannot tell the tick from the fill;
    // the red part does, being 0 in the fill.
    EXPECT_GT(tick.blue(), 240);
    EXPECT_GT(tick.red(), 200);

    // No value and false must look alike: a white middle with a grey border.
    for (std::optional<bool> value : {std::optional<bool>(), std::optional<bool>(false)}) {
        const PaintedBlock box = paintBlock(checkBox(value, 12), 100);
        EXPECT_EQ(box.image.pixelColor(48, 48), QColor(Qt::white));
        EXPECT_NE(box.image.pixelColor(48, 1), QColor(Qt::white)) << "grey border";
        // Being different from white would also hold for a barely visible tint, so the border must
        // be clearly darker.
        EXPECT_LT(box.image.pixelColor(48, 1).blue(), 200);
    }
}

TEST(PdfCommon, HeadersShowTheirTextsAndLeaveAnEmptyRightLabelOut)
{
    const PdfResources& res = PdfFixture::resources();
    // Comparing the whole list fixes the order of the texts and shows that a label not given adds
    // no empty entry.
    EXPECT_EQ(texts(omHeader(QStringLiteral("OM-A 8.1"), 2, 5, QStringLiteral("FRM-12"), res, QStringLiteral("3"),
                             QStringLiteral("01/02/2025"))),
              (QStringList{QStringLiteral("OPERATIONS MANUAL"), QStringLiteral("FRM-12"), QStringLiteral("Revision: 3"),
                           QStringLiteral("01/02/2025"), QStringLiteral("Pag. 2 of 5"), QStringLiteral("OM-A 8.1")}))
        << "band texts, then the strip; no empty right label";
    EXPECT_TRUE(texts(omHeader(QStringLiteral("S"), 1, 1, QStringLiteral("R"), res, QStringLiteral("0"), QString(),
                               QStringLiteral("LOADSHEET")))
                    .contains(QStringLiteral("LOADSHEET")));
    // The title comes out first although it is passed last: it stands in the band, above the strip
    // with the other text.
    EXPECT_EQ(texts(simpleHeader(res, QStringLiteral("MARZO 2025"), QStringLiteral("STATINO PILOTI"))),
              (QStringList{QStringLiteral("STATINO PILOTI"), QStringLiteral("MARZO 2025")}));
    // A band of 38 points with a strip of 13.5 below it, 51.5 in all.
    const QSizeF header = measureBlock(simpleHeader(res, QStringLiteral("a"), QStringLiteral("b")), 506);
    EXPECT_NEAR(header.height(), 38 + 13.5, 0.01);
    EXPECT_DOUBLE_EQ(header.width(), 506);
}

TEST(PdfCommon, HeaderFramesStayClosedAroundTheirFilledStrip)
{
    const PdfResources& res = PdfFixture::resources();
    // Both headers have the same band and strip heights, so the same probes serve for both. The
    // middle of the strip lies 44.75 points down, which is pixel row 358.
    for (const El& header : {simpleHeader(res, QStringLiteral("a"), QStringLiteral("b")),
                             omHeader(QStringLiteral("S"), 1, 1, QStringLiteral("R"), res, QStringLiteral("0"), QString())}) {
        const PaintedBlock block = paintBlock(header, 506);
        // Halfway down the strip: the frame's left and right lines, not the strip's fill.
        const int y = int((38 + 13.5 / 2) * commonTestScale);
        EXPECT_TRUE(darkAt(block.image, 2, y));
        EXPECT_TRUE(darkAt(block.image, int(506 * commonTestScale) - 3, y));
        // The bottom line under the strip, away from the logo cell's line.
        EXPECT_TRUE(darkAt(block.image, int(300 * commonTestScale), int((38 + 13.5) * commonTestScale) - 3));
    }
}

TEST(PdfCommon, Formatters)
{
    struct Case {
        double value;
        const char* mass;
        const char* floor;
        const char* whole;
    };
    // Halves and negative values set the formats apart. The floor goes towards minus infinity, so
    // -0.5 gives -1, while whole numbers round halves away from zero, so 2.5 gives 3 and -2.5
    // gives -3. No format groups the thousands.
    const Case cases[] = {
        {2, "2.00", "2", "2"},          {1234.5, "1234.50", "1234", "1235"}, {12.9, "12.90", "12", "13"},
        {-0.5, "-0.50", "-1", "-1"},    {2.5, "2.50", "2", "3"},             {-2.5, "-2.50", "-3", "-3"},
        {1234567.891, "1234567.89", "1234567", "1234568"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fmtMass(c.value), QLatin1String(c.mass)) << c.value;
        EXPECT_EQ(fmtFloor(c.value), QLatin1String(c.floor)) << c.value;
        EXPECT_EQ(fmtInt(c.value), QLatin1String(c.whole)) << c.value;
    }
}

TEST(PdfCommon, ResourcesLoadInOrderAndAFailureGivesNoObject)
{
    QStringList asked;
    const PdfResources res = PdfResources::load([&](const QString& path) {
        asked << path;
        return PdfResources::builtInAsset(path);
    });
    // Each asset is asked for exactly once and in the listed order; the failure case below counts
    // on this order too.
    EXPECT_EQ(asked, PdfResources::assetPaths());
    EXPECT_EQ(res.theme().sans, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(res.theme().mono, QStringLiteral("Liberation Mono"));
    EXPECT_EQ(res.sansBoldItalic.family, QStringLiteral("Liberation Sans"));
    EXPECT_FALSE(res.logo.isNull());

    int calls = 0;
    // An exception from the reader must come through with its own type, and load must not go on to
    // the remaining assets.
    EXPECT_THROW(PdfResources::load([&](const QString& path) -> QByteArray {
                     if (++calls == 3)
                         throw std::runtime_error("disk gone");
                     return PdfResources::builtInAsset(path);
                 }),
                 std::runtime_error);
    EXPECT_EQ(calls, 3) << "stops at the failing asset";
    // Bytes that were read but cannot be used are reported as PdfAssetError, unlike a failure of
    // the reader itself.
    EXPECT_THROW(PdfResources::load([](const QString&) { return QByteArray("junk"); }), PdfAssetError);
    EXPECT_THROW(PdfResources::builtInAsset(QStringLiteral("assets/fonts/Missing.ttf")), PdfAssetError);
}

TEST(PdfCommon, FlowingReportCarriesHeaderAndFooterOnEverySheet)
{
    const PdfResources& res = PdfFixture::resources();
    Document doc = pdfDocument(res, QStringLiteral("Blocks"), QStringLiteral("Anna Rossi"));
    std::vector<El> body;
    // Enough text for three sheets or more, so that there is a sheet between the first and the
    // last one.
    for (int i = 1; i <= 120; ++i)
        body.push_back(txt(QStringLiteral("Paragraph %1 with ümlauts € ·").arg(i), {.size = 10.5}));
    // Last in the body, so it has to turn up on the last sheet.
    body.push_back(generatedNote(QStringLiteral("Generated at the end")));
    // The header function holds res by reference and is called when sheets are made, so res must
    // live as long as the document is in use.
    doc.add(Section{.format = reportPageFormat(),
                    .body = body,
                    .header = [&](const PageInfo&) { return simpleHeader(res, QStringLiteral("SUB"), QStringLiteral("TITLE")); },
                    .footer = [](const PageInfo& page) {
                        return column({companyFooter(), txt(QStringLiteral("Page %1 of %2").arg(page.number).arg(page.count))});
                    }});
    // Asked for before saving; the saved file must then have the same number of pages.
    const int pages = doc.pageCount();
    ASSERT_GE(pages, 3);
    const QByteArray bytes = doc.save();
    PdfFixture::keep(QStringLiteral("blocks.pdf"), bytes);
    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, pages);
    EXPECT_EQ(opened.title, "Blocks");
    EXPECT_EQ(opened.author, "Anna Rossi");
    EXPECT_TRUE(opened.attachments.empty());
    // A4 upright in points, with half a point of tolerance.
    for (const auto& size : opened.sizes) {
        EXPECT_NEAR(size.first, 595.28, 0.5);
        EXPECT_NEAR(size.second, 841.89, 0.5);
    }
    const QStringList sheets = PdfFixture::pageTexts(bytes);
    // The loop below reads the sheets by index up to this count.
    ASSERT_EQ(sheets.size(), pages);
    int paragraphs = 0;
    for (int i = 0; i < pages; ++i) {
        const QString sheet = PdfFixture::flat(sheets[i]);
        EXPECT_TRUE(sheet.contains(QStringLiteral("TITLE"))) << i;
        EXPECT_TRUE(sheet.contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages))) << i;
        EXPECT_TRUE(sheet.contains(QStringLiteral("exclusive property of ") + companyLegalName())) << i;
        EXPECT_TRUE(sheet.contains(companyLegalName() + QStringLiteral(" - ") + companyAocNumber())) << i;
        // This piece of text stands once in each paragraph and in neither header nor footer, so
        // the sum counts paragraphs. It also shows that the umlaut, the euro sign and the middle
        // dot can be read back.
        paragraphs += int(sheet.count(QStringLiteral("with ümlauts € ·")));
    }
    EXPECT_EQ(paragraphs, 120) << "nothing lost or doubled between sheets";
    EXPECT_TRUE(PdfFixture::flat(sheets.back()).contains(QStringLiteral("Generated at the end")));
}
