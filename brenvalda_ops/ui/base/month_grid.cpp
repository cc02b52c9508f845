/*
 * Shows one activity's month as a grid of days, for one shift, or the crew still free in that
 * shift. Geometry, cell content and fitting are worked out apart from the widget, which asks for
 * them at each paint. Painting also records the areas of people, extra duties and the other shift
 * in a list that tooltips and person cards search afterwards. Mouse input turns positions back
 * into dates through the same geometry: with the brush on, a stroke reports the days it crosses,
 * otherwise a short click opens a day. Photos not yet at hand are loaded in the background and
 * trigger a repaint.
 */
#include "ui/base/month_grid.h"

#include "ui/base/heli_tag_paint.h"

#include "model/lookups.h"
#include "roster/heli_tag.h"
#include "services/repo.h"
#include "ui/base/person_tip.h"
#include "ui/base/person_tip_popup.h"
#include "ui/base/unassigned_filter.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/person_avatar.h"
#include "util/dates.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <QCoroTask>

#include <algorithm>
#include <cmath>

// Weeks start on Monday. A 31-day month that begins on a Wednesday has 2 leading blanks and (2 +
// 31 + 6) / 7 = 5 rows. Rows share the given height but keep a minimum set by the busiest day,
// counted as 2 to 12 people: 90 for two, 280 for twelve. The grid can therefore need more height
// than it was given.
MonthGridLayout::MonthGridLayout(QDate month, int maxPeople, double width, double height)
    : month_(QDate(month.year(), month.month(), 1)), width_(width)
{
    days_ = month_.daysInMonth();
    blanks_ = month_.dayOfWeek() - 1;
    rows_ = (blanks_ + days_ + 6) / 7;
    cellWidth_ = width / 7;
    rowHeight_ = std::max(height / rows_, std::clamp(maxPeople, 2, 12) * 19.0 + 52);
}

// With 2 leading blanks, index 2 is day 1, while index 0 gives day -1 and so no date. Blanks after
// the month's end are refused the same way.
std::optional<QString> MonthGridLayout::dateAt(int index) const
{
    const int day = index + 1 - blanks_;
    if (day < 1 || day > days_) return std::nullopt;
    return isoDate(QDate(month_.year(), month_.month(), day));
}

// The right and bottom edges are outside, so a point there cannot fall into an eighth column or an
// extra row. A grid without width returns here before the division.
std::optional<QString> MonthGridLayout::hit(QPointF p) const
{
    if (p.x() < 0 || p.y() < 0 || p.x() >= width_ || p.y() >= gridHeight()) return std::nullopt;
    return dateAt(static_cast<int>(std::floor(p.y() / rowHeight_)) * 7 + static_cast<int>(std::floor(p.x() / cellWidth_)));
}

// Mouse events arrive in jumps, so the line between two points is sampled about three times per
// shorter cell side; a move of 100 over cells 100 wide gives 3 samples. The start itself is not
// sampled, the end is. One date can appear several times in a row, and samples outside the month's
// days are dropped.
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

// Feeds the row height. Free crew do not raise it: 0 is returned and the layout counts it as 2.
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

// Builds a cell's data without painting anything. The view of free crew returns early, so it
// carries no helicopter, phone holder, other shift or extra duties.
DayCellContent content(const RecordLookup& lookup, const Activity& activity, Shift shift, bool unassigned,
                       const QString& date, const QString& today, const QList<PeopleGroup>& unassignedFilter)
{
    DayCellContent c;
    c.date = date;
    c.dayNumber = date.mid(8).toInt();
    c.today = date == today;
    const auto day = tryParseIsoDay(date);
    c.weekend = day && day->dayOfWeek() >= 6;
    if (unassigned) {
        // The rosters are asked for by date and shift without an activity, so a person at work
        // elsewhere in this shift is not free, while one who works only the other shift can still
        // be.
        QSet<QString> rostered;
        for (const Roster& r : Lookups::rostersOn(lookup, date, {.shift = shift}))
            for (const QString& id : r.people()) rostered.insert(id);
        QList<Person> free;
        for (const Person& p : Lookups::people(lookup))
            if (isCrew(p) && !rostered.contains(p.id()) && passesUnassignedFilter(unassignedFilter, p)) free.append(p);
        std::sort(free.begin(), free.end(), [](const Person& a, const Person& b) { return a.fullName() < b.fullName(); });
        for (const Person& p : free) c.people.append(p.id());
        return c;
    }
    const auto roster = Lookups::roster(lookup, activity.id(), date, shift);
    if (roster) {
        c.phoneHolder = roster->phoneUserId();
        // People are ordered by slot, then by full name; those without a slot rank as 7. Ids that
        // no longer resolve to a person are left out.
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
        if (const auto r = Lookups::roster(lookup, activity.id(), date, other)) {
            QStringList names;
            for (const QString& id : r->people())
                if (const auto p = Lookups::person(lookup, id)) {
                    c.otherShift.append(id);
                    names << p->fullName();
                }
            c.otherShiftTip = label(other) + QStringLiteral(" shift: ") + names.join(QStringLiteral(", "));
        }
    // Each extra duty adds one title and one tip, which keeps both lists in step; the painting
    // pairs them by index. A person who cannot be found leaves an empty name in the tip and still
    // counts in the title.
    for (const Roster& e : Lookups::extrasOn(lookup, date, activity.id())) {
        const int n = static_cast<int>(e.people().size());
        c.extras.append(e.extraName() + (n > 0 ? QStringLiteral(" (%1)").arg(n) : QString()));
        QStringList names;
        for (const QString& id : e.people()) {
            const auto p = Lookups::person(lookup, id);
            names << (p ? p->fullName() : QString());
        }
        c.extraTips.append(e.shiftLabel() + QStringLiteral(": ") + names.join(QStringLiteral(", ")));
    }
    return c;
}

// Of the height, 18 goes to the day number and 14 to the other shift's row, and each line takes
// 19. With a height of 100, five people and another shift, 68 / 19 gives 3 lines. As five do not
// fit, the last line is given up for the remainder: 2 shown and "+3 more".
std::pair<int, QString> linesFor(double contentHeight, int people, bool otherShift)
{
    const int lines = std::clamp(static_cast<int>(std::floor((contentHeight - 18 - (otherShift ? 14 : 0)) / 19)), 0, 99);
    if (lines >= people) return {people, {}};
    const int shown = std::max(0, lines - 1);
    return {shown, QStringLiteral("+") + QString::number(people - shown) + QStringLiteral(" more")};
}

// Avatars sit on a pitch of 22. A content area of 70 by 60 without another shift holds 3 per row
// in 2 rows, so 6; of ten people 5 are shown and the sixth place says "+5". Without a filter at
// most 4 places are used, giving 3 and "+7". There is at least one per row, which the painting
// relies on when it divides by it.
AvatarBlock avatarsFor(double contentWidth, double contentHeight, int people, bool otherShift, bool filterEmpty)
{
    AvatarBlock out;
    out.perRow = std::clamp(static_cast<int>(std::floor(contentWidth / 22)), 1, 99);
    const int rows = std::clamp(static_cast<int>(std::floor((contentHeight - 16 - (otherShift ? 14 : 0)) / 22)), 0, 99);
    int room = out.perRow * rows;
    if (filterEmpty) room = std::min(room, 4);
    if (room >= people) {
        out.shown = people;
        return out;
    }
    out.shown = std::clamp(room - 1, 0, 99);
    out.more = people - out.shown;
    return out;
}

} // namespace MonthGridCells

// Today's date is read once here, so a grid that stays open past midnight depends on setToday.
MonthGrid::MonthGrid(Repo& repo, Activity activity, Shift shift, QDate month, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), repo_(repo), lookup_(repo), activity_(std::move(activity)), shift_(shift), month_(month), cb_(std::move(callbacks)),
      today_(todayIso())
{
    setObjectName(QStringLiteral("month-grid"));
    // The pointer resting on a person opens their card.
    setMouseTracking(true);
    rest_.setSingleShot(true);
    rest_.setInterval(PersonTip::kRestMs);
    connect(&rest_, &QTimer::timeout, this, [this] { openTip(); });
}

// The areas date from the last paint, and where two overlap the one painted first wins. The
// pointer is valid only until the next paint clears the list, so it must not be kept.
const MonthGrid::Item* MonthGrid::itemAt(QPointF position) const
{
    for (const Item& item : items_)
        if (item.rect.contains(position)) return &item;
    return nullptr;
}

QWidget* MonthGrid::personTip() const { return tip_; }

// Runs when the rest timer ends. The person under the pointer is looked up again, because a
// repaint in the meantime may have put someone else, or nobody, at that point.
void MonthGrid::openTip()
{
    closeTip();
    if (!restOn_ || brushOn_) return;
    const Item* item = itemAt(mapFromGlobal(restAt_));
    if (!item || item->personId != *restOn_) return;
    const std::optional<Person> person = Lookups::person(lookup_, item->personId);
    if (!person) return;
    auto* popup = new PersonTipPopup(repo_, *person, item->lines, this);
    popup->setAccessibleName(PersonTip::labelOf(*person, item->lines));
    popup->showAt(restAt_);
    tip_ = popup;
}

void MonthGrid::closeTip()
{
    if (tip_) tip_->close();
    tip_ = nullptr;
}

void MonthGrid::leaveEvent(QEvent* event)
{
    // A timer still running would otherwise open a card after the pointer has left.
    rest_.stop();
    restOn_.reset();
    closeTip();
    QWidget::leaveEvent(event);
}

bool MonthGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const Item* item = itemAt(help->pos());
        // Only areas without a person show a plain tooltip, as people have their card instead.
        if (item && item->personId.isEmpty() && !item->tip.isEmpty()) QToolTip::showText(help->globalPos(), item->tip, this, item->rect.toRect());
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Looks for the photo among the decoded images first, then in the repo's cache, and only then
// starts a load. Until that ends, the avatar is painted with an empty image and the initials.
void MonthGrid::paintAvatar(QPainter& p, const QRectF& box, const Person& person)
{
    const SyncRecord& r = person.record();
    QImage photo;
    if (const QString id = r.str("photo").value_or(QString()); !id.isEmpty()) {
        if (const auto found = photos_.constFind(id); found != photos_.constEnd()) {
            photo = *found;
        } else if (const auto bytes = repo_.cachedBlob(id)) {
            photo = photos_[id] = decodeImage(*bytes, qRound(40 * devicePixelRatioF()));
        } else if (!loading_.contains(id)) {
            // Painting happens often; the mark keeps each repaint from starting another load of
            // the same photo.
            loading_.insert(id);
            // The lambda captures nothing and takes its values as parameters, since parameters
            // live on in the coroutine while captures would go with the temporary lambda at its
            // first suspension.
            [](QPointer<MonthGrid> self, QPointer<Repo> repo, QString id) -> QCoro::Task<> {
                const std::optional<QByteArray> bytes = co_await repo->blob(id);
                // The grid may have been destroyed during the wait, so it is checked before any
                // member is touched.
                if (!self) co_return;
                self->loading_.remove(id);
                // A failed load stores an empty image, so this grid does not ask for that photo
                // again.
                self->photos_[id] = bytes ? decodeImage(*bytes, qRound(40 * self->devicePixelRatioF())) : QImage();
                self->update();
            }(this, &repo_, id);
        }
    }
    PersonAvatar::paint(p, box,
                        PersonAvatar::initialsOf(r.str("firstName").value_or(QString()), r.str("lastName").value_or(QString()),
                                                 r.str("username").value_or(QString())),
                        PersonAvatar::colourFor(r.str("gender")), photo);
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

// Worked out anew at each call from the current size and rosters, so painting and hit testing
// follow the same geometry. It looks up every day of the month, which matters when calling it in a
// loop.
MonthGridLayout MonthGrid::layout() const
{
    const int most = MonthGridCells::maxPeople(lookup_, activity_, shift_, month_, unassigned_);
    const MonthGridLayout l(month_, most, width(), height());
    return l;
}

// The reverse of the hit test. Day 7 after 2 blanks has index 8, so column 1 and row 1, with its
// centre at 1.5 cells each way. Only the day part of the date is read, so it must belong to the
// month shown.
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
    // The areas are collected again with each paint; without clearing, old ones would still answer
    // the pointer.
    items_.clear();
    const QList<PeopleGroup>& filter = UnassignedFilter::of(repo_).groups();
    const bool filterEmpty = filter.isEmpty();
    for (int index = 0; index < l.rowCount() * 7; ++index) {
        const auto date = l.dateAt(index);
        if (!date) continue;
        // Neighbouring cells are painted 3 apart, but hit testing uses the full cell, so a click
        // in the gap still finds a day.
        const QRectF cell(index % 7 * l.cellWidth() + 1.5, index / 7 * l.rowHeight() + 1.5, l.cellWidth() - 3, l.rowHeight() - 3);
        const DayCellContent c = MonthGridCells::content(lookup_, activity_, shift_, unassigned_, *date, today_, filter);
        paintDay(p, s, c, cell, filterEmpty);
    }
}

// One day: its fill, number and helicopter, who is on it (or still free), the other shift and
// the extra duties from the bottom up.
void MonthGrid::paintDay(QPainter& p, const ColorScheme& s, const DayCellContent& c, const QRectF& cell, bool filterEmpty)
{
    QColor bg = c.weekend ? s.surfaceContainerHighest : s.surfaceContainerLow;
    if (c.weekend) bg.setAlphaF(0.5);
    // A day with people takes its colour from them, even at a weekend.
    if (!c.people.isEmpty()) {
        bg = unassigned_ ? s.tertiary : s.primaryContainer;
        bg.setAlphaF(0.35);
    }
    // ISO dates sort as text in calendar order, so a plain comparison finds past days.
    const double opacity = c.date < today_ ? 0.45 : 1.0;
    p.setOpacity(opacity);
    QPainterPath path;
    path.addRoundedRect(cell, 8, 8);
    p.fillPath(path, bg);
    if (c.today) {
        p.setPen(QPen(s.primary, 2));
        p.drawPath(path);
    }
    const QRectF inner = cell.adjusted(3, 3, -3, -3);
    p.save();
    p.setClipRect(inner);
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(c.today ? QFont::ExtraBold : QFont::DemiBold);
    p.setFont(f);
    p.setPen(c.today ? s.primary : s.onSurface);
    paintLabel(p, inner, Qt::AlignLeft | Qt::AlignTop, QString::number(c.dayNumber));
    if (c.heliTag) {
        // The tag is aligned to the right and leaves 18 on the left for the day number.
        const double room = inner.width() - 18;
        const QSizeF tagSize = HeliTagPaint::size(*c.heliTag, room);
        HeliTagPaint::paint(p, QPointF(inner.right() - tagSize.width(), inner.top()), room, *c.heliTag, s);
    }
    f.setWeight(QFont::Normal);
    p.setFont(f);
    p.setPen(s.onSurface);
    if (unassigned_) paintFreePeople(p, s, c, inner, f, filterEmpty);
    else paintRosteredPeople(p, s, c, inner, f);
    double bottom = inner.bottom();
    if (!c.otherShift.isEmpty()) {
        paintOtherShift(p, s, c, inner, opacity);
        bottom -= 14;
    }
    QFont ef = font();
    ef.setPixelSize(9);
    p.setFont(ef);
    const QColor extraColour = s.tertiary;
    p.setPen(extraColour);
    // Stacking from the last one upwards keeps the list in reading order. From a bottom of 100
    // with another shift, the last of two extras takes 74 to 86 and the first 62 to 74.
    for (qsizetype i = c.extras.size() - 1; i >= 0; --i) {
        const QRectF row(inner.left(), bottom - 12, inner.width(), 12);
        paintMaterialIcon(p, QRectF(row.left(), row.top() + 1, 10, 10), QStringLiteral("more_time"), extraColour);
        paintLabel(p, row.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(c.extras[i], Qt::ElideRight, static_cast<int>(std::max(0.0, row.width() - 12))));
        items_.append({row, {}, {}, c.extraTips.value(i)});
        bottom -= 12;
    }
    p.restore();
}

// Who is still free: a block of avatars, a "+n" box when they do not all fit.
void MonthGrid::paintFreePeople(QPainter& p, const ColorScheme& s, const DayCellContent& c, const QRectF& inner, const QFont& f,
                                bool filterEmpty)
{
    const auto block = MonthGridCells::avatarsFor(inner.width(), inner.height(), static_cast<int>(c.people.size()),
                                                  !c.otherShift.isEmpty(), filterEmpty);
    const double top = inner.top() + 16 + 1;
    const int boxes = block.shown + (block.more > 0 ? 1 : 0);
    for (int i = 0; i < boxes; ++i) {
        const QRectF box(inner.left() + (i % block.perRow) * 22, top + (i / block.perRow) * 22, 20, 20);
        // The place after the last shown avatar holds the remainder. With nothing shown, it is the
        // first box.
        if (i == block.shown) {
            p.setPen(Qt::NoPen);
            p.setBrush(s.surfaceContainerHighest);
            p.drawRoundedRect(box, 4, 4);
            QFont small = font();
            small.setPixelSize(9);
            p.setFont(small);
            p.setPen(s.onSurface);
            paintLabel(p, box, Qt::AlignCenter, QStringLiteral("+") + QString::number(block.more));
            p.setFont(f);
            break;
        }
        const auto person = Lookups::person(lookup_, c.people[i]);
        // A person who cannot be found leaves the place empty, and the others keep theirs.
        if (!person) continue;
        paintAvatar(p, box, *person);
        items_.append({box, person->id(), {}, {}});
    }
}

// Who is on the roster, a line each, and "+n more" when they do not all fit.
void MonthGrid::paintRosteredPeople(QPainter& p, const ColorScheme& s, const DayCellContent& c, const QRectF& inner, const QFont& f)
{
    const auto [shown, more] = MonthGridCells::linesFor(inner.height(), static_cast<int>(c.people.size()), !c.otherShift.isEmpty());
    double y = inner.top() + 20;
    for (int i = 0; i < shown; ++i) {
        const auto person = Lookups::person(lookup_, c.people[i]);
        if (!person) continue;
        const bool phone = c.phoneHolder && *c.phoneHolder == person->id();
        const QString last = person->lastName().isEmpty() ? person->fullName() : person->lastName();
        // Colour bar, avatar, name; the phone holder in bold with the phone after the name.
        QPainterPath bar;
        bar.addRoundedRect(QRectF(inner.left(), y + 1.5, 3, 16), 2, 2);
        p.fillPath(bar, QColor::fromRgba(person->color()));
        paintAvatar(p, QRectF(inner.left() + 5, y + 1.5, 16, 16), *person);
        QFont pf = f;
        if (phone) pf.setWeight(QFont::Bold);
        p.setFont(pf);
        p.setPen(s.onSurface);
        const double nameLeft = inner.left() + 25;
        // The phone needs 14: a gap of 2 and the icon of 12. The name is elided to leave that
        // free.
        const double room = inner.right() - nameLeft - (phone ? 14 : 0);
        const QString name = p.fontMetrics().elidedText(last, Qt::ElideRight, static_cast<int>(std::max(0.0, room)));
        paintLabel(p, QRectF(nameLeft, y, std::max(0.0, room), 19), Qt::AlignLeft | Qt::AlignVCenter, name);
        if (phone) {
            // Measured on the elided name in the bold font already set, so the phone follows the
            // text as drawn.
            const double at = nameLeft + std::min(room, static_cast<double>(p.fontMetrics().horizontalAdvance(name))) + 2;
            paintMaterialIcon(p, QRectF(at, y + 3.5, 12, 12), QStringLiteral("phone"), s.primary);
        }
        // The whole row answers the pointer, not just the name.
        items_.append({QRectF(inner.left(), y, inner.width(), 19), person->id(),
                       phone ? QStringList{QStringLiteral("base phone")} : QStringList(), {}});
        y += 19;
    }
    p.setFont(f);
    p.setPen(s.onSurface);
    if (!more.isEmpty()) {
        QFont small = font();
        small.setPixelSize(10);
        p.setFont(small);
        paintLabel(p, QRectF(inner.left(), y, inner.width(), 19), Qt::AlignLeft | Qt::AlignVCenter, more);
        p.setFont(f);
    }
}

// Who works the other shift, in the cell's bottom row: its icon and the first six avatars.
void MonthGrid::paintOtherShift(QPainter& p, const ColorScheme& s, const DayCellContent& c, const QRectF& inner, double opacity)
{
    // Setting the opacity replaces the old value, so the cell's own is multiplied in: a past day
    // gets 0.45 * 0.55, about 0.25. It is put back at the end for the extra duties painted next.
    p.setOpacity(opacity * 0.55);
    const QRectF row(inner.left(), inner.bottom() - 14, inner.width(), 14);
    // The icon stands for the other shift, so a grid of the day shift shows the dark one.
    paintMaterialIcon(p, QRectF(row.left(), row.top() + 2, 10, 10), shift_ == Shift::day ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"),
                      s.outline);
    double x = row.left() + 12;
    for (int i = 0; i < std::min<qsizetype>(6, c.otherShift.size()); ++i) {
        if (const auto person = Lookups::person(lookup_, c.otherShift[i])) paintAvatar(p, QRectF(x, row.top() + 1, 12, 12), *person);
        x += 13;
    }
    // With eight people, six avatars are followed by "+2".
    if (c.otherShift.size() > 6) {
        QFont small = font();
        small.setPixelSize(8);
        p.setFont(small);
        p.setPen(s.onSurface);
        paintLabel(p, QRectF(x + 1, row.top(), std::max(0.0, row.right() - x - 1), 14), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("+") + QString::number(c.otherShift.size() - 6));
    }
    items_.append({row, {}, {}, c.otherShiftTip});
    p.setOpacity(opacity);
}

// With the brush on, the stroke's start is announced before its first day is painted, and the
// position is kept as the start of the next stretch.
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
    if (!(event->buttons() & Qt::LeftButton)) {
        // Resting on a person opens their card after a moment; moving off closes it.
        const Item* item = brushOn_ ? nullptr : itemAt(event->position());
        const std::optional<QString> on = item && !item->personId.isEmpty() ? std::optional(item->personId) : std::nullopt;
        // The timer restarts only when the person changes, so small movements on one person do not
        // delay the card.
        if (on != restOn_) {
            closeTip();
            restOn_ = on;
            if (on) rest_.start();
            else rest_.stop();
        }
        // Updated at each move, so the card opens where the pointer is by then.
        restAt_ = event->globalPosition().toPoint();
        return;
    }
    if (!brushOn_) return;
    paintTo(event->position());
}

void MonthGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Less than 6 across and down together counts as a click: a shift of 3 and 2 does, 3 and 3
    // does not.
    const bool tap = pressAt_ && (event->position() - *pressAt_).manhattanLength() < 6;
    pressAt_.reset();
    if (brushOn_ || !tap || !cb_.onOpenDay) return;
    if (const auto d = layout().hit(event->position())) cb_.onOpenDay(*d);
}

// Covers the stretch since the last position. The callback can get the same date repeatedly within
// a stroke, so it has to cope with repeats.
void MonthGrid::paintTo(QPointF position)
{
    const QPointF start = lastPosition_.value_or(position);
    const QStringList days = layout().stepDays(start, position);
    for (const QString& d : days)
        if (cb_.onPaint) cb_.onPaint(d);
    lastPosition_ = position;
}
