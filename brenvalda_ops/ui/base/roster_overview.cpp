#include "ui/base/roster_overview.h"

#include "ui/base/heli_tag_paint.h"
#include "ui/base/dialog_closed.h"

#include "model/access.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "roster/day_status.h"
#include "roster/draft_decision.h"
#include "roster/roster_planner.h"
#include "ui/base/roster_draft.h"
#include "ui/base/roster_rules_screen.h"
#include "ui/base/roster_screen.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/base/roster_edit.h"
#include "roster/presentation_team.h"
#include "ui/base/brush_bar.h"
#include "ui/base/roster_day_card.h"
#include "ui/base/unassigned_filter.h"
#include "ui/base/roster_event_editor.h"
#include "ui/base/roster_view_picker.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "ui/widgets/sync_badge.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/stay/stay_picker.h"
#include "ui/line/trips.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/small_marks.h"
#include "util/dates.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace roster_overview {
namespace {

constexpr double kHeader = RosterBoardModel::kHeaderHeight;
constexpr double kDragSlop = 4;
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdays[] = {"M", "T", "W", "T", "F", "S", "S"};

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QString rulesTooltip(int n) { return QStringLiteral("%1 rule warning%2 this month").arg(n).arg(n == 1 ? "" : "s"); }

// Cancel, Discard and Accept at the foot of a review dialog (objects named prefix + answer);
// the one pressed is written to result and closes the dialog.
void addReviewDecisionButtons(QDialog* dialog, QVBoxLayout* layout, const QString& prefix, QString& result)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const QStringList answers{QStringLiteral("cancel"), QStringLiteral("discard"), QStringLiteral("accept")};
    const QStringList answerTexts{QStringLiteral("Cancel"), QStringLiteral("Discard"), QStringLiteral("Accept")};
    for (qsizetype i = 0; i < answers.size(); ++i) {
        auto* b = new QPushButton(answerTexts[i], dialog);
        b->setObjectName(prefix + answers[i]);
        if (i == 2) b->setProperty("filled", true);
        const QString value = answers[i];
        QObject::connect(b, &QPushButton::clicked, dialog, [&result, value, dialog] {
            result = value;
            dialog->accept();
        });
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
}

} // namespace
} // namespace roster_overview

namespace rov = roster_overview;

// =============================================================================================
// Grid
// =============================================================================================

RosterGrid::RosterGrid(RosterBoardModel& model, RosterBoardEditor& editor, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), editor_(editor)
{
    setObjectName(QStringLiteral("roster-grid"));
    viewport()->setObjectName(QStringLiteral("roster-grid-viewport"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    // Tracked for the person tips.
    viewport()->setMouseTracking(true);
    restTimer_.setSingleShot(true);
    restTimer_.setInterval(PersonTip::kRestMs);
    connect(&restTimer_, &QTimer::timeout, this, [this] {
        if (rest_) Q_EMIT chipRested(rest_->line, rest_->day, rest_->seatKey, restAt_);
    });
    holdTimer_.setSingleShot(true);
    holdTimer_.setInterval(kLongPressMs);
    connect(&holdTimer_, &QTimer::timeout, this, &RosterGrid::longPress);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

double RosterGrid::scrollX() const { return horizontalScrollBar()->value(); }
double RosterGrid::scrollY() const { return verticalScrollBar()->value(); }

void RosterGrid::updateRanges()
{
    const double dw = model_.dayWidth();
    const double contentW = model_.span() * dw;
    const double visibleW = std::max(0.0, viewport()->width() - model_.labelWidth());
    horizontalScrollBar()->setRange(0, static_cast<int>(std::max(0.0, std::ceil(contentW - visibleW))));
    horizontalScrollBar()->setPageStep(static_cast<int>(visibleW));
    horizontalScrollBar()->setSingleStep(static_cast<int>(dw));
    const double visibleH = std::max(0.0, viewport()->height() - rov::kHeader);
    verticalScrollBar()->setRange(0, static_cast<int>(std::max(0.0, std::ceil(model_.totalHeight() - visibleH))));
    verticalScrollBar()->setPageStep(static_cast<int>(visibleH));
    verticalScrollBar()->setSingleStep(22);
}

void RosterGrid::modelChanged(bool full)
{
    updateRanges();
    if (full) {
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
    pendingJump_ = index;
    if (viewport()->width() <= model_.labelWidth()) return;
    updateRanges();
    horizontalScrollBar()->setValue(static_cast<int>(std::max(0.0, (index - 2) * model_.dayWidth())));
    pendingJump_.reset();
}

void RosterGrid::shiftScroll(double dx) const
{
    QScrollBar* bar = horizontalScrollBar();
    const QSignalBlocker block(bar);
    bar->setMaximum(bar->maximum() + static_cast<int>(std::ceil(dx)));
    bar->setValue(bar->value() + static_cast<int>(std::lround(dx)));
}

QRectF RosterGrid::cellRect(int line, int day) const
{
    const double h = line < model_.heights().size() ? model_.heights()[line] : 0;
    return QRectF(model_.labelWidth() + day * model_.dayWidth() - scrollX(), rov::kHeader + model_.lineTop(line) - scrollY(),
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
    if (pendingJump_) jumpToDay(*pendingJump_);
}

void RosterGrid::scrollContentsBy(int, int) { viewport()->update(); }

void RosterGrid::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    restTimer_.stop();
    rest_.reset();
    Q_EMIT chipLeft();
}

void RosterGrid::hover(QPointF at)
{
    std::optional<Rest> now;
    if (const auto cell = model_.cellAt(at, scrollX(), scrollY()))
        if (const auto chip = model_.chipAt(cell->line, cell->day, cell->y); chip && !chip->personId.isEmpty())
            now = Rest{cell->line, cell->day, chip->seatKey};
    if (now == rest_) return;
    rest_ = now;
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
    const QString k = name + u'|' + QString::number(size) + u'|' + QString::number(colour.rgba());
    auto found = icons_.find(k);
    if (found == icons_.end()) found = icons_.insert(k, materialIconPixmap(name, size, colour, devicePixelRatioF()));
    return *found;
}

std::optional<BoardGhost> RosterGrid::ghost() const
{
    if (mode_ == Mode::dragging && hover_ && hoverAccepted_ && !copyHeld_ && hover_->date != drag_.day && hover_->line == drag_.line)
        return editor_.slideGhost(drag_, hover_->date);
    if (mode_ == Mode::resizing) {
        const int days = resize_.run.end - resize_.run.start + 1;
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
    const double lw = model_.labelWidth();
    const double dw = model_.dayWidth();
    const double w = viewport()->width();
    const double h = viewport()->height();
    const int firstDay = std::max(0, static_cast<int>(std::floor(scrollX() / dw)));
    const int lastDay = std::min(model_.span() - 1, static_cast<int>(std::floor((scrollX() + w - lw) / dw)));
    const QList<double>& heights = model_.heights();

    // Day cells.
    p.save();
    p.setClipRect(QRectF(lw, rov::kHeader, w - lw, h - rov::kHeader).intersected(event->rect()));
    double top = rov::kHeader - scrollY();
    for (int i = 0; i < heights.size(); ++i) {
        const double lh = heights[i];
        if (top + lh >= rov::kHeader && top < h)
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
    if (const auto g = ghost()) paintGhost(p, *g, mode_ == Mode::resizing ? resize_.line : hover_->line);
    p.restore();

    // Header row.
    p.save();
    p.setClipRect(QRectF(lw, 0, w - lw, rov::kHeader));
    for (int d = firstDay; d <= lastDay; ++d) paintHeader(p, QRectF(lw + d * dw - scrollX(), 0, dw, rov::kHeader), d);
    p.restore();

    // Label column.
    p.save();
    p.setClipRect(QRectF(0, rov::kHeader, lw, h - rov::kHeader));
    top = rov::kHeader - scrollY();
    for (int i = 0; i < heights.size(); ++i) {
        if (top + heights[i] >= rov::kHeader && top < h) paintLabel(p, QRectF(0, top, lw, heights[i]), i);
        top += heights[i];
    }
    p.restore();
    p.fillRect(QRectF(0, 0, lw, rov::kHeader), s.surface);
}

void RosterGrid::paintHeader(QPainter& p, const QRectF& rect, int day)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    const QDate date = model_.dayAt(day);
    const bool today = date == model_.today();
    QFont f = font();
    f.setPixelSize(10);
    if (date.day() == 1) {
        p.setPen(QPen(s.outline, 1.5));
        p.drawLine(rect.topLeft(), rect.bottomLeft());
        f.setWeight(QFont::ExtraBold);
        p.setFont(f);
        p.setPen(s.primary);
        p.drawText(QRectF(rect.left(), rect.top() + 2, rect.width(), 14), Qt::AlignCenter,
                   QString::fromLatin1(rov::kMonths[date.month() - 1]).left(3));
    } else {
        p.setFont(f);
        p.setPen(s.outline);
        p.drawText(QRectF(rect.left(), rect.top() + 2, rect.width(), 14), Qt::AlignCenter,
                   QString::fromLatin1(rov::kWeekdays[date.dayOfWeek() - 1]));
    }
    f.setPixelSize(12);
    f.setWeight(today ? QFont::ExtraBold : QFont::DemiBold);
    p.setFont(f);
    p.setPen(today ? s.primary : s.onSurface);
    p.drawText(QRectF(rect.left(), rect.top() + 16, rect.width(), 16), Qt::AlignCenter, QString::number(date.day()));
}

void RosterGrid::paintLabel(QPainter& p, const QRectF& rect, int index)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    const BoardLine& line = model_.lines()[index];
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    const bool closed = model_.inputs().closed.contains(line.kind == BoardLine::Kind::avail ? line.availKey() : line.sectionKey());
    QString iconName;
    QString text;
    QColor colour = s.onSurface;
    switch (line.kind) {
    case BoardLine::Kind::baseHeading:
    case BoardLine::Kind::textHeading: {
        p.fillRect(rect, line.kind == BoardLine::Kind::baseHeading ? s.secondaryContainer : rov::withAlpha(s.tertiary, 0.25));
        if (line.kind == BoardLine::Kind::textHeading) p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 2), s.outline);
        p.drawPixmap(QPointF(rect.left() + 6, rect.center().y() - 9), icon(closed ? QStringLiteral("chevron_right") : QStringLiteral("expand_more"), 18, s.onSurface));
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(s.onSurface);
        p.drawText(rect.adjusted(28, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(line.text, Qt::ElideRight, static_cast<int>(labelTextWidth(index))));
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
        iconName = line.eventKind == QLatin1String("meeting")                ? QStringLiteral("groups")
                   : RosterEventKind::courseId(line.eventKind).has_value()    ? QStringLiteral("school")
                   : RosterEventKind::simulatorId(line.eventKind).has_value() ? QStringLiteral("monitor")
                   : RosterEventKind::aircraftId(line.eventKind).has_value()  ? QStringLiteral("airplanemode_active")
                                                                              : QStringLiteral("label_outline");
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
    const double left = rect.left() + (line.kind == BoardLine::Kind::avail ? 18 : 8);
    const QList<TeamSlot> roles = model_.rolesOf(line);
    const double roleW = roles.isEmpty() ? 0 : (model_.labelWidth() >= 140 ? 56 : 48);
    const double room = labelTextWidth(index);
    // A label whose text does not fit shows its icon alone, a little larger; the tooltip has the text.
    if (p.fontMetrics().horizontalAdvance(text) > static_cast<int>(room)) {
        p.drawPixmap(QPointF(left, rect.top() + 3), icon(iconName, 16, colour));
    } else {
        p.drawPixmap(QPointF(left, rect.top() + 4), icon(iconName, 14, colour));
        p.setPen(colour);
        p.drawText(QRectF(left + 18, rect.top() + 2, room, 18), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    if (!roles.isEmpty()) {
        QFont small = font();
        small.setPixelSize(9);
        p.setFont(small);
        p.setPen(s.onSurfaceVariant);
        const double hh = model_.headHeight(index);
        const double x = rect.right() - roleW;
        p.drawText(QRectF(x, rect.top() + 2, roleW - 2, hh), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Helicopter"));
        for (int k = 0; k < roles.size(); ++k)
            p.drawText(QRectF(x, rect.top() + 2 + hh + k * 22, roleW - 2, 22), Qt::AlignRight | Qt::AlignVCenter, label(roles[k]));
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
    if (line.isHeading()) return lw - 36;
    const double left = line.kind == BoardLine::Kind::avail ? 18 : 8;
    const double roleW = model_.rolesOf(line).isEmpty() ? 0 : (lw >= 140 ? 56 : 48);
    return lw - left - 26 - roleW;
}

QPixmap RosterGrid::tripLabelPixmap(const LineTrip& trip) const
{
    const QString k = trip.time + u'|' + trip.route.id + u'|' + trip.route.code() + u'|' + trip.route.dir + u'|' +
                      QString::number(trip.route.color);
    auto found = tripLabels_.find(k);
    if (found == tripLabels_.end()) {
        // The line roster's own label, drawn once and kept: the board paints, it holds no widgets.
        TripLabel label(trip, 8);
        label.setAttribute(Qt::WA_DontShowOnScreen);
        label.ensurePolished();
        label.adjustSize();
        found = tripLabels_.insert(k, label.grab());
    }
    return *found;
}

QList<RosterGrid::LineTripItem> RosterGrid::lineTripRow(const QRectF& rect, const CellContent& c) const
{
    QList<LineTripItem> items;
    if (c.lineTrips.isEmpty()) return items;
    double rowHeight = 11;
    QList<QSizeF> sizes;
    for (const LineTrip& t : c.lineTrips) {
        const QPixmap pm = tripLabelPixmap(t);
        sizes.append(pm.deviceIndependentSize());
        rowHeight = std::max(rowHeight, sizes.last().height());
    }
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

void RosterGrid::paintChip(QPainter& p, const QRectF& rect, const CellChip& chip, double top)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    const double left = rect.left() + (chip.joinLeft ? 0 : 1.5);
    const double right = rect.right() - (chip.joinRight ? 0 : 1.5);
    const QRectF box(left, top + chip.lane * RosterBoardModel::kLane, right - left, 21);
    p.save();
    if (chip.erasing) p.setOpacity(p.opacity() * 0.3);
    if (!chip.breaks.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(rov::withAlpha(s.errorContainer, 0.6));
        p.drawRoundedRect(box.adjusted(-1, -1, 1, 1), 6, 6);
    }
    QPainterPath path;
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
    if (chip.proposed) {
        p.setPen(QPen(s.tertiary, 1));
        p.setBrush(rov::withAlpha(s.tertiary, 0.3));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(rov::withAlpha(QColor::fromRgba(chip.colour), 0.38));
    }
    p.drawPath(path);
    if (!chip.code.isEmpty()) {
        QFont f = font();
        f.setWeight(QFont::ExtraBold);
        f.setPixelSize(chip.time.isEmpty() ? 11 : 9);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        p.setFont(f);
        p.setPen(s.onSurface);
        if (chip.time.isEmpty()) {
            p.drawText(box, Qt::AlignCenter, chip.code + (chip.phone ? QStringLiteral("·") : QString()));
        } else {
            p.drawText(QRectF(box.left(), box.top(), box.width(), 11), Qt::AlignCenter, chip.code);
            QFont t = font();
            t.setPixelSize(7);
            p.setFont(t);
            p.drawText(QRectF(box.left(), box.top() + 11, box.width(), 9), Qt::AlignCenter, chip.time);
        }
    }
    if (!chip.breaks.isEmpty()) p.drawPixmap(QPointF(box.right() - 12, box.top() - 2), icon(QStringLiteral("warning"), 13, s.error));
    if (!chip.stay.isEmpty())
        p.drawPixmap(QPointF(box.right() - (chip.breaks.isEmpty() ? 11 : 24), box.bottom() - 9), icon(QStringLiteral("hotel"), 11, s.secondary));
    p.restore();
}

void RosterGrid::paintCell(QPainter& p, const QRectF& rect, int line, int day)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    const CellContent& c = model_.cachedCell(line, day);
    if (c.heading) {
        p.fillRect(rect, c.textHeading ? rov::withAlpha(s.tertiary, 0.25) : s.secondaryContainer);
        if (c.textHeading) p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 2), s.outline);
        return;
    }
    if (c.eventColour) p.fillRect(rect, rov::withAlpha(QColor::fromRgba(*c.eventColour), 0.14));
    else if (c.today) p.fillRect(rect, rov::withAlpha(s.primaryContainer, 0.45));
    else if (c.weekend) p.fillRect(rect, rov::withAlpha(s.surfaceContainerHighest, 0.6));
    p.setPen(QPen(s.outlineVariant, 0.5));
    p.drawLine(rect.topLeft(), rect.bottomLeft());
    p.drawLine(rect.bottomLeft(), rect.bottomRight());

    p.save();
    if (c.past) p.setOpacity(0.45);
    const double hh = model_.headHeight(line);
    QFont f = font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    if (c.eventColour && hh > 0) {
        const QRectF chip(rect.left() + 1.5, rect.top() + 2, rect.width() - 3, 19);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(*c.eventColour));
        p.drawRoundedRect(chip, 4, 4);
        p.setPen(Qt::white);
        p.drawText(chip, Qt::AlignCenter, c.headText);
        if (!c.groupsText.isEmpty()) {
            const QRectF groups(rect.left() + 1.5, rect.top() + 24, rect.width() - 3, 19);
            p.setPen(QPen(QColor::fromRgba(*c.eventColour), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(groups, 4, 4);
            p.drawText(groups, Qt::AlignCenter, p.fontMetrics().elidedText(c.groupsText, Qt::ElideRight, static_cast<int>(groups.width() - 2)));
        }
    } else if (c.heliTag && hh > 0) {
        HeliTagPaint::paint(p, QPointF(rect.left() + 2, rect.top() + 1), rect.width() - 4, *c.heliTag, s);
    } else if (!c.headText.isEmpty()) {
        p.setPen(s.onSurfaceVariant);
        p.drawText(QRectF(rect.left() + 2, rect.top() + 2, rect.width() - 4, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(c.headText, Qt::ElideRight, static_cast<int>(rect.width() - 4)));
    }
    if (!c.count.isEmpty()) {
        p.setPen(s.outline);
        p.drawText(rect, Qt::AlignCenter, c.count);
    }
    const BoardLine& l = model_.lines()[line];
    const double unit = l.kind == BoardLine::Kind::avail && l.avail == Avail::maintenance ? 18 : 22;
    for (const auto& [row, tag] : c.tags)
        HeliTagPaint::paint(p, QPointF(rect.left() + 2, rect.top() + 2 + row * unit), rect.width() - 4, tag, s);
    for (const auto& [row, text] : c.texts) {
        p.setPen(s.tertiary);
        p.drawText(QRectF(rect.left() + 2, rect.top() + 2 + row * unit, rect.width() - 4, unit), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(rect.width() - 4)));
    }
    const double chipsTop = rect.top() + 2 + (model_.laned(l) ? hh : 0);
    for (const CellChip& chip : c.chips) paintChip(p, rect, chip, chipsTop);
    if (!c.more.isEmpty()) {
        p.setPen(s.tertiary);
        p.setFont(f);
        p.drawText(QRectF(rect.left(), chipsTop + 3 * 22, rect.width(), 22), Qt::AlignCenter, c.more);
    }
    if (!c.routeTip.isEmpty())
        paintMaterialIcon(p, QRectF(rect.right() - 15, rect.top() + 2, 13, 13), QStringLiteral("route"), s.primary);
    if (!c.lineTrips.isEmpty()) {
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
        for (const LineTripItem& item : lineTripRow(rect, c)) {
            if (item.trip < 0) paintMaterialIcon(p, item.rect, QStringLiteral("bolt"), QColor::fromRgba(0xFFFFC107));
            else p.drawPixmap(item.rect.topLeft(), tripLabelPixmap(c.lineTrips[item.trip]));
        }
        p.restore();
    }
    p.restore();
}

void RosterGrid::paintGhost(QPainter& p, const BoardGhost& ghost, int line)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    const QRectF first = cellRect(line, ghost.firstDay);
    const QRectF box(first.left(), first.top(), ghost.length * model_.dayWidth(), first.height());
    p.setPen(QPen(s.primary, 1.5));
    p.setBrush(rov::withAlpha(s.primary, 0.28));
    p.drawRoundedRect(box, 4, 4);
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    const QRectF tag(box.left(), box.top() - 22, p.fontMetrics().horizontalAdvance(ghost.label) + 12, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(s.primary);
    p.drawRoundedRect(tag, 4, 4);
    p.setPen(s.onPrimary);
    p.drawText(tag, Qt::AlignCenter, ghost.label);
}

// --- Pointer ---------------------------------------------------------------------------------

void RosterGrid::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    restTimer_.stop();
    rest_.reset();
    Q_EMIT chipLeft();
    pressAt_ = lastAt_ = at;
    scrollStart_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    syncEditorScroll();
    if (event->button() == Qt::MiddleButton) {
        mode_ = Mode::panning;
        return;
    }
    const auto cell = model_.cellAt(at, scrollX(), scrollY());
    if (event->button() == Qt::RightButton) {
        if (!cell) return;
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
        const double handle = std::min(model_.dayWidth() / 3, 8.0);
        const bool startEdge = !run->joinLeft && at.x() < r.left() + handle;
        const bool endEdge = !run->joinRight && at.x() > r.right() - handle;
        if (!startEdge && !endEdge) return askStay();
        resize_ = Resize{cell->line, *run, chip->personId, startEdge, 0};
        mode_ = Mode::resizing;
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (editor_.brushOn()) {
        mode_ = Mode::brushTap;
        editor_.tapDown(at, false);
        flushRepaint();
        return;
    }
    if (at.x() < model_.labelWidth() && at.y() >= rov::kHeader) {
        mode_ = Mode::tapping;
        return;
    }
    if (cell)
        if (const auto chip = model_.chipAt(cell->line, cell->day, cell->y); chip && !chip->proposed && editor_.draggable(chip->personId)) {
            const BoardLine& line = model_.lines()[cell->line];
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
    const QPointF delta = at - lastAt_;
    lastAt_ = at;
    syncEditorScroll();
    const bool moved = (at - pressAt_).manhattanLength() > rov::kDragSlop;
    switch (mode_) {
    case Mode::brushTap:
        if (!moved) return;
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
        copyHeld_ = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        hoverAccepted_ = hover_ && editor_.accepts(drag_, hover_->line, hover_->date, copyHeld_);
        viewport()->update();
        return;
    }
    case Mode::resizing:
        resize_.dx = at.x() - pressAt_.x();
        viewport()->update();
        return;
    case Mode::panning:
        if (!(event->buttons() & Qt::MiddleButton)) return;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - static_cast<int>(delta.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - static_cast<int>(delta.y()));
        return;
    case Mode::tapping:
        if (!moved) return;
        mode_ = Mode::scrolling;
        [[fallthrough]];
    case Mode::scrolling: {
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
        const auto target = model_.cellAt(event->position(), scrollX(), scrollY());
        const bool copy = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        if (target && editor_.accepts(drag_, target->line, target->date, copy)) {
            editor_.drop(drag_, target->line, target->date, copy);
            Q_EMIT strokeEnded();
        }
        break;
    }
    case Mode::resizing: {
        const int days = resize_.run.end - resize_.run.start + 1;
        const int k = RosterBoardEditor::handleDays(event->position().x() - pressAt_.x(), model_.dayWidth(), resize_.startHandle, days);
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
    case Mode::dragPending:
    case Mode::tapping: {
        const QPointF at = event->position();
        if (at.y() < rov::kHeader && at.x() >= model_.labelWidth()) {
            const int d = static_cast<int>(std::floor((at.x() - model_.labelWidth() + scrollX()) / model_.dayWidth()));
            if (d >= 0 && d < model_.span()) Q_EMIT headerTapped(d);
        } else if (at.x() < model_.labelWidth() && at.y() >= rov::kHeader) {
            if (const auto cell = model_.cellAt(QPointF(model_.labelWidth(), at.y()), scrollX(), scrollY())) Q_EMIT labelTapped(cell->line);
        } else if (const auto cell = model_.cellAt(at, scrollX(), scrollY())) {
            Q_EMIT cellTapped(cell->line, cell->day);
        }
        break;
    }
    default: break;
    }
    hover_.reset();
    flushRepaint();
    viewport()->update();
}

void RosterGrid::longPress()
{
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
    if (const BoardLine& l = model_.lines()[cell->line]; l.kind == BoardLine::Kind::shift && l.extra)
        menuOnLift_ = MenuOnLift{cell->line, cell->day, global};
}

void RosterGrid::zoomAt(double factor, double x)
{
    const auto offset = model_.zoomBy(factor, std::max(0.0, x - model_.labelWidth()), scrollX());
    if (!offset) return;
    updateRanges();
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(*offset)));
    Q_EMIT zoomed();
}

void RosterGrid::wheelEvent(QWheelEvent* event)
{
    const double dy = event->angleDelta().y() != 0 ? event->angleDelta().y() / 120.0 * 100 : event->pixelDelta().y();
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
        event->accept();
        if (dy == 0) return;
        const double v = std::clamp(dy / 100.0, -3.0, 3.0);
        zoomAt(std::pow(1.1, v), event->position().x());
        return;
    }
    if (editor_.brushOn()) {
        event->accept();
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - static_cast<int>(dy != 0 ? dy : event->angleDelta().x()));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

bool RosterGrid::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            editor_.scaling = true;
            gestureScale_ = lastScale_ = 1;
            break;
        case Qt::ZoomNativeGesture: {
            editor_.scaling = true;
            gestureScale_ *= 1 + gesture->value();
            if (lastScale_ <= 0) break;
            const double ratio = gestureScale_ / lastScale_;
            if (std::abs(ratio - 1) < 0.005) break;
            lastScale_ = gestureScale_;
            zoomAt(ratio, gesture->position().x());
            break;
        }
        case Qt::EndNativeGesture: editor_.scaling = false; break;
        default: break;
        }
        event->accept();
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* touch = static_cast<QTouchEvent*>(event);
        QList<QPointF> down;
        for (const QEventPoint& pt : touch->points())
            if (pt.state() != QEventPoint::Released) down.append(pt.position());
        // One finger held still is a long press; moving, a second finger or lifting ends it.
        if (event->type() == QEvent::TouchEnd && menuOnLift_) {
            const MenuOnLift m = *menuOnLift_;
            menuOnLift_.reset();
            Q_EMIT extraMenuAsked(m.line, m.day, m.global);
        } else if (event->type() == QEvent::TouchCancel) {
            menuOnLift_.reset();
        }
        if (event->type() == QEvent::TouchBegin) {
            menuOnLift_.reset();
            Q_EMIT chipLeft();
            holdTimer_.stop();
            holdAt_.reset();
            if (down.size() == 1) {
                holdAt_ = down.first();
                holdTimer_.start();
            }
        } else if (holdAt_ && (down.size() != 1 || (down.first() - *holdAt_).manhattanLength() > rov::kDragSlop)) {
            holdTimer_.stop();
            holdAt_.reset();
        }
        if (down.size() == 2) {
            const double d = QLineF(down[0], down[1]).length();
            if (!pinchDistance_) {
                pinchDistance_ = d;
                editor_.scaling = true;
                editor_.tapCancel();
            } else if (*pinchDistance_ > 0) {
                const double ratio = d / *pinchDistance_;
                if (std::abs(ratio - 1) >= 0.04) {
                    pinchDistance_ = d;
                    zoomAt(ratio, (down[0].x() + down[1].x()) / 2);
                }
            }
        } else {
            if (down.size() <= 1) pinchDistance_.reset();
            if (down.isEmpty()) editor_.scaling = false;
        }
        event->accept();
        return true;
    }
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

QString RosterGrid::tipAt(QPoint at) const
{
    if (at.y() < rov::kHeader) return {};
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
        return QFontMetrics(f).horizontalAdvance(text) > static_cast<int>(labelTextWidth(cell->line)) ? text : QString();
    }
    const auto cell = model_.cellAt(at, scrollX(), scrollY());
    if (!cell) return {};
    const QRectF r = cellRect(cell->line, cell->day);
    const CellContent& c = model_.cachedCell(cell->line, cell->day);
    for (const LineTripItem& item : lineTripRow(r, c))
        if (item.rect.contains(at)) return item.tip;
    return model_.tipAt(cell->line, cell->day, QPointF(at.x() - r.left(), cell->y));
}

// =============================================================================================
// Board page
// =============================================================================================

RosterOverview::RosterOverview(Repo* repo, QWidget* parent) : RosterOverview(repo, Options{}, parent) {}

RosterOverview::RosterOverview(Repo* repo, Options options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(std::move(options))
{
    setObjectName(QStringLiteral("roster-overview"));
    const QDateTime current = now();
    const QDate today = toLocal(current).date();
    const QDate limit = toLocal(rosterBackLimit(current)).date();
    QDate anchor = today;
    if (options_.start)
        if (const auto d = tryParseIsoDay(*options_.start)) anchor = *d;
    model_ = std::make_unique<RosterBoardModel>(*repo_, anchor, today, limit);
    editor_ = std::make_unique<RosterBoardEditor>(*model_);
    editor_->setMessenger([this](const QString& text) { showMessage(this, text); });
    editor_->setClock([this] { return toLocal(now()); });

    if (const auto closed = repo_->metaText(QStringLiteral("ui.rosterClosed")); closed && !closed->isEmpty())
        closed_ = closed->split(u'\n', Qt::SkipEmptyParts);
    if (const auto saved = repo_->metaText(QStringLiteral("ui.rosterTab")))
        if (const auto part = tryParseRosterPart(*saved)) tab_ = *part;

    breakTimer_.setSingleShot(true);
    breakTimer_.setInterval(600);
    connect(&breakTimer_, &QTimer::timeout, this, &RosterOverview::flushRuleWarnings);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    // Title bar.
    auto* titleBar = new QWidget(this);
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(12, 6, 12, 0);
    titleLayout->addWidget(new PageBackButton(titleBar));
    title_ = new QLabel(options_.review ? QStringLiteral("Review auto roster") : QStringLiteral("Roster"), titleBar);
    title_->setObjectName(QStringLiteral("roster-title"));
    title_->setProperty("textStyle", QStringLiteral("titleLarge"));
    titleLayout->addWidget(title_);
    titleLayout->addStretch();
    if (!options_.review) titleLayout->addWidget(new RosterEditButtons(repo_, titleBar));
    filter_ = new QToolButton(titleBar);
    filter_->setObjectName(QStringLiteral("roster-filter"));
    filter_->setToolTip(QStringLiteral("Show only…"));
    connect(filter_, &QToolButton::clicked, this, [this] { pickView(); });
    titleLayout->addWidget(filter_);
    titleLayout->addWidget(new UnassignedFilterButton(16, titleBar));
    warnings_ = new QToolButton(titleBar);
    warnings_->setObjectName(QStringLiteral("roster-rule-warnings"));
    warnings_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(warnings_, &QToolButton::clicked, this, &RosterOverview::showBreaksDialog);
    titleLayout->addWidget(warnings_);
    rules_ = new QToolButton(titleBar);
    rules_->setObjectName(QStringLiteral("roster-rules"));
    rules_->setIcon(materialIcon(QStringLiteral("rule")));
    rules_->setToolTip(QStringLiteral("Roster rules"));
    connect(rules_, &QToolButton::clicked, this, [this] { pushPage(this, new RosterRulesScreen(repo_)); });
    titleLayout->addWidget(rules_);
    autoRoster_ = new QToolButton(titleBar);
    autoRoster_->setObjectName(QStringLiteral("roster-auto"));
    autoRoster_->setIcon(materialIcon(QStringLiteral("auto_awesome")));
    autoRoster_->setToolTip(QStringLiteral("Auto roster"));
    connect(autoRoster_, &QToolButton::clicked, this, [this] { autoRoster(); });
    titleLayout->addWidget(autoRoster_);
    wholeMonth_ = new QPushButton(materialIcon(QStringLiteral("fit_screen")), QString(), titleBar);
    wholeMonth_->setObjectName(QStringLiteral("roster-whole-month"));
    wholeMonth_->setToolTip(QStringLiteral("Whole month"));
    wholeMonth_->setFlat(true);
    connect(wholeMonth_, &QPushButton::clicked, this, [this] {
        model_->setChosenDayWidth(std::nullopt);
        model_->size(width());
        rebuild();
    });
    titleLayout->addWidget(wholeMonth_);
    byPerson_ = new QToolButton(titleBar);
    byPerson_->setObjectName(QStringLiteral("roster-review-by-person"));
    byPerson_->setIcon(materialIcon(QStringLiteral("person_search")));
    byPerson_->setToolTip(QStringLiteral("By person"));
    connect(byPerson_, &QToolButton::clicked, this, [this] { reviewByPerson(); });
    titleLayout->addWidget(byPerson_);
    // Wide windows show the synchronisation state in the navigation rail.
    titleLayout->addWidget(new NarrowSyncBadge(this, titleBar));
    layout->addWidget(titleBar);

    // Filter chips.
    filterRow_ = new QWidget(this);
    filterRow_->setObjectName(QStringLiteral("roster-filter-row"));
    filterLayout_ = new QHBoxLayout(filterRow_);
    filterLayout_->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(filterRow_);

    // Offline note.
    offlineNote_ = new QFrame(this);
    offlineNote_->setObjectName(QStringLiteral("roster-offline-note"));
    {
        const ColorScheme& scheme = displayThemeOf(this).scheme;
        offlineNote_->setStyleSheet(QStringLiteral("QFrame#roster-offline-note { background: %1; } QFrame#roster-offline-note QLabel { color: %2; }")
                                        .arg(scheme.secondaryContainer.name(), scheme.onSecondaryContainer.name()));
        auto* row = new QHBoxLayout(offlineNote_);
        row->setContentsMargins(12, 4, 12, 4);
        row->setSpacing(8);
        auto* icon = new QLabel(offlineNote_);
        icon->setPixmap(materialIconPixmap(QStringLiteral("cloud_off"), 16, scheme.onSecondaryContainer, devicePixelRatioF()));
        row->addWidget(icon);
        offlineText_ = new QLabel(offlineNote_);
        offlineText_->setObjectName(QStringLiteral("roster-offline-text"));
        QFont f = offlineText_->font();
        f.setPixelSize(12);
        offlineText_->setFont(f);
        row->addWidget(offlineText_, 1);
    }
    offlineNote_->hide();
    layout->addWidget(offlineNote_);

    // Auto-roster banner.
    banner_ = new QFrame(this);
    banner_->setObjectName(QStringLiteral("roster-draft-banner"));
    // The scheme has no tertiary container: the tertiary colour, lightly.
    const QColor bannerFill = rov::withAlpha(displayThemeOf(this).scheme.tertiary, 0.25);
    banner_->setStyleSheet(QStringLiteral("QFrame#roster-draft-banner { background: rgba(%1,%2,%3,64); border-radius: 12px; }")
                               .arg(bannerFill.red()).arg(bannerFill.green()).arg(bannerFill.blue()));
    {
        auto* row = new QHBoxLayout(banner_);
        row->setContentsMargins(12, 8, 12, 8);
        auto* icon = new QLabel(banner_);
        icon->setPixmap(materialIconPixmap(QStringLiteral("auto_awesome"), 22, displayThemeOf(this).scheme.onSurface, devicePixelRatioF()));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        bannerTitle_ = new QLabel(banner_);
        bannerTitle_->setObjectName(QStringLiteral("roster-draft-title"));
        bannerTitle_->setProperty("textStyle", QStringLiteral("titleSmall"));
        bannerText_ = new QLabel(banner_);
        bannerText_->setObjectName(QStringLiteral("roster-draft-text"));
        texts->addWidget(bannerTitle_);
        texts->addWidget(bannerText_);
        row->addLayout(texts, 1);
        auto* review = new QPushButton(QStringLiteral("Review"), banner_);
        review->setObjectName(QStringLiteral("roster-draft-review"));
        review->setProperty("filled", true);
        connect(review, &QPushButton::clicked, this, [this] {
            if (!model_->draft()) return;
            pushPage(this, new RosterOverview(repo_, Options{.start = model_->draft()->from(), .review = true, .now = options_.now}));
        });
        row->addWidget(review);
    }
    layout->addWidget(banner_);

    // Month row.
    auto* monthRow = new QWidget(this);
    auto* monthLayout = new QHBoxLayout(monthRow);
    monthLayout->setContentsMargins(12, 0, 12, 0);
    monthLayout->addStretch();
    month_ = new QLabel(monthRow);
    month_->setObjectName(QStringLiteral("roster-month"));
    month_->setAlignment(Qt::AlignCenter);
    month_->setFixedWidth(170);
    month_->setProperty("textStyle", QStringLiteral("titleMedium"));
    monthLayout->addWidget(month_);
    lock_ = new RosterBackLock([this] { unlock(); }, false, monthRow);
    monthLayout->addWidget(lock_);
    auto* todayButton = new QPushButton(materialIcon(QStringLiteral("today")), QStringLiteral("Today"), monthRow);
    todayButton->setObjectName(QStringLiteral("roster-today"));
    todayButton->setProperty("tonal", true);
    connect(todayButton, &QPushButton::clicked, this, &RosterOverview::goToday);
    monthLayout->addWidget(todayButton);
    monthLayout->addStretch();
    layout->addWidget(monthRow);

    // Tabs.
    tabs_ = new QWidget(this);
    auto* tabLayout = new QHBoxLayout(tabs_);
    tabLayout->setContentsMargins(12, 0, 12, 0);
    tabLayout->setSpacing(0);
    tabLayout->addStretch();
    for (RosterPart part : allRosterParts) {
        auto* b = new QToolButton(tabs_);
        b->setObjectName(QStringLiteral("roster-tab-") + key(part));
        b->setCheckable(true);
        b->setText(label(part));
        b->setToolTip(label(part));
        b->setIcon(materialIcon(icon(part)));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(b, &QToolButton::clicked, this, [this, part] { setTab(part); });
        tabLayout->addWidget(b);
        tabButtons_.append(b);
    }
    tabLayout->addStretch();
    layout->addWidget(tabs_);

    // Brush bar.
    brushSlot_ = new QWidget(this);
    brushSlot_->setObjectName(QStringLiteral("roster-brush-slot"));
    brushSlot_->setFixedHeight(0);
    brushSlot_->installEventFilter(this);
    layout->addWidget(brushSlot_);
    brushBar_ = new QWidget(this);
    brushBar_->setObjectName(QStringLiteral("roster-brush-bar"));
    brushBar_->setAutoFillBackground(true);
    brushBar_->installEventFilter(this);
    brushLayout_ = new QHBoxLayout(brushBar_);
    brushLayout_->setContentsMargins(12, 0, 12, 0);

    // Grid area.
    grid_ = new RosterGrid(*model_, *editor_, this);
    layout->addWidget(grid_, 1);
    empty_ = new EmptyHint(QStringLiteral("location_city"), QStringLiteral("No bases with activities yet"), nullptr, this);
    empty_->setObjectName(QStringLiteral("roster-empty"));
    layout->addWidget(empty_, 1);
    connect(grid_, &RosterGrid::chipRested, this, &RosterOverview::openTip);
    connect(grid_, &RosterGrid::chipLeft, this, &RosterOverview::closeTip);
    connect(grid_, &RosterGrid::extraMenuAsked, this, &RosterOverview::removeMenu);
    connect(grid_, &RosterGrid::stayAsked, this, [this](const QString& personId, int day) {
        if (day >= 0 && day < model_->span()) pickStay(this, repo_, {model_->dayIso(day)}, {personId});
    });
    connect(grid_, &RosterGrid::headerTapped, this, [this](int d) {
        if (!model_->inputs().reviewing || !model_->draft()) return;
        const QString date = model_->dayIso(d);
        QList<DraftEntry> entries;
        for (const DraftEntry& e : model_->draft()->entries())
            if (e.date == date) entries.append(e);
        decide(formDate(date), entries);
    });
    connect(grid_, &RosterGrid::labelTapped, this, [this](int line) {
        const BoardLine& l = model_->lines()[line];
        if (model_->inputs().reviewing && l.isShift() && model_->draft()) {
            QList<DraftEntry> entries;
            for (const DraftEntry& e : model_->draft()->entries())
                if (e.activityId == l.activity->id() && e.shift == l.shift) entries.append(e);
            decide(l.activity->displayName() + QStringLiteral(" · ") + label(l.shift), entries);
            return;
        }
        if (l.isHeading()) toggleSection(l.sectionKey());
        else if (l.kind == BoardLine::Kind::avail) toggleSection(l.availKey());
    });
    connect(grid_, &RosterGrid::cellTapped, this, [this](int line, int day) { openCell(line, day); });
    connect(grid_, &RosterGrid::zoomed, this, &RosterOverview::rebuild);
    connect(grid_, &RosterGrid::strokeEnded, this, &RosterOverview::scheduleRebuild);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &RosterOverview::scrolled);

    hint_ = new QLabel(QStringLiteral("Point at a code to see who it is. Shift and the wheel scroll the days, Ctrl and the wheel zoom."), this);
    hint_->setObjectName(QStringLiteral("roster-hint"));
    hint_->setProperty("muted", true);
    hint_->setContentsMargins(12, 0, 12, 4);
    layout->addWidget(hint_);

    reviewBar_ = new QWidget(this);
    reviewBar_->setObjectName(QStringLiteral("roster-review-bar"));
    reviewLayout_ = new QHBoxLayout(reviewBar_);
    reviewLayout_->setContentsMargins(12, 4, 12, 8);
    reviewLayout_->setSpacing(8);
    layout->addWidget(reviewBar_);

    nothingLeft_ = new EmptyHint(QStringLiteral("done_all"), QStringLiteral("Nothing left to review"), nullptr, this);
    nothingLeft_->setObjectName(QStringLiteral("roster-nothing-left"));
    layout->addWidget(nothingLeft_, 1);
    nothingLeft_->hide();

    connect(repo_, &Repo::changed, this, [this] {
        unbuilt_.merge(repo_->changes());
        scheduleRebuild();
    });
    connect(&UnassignedFilter::instance(), &UnassignedFilter::changed, this, &RosterOverview::scheduleRebuild);
    onLookChange(this, [this] { scheduleRebuild(); });
    model_->size(1000);
    rebuild();
    grid_->jumpToDay(model_->goTo(model_->anchor()));
}

RosterOverview::~RosterOverview() = default;

QDateTime RosterOverview::now() const { return options_.now ? options_.now() : QDateTime::currentDateTimeUtc(); }

BoardInputs RosterOverview::inputs() const
{
    BoardInputs in;
    const SyncRecord* me = repo_->me();
    const bool manages = me && PersonAccess::can(*me, Access::manageBases);
    in.tab = tab_;
    in.view = view_;
    in.closed = closed_;
    in.editing = manages && repo_->isStaging();
    in.planner = me && PersonAccess::can(*me, Access::managePeople);
    in.reviewing = options_.review;
    in.seesBreaks = manages;
    if (editor_->kind == BrushKind::event) in.brushEvent = editor_->event;
    return in;
}

void RosterOverview::scheduleRebuild()
{
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        if (pending_) rebuild();
    }, Qt::QueuedConnection);
}

void RosterOverview::rebuild()
{
    pending_ = false;
    BoardInputs in = inputs();
    editor_->editable = in.editing && !in.reviewing;
    in.brushOn = editor_->brushOn();
    for (PeopleGroup g : UnassignedFilter::instance().groups()) in.unassignedFilter.insert(g);
    const int before = model_->fullBuilds();
    model_->build(in, &unbuilt_);
    unbuilt_.clear();
    editor_->editable = model_->inputs().editing && !model_->inputs().reviewing;
    if (model_->breaksStale() && model_->inputs().seesBreaks) breakTimer_.start();
    grid_->modelChanged(model_->fullBuilds() != before);
    refreshFrame();
}

void RosterOverview::flushRuleWarnings()
{
    breakTimer_.stop();
    if (model_->recomputeBreaks()) grid_->flushRepaint();
    refreshFrame();
}

bool RosterOverview::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((watched == brushSlot_ && (type == QEvent::Move || type == QEvent::Resize)) ||
        (watched == brushBar_ && type == QEvent::LayoutRequest))
        placeBrushBar();
    return QWidget::eventFilter(watched, event);
}

void RosterOverview::placeBrushBar()
{
    if (!brushBar_->isVisibleTo(this)) return;
    const int width = brushSlot_->width();
    const int wanted = brushBar_->hasHeightForWidth() && width > 0 ? brushBar_->heightForWidth(width) : brushBar_->sizeHint().height();
    if (brushSlot_->height() == 0 && wanted > 0) brushSlot_->setFixedHeight(wanted);
    brushBar_->setGeometry(QRect(brushSlot_->pos(), QSize(width, std::max(wanted, brushSlot_->height()))));
    brushBar_->raise();
}

void RosterOverview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double label = model_->labelWidth();
    model_->size(width());
    if (label != model_->labelWidth()) rebuild();
    else grid_->modelChanged(false);
    if (changeView_) changeView_->move(width() - changeView_->width() - 16, height() - changeView_->height() - 16);
}

void RosterOverview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!sync_)
        if (AppServices* services = AppScope::of(this)) {
            sync_ = &services->sync();
            connect(sync_, &SyncService::changed, this, &RosterOverview::refreshOfflineNote);
        }
    refreshOfflineNote();
}

void RosterOverview::refreshOfflineNote()
{
    const bool away = sync_ && (sync_->state() == SyncState::offline || sync_->state() == SyncState::error);
    if (away) {
        QString text = QStringLiteral("Offline - the roster saved on this device");
        if (sync_->lastSync()) text += QStringLiteral(", ") + sync_->lastUpdatedText();
        offlineText_->setText(text);
    }
    offlineNote_->setVisible(away);
}

void RosterOverview::refreshFrame()
{
    const BoardInputs& in = model_->inputs();
    const ColorScheme& s = displayThemeOf(this).scheme;
    title_->setText(in.reviewing ? QStringLiteral("Review auto roster") : QStringLiteral("Roster"));
    filter_->setVisible(!in.reviewing);
    {
        // A dot badge while any "Show only…" filter is set.
        QPixmap icon = materialIcon(view_.isEmpty() ? QStringLiteral("filter_alt_off") : QStringLiteral("filter_alt")).pixmap(24, 24);
        if (!view_.isEmpty()) {
            QPainter dot(&icon);
            dot.setRenderHint(QPainter::Antialiasing);
            dot.setPen(Qt::NoPen);
            dot.setBrush(s.error);
            dot.drawEllipse(QRectF(icon.width() / icon.devicePixelRatio() - 8, 0, 8, 8));
        }
        filter_->setIcon(QIcon(icon));
        filter_->setProperty("dot", !view_.isEmpty());
    }
    const int n = static_cast<int>(model_->breaks().size());
    warnings_->setVisible(n > 0);
    warnings_->setToolTip(rov::rulesTooltip(n));
    warnings_->setText(QString::number(n));
    warnings_->setIcon(materialIcon(QStringLiteral("warning"), s.error));
    wholeMonth_->setVisible(model_->chosenDayWidth().has_value());
    byPerson_->setVisible(in.reviewing);
    rules_->setVisible(in.planner && !in.reviewing);
    if (!changeView_ && !in.reviewing) {
        changeView_ = new QPushButton(materialIcon(QStringLiteral("calendar_month")), QStringLiteral("Change view"), this);
        changeView_->setObjectName(QStringLiteral("roster-change-view"));
        changeView_->setProperty("fab", true);
        connect(changeView_, &QPushButton::clicked, this, [this] {
            const int first = std::clamp(static_cast<int>(std::floor(grid_->scrollX() / model_->dayWidth())), 0, model_->span() - 1);
            const QDate m = model_->dayAt(first);
            openRosterOfBase(this, repo_, isoDate(QDate(m.year(), m.month(), 1)), options_.now);
        });
    }
    if (changeView_) {
        changeView_->setVisible(in.editing && !in.reviewing && tab_ != RosterPart::helicopter && RosterParts::shifts(tab_));
        changeView_->adjustSize();
        changeView_->move(width() - changeView_->width() - 16, height() - changeView_->height() - 16);
        changeView_->raise();
    }
    autoRoster_->setVisible(in.planner && !in.reviewing && RosterParts::shifts(tab_));

    while (QLayoutItem* item = filterLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    filterRow_->setVisible(!view_.isEmpty() && !in.reviewing);
    if (!view_.isEmpty()) {
        filterLayout_->addWidget(new QLabel(QStringLiteral("Showing only"), filterRow_));
        for (const RosterView::Chip& chip : view_.chips(*repo_, repo_->userId())) {
            auto* b = new QToolButton(filterRow_);
            b->setText(chip.label + QStringLiteral("  ✕"));
            b->setIcon(materialIcon(chip.icon));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setToolTip(QStringLiteral("Show all again"));
            const RosterView reduced = chip.reduced;
            connect(b, &QToolButton::clicked, this, [this, reduced] { setView(reduced); });
            filterLayout_->addWidget(b);
        }
        filterLayout_->addStretch();
    }

    const QDate m = shownMonth();
    month_->setText(QString::fromLatin1(rov::kMonths[m.month() - 1]) + u' ' + QString::number(m.year()));
    lock_->setVisible(atBackLimit_ && !model_->unlocked());

    const auto& draft = model_->draft();
    banner_->setVisible(draft && !in.reviewing);
    if (draft && !in.reviewing) {
        bannerTitle_->setText(QStringLiteral("Auto roster ") + formDate(draft->from()) + QStringLiteral(" to ") + formDate(draft->to()) +
                              QStringLiteral(" waits for review"));
        QString text = QString::number(draft->entries().size()) + QStringLiteral(" shifts proposed");
        if (!draft->gaps().isEmpty()) text += QStringLiteral(" · ") + QString::number(draft->gaps().size()) + QStringLiteral(" positions not filled");
        bannerText_->setText(text);
    }
    tabs_->setVisible(!in.reviewing);
    for (int i = 0; i < tabButtons_.size(); ++i) tabButtons_[i]->setChecked(allRosterParts[i] == in.tab);
    brushSlot_->setVisible(editor_->editable);
    brushBar_->setVisible(editor_->editable);
    refreshBrushBar();
    placeBrushBar();

    const bool hasLines = !model_->lines().isEmpty();
    grid_->setVisible(hasLines);
    empty_->setVisible(!hasLines);
    refreshReviewBar();

    // A review page without anything to review: the title and the hint only.
    const bool nothing = options_.review && !in.reviewing;
    if (nothing) {
        title_->setText(QStringLiteral("Auto roster"));
        for (QWidget* w : {static_cast<QWidget*>(filterRow_), static_cast<QWidget*>(banner_), month_->parentWidget(), tabs_, brushSlot_, brushBar_, static_cast<QWidget*>(grid_), empty_,
                           static_cast<QWidget*>(hint_), reviewBar_})
            w->setVisible(false);
        filter_->setVisible(false);
        warnings_->setVisible(false);
        wholeMonth_->setVisible(false);
        byPerson_->setVisible(false);
    } else {
        month_->parentWidget()->setVisible(true);
        hint_->setVisible(true);
    }
    nothingLeft_->setVisible(nothing);
}

void RosterOverview::refreshReviewBar()
{
    while (QLayoutItem* item = reviewLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const bool reviewing = model_->inputs().reviewing && model_->draft();
    reviewBar_->setVisible(reviewing);
    if (!reviewing) return;
    const RosterDraft& draft = *model_->draft();
    const QList<DraftEntry> entries = draft.entries();
    auto* text = new QLabel(QString::number(entries.size()) + QStringLiteral(" shifts proposed · tap a shift, a line or a day to accept or discard it"),
                            reviewBar_);
    text->setObjectName(QStringLiteral("roster-review-text"));
    text->setProperty("muted", true);
    reviewLayout_->addWidget(text);
    const qsizetype gaps = draft.gaps().size();
    if (gaps > 0) {
        auto* b = new QToolButton(reviewBar_);
        b->setObjectName(QStringLiteral("roster-review-gaps"));
        b->setIcon(materialIcon(QStringLiteral("warning"), displayThemeOf(this).scheme.error));
        b->setText(QString::number(gaps) + QStringLiteral(" not filled"));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(b, &QToolButton::clicked, this, &RosterOverview::showGapsDialog);
        reviewLayout_->addWidget(b);
    }
    reviewLayout_->addStretch();
    auto* all = new QPushButton(QStringLiteral("Accept or discard all"), reviewBar_);
    all->setObjectName(QStringLiteral("roster-review-all"));
    all->setProperty("outlined", true);
    connect(all, &QPushButton::clicked, this, [this] {
        if (model_->draft()) decide(QStringLiteral("The whole auto roster"), model_->draft()->entries());
    });
    reviewLayout_->addWidget(all);
}

QCoro::Task<> RosterOverview::reviewByPerson()
{
    if (!model_->draft()) co_return;
    QPointer<RosterOverview> self(this);
    const QList<DraftEntry> all = model_->draft()->entries();
    const auto person = co_await pickPerson(this, repo_, QStringLiteral("Whose proposed shifts?"), std::nullopt, true);
    if (!self || !person) co_return;
    const PersonProposals proposals = RosterDrafts::ofPerson(*repo_, all, person->id());
    const QList<DraftEntry>& entries = proposals.entries;
    if (entries.isEmpty()) {
        showMessage(this, person->fullName() + QStringLiteral(" has no proposed shifts"));
        co_return;
    }
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("roster-by-person-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(person->fullName());
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(person->fullName(), dialog);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    auto* text = new QLabel(proposals.text, dialog);
    text->setObjectName(QStringLiteral("by-person-text"));
    text->setWordWrap(true);
    layout->addWidget(text);
    QString result;
    rov::addReviewDecisionButtons(dialog, layout, QStringLiteral("by-person-"), result);
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    co_await closed;
    if (!self || result.isEmpty() || result == QLatin1String("cancel")) co_return;
    if (result == QLatin1String("discard")) {
        RosterDrafts::discardDraft(*repo_, entries, person->id());
        co_return;
    }
    const int placed = RosterDrafts::acceptDraft(*repo_, entries, person->id());
    showMessage(this, placed == entries.size() ? QStringLiteral("Accepted")
                                               : QStringLiteral("Accepted %1 of %2 (the others overlap with the roster)").arg(placed).arg(entries.size()));
}

void RosterOverview::showGapsDialog()
{
    if (!model_->draft()) return;
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("roster-gaps-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Positions without anybody"));
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(QStringLiteral("Positions without anybody"), dialog);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    auto* list = new QListWidget(dialog);
    list->setMinimumWidth(420);
    list->addItems(model_->draft()->gaps());
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* clear = new QPushButton(QStringLiteral("Clear the list"), dialog);
    clear->setObjectName(QStringLiteral("roster-gaps-clear"));
    connect(clear, &QPushButton::clicked, dialog, [this, dialog] {
        repo_->patch(RosterDraft::recordType, RosterDraft::currentId, FieldChanges{{QStringLiteral("gaps"), Json(JsonArray{})}});
        dialog->accept();
    });
    buttons->addWidget(clear);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    dialog->open();
}

void RosterOverview::openTip(int line, int day, const QString& seatKey, QPoint global)
{
    closeTip();
    if (line >= model_->lines().size() || day >= model_->span()) return;
    const QString date = model_->dayIso(day);
    std::optional<CellChip> chip;
    for (const CellChip& c : model_->cachedCell(line, day).chips)
        if (c.seatKey == seatKey) chip = c;
    if (!chip) return;
    for (const Seat& seat : model_->seatsOn(line, date))
        if (seat.key() == seatKey) {
            tip_ = new PersonTipPopup(repo_, seat.person, chip->tipLines, this);
            tip_->setAccessibleName(chip->tip);
            tip_->showAt(global);
            return;
        }
}

void RosterOverview::removeMenu(int line, int day, QPoint global)
{
    if (!model_->inputs().editing || line >= model_->lines().size() || day >= model_->span()) return;
    const BoardLine& l = model_->lines()[line];
    if (l.kind != BoardLine::Kind::shift || !l.extra || !l.activity) return;
    const QList<Roster> extras = Lookups::extrasOn(*repo_, model_->dayIso(day), l.activity->id());
    if (extras.isEmpty()) return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("roster-extra-remove-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Roster& r : extras) {
        QAction* action = menu->addAction(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove ") + r.extraName());
        connect(action, &QAction::triggered, this, [this, id = r.id()] { removeExtra(id); });
    }
    menu->popup(global);
}

QCoro::Task<> RosterOverview::removeExtra(QString rosterId)
{
    QPointer<RosterOverview> self(this);
    const SyncRecord* rec = repo_->get(rosterId);
    if (!rec || rec->isDeleted() || !isVisible()) co_return;
    const bool sure = co_await confirm(this, QStringLiteral("Remove ") + Roster(*rec).extraName() + u'?',
                                       QStringLiteral("The extra duty and who was on it are removed."), QStringLiteral("Remove"));
    if (!self || !sure) co_return;
    repo_->remove(Roster::recordType, rosterId);
}

void RosterOverview::closeTip()
{
    if (tip_) tip_->close();
}

QCoro::Task<> RosterOverview::decide(QString title, QList<DraftEntry> entries)
{
    if (entries.isEmpty()) co_return;
    QPointer<RosterOverview> self(this);
    const DraftDecision covered = RosterDrafts::decision(*repo_, entries, model_->breaks());

    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("roster-decide-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    auto* summary = new QLabel(covered.summary, dialog);
    summary->setObjectName(QStringLiteral("decide-summary"));
    layout->addWidget(summary);
    if (!covered.names.isEmpty()) {
        auto* who = new QLabel(covered.names, dialog);
        who->setObjectName(QStringLiteral("decide-names"));
        who->setWordWrap(true);
        who->setProperty("textStyle", QStringLiteral("bodySmall"));
        layout->addWidget(who);
    }
    if (!covered.breaks.isEmpty()) {
        const ColorScheme& s = displayThemeOf(this).scheme;
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel(dialog);
        icon->setPixmap(materialIconPixmap(QStringLiteral("warning"), 18, s.error, devicePixelRatioF()));
        row->addWidget(icon);
        auto* count = new QLabel(covered.warnings, dialog);
        count->setObjectName(QStringLiteral("decide-warnings"));
        count->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(s.error.name()));
        row->addWidget(count);
        row->addStretch();
        layout->addLayout(row);
        auto* lines = new QLabel(covered.warningLines.join(u'\n'), dialog);
        lines->setObjectName(QStringLiteral("decide-warning-lines"));
        lines->setProperty("textStyle", QStringLiteral("bodySmall"));
        lines->setWordWrap(true);
        layout->addWidget(lines);
    }
    QString result;
    rov::addReviewDecisionButtons(dialog, layout, QStringLiteral("decide-"), result);
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    co_await closed;
    if (!self || result.isEmpty() || result == QLatin1String("cancel")) co_return;
    if (result == QLatin1String("discard")) {
        RosterDrafts::discardDraft(*repo_, entries);
        co_return;
    }
    const int placed = RosterDrafts::acceptDraft(*repo_, entries);
    if (placed < covered.asked)
        showMessage(this, QStringLiteral("Accepted %1 of %2 people (the others got another place meanwhile)").arg(placed).arg(covered.asked));
}

void RosterOverview::refreshBrushBar()
{
    if (!editor_->editable) return;
    if (!bar_) {
        BrushBarCallbacks cb;
        const auto changed = [this] { rebuild(); };
        const auto toAdd = [this] {
            if (editor_->mode != BrushMode::add) editor_->mode = BrushMode::add;
        };
        cb.onKind = [this, changed](BrushKind k) {
            editor_->kind = k;
            changed();
        };
        cb.onMode = [this, changed](BrushMode m) {
            editor_->mode = m;
            changed();
        };
        cb.onAddPerson = [this] { addToBrush(); };
        cb.onRemovePerson = [this, changed](const QString& id) {
            editor_->people.removeAll(id);
            editor_->teamExtras.removeAll(id);
            changed();
        };
        cb.onPickSlot = [this](TeamSlot slot) { pickSlot(slot); };
        cb.onClearSlot = [this, changed](TeamSlot slot) {
            editor_->team.removeIf([slot](const TeamMember& m) { return m.slot == slot; });
            changed();
        };
        cb.onPresentationTeam = [this, changed] {
            const auto made = PresentationTeam::make(*repo_, RosterParts::slots(tab_), Lookups::person(*repo_, repo_->userId()));
            if (!made.refusal.isEmpty()) {
                showMessage(this, made.refusal);
                return;
            }
            editor_->team = made.team;
            if (editor_->mode == BrushMode::remove) editor_->mode = BrushMode::add;
            changed();
        };
        cb.onHelicopter = [this, changed, toAdd](const std::optional<QString>& id) {
            editor_->heli = id;
            if (id) toAdd();
            changed();
        };
        cb.onEventKind = [this, changed, toAdd](const std::optional<QString>& kind) {
            editor_->event = kind;
            if (kind) toAdd();
            changed();
        };
        cb.onFlightPlan = [this, changed, toAdd](const std::optional<QString>& id) {
            editor_->route = id;
            if (id) toAdd();
            changed();
        };
        cb.onAddLabel = [this] { editLabel(std::nullopt); };
        cb.onEditLabel = [this](const QString& id) { editLabel(id); };
        cb.onStop = [this, changed] {
            switch (editor_->kind) {
            case BrushKind::people: editor_->people.clear(); break;
            case BrushKind::team:
                editor_->team.clear();
                editor_->teamExtras.clear();
                break;
            case BrushKind::flightPlan:
                editor_->route.reset();
                editor_->heli.reset();
                break;
            case BrushKind::helicopter: editor_->heli.reset(); break;
            case BrushKind::event: editor_->event.reset(); break;
            }
            editor_->picking = false;
            editor_->mode = BrushMode::add;
            changed();
        };
        cb.onTeamPicker = [this, changed] {
            editor_->picking = !editor_->picking;
            changed();
        };
        cb.onStay = [this](const std::optional<QString>& placeId) { stayForBrush(this, repo_, editor_->active(), shownMonth(), placeId); };
        bar_ = new BrushBar(std::move(cb), brushBar_);
        brushLayout_->addWidget(bar_);
    }

    const RecordLookup& lookup = *repo_;
    const auto personOf = [&](const QString& id) -> std::optional<Person> {
        if (RosterGuest::isGuestId(id)) {
            const auto g = editor_->guests.constFind(id.mid(6));
            if (g == editor_->guests.constEnd()) return std::nullopt;
            guestPeople_.push_back(std::make_unique<SyncRecord>(g->personRecord()));
            return Person(*guestPeople_.back());
        }
        return Lookups::person(lookup, id);
    };
    guestPeople_.clear();
    BrushBarValues v;
    v.kind = editor_->kind;
    v.mode = editor_->mode;
    v.teamPicking = editor_->picking;
    if (tab_ == RosterPart::helicopter) v.kinds = QSet<BrushKind>{BrushKind::helicopter, BrushKind::flightPlan};
    else if (tab_ != RosterPart::overview) v.kinds = QSet<BrushKind>{BrushKind::people, BrushKind::team, BrushKind::event};
    for (const QString& id : editor_->people)
        if (auto p = personOf(id)) v.people.append(*p);
    for (const QString& id : editor_->active())
        if (auto p = personOf(id)) v.active.append(*p);
    if (v.kind == BrushKind::team)
        for (const QString& id : editor_->teamExtras)
            if (auto p = personOf(id)) v.active.append(*p);
    v.slots = RosterParts::slots(tab_);
    QStringList teamIds;
    for (const TeamMember& m : editor_->team)
        if (auto p = personOf(m.personId)) {
            v.team.append({m.slot, *p});
            teamIds.append(m.personId);
        }
    if (!teamIds.isEmpty()) v.teamColour = Lookups::teamColorFor(lookup, Roster::paintedTeamOf(teamIds));
    for (const QString& id : editor_->teamExtras)
        if (auto p = personOf(id)) v.teamExtras.append(*p);
    v.teamHelicopters = tab_ == RosterPart::overview;
    v.helicopters = Lookups::helicopters(lookup);
    v.helicopterId = editor_->heli;
    QSet<QString> seen;
    for (const BoardLine& line : model_->lines())
        if (line.kind == BoardLine::Kind::event && !seen.contains(line.eventKind)) {
            seen.insert(line.eventKind);
            v.eventKinds.append({RosterEventLookups::eventColor(lookup, line.eventKind), line.eventKind,
                                 RosterEventLookups::eventName(lookup, line.eventKind)});
        }
    v.eventKind = editor_->event;
    for (const SyncRecord* r : repo_->ofType(PresetRoute::recordType))
        if (!r->isDeleted()) v.presets.append(PresetRoute(*r));
    v.flightPlanId = editor_->route;
    v.stayPlaces = StayLookups::stayPlaces(lookup);
    bar_->setValues(std::move(v));
}

QDate RosterOverview::shownMonth() const
{
    const int first = std::clamp(static_cast<int>(std::floor(grid_->scrollX() / model_->dayWidth())), 0, model_->span() - 1);
    return model_->dayAt(first);
}

QCoro::Task<> RosterOverview::pickSlot(TeamSlot slot)
{
    QPointer<RosterOverview> self(this);
    const QList<UserRole> roles = userRoles(slot);
    const std::optional<QList<UserRole>> onlyRoles = roles.isEmpty() ? std::nullopt : std::optional<QList<UserRole>>(roles);
    const auto choice = co_await pickRosterPerson(this, repo_, label(slot) + QStringLiteral(" of the team"), onlyRoles);
    if (!self || !choice || !choice->person) co_return;
    const QString id = choice->person->id();
    editor_->team.removeIf([&](const TeamMember& m) { return m.slot == slot || m.personId == id; });
    editor_->team.append({slot, id});
    if (editor_->mode == BrushMode::remove) editor_->mode = BrushMode::add;
    rebuild();
}

QCoro::Task<> RosterOverview::editLabel(std::optional<QString> labelId)
{
    QPointer<RosterOverview> self(this);
    const bool adding = !labelId;
    const auto saved = co_await RosterEventEditor::editRosterLabel(this, repo_, labelId);
    if (!self) co_return;
    if (adding && saved) {
        editor_->event = RosterEventKind::label(*saved);
        editor_->mode = BrushMode::add;
    }
    rebuild();
}

QCoro::Task<> RosterOverview::addToBrush()
{
    QPointer<RosterOverview> self(this);
    const auto choice = co_await pickRosterPerson(this, repo_, QStringLiteral("Add to the brush"));
    if (!self || !choice) co_return;
    QString id;
    if (choice->person) id = choice->person->id();
    else {
        const QString guestId = newId();
        editor_->guests.insert(guestId, RosterGuest{guestId, choice->name.value_or(QString()),
                                                    choice->weight ? std::optional<Number>(*choice->weight) : std::nullopt, choice->kind});
        id = QStringLiteral("guest:") + guestId;
    }
    if (!editor_->people.contains(id)) editor_->people.append(id);
    editor_->kind = BrushKind::people;
    if (editor_->mode == BrushMode::remove) editor_->mode = BrushMode::add;
    rebuild();
}

void RosterOverview::setTab(RosterPart part)
{
    tab_ = part;
    if (part == RosterPart::helicopter) editor_->kind = BrushKind::helicopter;
    else if (part != RosterPart::overview && (editor_->kind == BrushKind::helicopter || editor_->kind == BrushKind::flightPlan))
        editor_->kind = BrushKind::people;
    repo_->setMeta(QStringLiteral("ui.rosterTab"), key(part));
    model_->size(width());
    rebuild();
}

void RosterOverview::setView(const RosterView& view)
{
    view_ = view;
    rebuild();
}

void RosterOverview::toggleSection(const QString& sectionKey)
{
    QStringList next = closed_;
    if (next.contains(sectionKey)) next.removeAll(sectionKey);
    else next.append(sectionKey);
    closed_ = next;
    repo_->setMeta(QStringLiteral("ui.rosterClosed"), closed_.join(u'\n'));
    rebuild();
}

void RosterOverview::goToday()
{
    const QDate today = toLocal(now()).date();
    model_->setToday(today, toLocal(rosterBackLimit(now())).date());
    const int span = model_->span();
    const QDate from = model_->from();
    const int i = model_->goTo(today);
    if (span != model_->span() || from != model_->from()) rebuild();
    grid_->jumpToDay(i);
}

void RosterOverview::unlock()
{
    if (model_->unlocked()) return;
    model_->unlock();
    atBackLimit_ = false;
    growing_ = true;
    grid_->shiftScroll(RosterBoardModel::kGrowBy * model_->dayWidth());
    rebuild();
    growing_ = false;
}

void RosterOverview::scrolled()
{
    if (growing_) return;
    const double offset = grid_->scrollX();
    const double dw = model_->dayWidth();
    const QDate back = model_->backLimit();
    if (!model_->unlocked()) {
        const bool atLimit = offset < dw && model_->from().daysTo(back) >= 0;
        if (atLimit != atBackLimit_) atBackLimit_ = atLimit;
    }
    int room = RosterBoardModel::kGrowBy;
    if (!model_->unlocked()) room = std::min<int>(room, static_cast<int>(back.daysTo(model_->from())));
    growing_ = true;
    if (offset < 20 * dw && room > 0) {
        model_->growLeft(room);
        atBackLimit_ = false;
        grid_->shiftScroll(room * dw);
        rebuild();
    } else if (offset > grid_->horizontalScrollBar()->maximum() - 20 * dw && grid_->horizontalScrollBar()->maximum() > 0) {
        model_->growRight(RosterBoardModel::kGrowBy);
        rebuild();
    } else {
        refreshFrame();
    }
    growing_ = false;
}

QCoro::Task<> RosterOverview::openCell(int line, int day)
{
    if (line >= model_->lines().size()) co_return;
    if (model_->inputs().reviewing && !editor_->brushOn()) {
        const BoardLine& l = model_->lines()[line];
        if (!l.isShift() || !model_->draft()) co_return;
        const QString date = model_->dayIso(day);
        const auto entry = model_->draft()->entry(l.activity->id(), date, l.shift);
        if (!entry) co_return;
        QList<DraftEntry> one;
        one.append(*entry);
        co_await decide(l.activity->displayName() + QStringLiteral(" · ") + label(l.shift) + QStringLiteral(" · ") + formDate(date), one);
        co_return;
    }
    if (!editor_->editable || editor_->brushOn()) co_return;
    const BoardLine l = model_->lines()[line];
    const QString date = model_->dayIso(day);
    QPointer<RosterOverview> self(this);
    if (l.kind == BoardLine::Kind::event) {
        co_await editEvent(l.eventKind, date);
    } else if (l.kind == BoardLine::Kind::shift && l.activity) {
        openRosterDay(this, repo_, l.activity->id(), date, l.extra ? Shift::day : l.shift);
    } else if (l.kind == BoardLine::Kind::team) {
        const auto person = co_await pickPerson(this, repo_, label(l.category) + QStringLiteral(", ") + l.text + QStringLiteral(", ") + formDate(date),
                                                std::nullopt, true);
        if (!self || !person) co_return;
        editor_->setTeam(l, date, person->id(), true);
    }
}

QCoro::Task<> RosterOverview::editEvent(QString kind, QString day)
{
    QPointer<RosterOverview> self(this);
    co_await RosterEventEditor::editEvent(this, repo_, kind, day);
    Q_UNUSED(self);
}

QCoro::Task<> RosterOverview::pickView()
{
    QPointer<RosterOverview> self(this);
    const auto picked = co_await pickRosterView(this, repo_, view_);
    if (!self || !picked) co_return;
    setView(*picked);
}

void RosterOverview::showBreaksDialog()
{
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("roster-breaks-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Rule warnings"));
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(QStringLiteral("Rule warnings"), dialog);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    auto* list = new QListWidget(dialog);
    list->setMinimumWidth(460);
    for (const RuleBreak& b : model_->breaks()) {
        const auto p = Lookups::person(*repo_, b.personId);
        list->addItem(materialIcon(QStringLiteral("warning")).isNull() ? QString() : QString());
        list->item(list->count() - 1)->setText((p ? p->fullName() : QString()) + QStringLiteral(" · ") + formDate(b.date) + u'\n' + b.text +
                                               u'\n' + b.rule.description());
    }
    layout->addWidget(list);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    dialog->open();
}

QCoro::Task<> RosterOverview::autoRoster()
{
    QPointer<RosterOverview> self(this);
    RosterPlanServices services = RosterPlanServices::of(this);
    if (options_.planServices) services = options_.planServices();
    const QDate today = toLocal(now()).date();
    const bool planned = co_await RosterDraftUi::planRoster(this, std::move(services), today);
    if (!self || !planned) co_return;
    const std::optional<RosterDraft> draft = RosterDraft::current(*repo_);
    if (!draft) co_return;
    pushPage(this, new RosterOverview(repo_, Options{.start = draft->from(), .review = true, .now = options_.now, .planServices = options_.planServices}));
}
