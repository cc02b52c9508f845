/*
 * Turns mouse, wheel, trackpad and touch input over the painted grid into scrolling, zooming,
 * brush strokes, drags, run resizes and signals to the owner. A press picks a mode from the
 * button, the place and what lies there; moves can promote that mode once the pointer has passed
 * the slop, and the release acts on the mode it finds. Touch keeps its own state beside the mouse
 * modes: a hold position, a menu that waits for the finger to lift and a pinch distance. Cell
 * lookups take viewport positions together with the current scroll offsets.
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

// --- Pointer ---------------------------------------------------------------------------------

void RosterGrid::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    restTimer_.stop();
    rest_.reset();
    Q_EMIT chipLeft();
    // pressAt_ stays put through the moves, for the slop and the total travel; lastAt_ follows the
    // pointer and gives the step since the previous move.
    pressAt_ = lastAt_ = at;
    scrollStart_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    syncEditorScroll();
    // Tested before the cell lookup and the brush, so panning starts over the header and labels
    // too, and with a brush on.
    if (event->button() == Qt::MiddleButton) {
        mode_ = Mode::panning;
        return;
    }
    const auto cell = model_.cellAt(at, scrollX(), scrollY());
    if (event->button() == Qt::RightButton) {
        if (!cell) return;
        // On an extra shift line the press only sets the mode; the release asks for the menu, for
        // the cell that is under the pointer by then.
        if (const BoardLine& l = model_.lines()[cell->line]; l.kind == BoardLine::Kind::shift && l.extra) {
            mode_ = Mode::secondaryTap;
            return;
        }
        const auto chip = model_.chipAt(cell->line, cell->day, cell->y);
        if (!chip) return;
        // Away from a run's ends a secondary tap asks where the person sleeps that night.
        const auto askStay = [&] {
            if (model_.inputs().editing && !model_.inputs().reviewing && !chip->guest && !RosterGuest::isGuestId(chip->personId))
                Q_EMIT stayAsked(chip->personId, cell->day);
        };
        const auto run = editor_.runOf(cell->line, cell->day, chip->seatKey);
        if (!run) return askStay();
        const QRectF r = cellRect(cell->line, cell->day);
        // The handle is a third of the day, at most 8 pixels: a day 15 wide gives 5, a day 40 wide
        // gives 8. A third at most leaves the middle of a narrow day free, so the two edges cannot
        // both match.
        const double handle = std::min(model_.dayWidth() / 3, 8.0);
        // A side on which the run is joined has no handle, so a press there falls through to the
        // stay question.
        const bool startEdge = !run->joinLeft && at.x() < r.left() + handle;
        const bool endEdge = !run->joinRight && at.x() > r.right() - handle;
        if (!startEdge && !endEdge) return askStay();
        resize_ = Resize{cell->line, *run, chip->personId, startEdge, 0};
        mode_ = Mode::resizing;
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // The brush comes before the label and chip tests, so no chip can be picked up while painting.
    if (editor_.brushOn()) {
        mode_ = Mode::brushTap;
        editor_.tapDown(at, false);
        flushRepaint();
        return;
    }
    // A press on the labels skips the chip search, but it can still become a scroll once it moves.
    if (at.x() < model_.labelWidth() && at.y() >= RosterGridParts::kHeader) {
        mode_ = Mode::tapping;
        return;
    }
    // A proposed chip, or one the editor will not let go, is not picked up; the press then stays
    // an ordinary tap that can open the cell or scroll.
    if (cell)
        if (const auto chip = model_.chipAt(cell->line, cell->day, cell->y); chip && !chip->proposed && editor_.draggable(chip->personId)) {
            const BoardLine& line = model_.lines()[cell->line];
            // Extra shift lines and the kinds not listed here give up no chips to a drag.
            const bool source = (line.kind == BoardLine::Kind::shift && !line.extra) || line.kind == BoardLine::Kind::team ||
                                line.kind == BoardLine::Kind::event || line.kind == BoardLine::Kind::avail;
            if (source) {
                drag_ = BoardDrag{chip->personId, cell->date, cell->line};
                mode_ = Mode::dragPending;
                return;
            }
        }
    mode_ = Mode::tapping;
}

void RosterGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // Must be worked out before lastAt_ is overwritten on the next line, or the step would be
    // zero.
    const QPointF delta = at - lastAt_;
    lastAt_ = at;
    syncEditorScroll();
    // Across plus down, measured from the press: 3 and 2 make 5 and count as moved, exactly 4 does
    // not. The waiting modes below read it once; after that the mode is changed and going back to
    // the start does not undo it.
    const bool moved = (at - pressAt_).manhattanLength() > RosterGridParts::kDragSlop;
    switch (mode_) {
    case Mode::brushTap:
        if (!moved) return;
        // The tap begun at the press is withdrawn before the pan starts, so that one press does
        // not do both. The pan starts from the current position, not from the press.
        editor_.tapCancel();
        mode_ = Mode::brushPan;
        editor_.panStart(at);
        flushRepaint();
        return;
    case Mode::brushPan:
        editor_.panUpdate(at);
        flushRepaint();
        return;
    case Mode::dragPending:
        if (!moved) return;
        mode_ = Mode::dragging;
        [[fallthrough]];
    case Mode::dragging: {
        hover_ = model_.cellAt(at, scrollX(), scrollY());
        // Read again on each move, so pressing or releasing the key in the middle of a drag
        // switches between move and copy at the next move.
        copyHeld_ = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        // Off the cells hover_ is empty, which makes this false without asking the editor.
        hoverAccepted_ = hover_ && editor_.accepts(drag_, hover_->line, hover_->date, copyHeld_);
        viewport()->update();
        return;
    }
    case Mode::resizing:
        // Kept for the repaint during the drag; the release works out its number of days from its
        // own position and does not read it.
        resize_.dx = at.x() - pressAt_.x();
        viewport()->update();
        return;
    case Mode::panning:
        // Panning goes by the step since the last move, while the drag scroll below goes by the
        // total since the press.
        if (!(event->buttons() & Qt::MiddleButton)) return;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - static_cast<int>(delta.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - static_cast<int>(delta.y()));
        return;
    case Mode::tapping:
        if (!moved) return;
        mode_ = Mode::scrolling;
        [[fallthrough]];
    case Mode::scrolling: {
        // The offset is counted from the scroll position at the press: from 300, a pointer 40 to
        // the left gives 340. Because the base is fixed, returning to the press point returns to
        // 300, even after the bar has stopped at its limit.
        const QPointF total = at - pressAt_;
        horizontalScrollBar()->setValue(scrollStart_.x() - static_cast<int>(total.x()));
        verticalScrollBar()->setValue(scrollStart_.y() - static_cast<int>(total.y()));
        return;
    }
    case Mode::secondaryTap: return;
    case Mode::none:
        if (!event->buttons()) hover(at);
        return;
    }
}

void RosterGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // The mode is taken and cleared before any signal goes out, so a slot that runs during the
    // release finds the grid idle.
    const Mode mode = mode_;
    mode_ = Mode::none;
    syncEditorScroll();
    switch (mode) {
    case Mode::brushTap:
        editor_.tapUp();
        Q_EMIT strokeEnded();
        break;
    case Mode::brushPan:
        editor_.panEnd();
        Q_EMIT strokeEnded();
        break;
    case Mode::dragging: {
        // The target, the copy key and the editor's consent are worked out afresh here, since the
        // release may differ from the last move that set hover_.
        const auto target = model_.cellAt(event->position(), scrollX(), scrollY());
        const bool copy = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        if (target && editor_.accepts(drag_, target->line, target->date, copy)) {
            editor_.drop(drag_, target->line, target->date, copy);
            Q_EMIT strokeEnded();
        }
        break;
    }
    case Mode::resizing: {
        // Both ends count: a run from day 3 to day 5 is 5 - 3 + 1 = 3 days long.
        const int days = resize_.run.end - resize_.run.start + 1;
        const int k = RosterBoardEditor::handleDays(event->position().x() - pressAt_.x(), model_.dayWidth(), resize_.startHandle, days);
        // Zero days means the handle did not get far enough: the run stays as it is and no stroke
        // is reported.
        if (k != 0) {
            editor_.resizeRun(resize_.line, resize_.run, resize_.personId, resize_.startHandle, k);
            Q_EMIT strokeEnded();
        }
        break;
    }
    case Mode::secondaryTap:
        if (const auto cell = model_.cellAt(event->position(), scrollX(), scrollY()))
            Q_EMIT extraMenuAsked(cell->line, cell->day, viewport()->mapToGlobal(event->position().toPoint()));
        break;
    // A chip press that stayed within the slop ends here as well and is treated as a tap on its
    // cell.
    case Mode::dragPending:
    case Mode::tapping: {
        const QPointF at = event->position();
        if (at.y() < RosterGridParts::kHeader && at.x() >= model_.labelWidth()) {
            // With labels 100 wide, a scroll of 50 and days 30 wide, x = 175 gives (175 - 100 +
            // 50) / 30 = 4.17, so day 4. A tap right of the last day gives an index outside the
            // span and is dropped.
            const int d = static_cast<int>(std::floor((at.x() - model_.labelWidth() + scrollX()) / model_.dayWidth()));
            if (d >= 0 && d < model_.span()) Q_EMIT headerTapped(d);
        } else if (at.x() < model_.labelWidth() && at.y() >= RosterGridParts::kHeader) {
            // Looks up the line at the first x of the day area, as the pointer itself is over the
            // labels and only its y matters.
            if (const auto cell = model_.cellAt(QPointF(model_.labelWidth(), at.y()), scrollX(), scrollY())) Q_EMIT labelTapped(cell->line);
        } else if (const auto cell = model_.cellAt(at, scrollX(), scrollY())) {
            Q_EMIT cellTapped(cell->line, cell->day);
        }
        break;
    }
    default: break;
    }
    // Reached from all modes, also those with nothing to do on release, so no drop mark from a
    // drag stays behind.
    hover_.reset();
    flushRepaint();
    viewport()->update();
}

void RosterGrid::longPress()
{
    // touch() empties holdAt_ when the finger moves, lifts or is joined by another, so an empty
    // value means there is no hold to answer. It is emptied here too, so that one hold answers
    // once.
    if (!holdAt_) return;
    const QPointF at = *holdAt_;
    holdAt_.reset();
    syncEditorScroll();
    const auto cell = model_.cellAt(at, scrollX(), scrollY());
    if (!cell) return;
    const QPoint global = viewport()->mapToGlobal(at.toPoint());
    // The chip's own tip wins over the cell's menu, as the chip lies inside the cell.
    if (const auto chip = model_.chipAt(cell->line, cell->day, cell->y); chip && !chip->personId.isEmpty()) {
        Q_EMIT chipRested(cell->line, cell->day, chip->seatKey, global);
        return;
    }
    // The menu is only noted here; touch() asks for it when the finger lifts, and a cancelled or
    // new touch drops it.
    if (const BoardLine& l = model_.lines()[cell->line]; l.kind == BoardLine::Kind::shift && l.extra)
        menuOnLift_ = MenuOnLift{cell->line, cell->day, global};
}

void RosterGrid::zoomAt(double factor, double x)
{
    // x comes in viewport terms, so the labels are taken off; a pointer over the labels zooms
    // about the left edge of the days. An empty result means there is nothing to apply, and zoomed
    // is not sent.
    const auto offset = model_.zoomBy(factor, std::max(0.0, x - model_.labelWidth()), scrollX());
    if (!offset) return;
    // The ranges must be renewed before the bar is set, since a scroll bar cuts its value to its
    // range and the old one may be too short for the new offset.
    updateRanges();
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(*offset)));
    Q_EMIT zoomed();
}

void RosterGrid::wheelEvent(QWheelEvent* event)
{
    // One wheel notch reports 120 and becomes 100; the pixel delta serves when the angle is zero.
    const double dy = event->angleDelta().y() != 0 ? event->angleDelta().y() / 120.0 * 100 : event->pixelDelta().y();
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
        event->accept();
        if (dy == 0) return;
        // One notch gives 1 and a zoom of 1.1; an event of five notches is cut to 3, a zoom of
        // about 1.33.
        const double v = std::clamp(dy / 100.0, -3.0, 3.0);
        zoomAt(std::pow(1.1, v), event->position().x());
        return;
    }
    // With a brush on, a plain wheel is swallowed so the grid holds still under the stroke. The
    // zoom above is tested first and keeps working.
    if (editor_.brushOn()) {
        event->accept();
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        // Shift turns the vertical wheel into days; when there is no vertical part, the horizontal
        // one is used.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - static_cast<int>(dy != 0 ? dy : event->angleDelta().x()));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

bool RosterGrid::viewportEvent(QEvent* event)
{
    // What is not taken here goes to the base class, which passes mouse and wheel events on to the
    // handlers above. The touch events must be accepted, as Qt sends no updates for a touch whose
    // begin was refused.
    switch (event->type()) {
    case QEvent::NativeGesture:
        nativeGesture(static_cast<QNativeGestureEvent*>(event));
        event->accept();
        return true;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        touch(static_cast<QTouchEvent*>(event));
        event->accept();
        return true;
    case QEvent::ToolTip: {
        // The cells are painted, not widgets: the tooltip comes from the item under the pointer.
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = tipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport());
        }
        return true;
    }
    default: return QAbstractScrollArea::viewportEvent(event);
    }
}

// A trackpad's pinch zooms about the pointer.
void RosterGrid::nativeGesture(QNativeGestureEvent* gesture)
{
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        editor_.scaling = true;
        // gestureScale_ is the product of the pinch so far, lastScale_ the part of it already
        // applied to the grid.
        gestureScale_ = lastScale_ = 1;
        break;
    case Qt::ZoomNativeGesture: {
        editor_.scaling = true;
        gestureScale_ *= 1 + gesture->value();
        // A step of -1 or below brings the product to zero or under; the test keeps such a scale
        // from becoming the divisor.
        if (lastScale_ <= 0) break;
        const double ratio = gestureScale_ / lastScale_;
        // Small steps add up until they reach half a percent: three steps of 0.002 give 1.002,
        // 1.004 and 1.006, and the third one zooms by the whole 1.006.
        if (std::abs(ratio - 1) < 0.005) break;
        lastScale_ = gestureScale_;
        zoomAt(ratio, gesture->position().x());
        break;
    }
    case Qt::EndNativeGesture: editor_.scaling = false; break;
    default: break;
    }
}

void RosterGrid::touch(QTouchEvent* touch)
{
    const QEvent::Type type = touch->type();
    // Released points are still listed in the event, so they are left out: when one of two fingers
    // lifts, the list holds one.
    QList<QPointF> down;
    for (const QEventPoint& pt : touch->points())
        if (pt.state() != QEventPoint::Released) down.append(pt.position());
    // One finger held still is a long press; moving, a second finger or lifting ends it.
    if (type == QEvent::TouchEnd && menuOnLift_) {
        // Copied and emptied before the signal, so that events handled while the menu is open do
        // not find it again.
        const MenuOnLift m = *menuOnLift_;
        menuOnLift_.reset();
        Q_EMIT extraMenuAsked(m.line, m.day, m.global);
    } else if (type == QEvent::TouchCancel) {
        menuOnLift_.reset();
    }
    if (type == QEvent::TouchBegin) {
        menuOnLift_.reset();
        Q_EMIT chipLeft();
        holdTimer_.stop();
        holdAt_.reset();
        if (down.size() == 1) {
            holdAt_ = down.first();
            holdTimer_.start();
        }
    } else if (holdAt_ && (down.size() != 1 || (down.first() - *holdAt_).manhattanLength() > RosterGridParts::kDragSlop)) {
        holdTimer_.stop();
        holdAt_.reset();
    }
    // Also runs for the end of a touch, when the empty list clears the pinch.
    pinch(down);
}

// Two fingers zoom about their middle; lifting them ends the pinch.
void RosterGrid::pinch(const QList<QPointF>& down)
{
    if (down.size() == 2) {
        const double d = QLineF(down[0], down[1]).length();
        // The first event with two fingers only records their distance. It also withdraws a brush
        // tap that the first finger may have begun.
        if (!pinchDistance_) {
            pinchDistance_ = d;
            editor_.scaling = true;
            editor_.tapCancel();
        } else if (*pinchDistance_ > 0) {
            const double ratio = d / *pinchDistance_;
            // Fingers 200 apart that go to 205 give 1.025 and wait; at 210 the ratio is 1.05, the
            // grid zooms and 210 is the new distance to compare with.
            if (std::abs(ratio - 1) >= 0.04) {
                pinchDistance_ = d;
                zoomAt(ratio, (down[0].x() + down[1].x()) / 2);
            }
        }
    } else {
        // With one finger left the distance is forgotten, but scaling stays set until the last
        // finger is up.
        if (down.size() <= 1) pinchDistance_.reset();
        if (down.isEmpty()) editor_.scaling = false;
    }
}

QString RosterGrid::tipAt(QPoint at) const
{
    // The header has no tip. Over the labels a hint from the model comes first, then the whole
    // text if it was cut; over the days a trip item comes before the model's own tip.
    if (at.y() < RosterGridParts::kHeader) return {};
    if (at.x() < model_.labelWidth()) {
        const auto cell = model_.cellAt(QPointF(model_.labelWidth(), at.y()), scrollX(), scrollY());
        if (!cell) return {};
        const QString hint = model_.labelHint(cell->line);
        if (!hint.isEmpty()) return hint;
        // A label cut short shows its whole text.
        QFont f = font();
        f.setPixelSize(12);
        if (model_.lines()[cell->line].isHeading()) f.setWeight(QFont::DemiBold);
        const QString text = labelText(cell->line);
        const QFontMetrics metrics(f);
        if (metrics.horizontalAdvance(text) <= static_cast<int>(labelTextWidth(cell->line))) return {};
        // A text too wide for one line gets no tip if it fits over several lines, since it can
        // then be read in full. Headings are not given that chance.
        const bool wraps = !model_.lines()[cell->line].isHeading() &&
                           RosterGridParts::labelWraps(metrics, text, QRectF(0, 0, labelTextWidth(cell->line), model_.heightOf(cell->line) - 4));
        return wraps ? QString() : text;
    }
    const auto cell = model_.cellAt(at, scrollX(), scrollY());
    if (!cell) return {};
    const QRectF r = cellRect(cell->line, cell->day);
    const CellContent& c = model_.cachedCell(cell->line, cell->day);
    // Trip items are compared in viewport coordinates, as their row is laid out in the cell's
    // rectangle; the model below wants the position inside the cell.
    for (const LineTripItem& item : lineTripRow(r, c))
        if (item.rect.contains(at)) return item.tip;
    return model_.tipAt(cell->line, cell->day, QPointF(at.x() - r.left(), cell->y));
}
