#include "ui/widgets/material_icon.h"

#include "services/store_state.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QResource>
#include <QHash>
#include <QTextLayout>

namespace {

QString fontFamily()
{
    static const QString family = [] {
        // Read where it lies: the font is embedded as it is, not compressed.
        const QResource resource(QStringLiteral(":/fonts/material-icons.ttf"));
        const QByteArray bytes = resource.compressionAlgorithm() == QResource::NoCompression
                                     ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
                                     : resource.uncompressedData();
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
        if (families.isEmpty()) qWarning("The Material Icons font could not be loaded");
        return families.value(0, QStringLiteral("Material Icons"));
    }();
    return family;
}

QColor effectiveColour(const QColor& colour, QIcon::Mode mode)
{
    QColor c = colour.isValid() ? colour : QApplication::palette().color(QPalette::WindowText);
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

QFont materialIconFont(int pixelSize)
{
    QFont font(fontFamily());
    font.setPixelSize(qMax(1, pixelSize));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QString materialLigature(const QString& name)
{
    for (const QString& suffix : {QStringLiteral("_outlined"), QStringLiteral("_rounded"), QStringLiteral("_sharp")})
        if (name.endsWith(suffix)) {
            const QString base = name.left(name.size() - suffix.size());
            // Some outlined names are icons of their own ("lock_outline").
            return hasMaterialIcon(name) ? name : base;
        }
    return name;
}

bool hasMaterialIcon(const QString& name)
{
    if (name.isEmpty()) return false;
    // Which names the application's icon font draws as one glyph.
    struct MaterialIconNames {
        QHash<QString, bool> known;
    };
    QHash<QString, bool>& known = AppState::of<MaterialIconNames>().known;
    if (auto it = known.constFind(name); it != known.constEnd()) return *it;
    QTextLayout layout(name, materialIconFont(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) glyphs += static_cast<int>(run.glyphIndexes().size());
    known.insert(name, glyphs == 1);
    return glyphs == 1;
}

void paintMaterialIcon(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour)
{
    const qreal side = qMin(box.width(), box.height());
    if (side <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(materialIconFont(qRound(side)));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, materialLigature(name));
    painter.restore();
}

QPixmap materialIconPixmap(const QString& name, int size, const QColor& colour, qreal devicePixelRatio)
{
    const int px = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pixmap(px, px);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        paintMaterialIcon(p, QRectF(0, 0, px, px), name, colour);
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon materialIcon(const QString& name, const QColor& colour)
{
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
    const QColor c = colour_.isValid() ? colour_ : palette().color(QPalette::WindowText);
    paintMaterialIcon(p, rect(), name_, isEnabled() ? c : effectiveColour(c, QIcon::Disabled));
}
