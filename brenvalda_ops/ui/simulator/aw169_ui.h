#pragma once

// The display kit of the simulator: the keys, tabs, bars, lamps, rings and lines of the display
// unit, each placed on the fixed canvas as one item of a display list. An item paints what its
// parameters say and reports taps; all state stays with the screen.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QFont;
class QPainter;

namespace Aw169Ui {

constexpr double canvasWidth = 1034;
constexpr double canvasHeight = 774;
// Page coordinates are canvas coordinates shifted by this.
constexpr double pageDx = 8;
constexpr double pageDy = 106;

inline QRectF pageRect(double x, double y, double w, double h) { return {x + pageDx, y + pageDy, w, h}; }

// The simulator's type: "Consolas", "Courier New", then any monospace face.
QFont edcuFont(double size, int weight = 400, double spacing = 1);
// Text laid out in a box; with shrink, scaled down (never up) to fit the box's width. The text
// of a key that cannot be pressed recedes on purpose, as a disabled control's does: it is not
// told to the checks of the screens as a text to read.
void edcuText(QPainter& p, const QRectF& box, const QString& text, double size, const QColor& color,
              int align, int weight = 400, double spacing = 1, bool shrink = false, bool disabled = false);

inline const QColor green{0x00, 0xFF, 0x00};
inline const QColor amber{0xFF, 0x99, 0x00};
inline const QColor dead{0x77, 0x77, 0x77};
inline const QColor red{0xFF, 0x00, 0x00};

} // namespace Aw169Ui

using SimPaint = std::function<void(QPainter&, const QRectF&)>;

// One element on the canvas (canvas coordinates), with what a test or a tap needs to know of it.
struct SimItem {
    QRectF rect;
    SimPaint paint;
    std::function<void()> onTap; // empty: taps fall through
    QString kind;                // "key", "tab", "text", "ring", "line", "led", "msg", "box", "bar", "picture"
    QString text;
    QString detail; // a second text: a tab's values, a breaker's state line
    bool lit = false;
    bool enabled = false; // a key or tab that acts on a tap
    QColor color;
    bool dashed = false;
};
using SimItems = std::vector<SimItem>;

void paintSimItems(QPainter& p, const SimItems& items);

// A key of the unit.
struct EdcuButton {
    QString label;
    QString icon; // a Material icon name, empty for none
    std::optional<QColor> iconColor;
    std::function<void()> onTap;
    bool lit = false;
    bool bar = false;
    bool disabled = false;
    double fs = 18;
    SimPaint trailing; // laid over the face

    void paint(QPainter& p, const QRectF& r) const;
    SimItem at(const QRectF& r) const;
    // The label is grey on a disabled key and on one that only shows a state.
    QColor labelColor() const;
};

// A radio tab of the frequency strip.
struct FreqTab {
    QString title;
    QString value;
    QString standby;
    QString subtitle;
    QString mode;
    std::function<void()> onTap;

    void paint(QPainter& p, const QRectF& r) const;
    SimItem at(const QRectF& r) const;
};

SimItem simPanel(const QRectF& r, const QColor& color);
SimItem simTitleBar(const QRectF& r, const QString& title);
SimItem simGreyBar(const QRectF& r, const QString& text);
SimItem simMsgBox(const QRectF& r, const QStringList& lines);
// A plain filled box, optionally bordered.
SimItem simBox(const QRectF& r, const QColor& fill, std::optional<QColor> border = {}, double borderWidth = 2);
// A box with a vertical gradient from top to bottom.
SimItem simGradient(const QRectF& r, const QColor& top, const QColor& bottom, bool horizontal = false);
// Text at (x, y); in page coordinates unless page is false; with a width, laid out in it and
// shrunk to it where it is wider.
SimItem simLabel(double x, double y, const QString& text, double size, const QColor& color = Qt::white,
                 std::optional<double> width = {}, int align = Qt::AlignLeft, bool page = true, int weight = 400);
SimItem simLed(const QRectF& r, bool lit);
SimItem simRing(const QRectF& r, bool live, bool dashed, std::optional<QColor> color = {});
// A diagram line between two points in page coordinates.
SimItem simLine(double x1, double y1, double x2, double y2, double thickness, bool live, bool dashed,
                std::optional<QColor> color = {});
SimItem simHeliPicture(const QRectF& r);
// A custom drawing in a box.
SimItem simPainted(const QRectF& r, const QString& kind, SimPaint paint, bool active = false);

// The parts that tests check without painting.
QColor simRingColor(bool live, bool dashed, std::optional<QColor> color);
// The box a line covers, in page coordinates.
QRectF simLineBox(double x1, double y1, double x2, double y2, double thickness);
// The dashes along a dashed line of a length: start and end of each.
std::vector<std::pair<double, double>> simDashes(double length);
