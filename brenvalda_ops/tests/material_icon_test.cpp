/*
 * Checks that Material icon names become the right single glyph, that the glyph is painted in the
 * asked colour and place, and that the names read from the font file agree with Qt's text shaping.
 * A name first goes through materialLigature, and its result is both what hasMaterialIcon looks up
 * and what text drawing turns into a glyph. The last two tests hand the raw font bytes to
 * IconLigatures::read and hold its map against shaping or against spoiled bytes. Qt's font
 * database belongs to the whole process, so a font registered by one test stays registered for
 * those run after it in the same process.
 */
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/icon_ligatures.h"
#include "ui/widgets/material_icon.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QResource>
#include <QTextLayout>
#include <gtest/gtest.h>

TEST(MaterialIcon, NamesDrawAsOneGlyphIncludingVariantNames)
{
    struct Case { const char* name; const char* ligature; };
    // The ending "_outlined" is dropped, so cloud_done_outlined draws cloud_done. In contrast,
    // lock_outline is a ligature of its own and must stay whole.
    const Case cases[] = {
        {"cloud_off", "cloud_off"},
        {"cloud_done_outlined", "cloud_done"},
        {"no_photography_outlined", "no_photography"},
        {"image_outlined", "image"},
        {"lock_outline", "lock_outline"},
        {"task_alt", "task_alt"},
        {"apps", "apps"},
        {"warning_amber", "warning_amber"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(materialLigature(name), QString::fromLatin1(c.ligature)) << c.name;
        EXPECT_TRUE(hasMaterialIcon(materialLigature(name))) << c.name;
    }
    EXPECT_FALSE(hasMaterialIcon(QStringLiteral("no_such_icon_name")));
}

TEST(MaterialIcon, DrawsInTheGivenColour)
{
    const QImage image = materialIconPixmap(QStringLiteral("circle"), 24, Qt::red).toImage();
    ASSERT_EQ(image.size(), QSize(24, 24));
    EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::red));      // a filled circle's centre
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);               // corners stay clear
    // A device pixel ratio of 2 turns 24 x 24 logical pixels into 48 x 48 real ones, so the centre
    // moves from (12, 12) to (24, 24).
    const QImage twice = materialIcon(QStringLiteral("circle"), Qt::blue).pixmap(QSize(24, 24), 2.0).toImage();
    EXPECT_EQ(twice.size(), QSize(48, 48));
    EXPECT_EQ(twice.pixelColor(24, 24), QColor(Qt::blue));
}

TEST(MaterialIcon, ReadOnAWorkThreadTheFontsAreReadyForTheWindow)
{
    // Calling prepare() a second time must do no harm. Fonts are asked for after ready() has
    // returned.
    AppFonts::prepare();
    AppFonts::prepare();
    AppFonts::ready();
    EXPECT_TRUE(QFontDatabase::families().contains(materialIconFont(24).family()));
    EXPECT_TRUE(hasMaterialIcon(QStringLiteral("home")));
    EXPECT_EQ(materialIconPixmap(QStringLiteral("circle"), 24, Qt::red).toImage().pixelColor(12, 12), QColor(Qt::red));
}

// An icon lies exactly where its name drawn as centred text lies, in boxes of any size and
// place, whole or not, wider, taller or smaller than the glyph, and on a scaled painter.
TEST(MaterialIcon, LiesWhereItsNameDrawnAsCentredTextLies)
{
    // The image grows with the scale while the box stays in unscaled coordinates, so a box inside
    // 64 x 64 fits at either scale. Both ways of drawing give images of one size and format, and
    // comparing them compares their pixels.
    const auto drawn = [](const QRectF& box, const QString& name, qreal scale, bool asText) {
        QImage image(QSize(64, 64) * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.scale(scale, scale);
        if (asText) {
            p.setRenderHint(QPainter::TextAntialiasing);
            // The font size is the shorter side of the box, rounded: a 41 x 18 box takes size 18,
            // a 17 x 32 box size 17.
            p.setFont(materialIconFont(qRound(qMin(box.width(), box.height()))));
            p.setPen(Qt::black);
            p.drawText(box, Qt::AlignCenter, materialLigature(name));
        } else {
            paintMaterialIcon(p, box, name, Qt::black);
        }
        return image;
    };
    const QRectF boxes[] = {{0, 0, 24, 24}, {3, 5, 24, 24},      {2.5, 7.25, 20, 20}, {0, 0, 41, 18}, {1, 1, 13, 13},
                            {0, 0, 25, 24}, {4, 2, 24, 29},      {0.5, 0.5, 19, 22},  {0, 0, 64, 64}, {30, 30, 9, 9},
                            {0, 0, 20, 20.5}, {10.7, 3.3, 17, 32}};
    // Five names, twelve boxes and two scales make 120 pairs of images, and a failure names its
    // box and scale.
    for (const char* name : {"home", "expand_more", "cloud_done_outlined", "arrow_drop_down", "task_alt"})
        for (const QRectF& box : boxes)
            for (const qreal scale : {1.0, 2.0})
                EXPECT_EQ(drawn(box, QString::fromLatin1(name), scale, false), drawn(box, QString::fromLatin1(name), scale, true))
                    << name << " " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height() << " at " << scale;
}

namespace {

QByteArray iconFontBytes()
{
    const QResource resource(QStringLiteral(":/fonts/material-icons.ttf"));
    // data() of a compressed resource points at the compressed bytes, which are no font, so those
    // are unpacked first.
    return resource.compressionAlgorithm() == QResource::NoCompression
               ? QByteArray(reinterpret_cast<const char*>(resource.data()), resource.size())
               : resource.uncompressedData();
}

// Returns the glyphs of the text laid out as one line, over all its runs. A result of length 1
// means the whole text was drawn as a single glyph.
QList<quint32> shaped(const QString& text)
{
    QTextLayout layout(text, materialIconFont(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) glyphs += run.glyphIndexes();
    return glyphs;
}

} // namespace

// The names read from the font's tables are the names its shaping draws as one glyph, each
// with that glyph, and a name cut short is one of them exactly when shaping draws it as one.
TEST(MaterialIcon, NamesReadFromTheFontAreThoseItsShapingDraws)
{
    // Shaping takes the font from Qt's font database, so it is registered first. read() works from
    // the bytes alone.
    registerMaterialIconFont();
    const std::optional<QHash<QString, quint32>> names = IconLigatures::read(iconFontBytes());
    ASSERT_TRUE(names);
    // Keeps the loop below from passing on an empty or barely filled map.
    EXPECT_GT(names->size(), 1000);
    for (auto it = names->begin(); it != names->end(); ++it) {
        EXPECT_EQ(shaped(it.key()), QList<quint32>{it.value()}) << it.key().toStdString();
        // A single character is drawn as itself, no icon.
        const QString shorter = it.key().chopped(1);
        if (shorter.size() < 2) continue;
        // Checked both ways: a shortened name that shapes to one glyph must be in the map, and one
        // in the map must shape to one glyph.
        EXPECT_EQ(shaped(shorter).size() == 1, names->contains(shorter)) << shorter.toStdString();
    }
    EXPECT_FALSE(names->contains(QStringLiteral("no_such_icon_name")));
}

TEST(MaterialIcon, AFontThatDoesNotReadGivesNoNames)
{
    const QByteArray font = iconFontBytes();
    // The copy shares its bytes with font until replace() changes it, so font itself stays whole
    // for the cut samples below. The new tag has the same length, so offsets do not move.
    QByteArray noLigatures = font;
    // The table directory's tag of the ligature table, spoiled.
    noLigatures.replace("GSUB", "GSUX");
    for (const QByteArray& bytes : {QByteArray(), QByteArray(12, '\0'), font.left(200), font.left(2000), noLigatures})
        EXPECT_FALSE(IconLigatures::read(bytes)) << bytes.size();
}
