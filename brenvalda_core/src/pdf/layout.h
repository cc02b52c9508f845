#pragma once

// The layout layer every PDF of the program is built from: small immutable elements (text,
// boxes, rows, columns, images, drawings) that measure themselves for a width and paint into a
// rectangle. Measures are PDF points; the document (pdf/document.h) paints them at 72 dots
// per inch, so one painter unit is one point.
//
// An element is shared and never changed after it is made, so the same element (a header, a
// table row) can be measured and painted any number of times. Columns and texts can be split
// between their children or lines, which is how flowing pages carry content on.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QFont;
class QPainter;
class QPaintDevice;

namespace Pdf {

// The four font families of a document; text without an explicit family is set in `sans`.
struct Theme {
    QString sans;
    QString mono;
};

// Where measuring happens: the paint device whose font metrics the text uses, and the theme.
struct Ctx {
    QPaintDevice* device = nullptr;
    const Theme* theme = nullptr;
};

struct Insets {
    double left = 0, top = 0, right = 0, bottom = 0;

    static Insets all(double v) { return {v, v, v, v}; }
    static Insets symmetric(double horizontal, double vertical)
    {
        return {horizontal, vertical, horizontal, vertical};
    }
    double width() const { return left + right; }
    double height() const { return top + bottom; }
};

struct TextStyle {
    double size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    // Empty: the theme's sans family.
    QString family;
};

struct TextRun {
    QString text;
    TextStyle style;
};

enum class HAlign { left, center, right };
enum class VAlign { top, center, bottom };
// How a row places its children across its height, or a column across its width.
enum class Cross { start, center, end, stretch };

struct Alignment {
    HAlign h = HAlign::left;
    VAlign v = VAlign::top;

    static Alignment center() { return {HAlign::center, VAlign::center}; }
    static Alignment centerLeft() { return {HAlign::left, VAlign::center}; }
    static Alignment centerRight() { return {HAlign::right, VAlign::center}; }
    static Alignment topLeft() { return {HAlign::left, VAlign::top}; }
    static Alignment topCenter() { return {HAlign::center, VAlign::top}; }
    static Alignment bottomLeft() { return {HAlign::left, VAlign::bottom}; }
    bool operator==(const Alignment&) const = default;
};

class Element;
using El = std::shared_ptr<const Element>;

class Element
{
public:
    virtual ~Element() = default;
    // The size the element takes when it may be at most maxWidth wide.
    virtual QSizeF measure(const Ctx& ctx, double maxWidth) const = 0;
    // Paints into rect, which is at least the measured size.
    virtual void paint(const Ctx& ctx, QPainter& painter, const QRectF& rect) const = 0;
    // A first part at most `height` high and the rest; none when the element cannot be cut
    // there (then it moves to the next sheet whole).
    virtual std::optional<std::pair<El, El>> split(const Ctx& ctx, double width, double height) const;
    // The share of the free space a row or column gives this element; 0 for a fixed one.
    virtual double flex() const { return 0; }
    // The texts it shows, in reading order (tests and the text layer check them).
    virtual void collectText(QStringList& out) const;
};

// Text of one or more runs; wraps at the width; at most maxLines lines (0: unlimited).
struct TextSpec {
    std::vector<TextRun> runs;
    HAlign align = HAlign::left;
    int maxLines = 0;
    // Extra space between lines.
    double lineSpacing = 0;
    // The height the text must fit in (0: any): a smaller size than asked when its lines would
    // not fit there, as for a word wider than the line (a text never breaks inside a word).
    double fitHeight = 0;
};
El text(TextSpec spec);
El text(const QString& text, const TextStyle& style = {}, HAlign align = HAlign::left, int maxLines = 0);

struct BoxSpec {
    El child;
    std::optional<double> width;
    std::optional<double> height;
    Insets padding;
    Insets margin;
    std::optional<QColor> fill;
    QColor border = Qt::black;
    // 0: no border.
    double borderWidth = 0;
    // Dash and gap lengths of the border; none for a solid one.
    std::optional<std::pair<double, double>> borderDash;
    bool left = true, top = true, right = true, bottom = true;
    double radius = 0;
    Alignment alignment;
    // Without a width, take the whole width offered instead of the child's.
    bool expand = false;
    // The child gets the whole inner rectangle instead of its own size (a row whose parts
    // stretch to the box's height).
    bool fillChild = false;
};
El box(BoxSpec spec);

// Children side by side; flexible ones share what the fixed ones leave.
El row(std::vector<El> children, Cross cross = Cross::start);
// Children one under the other; flexible ones share the height left when the column is
// painted taller than it measures.
El column(std::vector<El> children, Cross cross = Cross::start);
// The element with a share of the free space of its row or column.
El flexible(El child, double flex = 1);
// Empty space pushing its neighbours apart.
El spacer(double flex = 1);
El vgap(double height);
El hgap(double width);
// A fixed empty rectangle.
El sized(double width, double height);
// A line across the width offered (or `width` wide), `thickness` high.
struct RuleSpec {
    double thickness = 0.75;
    QColor color = Qt::black;
    std::optional<double> width;
    // Dash and gap lengths; none for a solid line.
    std::optional<std::pair<double, double>> dash;
};
El rule(RuleSpec spec);
// The image scaled to fit inside its rectangle keeping its aspect ratio. Without a size it
// takes the width offered and the height that width gives; flex makes it take the height
// left in its column.
struct ImageSpec {
    QImage image;
    Alignment alignment = Alignment::center();
    std::optional<double> width;
    std::optional<double> height;
    double flex = 0;
};
El image(ImageSpec spec);
// Vector drawing in a fixed rectangle; the function gets the rectangle in painter units.
El canvas(double width, double height, std::function<void(QPainter&, const QRectF&)> draw);

// The font of a style under a theme (no hinting, so that measuring and painting agree).
QFont fontOf(const Ctx& ctx, const TextStyle& style);

} // namespace Pdf
