/*
 * Turns the dated For you items into a timeline of four months and draws it. ExpiryTimeline::of
 * picks and sorts the markers, position maps a date to a fraction of the axis, and the view's
 * layout turns that into an x and a lane. The view keeps its marker buttons, the placed positions
 * and the timeline's markers in the same order and matches them by index. place runs on
 * construction and on resize and moves the buttons, while paintEvent draws the axis, stems, ticks
 * and labels beneath them from the same positions.
 */
#include "ui/for_you/expiry_timeline.h"
#include "ui/theme/display_theme.h"

#include "ui/for_you/hidden_items.h"
#include "ui/theme/hud.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/scope_chip.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QContextMenuEvent>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Space at both ends of the axis. A marker reaches 13 pixels to either side of its date, so one at
// the very end still has 5 to spare.
constexpr int expiryTimelineInset = 18;
// Used twice: as the height of a lane and as the least distance between two markers in one lane,
// which leaves 4 pixels between circles 26 wide.
constexpr int expiryTimelineLane = 30;

// Midnight in the local zone, so that a day's place on the axis follows local days.
QDateTime expiryTimelineMidnight(const QDate& day) { return QDateTime(day, QTime(0, 0), localZone()); }

// One circle on the axis: a tap opens the item's tab, a right click offers to hide it.
class ExpiryTimelineMarkerButton : public QWidget {
public:
    ExpiryTimelineMarkerButton(const TimelineMarker& marker, QColor colour, const ExpiryTimelineCardOptions& options,
                               QWidget* parent)
        : QWidget(parent), marker_(marker), colour_(colour), options_(options)
    {
        setObjectName("timeline-" + marker.item.tab + "-" + marker.item.title);
        setFixedSize(26, 26);
        setToolTip(marker.detail());
        setCursor(Qt::PointingHandCursor);
        // With no offset the shadow spreads evenly and looks like a glow.
        auto* shadow = new QGraphicsDropShadowEffect(this);
        QColor glow = colour;
        glow.setAlphaF(0.55);
        shadow->setColor(glow);
        shadow->setBlurRadius(10);
        shadow->setOffset(0, 0);
        setGraphicsEffect(shadow);
    }
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour_, 1.6));
        p.setBrush(Hud::panel());
        // Half of the 1.6 pen lies outside the ellipse, so starting at 0.8 with a width of 24.4
        // fills the 26 pixels without clipping.
        p.drawEllipse(QRectF(0.8, 0.8, 24.4, 24.4));
        materialIcon(marker_.item.icon, colour_).paint(&p, QRect(5, 5, 16, 16));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The release must still lie inside the marker, so dragging off it before letting go
        // cancels the tap.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && options_.onOpen)
            options_.onOpen(marker_.item.tab);
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // The closure gets its own copies of the item and the callback and does not reach back
        // into this marker.
        const ForYouItem item = marker_.item;
        const auto onHide = options_.onHide;
        showHideMenu(this, e->globalPos(), [onHide, item] {
            if (onHide) onHide(item);
        });
    }

private:
    TimelineMarker marker_;
    QColor colour_;
    ExpiryTimelineCardOptions options_;
};

} // namespace

QString TimelineMarker::detail() const
{
    QStringList lines{item.title};
    if (item.subtitle && !item.subtitle->isEmpty()) lines.append(*item.subtitle);
    if (days == 0) lines.append(QStringLiteral("Today"));
    else if (days > 0) lines.append(QStringLiteral("In %1 days").arg(days));
    else lines.append(QStringLiteral("%1 days overdue").arg(-days));
    return lines.join(u'\n');
}

QDate ExpiryTimeline::fourMonthsAfter(const QDate& day)
{
    // Months are counted from 0 here so that the division carries into the year. 15 November 2024
    // gives 14, hence year + 1 and month 3: 15 March 2025. 31 October 2024 gives 1 February plus
    // 30 days, which is 3 March 2025.
    const int months = day.month() - 1 + 4;
    const QDate first(day.year() + months / 12, months % 12 + 1, 1);
    return first.addDays(day.day() - 1);
}

bool ExpiryTimeline::isDated(const ForYouItem& item) { return item.due && tryParseIsoDate(*item.due).has_value(); }

ExpiryTimeline ExpiryTimeline::of(const QList<ForYouItem>& items, const QDateTime& now)
{
    ExpiryTimeline t;
    t.start = toLocal(now).date();
    t.end = fourMonthsAfter(t.start);
    for (const ForYouItem& item : items) {
        // Items with no due date, or one that does not parse, are left out and not counted in
        // later either.
        if (!item.due) continue;
        const std::optional<QDateTime> due = tryParseIsoDate(*item.due);
        if (!due) continue;
        const QDate date = due->date();
        // The end day itself still gets a marker. There is no lower limit, so overdue items stay
        // in with negative days.
        if (date > t.end) {
            ++t.later;
            continue;
        }
        t.markers.append(TimelineMarker{item, date, t.start.daysTo(date)});
    }
    // layout relies on this order: it compares a marker only with the last one in each lane.
    std::stable_sort(t.markers.begin(), t.markers.end(),
                     [](const TimelineMarker& a, const TimelineMarker& b) { return a.date < b.date; });
    return t;
}

double ExpiryTimeline::position(const QDate& date) const
{
    // Counted in hours between local midnights, so a clock change inside the window alters the
    // total by an hour. In a window of 2880 hours, a date 720 hours in lies at 0.25.
    const qint64 total = expiryTimelineMidnight(start).secsTo(expiryTimelineMidnight(end)) / 3600;
    const qint64 hours = expiryTimelineMidnight(start).secsTo(expiryTimelineMidnight(date)) / 3600;
    // Guards the division for a timeline without a real span, such as one with unset dates.
    if (total <= 0) return 0;
    return std::clamp(double(hours) / double(total), 0.0, 1.0);
}

QList<QDate> ExpiryTimeline::monthTicks() const
{
    QList<QDate> ticks;
    // Starts with the month after start's, even if start is a first itself, and excludes end. From
    // 15 November to 15 March the ticks are the firsts of December, January, February and March.
    for (QDate d = QDate(start.year(), start.month(), 1).addMonths(1); d < end; d = d.addMonths(1)) ticks.append(d);
    return ticks;
}

std::optional<QDate> ExpiryTimeline::newYear() const
{
    // A window of four months holds at most one such tick, so the first match is the answer.
    for (const QDate& d : monthTicks())
        if (d.month() == 1) return d;
    return std::nullopt;
}

// ---- The view ----

QColor ExpiryTimelineView::colourOf(const TimelineMarker& marker)
{
    // Overdue and urgent come first, whatever the distance. Otherwise day 45 is still amber and
    // day 46 is cyan.
    if (marker.days < 0 || marker.item.urgent) return ScreenColours::now().overdue;
    if (marker.days > 45) return Hud::cyan();
    return Hud::amber();
}

QList<ExpiryTimelineView::Placed> ExpiryTimelineView::layout(const ExpiryTimeline& timeline, int width)
{
    const double w = std::max(1, width - 2 * expiryTimelineInset);
    // The x of the last marker in each lane opened so far. Markers come in from left to right, so
    // this is all that is needed to find a free lane.
    QList<double> lastX;
    QList<Placed> out;
    for (const TimelineMarker& m : timeline.markers) {
        const double x = expiryTimelineInset + w * timeline.position(m.date);
        int lane = -1;
        for (int i = 0; i < lastX.size(); ++i)
            if (lastX[i] <= x - expiryTimelineLane) {
                lane = i;
                break;
            }
        if (lane < 0) {
            // With three lanes full, markers are dealt out in turn and may overlap. For x of 100,
            // 110, 120 and 125 the first three take lanes 0, 1 and 2, and the fourth finds no gap
            // of 30 and goes to 3 % 3 = 0.
            if (lastX.size() >= 3) lane = int(out.size()) % 3;
            else {
                lane = int(lastX.size());
                lastX.append(x);
            }
        }
        lastX[lane] = x;
        out.append({x, lane, colourOf(m)});
    }
    return out;
}

ExpiryTimelineView::ExpiryTimelineView(ExpiryTimeline timeline, ExpiryTimelineCardOptions options, QWidget* parent)
    : QWidget(parent), timeline_(std::move(timeline)), options_(std::move(options))
{
    setObjectName(QStringLiteral("timeline-axis"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only the colours are taken from this layout, and they do not depend on the width; place
    // works out the positions.
    placed_ = layout(timeline_, 480);
    for (int i = 0; i < timeline_.markers.size(); ++i)
        markers_.append(new ExpiryTimelineMarkerButton(timeline_.markers[i], placed_[i].colour, options_, this));
    place();
}

int ExpiryTimelineView::heightForWidth(int width) const
{
    int lanes = 1;
    for (const Placed& p : layout(timeline_, width)) lanes = std::max(lanes, p.lane + 1);
    // Must agree with axisY() + 61 for the same number of lanes, or the layout reserves another
    // height than place sets. One lane gives 104, three give 164.
    return 30 * lanes + 13 + 61;
}

void ExpiryTimelineView::resizeEvent(QResizeEvent*) { place(); }

void ExpiryTimelineView::place()
{
    placed_ = layout(timeline_, width() > 0 ? width() : 480);
    // lanes_ has to be settled before axisY() is used below, since the axis moves down with the
    // lanes. The fixed height may cause another resize, but lanes depend on the width alone, so it
    // does not go on.
    lanes_ = 1;
    for (const Placed& p : placed_) lanes_ = std::max(lanes_, p.lane + 1);
    setFixedHeight(axisY() + 61);
    for (int i = 0; i < markers_.size(); ++i)
        markers_[i]->move(int(std::lround(placed_[i].x)) - 13, axisY() - expiryTimelineLane * placed_[i].lane - 13);
}

void ExpiryTimelineView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double a = axisY();
    const double b = width();
    const double w = std::max(1.0, b - 2 * expiryTimelineInset);
    // The same mapping as in layout, so ticks and markers of one date share their x.
    const auto xOf = [&](const QDate& d) { return expiryTimelineInset + w * timeline_.position(d); };
    QColor glow = Hud::cyan();
    glow.setAlphaF(0.5);
    p.setPen(QPen(glow, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(expiryTimelineInset, a), QPointF(b - expiryTimelineInset, a));
    p.setPen(QPen(Hud::cyan(), 2));
    p.drawLine(QPointF(expiryTimelineInset, a), QPointF(b - expiryTimelineInset, a));
    for (const Placed& m : placed_) {
        // Lane 0 sits on the axis and needs no stem; the others get one from the lower edge of
        // their circle down to the axis.
        if (m.lane == 0) continue;
        QColor c = m.colour;
        c.setAlphaF(0.6);
        p.setPen(QPen(c, 1));
        p.drawLine(QPointF(m.x, a - expiryTimelineLane * m.lane + 13), QPointF(m.x, a));
    }
    QFont label = font();
    label = scaledFont(label, 0.85);
    p.setFont(label);
    const QFontMetricsF fm(label);
    const std::optional<QDate> year = timeline_.newYear();
    for (const QDate& tick : timeline_.monthTicks()) {
        // The January tick is drawn below with the year in place of the month's name.
        if (year && tick == *year) continue;
        const double x = xOf(tick);
        QColor c = Hud::cyan();
        c.setAlphaF(0.7);
        p.setPen(QPen(c, 1.2));
        p.drawLine(QPointF(x, a + 5), QPointF(x, a + 12));
        const QString name = shortMonthName(tick.month());
        p.setPen(Hud::text());
        paintLabel(p, QPointF(x - fm.horizontalAdvance(name) / 2, a + 14 + fm.ascent()), name);
    }
    if (year) {
        const double x = xOf(*year);
        QColor c = Hud::amber();
        c.setAlphaF(0.45);
        p.setPen(QPen(c, 5));
        p.drawLine(QPointF(x, 0), QPointF(x, a + 14));
        p.setPen(QPen(Hud::amber(), 1.6));
        p.drawLine(QPointF(x, 0), QPointF(x, a + 14));
        QFont bold = label;
        bold.setBold(true);
        p.setFont(bold);
        const QString text = QString::number(year->year());
        paintLabel(p, QPointF(x - QFontMetricsF(bold).horizontalAdvance(text) / 2, a + 14 + fm.ascent()), text);
        p.setFont(label);
    }
    glow.setAlphaF(0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(expiryTimelineInset, a), 7, 7);
    p.setBrush(ScreenColours::now().paper);
    p.drawEllipse(QPointF(expiryTimelineInset, a), 4.5, 4.5);
    QColor tick = Hud::cyan();
    tick.setAlphaF(0.6);
    p.setPen(QPen(tick, 1));
    p.drawLine(QPointF(expiryTimelineInset, a + 6), QPointF(expiryTimelineInset, a + 27));
    QFont bold = label;
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Hud::cyan());
    const QString today = QStringLiteral("Today");
    // Centred under the start dot but not beyond the left edge. It sits 14 pixels lower than the
    // month names, so a tick close to today does not run into it.
    const double left = std::max(0.0, expiryTimelineInset - QFontMetricsF(bold).horizontalAdvance(today) / 2);
    paintLabel(p, QPointF(left, a + 28 + fm.ascent()), today);
}

QWidget* expiryTimelineCard(const ExpiryTimeline& timeline, ExpiryTimelineCardOptions options)
{
    int overdue = 0;
    for (const TimelineMarker& m : timeline.markers)
        if (m.days < 0) ++overdue;
    QStringList parts;
    if (overdue > 0) parts.append(QStringLiteral("%1 overdue").arg(overdue));
    // Coming includes today's markers but not the later ones. Five markers with 2 overdue and 3
    // items past the end read "2 overdue · 3 coming · +3 later".
    parts.append(QStringLiteral("%1 coming").arg(timeline.markers.size() - overdue));
    if (timeline.later > 0) parts.append(QStringLiteral("+%1 later").arg(timeline.later));
    const QString title = options.title.value_or(QStringLiteral("Next 4 months"));
    auto* chip = new ScopeChip(options.scope);
    SectionCard* card = nullptr;
    if (options.sectionId) {
        card = new CollapsibleSection(*options.sectionId, title,
                                      {.icon = QStringLiteral("timeline"), .summary = parts.join(QStringLiteral(" · ")),
                                       .trailing = chip, .initiallyOpen = true});
    } else {
        card = new SectionCard(title, {.subtitle = parts.join(QStringLiteral(" · ")), .icon = QStringLiteral("timeline"),
                                       .trailing = chip});
        card->setObjectName(QStringLiteral("foryou-timeline"));
    }
    // The options are moved away here, so title, scope and sectionId must be read before this.
    card->addWidget(new ExpiryTimelineView(timeline, std::move(options)));
    return card;
}
