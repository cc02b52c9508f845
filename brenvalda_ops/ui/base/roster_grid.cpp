/*
 * Paints the roster board by hand inside a scroll area: the two scroll bars hold the position, the
 * model supplies lines, heights and cell contents, and paintEvent turns the visible part into
 * pixels. Layout numbers flow one way: modelChanged and resizeEvent set the scroll ranges,
 * cellRect maps a line and day to viewport coordinates, and repaints, the drop outline and the
 * ghost all build on it. The state of a pointer action (mode_, hover_, drag_, resize_) is only
 * read here, to choose what is drawn over the cells. Chips, icons and trip labels are drawn once
 * and kept under text keys, so what changes their look has to be part of the key.
 */
#include "ui/base/roster_grid.h"
#include "ui/base/roster_grid_parts.h"

#include "model/day_status.h"
#include "model/lookups.h"
#include "model/person.h"
#include "roster/presentation_team.h"
#include "roster/roster_events.h"
#include "ui/base/heli_tag_paint.h"
#include "ui/base/person_tip.h"
#include "ui/line/trip_label.h"
#include "ui/shared/duty/roster_event_icon.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

// Lays the text out at the box's width with practically unlimited height, then checks that the
// result fits. The width test matters because word wrap does not break a single long word: such a
// word sticks out sideways and the answer is false. With a line height of 15, a box 40 high takes
// two lines but not three.
bool RosterGridParts::labelWraps(const QFontMetrics& metrics, const QString& text, const QRectF& box)
{
    if (box.height() < 2 * metrics.height()) return false;
    const QRect needed = metrics.boundingRect(QRect(0, 0, int(box.width()), 100000), Qt::TextWordWrap, text);
    return needed.height() <= box.height() && needed.width() <= box.width();
}

namespace {

// The small type of the role names beside a line's label.
QFont roleFont(QFont f)
{
    f.setPixelSize(9);
    return f;
}

// The column of role names: its usual width, or more where a name needs it.
double roleColumnWidth(const QList<TeamSlot>& roles, double labelWidth, const QFont& font)
{
    // No roles means no column at all, so the label text gets that width. Otherwise "Helicopter"
    // is measured along with the roles, because paintLabel writes it as the head of the same
    // column. If the widest name is 51.2, the column asks for 52 + 3 = 55: that stands on a label
    // column under 140 wide, while a wider one raises it to 56.
    if (roles.isEmpty()) return 0;
    const QFontMetricsF fm(roleFont(font));
    double widest = fm.horizontalAdvance(QStringLiteral("Helicopter"));
    for (const TeamSlot role : roles) widest = std::max(widest, fm.horizontalAdvance(label(role)));
    return std::max(labelWidth >= 140 ? 56.0 : 48.0, std::ceil(widest) + 3);
}

} // namespace

RosterGrid::RosterGrid(RosterBoardModel& model, RosterBoardEditor& editor, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), editor_(editor)
{
    setObjectName(QStringLiteral("roster-grid"));
    setAccessibleName(QStringLiteral("Roster board"));
    viewport()->setObjectName(QStringLiteral("roster-grid-viewport"));
    // Scrolled by painting: the cells at its edges are cut as the board moves.
    setProperty("pans", true);
    // Both bars are always shown, so the viewport's size does not depend on whether a range
    // happens to be 0.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    // Tracked for the person tips.
    viewport()->setMouseTracking(true);
    restTimer_.setSingleShot(true);
    restTimer_.setInterval(PersonTip::kRestMs);
    connect(&restTimer_, &QTimer::timeout, this, [this] {
        // The chip is read when the timer fires, not when it starts, so rest_ is tested again in
        // case it has been cleared.
        if (rest_) Q_EMIT chipRested(rest_->line, rest_->day, rest_->seatKey, restAt_);
    });
    holdTimer_.setSingleShot(true);
    holdTimer_.setInterval(kLongPressMs);
    connect(&holdTimer_, &QTimer::timeout, this, &RosterGrid::longPress);
    // Without this attribute Qt sends the viewport no touch events, and the finger gestures would
    // arrive only as synthesized mouse events.
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    // Tells Qt not to clear the background before a paint. In return paintEvent has to cover the
    // whole exposed area itself, which its first fill does.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

double RosterGrid::scrollX() const { return horizontalScrollBar()->value(); }
double RosterGrid::scrollY() const { return verticalScrollBar()->value(); }

// Sets how far the bars may go from the content's size less the frozen bands. With 31 days of 40
// px, a label column of 140 and a viewport of 1000, 860 px of days are visible and the horizontal
// maximum is 1240 - 860 = 380. Content smaller than the viewport gives 0, never a negative range.
// It has to run before a scroll value is set after a change of size or zoom, since the bar clamps
// values to its range.
void RosterGrid::updateRanges()
{
    const double dw = model_.dayWidth();
    const double contentW = model_.span() * dw;
    const double visibleW = std::max(0.0, viewport()->width() - model_.labelWidth());
    horizontalScrollBar()->setRange(0, static_cast<int>(std::max(0.0, std::ceil(contentW - visibleW))));
    horizontalScrollBar()->setPageStep(static_cast<int>(visibleW));
    horizontalScrollBar()->setSingleStep(static_cast<int>(dw));
    const double visibleH = std::max(0.0, viewport()->height() - RosterGridParts::kHeader);
    verticalScrollBar()->setRange(0, static_cast<int>(std::max(0.0, std::ceil(model_.totalHeight() - visibleH))));
    verticalScrollBar()->setPageStep(static_cast<int>(visibleH));
    verticalScrollBar()->setSingleStep(22);
}

void RosterGrid::modelChanged(bool full)
{
    updateRanges();
    if (full) {
        // The pending cells are taken and dropped, as the whole viewport is repainted anyway; left
        // in the model, they would be repainted a second time by the next flush.
        model_.takeRepaint();
        viewport()->update();
    } else {
        flushRepaint();
    }
}

void RosterGrid::flushRepaint()
{
    const QSet<qint64> cells = model_.takeRepaint();
    for (qint64 k : cells) viewport()->update(cellRect(static_cast<int>(k / 1048576), static_cast<int>(k % 1048576)).toAlignedRect());
}

void RosterGrid::jumpToDay(int index)
{
    // The wish is noted first and cleared only once the scroll is set. While the viewport is no
    // wider than the label column the jump is left pending, and resizeEvent tries it again.
    pendingJump_ = index;
    if (viewport()->width() <= model_.labelWidth()) return;
    updateRanges();
    // Two days are left before the wanted one: day 10 at 40 px per day scrolls to 320. Days 0 and
    // 1 would give a negative value and scroll to 0.
    horizontalScrollBar()->setValue(static_cast<int>(std::max(0.0, (index - 2) * model_.dayWidth())));
    pendingJump_.reset();
}

void RosterGrid::shiftScroll(double dx) const
{
    QScrollBar* bar = horizontalScrollBar();
    // With the bar's signals blocked, the scroll area does not hear of the new value and asks for
    // no repaint, so whoever calls this has to see to the repaint. The maximum is raised before
    // the value, or the bar would clamp the value to the old range.
    const QSignalBlocker block(bar);
    bar->setMaximum(bar->maximum() + static_cast<int>(std::ceil(dx)));
    bar->setValue(bar->value() + static_cast<int>(std::lround(dx)));
}

QRectF RosterGrid::cellRect(int line, int day) const
{
    // A line past the end of the heights gets height 0 instead of an out-of-range read. The
    // rectangle is not cut to the viewport, so it may lie under the frozen bands or outside: with
    // a label column of 140, days of 40 px and a scroll of 90, day 5 starts at 140 + 200 - 90 =
    // 250.
    const double h = line < model_.heights().size() ? model_.heights()[line] : 0;
    return QRectF(model_.labelWidth() + day * model_.dayWidth() - scrollX(), RosterGridParts::kHeader + model_.lineTop(line) - scrollY(),
                  model_.dayWidth(), h);
}

QPoint RosterGrid::cellPoint(int line, int day, double x, double y) const
{
    const QRectF r = cellRect(line, day);
    return QPointF(r.left() + x, r.top() + y).toPoint();
}

void RosterGrid::syncEditorScroll() { editor_.setScroll(scrollX(), scrollY()); }

void RosterGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRanges();
    // The ranges are fresh at this point, so a jump that was waiting for a size can now be carried
    // out.
    if (pendingJump_) jumpToDay(*pendingJump_);
}

// Repaints everything instead of shifting the existing pixels: the header moves only sideways and
// the label column only up and down, so a shifted picture would drag the frozen bands along.
void RosterGrid::scrollContentsBy(int, int) { viewport()->update(); }

void RosterGrid::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    // Stopping the timer and clearing rest_ go together: a running timer would open a tip after
    // the pointer has gone, and a kept rest_ would make hover treat a return to the same chip as
    // no change.
    restTimer_.stop();
    rest_.reset();
    Q_EMIT chipLeft();
}

// Finds the chip under the pointer and starts the rest timer when it differs from the last one.
// Chips without a person count as no chip.
void RosterGrid::hover(QPointF at)
{
    std::optional<Rest> now;
    if (const auto cell = model_.cellAt(at, scrollX(), scrollY()))
        if (const auto chip = model_.chipAt(cell->line, cell->day, cell->y); chip && !chip->personId.isEmpty())
            now = Rest{cell->line, cell->day, chip->seatKey};
    // Moves within one chip end here, so they neither restart the timer nor move the tip's
    // position, which stays where the pointer entered the chip.
    if (now == rest_) return;
    rest_ = now;
    // Sent on a move from one chip straight to another too, so that the old tip is gone before the
    // new chip's waiting time starts.
    Q_EMIT chipLeft();
    if (!rest_) {
        restTimer_.stop();
        return;
    }
    restAt_ = viewport()->mapToGlobal(at.toPoint());
    restTimer_.start();
}

QPixmap RosterGrid::icon(const QString& name, int size, const QColor& colour)
{
    // The colour is part of the key because the pixmap is drawn in it: the same symbol in two
    // colours is two entries.
    const QString k = name + u'|' + QString::number(size) + u'|' + QString::number(colour.rgba());
    auto found = icons_.find(k);
    if (found == icons_.end()) found = icons_.insert(k, materialIconPixmap(name, size, colour, devicePixelRatioF()));
    return *found;
}

std::optional<BoardGhost> RosterGrid::ghost() const
{
    // The slide preview is for a move along the person's own line to another day, with the target
    // accepted and no copy asked for. A drag over another line gets only the outline that
    // paintEvent draws around the target cell.
    if (mode_ == Mode::dragging && hover_ && hoverAccepted_ && !copyHeld_ && hover_->date != drag_.day && hover_->line == drag_.line)
        return editor_.slideGhost(drag_, hover_->date);
    if (mode_ == Mode::resizing) {
        const int days = resize_.run.end - resize_.run.start + 1;
        // Turns the pointer's travel in pixels into a number of days, given the length of the run
        // (both ends counted: days 4 to 6 are 3) and which handle is held.
        const int k = RosterBoardEditor::handleDays(resize_.dx, model_.dayWidth(), resize_.startHandle, days);
        return RosterBoardEditor::handleGhost(resize_.run, resize_.startHandle, k);
    }
    return std::nullopt;
}

// --- Painting --------------------------------------------------------------------------------

void RosterGrid::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const ColorScheme& s = displayThemeOf(this).scheme;
    p.fillRect(event->rect(), s.surface);
    // Starts each chip's cache key with the font and the scheme colours that paintChipFace uses. A
    // change of theme thus leads to new keys and new pictures rather than old ones in the wrong
    // colours. A further scheme colour used in paintChipFace has to be added to this list, and the
    // string has to be built before the first cell is painted.
    chipLook_ = font().key() + u'|';
    for (const QColor& c : {s.errorContainer, s.tertiary, s.onSurface, s.error, s.secondary}) chipLook_ += QString::number(c.rgba(), 16) + u'|';
    const double lw = model_.labelWidth();
    const double dw = model_.dayWidth();
    const double w = viewport()->width();
    const double h = viewport()->height();
    // Only the columns in view are visited. With a scroll of 90, 40 px per day, a viewport of 1000
    // and labels of 140, these are days 2 to 23, counting the ones cut at either edge; the clamps
    // keep the indexes within the span.
    const int firstDay = std::max(0, static_cast<int>(std::floor(scrollX() / dw)));
    const int lastDay = std::min(model_.span() - 1, static_cast<int>(std::floor((scrollX() + w - lw) / dw)));
    const QList<double>& heights = model_.heights();

    // Day cells.
    p.save();
    // Cells scrolled partly under the header or the labels are cut off here, and the area is
    // narrowed further to what the event exposes.
    p.setClipRect(QRectF(lw, RosterGridParts::kHeader, w - lw, h - RosterGridParts::kHeader).intersected(event->rect()));
    double top = RosterGridParts::kHeader - scrollY();
    // Row heights differ, so the top is summed line by line. Rows above the header still add their
    // height before they are skipped, and the loop ends once a row starts below the viewport.
    for (int i = 0; i < heights.size(); ++i) {
        const double lh = heights[i];
        if (top + lh >= RosterGridParts::kHeader && top < h)
            for (int d = firstDay; d <= lastDay; ++d) {
                const QRectF r(lw + d * dw - scrollX(), top, dw, lh);
                if (r.intersects(event->rect())) paintCell(p, r, i, d);
            }
        top += lh;
        if (top > h) break;
    }
    if (mode_ == Mode::dragging && hover_ && hoverAccepted_) {
        p.setPen(QPen(s.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cellRect(hover_->line, hover_->day).adjusted(1, 1, -1, -1));
    }
    // Reading hover_ here is sound because ghost() returns a value only while resizing, which uses
    // resize_.line, or while dragging with hover_ set. Drawn after the cells, the ghost lies over
    // them, and the clip still keeps it off the frozen bands.
    if (const auto g = ghost()) paintGhost(p, *g, mode_ == Mode::resizing ? resize_.line : hover_->line);
    p.restore();

    // Header row.
    p.save();
    p.setClipRect(QRectF(lw, 0, w - lw, RosterGridParts::kHeader));
    for (int d = firstDay; d <= lastDay; ++d) paintHeader(p, QRectF(lw + d * dw - scrollX(), 0, dw, RosterGridParts::kHeader), d);
    p.restore();

    // Label column.
    p.save();
    p.setClipRect(QRectF(0, RosterGridParts::kHeader, lw, h - RosterGridParts::kHeader));
    top = RosterGridParts::kHeader - scrollY();
    for (int i = 0; i < heights.size(); ++i) {
        if (top + heights[i] >= RosterGridParts::kHeader && top < h) paintLabel(p, QRectF(0, top, lw, heights[i]), i);
        top += heights[i];
    }
    p.restore();
    p.fillRect(QRectF(0, 0, lw, RosterGridParts::kHeader), s.surface);
}

void RosterGrid::paintHeader(QPainter& p, const QRectF& rect, int day)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    const QDate date = model_.dayAt(day);
    const bool today = date == model_.today();
    QFont f = font();
    f.setPixelSize(10);
    // The first of a month shows the month's name where other days have the weekday's letter, with
    // a line down its left edge. Both texts use the same strip, so the day number below stays at
    // one height along the header.
    if (date.day() == 1) {
        p.setPen(QPen(s.outline, 1.5));
        p.drawLine(rect.topLeft(), rect.bottomLeft());
        f.setWeight(QFont::ExtraBold);
        p.setFont(f);
        p.setPen(legibleText(s.primary));
        ::paintLabel(p, QRectF(rect.left(), rect.top() + 2, rect.width(), 14), Qt::AlignCenter, shortMonthName(date.month()));
    } else {
        p.setFont(f);
        p.setPen(s.onSurfaceVariant);
        ::paintLabel(p, QRectF(rect.left(), rect.top() + 2, rect.width(), 14), Qt::AlignCenter,
                   weekdayName(date.dayOfWeek()).left(1));
    }
    f.setPixelSize(12);
    f.setWeight(today ? QFont::ExtraBold : QFont::DemiBold);
    p.setFont(f);
    p.setPen(today ? legibleText(s.primary) : s.onSurface);
    ::paintLabel(p, QRectF(rect.left(), rect.top() + 16, rect.width(), 16), Qt::AlignCenter, QString::number(date.day()));
}

void RosterGrid::paintLabel(QPainter& p, const QRectF& rect, int index)
{
    // Inside the class the plain name paintLabel finds this member first, so the free text helper
    // has to be called with the leading "::"; the same goes for icon.
    const ColorScheme& s = displayThemeOf(this).scheme;
    const BoardLine& line = model_.lines()[index];
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    // Lines of kind avail fold under their own key, the others under their section's key. The
    // result only picks the arrow on headings and avail lines.
    const bool closed = model_.inputs().closed.contains(line.kind == BoardLine::Kind::avail ? line.availKey() : line.sectionKey());
    QString iconName;
    QString text;
    QColor colour = s.onSurface;
    switch (line.kind) {
    case BoardLine::Kind::baseHeading:
    case BoardLine::Kind::textHeading: {
        p.fillRect(rect, line.kind == BoardLine::Kind::baseHeading ? s.secondaryContainer : withOpacity(s.tertiary, 0.25));
        if (line.kind == BoardLine::Kind::textHeading) p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 2), s.outline);
        p.drawPixmap(QPointF(rect.left() + 6, rect.center().y() - 9), icon(closed ? QStringLiteral("chevron_right") : QStringLiteral("expand_more"), 18, s.onSurface));
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(s.onSurface);
        ::paintLabel(p, rect.adjusted(28, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(line.text, Qt::ElideRight, static_cast<int>(labelTextWidth(index))));
        // Headings are complete here: they get no dividing line, no icon of a kind and no role
        // names.
        return;
    }
    case BoardLine::Kind::shift:
        iconName = line.extra ? QStringLiteral("more_time") : line.shift == Shift::night ? QStringLiteral("dark_mode") : QStringLiteral("wb_sunny");
        text = labelText(index);
        break;
    case BoardLine::Kind::team:
        iconName = line.category == RosterCategory::office ? QStringLiteral("business") : QStringLiteral("handyman");
        text = labelText(index);
        break;
    case BoardLine::Kind::event:
        iconName = rosterEventIcon(line.eventKind);
        text = labelText(index);
        colour = QColor::fromRgba(RosterEventLookups::eventColor(model_.lookup(), line.eventKind));
        break;
    case BoardLine::Kind::stay:
        iconName = QStringLiteral("hotel");
        text = labelText(index);
        break;
    case BoardLine::Kind::avail:
        iconName = ::icon(line.avail);
        text = labelText(index);
        colour = line.avail == Avail::travelling ? s.secondary : s.tertiary;
        p.drawPixmap(QPointF(rect.left() + 2, rect.top() + 4), icon(closed ? QStringLiteral("chevron_right") : QStringLiteral("expand_more"), 16, colour));
        break;
    }
    p.setPen(QPen(s.outlineVariant, 0.5));
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    // An avail line has its 16 px fold arrow at 2, so its icon starts at 18 instead of 8.
    // labelTextWidth uses the same two numbers, and both places have to change together.
    const double left = rect.left() + (line.kind == BoardLine::Kind::avail ? 18 : 8);
    const QList<TeamSlot> roles = model_.rolesOf(line);
    const double roleW = roleColumnWidth(roles, model_.labelWidth(), font());
    const double room = labelTextWidth(index);
    // A label whose text does not fit its line goes on over the lines under it when the row
    // has them (a shift with its seats), else shows its icon alone, a little larger; the tooltip
    // has the text.
    const QRectF wrapped(left + 18, rect.top() + 2, room, rect.height() - 4);
    if (p.fontMetrics().horizontalAdvance(text) > static_cast<int>(room) && !RosterGridParts::labelWraps(p.fontMetrics(), text, wrapped)) {
        p.drawPixmap(QPointF(left, rect.top() + 3), icon(iconName, 16, colour));
    } else if (p.fontMetrics().horizontalAdvance(text) > static_cast<int>(room)) {
        p.drawPixmap(QPointF(left, rect.top() + 4), icon(iconName, 14, colour));
        p.setPen(colour);
        ::paintLabel(p, wrapped, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    } else {
        p.drawPixmap(QPointF(left, rect.top() + 4), icon(iconName, 14, colour));
        p.setPen(colour);
        ::paintLabel(p, QRectF(left + 18, rect.top() + 2, room, 18), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    // The role names run along the right edge, one per 22 px, starting below the head where
    // paintCell starts the chips of a laned line. "Helicopter" stands beside the head itself.
    if (!roles.isEmpty()) {
        p.setFont(roleFont(font()));
        p.setPen(s.onSurfaceVariant);
        const double hh = model_.headHeight(index);
        const double x = rect.right() - roleW;
        ::paintLabel(p, QRectF(x, rect.top() + 2, roleW - 2, hh), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Helicopter"));
        for (int k = 0; k < roles.size(); ++k)
            ::paintLabel(p, QRectF(x, rect.top() + 2 + hh + k * 22, roleW - 2, 22), Qt::AlignRight | Qt::AlignVCenter, label(roles[k]));
    }
}

QString RosterGrid::labelText(int index) const
{
    const BoardLine& line = model_.lines()[index];
    switch (line.kind) {
    case BoardLine::Kind::baseHeading:
    case BoardLine::Kind::textHeading:
    case BoardLine::Kind::team: return line.text;
    case BoardLine::Kind::shift: {
        // A shift without an activity has an empty name, so an extra line then shows only its
        // suffix.
        QString text = line.activity ? line.activity->name() : QString();
        if (line.extra) text += QStringLiteral(" · Extra duties");
        return text;
    }
    case BoardLine::Kind::event: return RosterEventLookups::eventName(model_.lookup(), line.eventKind);
    case BoardLine::Kind::stay: return line.placeId.isEmpty() ? QStringLiteral("Nobody yet") : line.text;
    case BoardLine::Kind::avail: return label(line.avail);
    }
    return {};
}

double RosterGrid::labelTextWidth(int index) const
{
    const BoardLine& line = model_.lines()[index];
    const double lw = model_.labelWidth();
    // The 36 are the 28 left of a heading's text and the 8 right of it, as paintLabel insets them.
    if (line.isHeading()) return lw - 36;
    const double left = line.kind == BoardLine::Kind::avail ? 18 : 8;
    return lw - left - 26 - roleColumnWidth(model_.rolesOf(line), lw, font());
}

QPixmap RosterGrid::tripLabelPixmap(const LineTrip& trip) const
{
    // The label takes the look's ink and the application's font: a change of either is a new picture.
    const QString k = trip.time + u'|' + trip.route.id + u'|' + trip.route.code() + u'|' + trip.route.dir + u'|' +
                      QString::number(trip.route.color) + u'|' + QString::number(displayThemeOf(nullptr).scheme.onSurface.rgba(), 16) +
                      u'|' + QString::number(ScreenColours::now().tripUncoloured.rgba(), 16) + u'|' + QApplication::font().key();
    auto found = tripLabels_.find(k);
    if (found == tripLabels_.end()) {
        // The line roster's own label, drawn once and kept: the board paints, it holds no widgets.
        TripLabel label(trip, 8);
        label.setAttribute(Qt::WA_DontShowOnScreen);
        // The style and font have to be applied before adjustSize measures, or the label could be
        // grabbed at the wrong size. The widget lives only for this block; the pixmap is what is
        // kept.
        label.ensurePolished();
        label.adjustSize();
        found = tripLabels_.insert(k, label.grab());
    }
    return *found;
}

QList<RosterGrid::LineTripItem> RosterGrid::lineTripRow(const QRectF& rect, const CellContent& c) const
{
    QList<LineTripItem> items;
    // Without trips there is no bolt either, even when the shift follows the line roster.
    if (c.lineTrips.isEmpty()) return items;
    double rowHeight = 11;
    QList<QSizeF> sizes;
    for (const LineTrip& t : c.lineTrips) {
        const QPixmap pm = tripLabelPixmap(t);
        // The size is taken in logical pixels: on a screen with a ratio of 2 the pixmap's raw size
        // would be twice the room it takes in the cell.
        sizes.append(pm.deviceIndependentSize());
        rowHeight = std::max(rowHeight, sizes.last().height());
    }
    // Everything is centred on one line, set so that the tallest item ends 1 px above the cell's
    // bottom. With a bottom of 100 and labels 14 high the line is at 92, and the 11 px bolt runs
    // from 86.5 to 97.5. The row may be wider than the cell; paintCell clips it.
    const double mid = rect.bottom() - 1 - rowHeight / 2;
    double x = rect.left() + 2;
    if (c.followsLine) {
        items.append({QRectF(x, mid - 5.5, 11, 11), -1, QStringLiteral("Follows the Line roster")});
        x += 11 + 2;
    }
    for (int i = 0; i < c.lineTrips.size(); ++i) {
        items.append({QRectF(QPointF(x, mid - sizes[i].height() / 2), sizes[i]), i, TripLabel::tip(c.lineTrips[i], std::nullopt)});
        x += sizes[i].width() + 2;
    }
    return items;
}

// A month holds thousands of chips and few looks of them: each look is painted once and kept.
void RosterGrid::paintChip(QPainter& p, const QRectF& rect, const CellChip& chip, double top)
{
    // A side that joins the next day runs to the cell's edge, a free side stops 1.5 px short, so
    // chips of consecutive days read as one bar. In a cell 40 wide a single chip is 37 wide, an
    // end of a run 38.5 and a middle piece 40.
    const double left = rect.left() + (chip.joinLeft ? 0 : 1.5);
    const double right = rect.right() - (chip.joinRight ? 0 : 1.5);
    const QRectF box(left, top + chip.lane * RosterBoardModel::kLane, right - left, 21);
    // The mark of a broken rule and the icons over the corners reach past the box.
    const QMarginsF reach(2, 3, 2, 3);
    // Each yes or no that changes the picture has its own bit: phone, joined right and a stay give
    // 1 + 4 + 32 = 37. Breaks and stay count only as present or not, since the face shows just an
    // icon for them.
    const int flags = (chip.phone ? 1 : 0) | (chip.joinLeft ? 2 : 0) | (chip.joinRight ? 4 : 0) | (chip.proposed ? 8 : 0) |
                      (chip.breaks.isEmpty() ? 0 : 16) | (chip.stay.isEmpty() ? 0 : 32);
    QString key;
    key.reserve(chipLook_.size() + chip.code.size() + chip.time.size() + 24);
    key += chipLook_;
    key += QString::number(flags);
    key += u'|';
    key += QString::number(chip.colour, 16);
    key += u'|';
    // The width enters the key in quarter pixels, 38.5 as 154, so zoom levels get their own
    // pictures while tiny rounding differences share one.
    key += QString::number(qRound(box.width() * 4));
    key += u'|';
    key += chip.code;
    key += u'|';
    key += chip.time;
    const QRectF area = box + reach;
    p.save();
    // Fading is applied when the picture is placed and stays out of the key, so a chip being
    // erased needs no second picture. It multiplies the opacity already set: on a past day 0.45 *
    // 0.3 = 0.135.
    if (chip.erasing) p.setOpacity(p.opacity() * 0.3);
    // The picture is larger than the chip by the reach on each side, 42.5 by 27 for a chip of 38.5
    // by 21. Taking the same margins off again gives paintChipFace the chip's own box.
    sprites_.paint(p, key, area, QRectF(QPointF(0, 0), area.size()), SpriteCache::Place::exact,
                       [&](QPainter& sp, const QRectF& whole) { paintChipFace(sp, whole - reach, chip); });
    p.restore();
}

// Draws the picture that paintChip keeps, so it may depend only on what is in the key. A new field
// read here without being added there would show one chip's look on another. Nothing may be drawn
// beyond the margins of reach, or it is cut off.
void RosterGrid::paintChipFace(QPainter& p, const QRectF& box, const CellChip& chip)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    if (!chip.breaks.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(s.errorContainer, 0.6));
        p.drawRoundedRect(box.adjusted(-1, -1, 1, 1), 6, 6);
    }
    QPainterPath path;
    // A joined side gets radius 0, which shrinks its curves to plain corners, so neighbouring
    // chips meet without notches.
    const double rl = chip.joinLeft ? 0 : 4;
    const double rr = chip.joinRight ? 0 : 4;
    path.moveTo(box.left() + rl, box.top());
    path.lineTo(box.right() - rr, box.top());
    path.quadTo(box.right(), box.top(), box.right(), box.top() + rr);
    path.lineTo(box.right(), box.bottom() - rr);
    path.quadTo(box.right(), box.bottom(), box.right() - rr, box.bottom());
    path.lineTo(box.left() + rl, box.bottom());
    path.quadTo(box.left(), box.bottom(), box.left(), box.bottom() - rl);
    path.lineTo(box.left(), box.top() + rl);
    path.quadTo(box.left(), box.top(), box.left() + rl, box.top());
    // A proposed chip is drawn in the scheme's tertiary colour with an outline, and its own colour
    // does not show.
    if (chip.proposed) {
        p.setPen(QPen(s.tertiary, 1));
        p.setBrush(withOpacity(s.tertiary, 0.3));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(QColor::fromRgba(chip.colour), 0.38));
    }
    p.drawPath(path);
    if (!chip.code.isEmpty()) {
        QFont f = font();
        f.setWeight(QFont::ExtraBold);
        // With a time the code shrinks to 9 px and takes the upper 11 px of the box, the time the
        // 9 below. The phone dot is added only in the form without a time.
        f.setPixelSize(chip.time.isEmpty() ? 11 : 9);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        p.setFont(f);
        p.setPen(s.onSurface);
        if (chip.time.isEmpty()) {
            ::paintLabel(p, box, Qt::AlignCenter, chip.code + (chip.phone ? QStringLiteral("·") : QString()));
        } else {
            ::paintLabel(p, QRectF(box.left(), box.top(), box.width(), 11), Qt::AlignCenter, chip.code);
            QFont t = font();
            t.setPixelSize(7);
            p.setFont(t);
            ::paintLabel(p, QRectF(box.left(), box.top() + 11, box.width(), 9), Qt::AlignCenter, chip.time);
        }
    }
    if (!chip.breaks.isEmpty()) p.drawPixmap(QPointF(box.right() - 12, box.top() - 2), icon(QStringLiteral("warning"), 13, s.error));
    if (!chip.stay.isEmpty())
        p.drawPixmap(QPointF(box.right() - (chip.breaks.isEmpty() ? 11 : 24), box.bottom() - 9), icon(QStringLiteral("hotel"), 11, s.secondary));
}

void RosterGrid::paintCell(QPainter& p, const QRectF& rect, int line, int day)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    const CellContent& c = model_.cachedCell(line, day);
    // Heading rows are a plain band across all days. The text heading's tint and its 2 px top line
    // repeat those of its label, so the band runs on without a break.
    if (c.heading) {
        p.fillRect(rect, c.textHeading ? blendOver(withOpacity(s.tertiary, 0.25), s.surface) : s.secondaryContainer);
        if (c.textHeading) p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 2), s.outline);
        return;
    }
    paintCellGround(p, rect, c, s);

    p.save();
    // Set after the ground is painted, so a past day's contents fade while its tint and grid lines
    // keep their strength.
    if (c.past) p.setOpacity(0.45);
    const double hh = model_.headHeight(line);
    QFont f = font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    paintCellHead(p, rect, c, s, hh);
    if (!c.count.isEmpty()) {
        p.setPen(s.outline);
        ::paintLabel(p, rect, Qt::AlignCenter, c.count);
    }
    const BoardLine& l = model_.lines()[line];
    // Tags and texts are placed by row number. Maintenance rows are tighter: row 2 starts 2 + 36 =
    // 38 below the cell's top there, and 2 + 44 = 46 on other lines.
    const double unit = l.kind == BoardLine::Kind::avail && l.avail == Avail::maintenance ? 18 : 22;
    for (const auto& [row, tag] : c.tags)
        HeliTagPaint::paint(p, sprites_, QPointF(rect.left() + 2, rect.top() + 2 + row * unit), rect.width() - 4, tag, s);
    for (const auto& [row, text] : c.texts) {
        p.setPen(s.tertiary);
        ::paintLabel(p, QRectF(rect.left() + 2, rect.top() + 2 + row * unit, rect.width() - 4, unit), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(rect.width() - 4)));
    }
    // On laned lines the chips start below the head; elsewhere they start at the top of the cell.
    const double chipsTop = rect.top() + 2 + (model_.laned(l) ? hh : 0);
    for (const CellChip& chip : c.chips) paintChip(p, rect, chip, chipsTop);
    if (!c.more.isEmpty()) {
        p.setPen(s.tertiary);
        p.setFont(f);
        ::paintLabel(p, QRectF(rect.left(), chipsTop + 3 * 22, rect.width(), 22), Qt::AlignCenter, c.more);
    }
    if (!c.routeTip.isEmpty())
        paintMaterialIcon(p, QRectF(rect.right() - 15, rect.top() + 2, 13, 13), QStringLiteral("route"), s.primary);
    if (!c.lineTrips.isEmpty()) {
        p.save();
        // Intersecting keeps the clip set by paintEvent in force. Replacing it would let the trips
        // of a half-hidden cell paint over the label column or the header.
        p.setClipRect(rect, Qt::IntersectClip);
        for (const LineTripItem& item : lineTripRow(rect, c)) {
            if (item.trip < 0) paintMaterialIcon(p, item.rect, QStringLiteral("bolt"), ScreenColours::now().spare);
            else p.drawPixmap(item.rect.topLeft(), tripLabelPixmap(c.lineTrips[item.trip]));
        }
        p.restore();
    }
    p.restore();
}

// The cell's fill (event, today, weekend) and its lines, or the frame of a helicopter that
// comes from another base for this shift.
void RosterGrid::paintCellGround(QPainter& p, const QRectF& rect, const CellContent& c, const ColorScheme& s)
{
    // The grid's ground lies under every cell: filling with the colour the tint makes over it is
    // a plain fill, not a blend of every pixel.
    const auto tint = [&](const QColor& colour, double alpha) { p.fillRect(rect, blendOver(withOpacity(colour, alpha), s.surface)); };
    // One tint at most, the first that applies: a Saturday that is today and has an event shows
    // the event's colour.
    if (c.eventColour) tint(QColor::fromRgba(*c.eventColour), 0.14);
    else if (c.today) tint(s.primaryContainer, 0.45);
    else if (c.weekend) tint(s.surfaceContainerHighest, 0.6);
    if (c.arrivingMove) {
        p.setPen(QPen(ScreenColours::now().orange, 1.5));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen's width, so the whole 1.5 px stroke lies inside the cell and the
        // neighbours do not paint over it.
        p.drawRect(rect.adjusted(0.75, 0.75, -0.75, -0.75));
    } else {
        p.setPen(QPen(s.outlineVariant, 0.5));
        // Each cell draws only its left and bottom lines; the right and top ones come from its
        // neighbours, so no line is drawn twice.
        p.drawLine(rect.topLeft(), rect.bottomLeft());
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

// The head of the cell: an event's chip and groups, a helicopter tag, or a short text.
void RosterGrid::paintCellHead(QPainter& p, const QRectF& rect, const CellContent& c, const ColorScheme& s, double hh)
{
    // Counts on the small bold font that paintCell has set. On a line without head height, an
    // event's text falls through to the plain form at the end. The chip ends 21 below the top and
    // the groups' frame starts at 24, which leaves a gap of 3.
    if (c.eventColour && hh > 0) {
        const QRectF chip(rect.left() + 1.5, rect.top() + 2, rect.width() - 3, 19);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(*c.eventColour));
        p.drawRoundedRect(chip, 4, 4);
        p.setPen(ScreenColours::now().onFill);
        ::paintLabel(p, chip, Qt::AlignCenter, c.headText);
        if (!c.groupsText.isEmpty()) {
            const QRectF groups(rect.left() + 1.5, rect.top() + 24, rect.width() - 3, 19);
            p.setPen(QPen(QColor::fromRgba(*c.eventColour), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(groups, 4, 4);
            ::paintLabel(p, groups, Qt::AlignCenter, p.fontMetrics().elidedText(c.groupsText, Qt::ElideRight, static_cast<int>(groups.width() - 2)));
        }
    } else if (c.heliTag && hh > 0) {
        HeliTagPaint::paint(p, sprites_, QPointF(rect.left() + 2, rect.top() + 1), rect.width() - 4, *c.heliTag, s);
    } else if (!c.headText.isEmpty()) {
        p.setPen(s.onSurfaceVariant);
        ::paintLabel(p, QRectF(rect.left() + 2, rect.top() + 2, rect.width() - 4, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(c.headText, Qt::ElideRight, static_cast<int>(rect.width() - 4)));
    }
}

void RosterGrid::paintGhost(QPainter& p, const BoardGhost& ghost, int line)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    const QRectF first = cellRect(line, ghost.firstDay);
    // Only the first cell is looked up; the width is the ghost's length times the day width, so it
    // may run past the visible days and is cut by the clip.
    const QRectF box(first.left(), first.top(), ghost.length * model_.dayWidth(), first.height());
    p.setPen(QPen(s.primary, 1.5));
    p.setBrush(withOpacity(s.primary, 0.28));
    p.drawRoundedRect(box, 4, 4);
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    // The font has to be set before this, as the tag's width is measured from its text plus 6 px
    // on each side. The tag is 18 high and starts 22 above the box, leaving a gap of 4.
    const QRectF tag(box.left(), box.top() - 22, p.fontMetrics().horizontalAdvance(ghost.label) + 12, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(s.primary);
    p.drawRoundedRect(tag, 4, 4);
    p.setPen(s.onPrimary);
    ::paintLabel(p, tag, Qt::AlignCenter, ghost.label);
}
