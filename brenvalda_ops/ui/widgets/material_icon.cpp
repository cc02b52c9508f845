/*
 * Draws icons as glyphs of the embedded Material Icons font. A name is reduced to its ligature,
 * looked up as a glyph index and drawn centred by `paintMaterialIcon`, where the icon engine, the
 * pixmaps and `IconLabel` all end up. The font family and the table of names are made on first use
 * and kept for the life of the process. When the table cannot be read, names are shaped instead
 * and their glyphs cached in the application state.
 */
#include "ui/widgets/material_icon.h"

#include "services/store_state.h"
#include "ui/widgets/icon_ligatures.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QRawFont>
#include <QResource>
#include <QHash>
#include <QTextLayout>

namespace {

// The font as it is embedded, not compressed: read where it lies.
QByteArray fontBytes()
{
    const QResource resource(QStringLiteral(":/fonts/material-icons.ttf"));
    // `fromRawData` copies nothing, so the bytes must outlive their users; they belong to the
    // registered resource, not to the local `QResource`. A compressed resource gives an array that
    // owns its data.
    return resource.compressionAlgorithm() == QResource::NoCompression
               ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
               : resource.uncompressedData();
}

QString fontFamily()
{
    // The static's initialiser registers the font once, on the first call. If that fails, the
    // plain family name is returned, so callers still get a usable `QFont`.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFontFromData(fontBytes());
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
        if (families.isEmpty()) qWarning("The Material Icons font could not be loaded");
        return families.value(0, QStringLiteral("Material Icons"));
    }();
    return family;
}

// The font's names and their glyphs, read from its tables once, by whichever thread asks first.
const QHash<QString, quint32>* knownLigatures()
{
    static const std::optional<QHash<QString, quint32>> known = IconLigatures::read(fontBytes());
    return known ? &*known : nullptr;
}

QColor effectiveColour(const QColor& colour, QIcon::Mode mode)
{
    QColor c = colour.isValid() ? colour : QApplication::palette().color(QPalette::WindowText);
    // Scales the alpha the colour already has: 0.5 becomes 0.19.
    if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.38f);
    return c;
}

class MaterialIconEngine : public QIconEngine {
public:
    MaterialIconEngine(QString name, QColor colour) : name_(std::move(name)), colour_(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        paintMaterialIcon(*painter, rect, name_, effectiveColour(colour_, mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // The size asked for is in device pixels already.
        const int side = qMin(size.width(), size.height());
        // `materialIconPixmap` multiplies by the scale again, so it is divided out here: 48 device
        // pixels at scale 2 are passed as 24 and come back as 48. The lower bound keeps the
        // division away from zero.
        return materialIconPixmap(name_, qRound(side / qMax(scale, 0.01)), effectiveColour(colour_, mode), scale);
    }

    QIconEngine* clone() const override { return new MaterialIconEngine(name_, colour_); }
    QString key() const override { return QStringLiteral("material"); }
    QString iconName() override { return name_; }

private:
    QString name_;
    QColor colour_;
};

} // namespace

void registerMaterialIconFont()
{
    fontFamily();
}

void readMaterialIconNames() { knownLigatures(); }

// The fonts returned are dropped; what remains is Qt's per-thread font cache, which later requests
// at these sizes hit.
void makeShellIconFonts()
{
    // The rail's, the cards', the bar's and the marks'.
    for (const int pixels : {16, 18, 20, 24}) QRawFont::fromFont(materialIconFont(pixels));
}

QFont materialIconFont(int pixelSize)
{
    QFont font(fontFamily());
    font.setPixelSize(qMax(1, pixelSize));
    // Without this, Qt could take characters the font lacks from other fonts.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QString materialLigature(const QString& name)
{
    for (const QString& suffix : {QStringLiteral("_outlined"), QStringLiteral("_rounded"), QStringLiteral("_sharp")})
        if (name.endsWith(suffix)) {
            // "image_outlined" becomes "image" unless the full name has a glyph itself. The base
            // is returned unchecked.
            const QString base = name.left(name.size() - suffix.size());
            // Some outlined names are icons of their own ("lock_outline").
            return hasMaterialIcon(name) ? name : base;
        }
    return name;
}

namespace {

// The one glyph the font draws for a ligature name, 0 when it draws none or several: as read
// from the font's tables, else shaped once a name. Shaping a ligature name is most of what
// drawing an icon costs.
quint32 ligatureGlyph(const QString& name)
{
    struct LigatureGlyphs {
        QHash<QString, quint32> of;
    };
    // Once the table is read its answer is final: a name missing from it gives 0 and is not
    // shaped.
    if (const QHash<QString, quint32>* known = knownLigatures()) return known->value(name, 0);
    QHash<QString, quint32>& glyphs = AppState::of<LigatureGlyphs>().of;
    // Zeros are cached too, so a name without an icon is shaped only once.
    if (auto it = glyphs.constFind(name); it != glyphs.constEnd()) return *it;
    QTextLayout layout(name, materialIconFont(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> found;
    for (const QGlyphRun& run : layout.glyphRuns()) found += run.glyphIndexes();
    // A ligature collapses the whole name into one glyph, while an unknown name leaves several,
    // one for each letter or so.
    const quint32 glyph = found.size() == 1 ? found.front() : 0;
    glyphs.insert(name, glyph);
    return glyph;
}

} // namespace

// Tests the name as given, without dropping a suffix; `materialLigature` relies on this.
bool hasMaterialIcon(const QString& name) { return ligatureGlyph(name) != 0; }

void paintMaterialIcon(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour)
{
    const qreal side = qMin(box.width(), box.height());
    if (side <= 0) return;
    const QString ligature = materialLigature(name);
    const QFont font = materialIconFont(qRound(side));
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(colour);
    const quint32 glyph = ligatureGlyph(ligature);
    if (!glyph) {
        painter.setFont(font);
        painter.drawText(box, Qt::AlignCenter, ligature);
        painter.restore();
        return;
    }
    // Placed where centred text would be: its advance and line centred, clipped to the box
    // when they do not fit in it.
    const QRawFont raw = QRawFont::fromFont(font);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes({glyph});
    const qreal advance = advances.isEmpty() ? 0 : advances.front().x();
    const qreal height = raw.ascent() + raw.descent();
    const qreal xoff = (box.width() - advance) / 2;
    const qreal yoff = (box.height() - height) / 2;
    if (!box.contains(QRectF(box.x() + xoff, box.y() + yoff, advance, height))) painter.setClipRect(box, Qt::IntersectClip);
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(0, 0)});
    // Glyph runs are positioned by their baseline, hence the ascent added to the top of the line.
    painter.drawGlyphRun(QPointF(box.x() + xoff, box.y() + yoff + raw.ascent()), run);
    painter.restore();
}

QPixmap materialIconPixmap(const QString& name, int size, const QColor& colour, qreal devicePixelRatio)
{
    const int px = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pixmap(px, px);
    // A new pixmap's content is undefined until filled.
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        paintMaterialIcon(p, QRectF(0, 0, px, px), name, colour);
    }
    // Set only after painting: a painter opened on a pixmap with a ratio would scale its
    // coordinates, and the box above is already in device pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon materialIcon(const QString& name, const QColor& colour)
{
    // The `QIcon` takes ownership of the engine.
    return QIcon(new MaterialIconEngine(name, colour));
}

IconLabel::IconLabel(const QString& name, int size, const QColor& colour, QWidget* parent)
    : QLabel(parent), name_(name), size_(size), colour_(colour)
{
    setFixedSize(size, size);
}

void IconLabel::setIcon(const QString& name)
{
    if (name == name_) return;
    name_ = name;
    update();
}

void IconLabel::setColour(const QColor& colour)
{
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

void IconLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Resolved here so that an unset colour follows the label's own palette; `effectiveColour`
    // would take the application's.
    const QColor c = colour_.isValid() ? colour_ : palette().color(QPalette::WindowText);
    paintMaterialIcon(p, rect(), name_, isEnabled() ? c : effectiveColour(c, QIcon::Disabled));
}
