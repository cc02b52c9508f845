#include "ui/base/month_grid.h"

#include "ui/base/heli_tag_paint.h"

#include "model/lookups.h"
#include "roster/heli_tag.h"
#include "ui/base/unassigned_filter.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/paint_kit.h"
#include "util/dates.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

MonthGridLayout::MonthGridLayout(QDate month, int maxPeople, double width, double height)
    : month_(QDate(month.year(), month.month(), 1)), width_(width)
{
    days_ = month_.daysInMonth();
    blanks_ = month_.dayOfWeek() - 1;
    rows_ = (blanks_ + days_ + 6) / 7;
    cellWidth_ = width / 7;
    rowHeight_ = std::max(height / rows_, std::clamp(maxPeople, 2, 12) * 19.0 + 52);
}

std::optional<QString> MonthGridLayout::dateAt(int index) const
{
    const int day = index + 1 - blanks_;
    if (day < 1 || day > days_) return std::nullopt;
    return isoDate(QDate(month_.year(), month_.month(), day));
}

std::optional<QString> MonthGridLayout::hit(QPointF p) const
{
    if (p.x() < 0 || p.y() < 0 || p.x() >= width_ || p.y() >= gridHeight()) return std::nullopt;
    return dateAt(static_cast<int>(std::floor(p.y() / rowHeight_)) * 7 + static_cast<int>(std::floor(p.x() / cellWidth_)));
}

QStringList MonthGridLayout::stepDays(QPointF from, QPointF to) const
{
    const double distance = std::hypot(to.x() - from.x(), to.y() - from.y());
    const double size = std::max(1.0, std::min(cellWidth_, rowHeight_));
    const int steps = std::clamp(static_cast<int>(std::ceil(distance / size * 3)), 1, 200);
    QStringList out;
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        if (const auto d = hit(from + (to - from) * t)) out.append(*d);
    }
    return out;
}

namespace MonthGridCells {

int maxPeople(const RecordLookup& lookup, const Activity& activity, Shift shift, QDate month, bool unassigned)
{
    if (unassigned) return 0;
    int most = 0;
    const QDate first(month.year(), month.month(), 1);
    for (int d = 0; d < first.daysInMonth(); ++d)
        if (const auto r = Lookups::roster(lookup, activity.id(), isoDate(first.addDays(d)), shift))
            most = std::max(most, static_cast<int>(r->people().size()));
    return most;
}

DayCellContent content(const RecordLookup& lookup, const Activity& activity, Shift shift, bool unassigned,
                       const QString& date, const QString& today)
{
    DayCellContent c;
    c.date = date;
    c.dayNumber = date.mid(8).toInt();
    c.today = date == today;
    const auto day = tryParseIsoDay(date);
    c.weekend = day && day->dayOfWeek() >= 6;
    if (unassigned) {
        QSet<QString> rostered;
        for (const Roster& r : Lookups::rostersOn(lookup, date, {.shift = shift}))
            for (const QString& id : r.people()) rostered.insert(id);
        QList<Person> free;
        for (const Person& p : Lookups::people(lookup))
            if (isCrew(p) && !rostered.contains(p.id()) && passesUnassignedFilter(p)) free.append(p);
        std::sort(free.begin(), free.end(), [](const Person& a, const Person& b) { return a.fullName() < b.fullName(); });
        for (const Person& p : free) c.people.append(p.id());
        return c;
    }
    const auto roster = Lookups::roster(lookup, activity.id(), date, shift);
    if (roster) {
        c.phoneHolder = roster->phoneUserId();
        QList<std::pair<int, Person>> listed;
        for (const QString& id : roster->people())
            if (auto p = Lookups::person(lookup, id)) {
                const auto slot = roster->slotOf(id);
                listed.append({slot ? static_cast<int>(*slot) : 7, *p});
            }
        std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second.fullName() < b.second.fullName();
        });
        for (const auto& [rank, p] : listed) c.people.append(p.id());
        c.heliTag = HeliTag::of(lookup, roster);
    }
    const Shift other = shift == Shift::day ? Shift::night : Shift::day;
    if (activity.shifts().contains(other))
        if (const auto r = Lookups::roster(lookup, activity.id(), date, other))
            for (const QString& id : r->people())
                if (Lookups::person(lookup, id)) c.otherShift.append(id);
    for (const Roster& e : Lookups::extrasOn(lookup, date, activity.id())) {
        const int n = static_cast<int>(e.people().size());
        c.extras.append(e.extraName() + (n > 0 ? QStringLiteral(" (%1)").arg(n) : QString()));
    }
    return c;
}

std::pair<int, QString> linesFor(double contentHeight, int people, bool otherShift)
{
    const int lines = std::clamp(static_cast<int>(std::floor((contentHeight - 18 - (otherShift ? 14 : 0)) / 19)), 0, 99);
    if (lines >= people) return {people, {}};
    const int shown = std::max(0, lines - 1);
    return {shown, QStringLiteral("+") + QString::number(people - shown) + QStringLiteral(" more")};
}

} // namespace MonthGridCells

MonthGrid::MonthGrid(const RecordLookup& lookup, Activity activity, Shift shift, QDate month, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), lookup_(lookup), activity_(std::move(activity)), shift_(shift), month_(month), cb_(std::move(callbacks)),
      today_(todayIso())
{
    setObjectName(QStringLiteral("month-grid"));
    setMouseTracking(false);
}

void MonthGrid::setBrushOn(bool on)
{
    brushOn_ = on;
    setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

void MonthGrid::setUnassigned(bool on)
{
    unassigned_ = on;
    update();
}

void MonthGrid::setToday(const QString& today)
{
    today_ = today;
    update();
}

MonthGridLayout MonthGrid::layout() const
{
    const int most = MonthGridCells::maxPeople(lookup_, activity_, shift_, month_, unassigned_);
    const MonthGridLayout l(month_, most, width(), height());
    return l;
}

QPoint MonthGrid::centreOf(const QString& date) const
{
    const MonthGridLayout l = layout();
    const int index = date.mid(8).toInt() - 1 + l.leadingBlanks();
    return QPointF((index % 7 + 0.5) * l.cellWidth(), (index / 7 + 0.5) * l.rowHeight()).toPoint();
}

void MonthGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = displayThemeOf(this).scheme;
    const MonthGridLayout l = layout();
    for (int index = 0; index < l.rowCount() * 7; ++index) {
        const auto date = l.dateAt(index);
        if (!date) continue;
        const QRectF cell(index % 7 * l.cellWidth() + 1.5, index / 7 * l.rowHeight() + 1.5, l.cellWidth() - 3, l.rowHeight() - 3);
        const DayCellContent c = MonthGridCells::content(lookup_, activity_, shift_, unassigned_, *date, today_);
        QColor bg = c.weekend ? s.surfaceContainerHighest : s.surfaceContainerLow;
        if (c.weekend) bg.setAlphaF(0.5);
        if (!c.people.isEmpty()) {
            bg = unassigned_ ? s.tertiary : s.primaryContainer;
            bg.setAlphaF(0.35);
        }
        p.setOpacity(*date < today_ ? 0.45 : 1.0);
        QPainterPath path;
        path.addRoundedRect(cell, 8, 8);
        p.fillPath(path, bg);
        if (c.today) {
            p.setPen(QPen(s.primary, 2));
            p.drawPath(path);
        }
        const QRectF inner = cell.adjusted(3, 3, -3, -3);
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(c.today ? QFont::ExtraBold : QFont::DemiBold);
        p.setFont(f);
        p.setPen(c.today ? s.primary : s.onSurface);
        paintLabel(p, inner, Qt::AlignLeft | Qt::AlignTop, QString::number(c.dayNumber));
        if (c.heliTag) {
            const double room = inner.width() - 18;
            const QSizeF tagSize = HeliTagPaint::size(*c.heliTag, room);
            HeliTagPaint::paint(p, QPointF(inner.right() - tagSize.width(), inner.top()), room, *c.heliTag, s);
        }
        f.setWeight(QFont::Normal);
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(s.onSurface);
        const auto [shown, more] = MonthGridCells::linesFor(inner.height(), static_cast<int>(c.people.size()), !c.otherShift.isEmpty());
        double y = inner.top() + 20;
        for (int i = 0; i < shown; ++i) {
            const auto person = Lookups::person(lookup_, c.people[i]);
            if (!person) continue;
            const QString last = person->lastName().isEmpty() ? person->fullName() : person->lastName();
            QFont pf = f;
            if (c.phoneHolder && *c.phoneHolder == person->id()) pf.setBold(true);
            p.setFont(pf);
            p.fillRect(QRectF(inner.left(), y + 1, 3, 16), QColor::fromRgba(person->color()));
            paintLabel(p, QRectF(inner.left() + 6, y, inner.width() - 6, 19), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(last, Qt::ElideRight, static_cast<int>(inner.width() - 6)));
            y += 19;
        }
        p.setFont(f);
        if (!more.isEmpty()) paintLabel(p, QRectF(inner.left(), y, inner.width(), 19), Qt::AlignLeft | Qt::AlignVCenter, more);
        double bottom = inner.bottom();
        if (!c.otherShift.isEmpty()) {
            p.setOpacity(p.opacity() * 0.55);
            paintLabel(p, QRectF(inner.left(), bottom - 14, inner.width(), 14), Qt::AlignLeft | Qt::AlignVCenter,
                       (shift_ == Shift::day ? QStringLiteral("☾ ") : QStringLiteral("☀ ")) + QString::number(c.otherShift.size()));
            p.setOpacity(*date < today_ ? 0.45 : 1.0);
            bottom -= 14;
        }
        QFont ef = f;
        ef.setPixelSize(9);
        p.setFont(ef);
        p.setPen(s.tertiary);
        for (qsizetype i = c.extras.size() - 1; i >= 0; --i) {
            paintLabel(p, QRectF(inner.left(), bottom - 12, inner.width(), 12), Qt::AlignLeft | Qt::AlignVCenter, c.extras[i]);
            bottom -= 12;
        }
    }
}

void MonthGrid::mousePressEvent(QMouseEvent* event)
{
    pressAt_ = event->position();
    if (!brushOn_) return;
    if (cb_.onStrokeStart) cb_.onStrokeStart();
    lastPosition_.reset();
    if (const auto d = layout().hit(event->position()); d && cb_.onPaint) cb_.onPaint(*d);
    lastPosition_ = event->position();
}

void MonthGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!brushOn_ || !(event->buttons() & Qt::LeftButton)) return;
    paintTo(event->position());
}

void MonthGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = pressAt_ && (event->position() - *pressAt_).manhattanLength() < 6;
    pressAt_.reset();
    if (brushOn_ || !tap || !cb_.onOpenDay) return;
    if (const auto d = layout().hit(event->position())) cb_.onOpenDay(*d);
}

void MonthGrid::paintTo(QPointF position)
{
    const QPointF start = lastPosition_.value_or(position);
    const QStringList days = layout().stepDays(start, position);
    for (const QString& d : days)
        if (cb_.onPaint) cb_.onPaint(d);
    lastPosition_ = position;
}
