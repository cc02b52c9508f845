/*
 * Draws one horizontal axis with ticks and places a child widget on it for each mark. Positions
 * are fractions of the line between two margins of 20 pixels. The constructor sorts the marks and
 * creates their views; place() then turns positions into pixels, spreads the marks over lanes and
 * moves the views, at construction and on every resize. paintEvent draws the title, line, ticks
 * and labels with the same mapping, so the two must change together.
 */
#include "ui/maintenance/mx_timeline_axis.h"

#include "ui/maintenance/mx_common.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/tap_area.h"

#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

// A round mark of 22 by 22 pixels that paints itself from its own copies of the entry and the
// mark. A projected mark is hollow with a coloured icon, any other is filled with the icon in the
// surface colour.
class MxTimelineMarkView : public TapArea {
public:
    MxTimelineMarkView(const MxEntry& entry, const MxTimelineMark& mark, QWidget* parent)
        : TapArea(parent, std::chrono::milliseconds(250)), entry_(entry), mark_(mark)
    {
        // The ending tells a projected mark from one that is not, so two such marks of one item
        // have different names.
        setObjectName(QStringLiteral("mx-mark-") + entry.item.id() + u'-' + (mark.projected ? u'p' : u'f'));
        setFixedSize(22, 22);
        setToolTip(MxTexts::markDetail(entry.item, entry.status));
        setAccessibleName(toolTip());
        // A long press shows the same text as hovering, which a touch screen lacks. The point is
        // the middle of the mark's top edge.
        connect(this, &TapArea::longPressed, this, [this] { QToolTip::showText(mapToGlobal(QPoint(11, 0)), toolTip(), this); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor level = MxColours::of(entry_.status.level);
        const QColor surface = displayThemeOf(this).scheme.surface;
        // The entry's first mark stands out by a thicker ring.
        const double border = mark_.first ? 3 : 1.4;
        QColor fill = level;
        fill.setAlphaF(0.9);
        p.setPen(QPen(level, border));
        p.setBrush(mark_.projected ? surface : fill);
        // The pen is centred on the outline, so the circle is inset by half its width: a border of
        // 3 starts at 1.5 with a size of 19, and the ring just reaches the edges of the 22 pixels.
        p.drawEllipse(QRectF(border / 2, border / 2, 22 - border, 22 - border));
        paintMaterialIcon(p, QRectF(5, 5, 12, 12),
                          entry_.item.category() == MxCategory::component ? QStringLiteral("settings") : QStringLiteral("build"),
                          mark_.projected ? level : surface);
    }

private:
    MxEntry entry_;
    MxTimelineMark mark_;
};

} // namespace

MxTimelineAxis::MxTimelineAxis(const QString& title, const QString& startLabel, const QList<MxEntry>& entries,
                               const QList<MxTimelineMark>& marks, const QList<MxTimelineTick>& ticks, MxTimeline::TapAction onTap,
                               QWidget* parent)
    : QWidget(parent), title_(title), start_(startLabel), ticks_(ticks), marks_(marks)
{
    // place() hands the lane function its x values in this order, from left to right. The stable
    // sort keeps marks at equal positions in the order they were given.
    std::stable_sort(marks_.begin(), marks_.end(), [](const MxTimelineMark& a, const MxTimelineMark& b) { return a.position < b.position; });
    for (const MxTimelineMark& m : marks_) {
        auto* view = new MxTimelineMarkView(entries[m.entry], m, this);
        if (onTap) {
            // Copied into the handler because entries is a reference that need not outlive the
            // constructor.
            const MxItem item = entries[m.entry].item;
            connect(view, &TapArea::tapped, this, [onTap, item] { onTap(item); });
        }
        // markViews_ runs parallel to marks_, and place() relies on both having the same order.
        markViews_.append(view);
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The number of lanes depends on the width, so the height does too.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    place();
}

void MxTimelineAxis::resizeEvent(QResizeEvent*) { place(); }

void MxTimelineAxis::place()
{
    // Leaves 20 pixels at either end: at a width of 440, usable is 400 and position 0.5 falls on x
    // 220. The lower bound keeps it positive on a very narrow widget.
    const double usable = std::max(1, width() - 40);
    QList<double> xs;
    for (const MxTimelineMark& m : marks_) xs.append(20 + m.position * usable);
    const QList<int> lanes = mxTimelineLanes(xs);
    // Lanes count from 0, so the highest one plus 1 is the count; an axis without marks still has
    // one lane.
    const int count = lanes.isEmpty() ? 1 : *std::max_element(lanes.begin(), lanes.end()) + 1;
    // A new lane count changes the height needed. The layout may answer with another resize and so
    // call place() again, which ends once the count stays the same.
    if (count != lanes_) {
        lanes_ = count;
        updateGeometry();
    }
    // Lane 0 is centred on the line, and each further lane sits 26 pixels higher, which leaves 4
    // between marks 22 high.
    for (int i = 0; i < markViews_.size(); ++i)
        markViews_[i]->move(int(xs[i] - 11), lineY() - 11 - 26 * lanes[i]);
}

void MxTimelineAxis::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DisplayTheme& theme = displayThemeOf(this);
    const QColor muted = theme.scheme.onSurfaceVariant;
    const int w = width();
    const int y = lineY();
    QFont bold = font();
    bold.setPixelSize(11);
    bold.setBold(true);
    QFont small = bold;
    small.setBold(false);
    p.setFont(bold);
    p.setPen(muted);
    paintLabel(p, QPointF(0, QFontMetrics(bold).ascent()), title_);
    p.setPen(QPen(muted, 1.5));
    p.drawLine(QPointF(20, y), QPointF(w - 20, y));
    p.setPen(QPen(theme.look.warn, 2));
    p.drawLine(QPointF(20, y - 7), QPointF(20, y + 7));
    // Centres a text under the line but keeps it inside the widget: 60 wide around 390 on a width
    // of 400 would start at 360 and is moved to 340. The inner max keeps the clamp's bounds in
    // order when the text is wider than the widget.
    const auto label = [&](const QString& text, double centre, const QFont& f) {
        const QFontMetrics fm(f);
        const double width = fm.horizontalAdvance(text);
        const double left = std::clamp(centre - width / 2, 0.0, std::max(0.0, w - width));
        p.setFont(f);
        paintLabel(p, QPointF(left, y + 12 + fm.ascent()), text);
    };
    p.setPen(muted);
    label(start_, 34, bold);
    QColor faint = muted;
    faint.setAlphaF(0.6);
    const double usable = std::max(1, w - 40);
    for (const MxTimelineTick& t : ticks_) {
        const double x = 20 + t.position * usable;
        p.setPen(QPen(faint, 1));
        p.drawLine(QPointF(x, y - 4), QPointF(x, y + 4));
        p.setPen(muted);
        // Ticks within 70 pixels of the start keep their stroke but lose their text, which would
        // run into the start label: x 80 has none, x 120 has one.
        if (x - 20 > 70) label(t.label, x, small);
    }
}
