/*
 * Turns one line and one day of the roster board into the content a cell shows: chips for people,
 * texts, tags, counts and tooltips. cachedCell() is the way in and calls cell() on a miss, which
 * sets the day flags and hands over to a routine for the kind of line. Those routines read the
 * records through lookup_ and mostly end in laneChips(), which places people by lane and joins
 * them to the neighbouring days. Contents stay in cells_ until replaced, so after a write
 * refreshCell() has to rebuild the cell and mark it for repainting.
 */
#include "ui/base/roster_board_model.h"

#include "line/line_types.h"
#include "model/lookups.h"
#include "model/roster.h"
#include "roster/roster_route.h"
#include "travel/stay.h"
#include "ui/base/route_mark.h"

#include <algorithm>

namespace roster_board_cells {
namespace {

// Shortens a time label for the narrow chip: "from 08:00" becomes ">08:00" and "until 12:00"
// becomes "<12:00". Other text passes unchanged.
QString shownTime(const RosterTime& time)
{
    QString label = time.label();
    label.replace(QStringLiteral("from "), QStringLiteral(">"));
    label.replace(QStringLiteral("until "), QStringLiteral("<"));
    return label;
}

} // namespace
} // namespace roster_board_cells


// --- Cells -----------------------------------------------------------------------------------

const CellContent& RosterBoardModel::cachedCell(int line, int day)
{
    // The result refers to the entry inside cells_, so do not hold it across a change to the
    // cache.
    const qint64 k = cellKey(line, day);
    auto found = cells_.find(k);
    if (found == cells_.end()) found = cells_.insert(k, cell(line, day));
    return *found;
}

void RosterBoardModel::refreshCell(int line, int day)
{
    const qint64 k = cellKey(line, day);
    auto found = cells_.find(k);
    // A cell that was not cached needs no refresh: cachedCell() will build it from current data
    // when it is asked for.
    if (found == cells_.end()) return;
    *found = cell(line, day);
    repaint_.insert(k);
}

// Fills the part of a chip that depends on the person and their role that day. A proposal wins
// over the roster, and with neither the chip has no slot, phone or time. Lane, seat key and code
// are left to the caller.
void RosterBoardModel::faceChip(CellChip& chip, const Person& person, const Roster* roster,
                                const std::optional<DraftEntry>& proposed, const QString& date) const
{
    Q_UNUSED(date);
    chip.personId = person.id();
    chip.guest = RosterGuest::isGuestId(person.id());
    chip.colour = person.color();
    chip.proposed = proposed.has_value();
    std::optional<TeamSlot> slot;
    std::optional<RosterTime> time;
    if (proposed) {
        for (const TeamMember& m : proposed->team)
            if (m.personId == person.id()) {
                slot = m.slot;
                break;
            }
        // For a proposal the phone comes from the draft too, and time stays empty because it is
        // read from a roster alone.
        chip.phone = proposed->phone == person.id();
    } else if (roster) {
        slot = roster->slotOf(person.id());
        chip.phone = roster->phoneUserId() == person.id();
        time = RosterPersonTimes::timeOf(*roster, person.id());
    }
    // The chip gets the short form of the time, while the tooltip below keeps the full label.
    if (time) chip.time = roster_board_cells::shownTime(*time);
    QStringList lines;
    if (slot) lines.append(label(*slot));
    if (chip.phone) lines.append(QStringLiteral("base phone"));
    if (time) lines.append(time->label());
    if (chip.proposed) lines.append(QStringLiteral("proposed"));
    chip.tip = lines.isEmpty() ? person.fullName() : person.fullName() + QStringLiteral(" · ") + lines.join(QStringLiteral(" · "));
    chip.tipLines = lines;
}

// Adds a chip for each occupied lane of the day. A lane keeps its number even when lanes before it
// are empty, so a person's chips line up from day to day.
void RosterBoardModel::laneChips(CellContent& content, int index, int day, const Roster* roster)
{
    const BoardLine& line = derived_.lines[index];
    const QList<DayLanes>& all = lanes(index);
    if (day < 0 || day >= all.size()) return;
    const DayLanes& today = all[day];
    // At the first and last day of the board there is no neighbour, so a run that goes on beyond
    // the edge shows as ending there.
    const DayLanes* before = day > 0 ? &all[day - 1] : nullptr;
    const DayLanes* after = day + 1 < all.size() ? &all[day + 1] : nullptr;
    const QString date = days_[day];
    // Event and stay lines show people without rule breaks or a place of stay.
    const bool marks = line.kind != BoardLine::Kind::event && line.kind != BoardLine::Kind::stay;
    for (int k = 0; k < today.size(); ++k) {
        if (!today[k]) continue;
        const Seat& seat = *today[k];
        CellChip chip;
        chip.lane = k;
        chip.seatKey = seat.key();
        // Two days join only if the same seat key sits in the same lane on both; the same person
        // in another lane starts a new bar.
        chip.joinLeft = before && k < before->size() && (*before)[k] && (*before)[k]->key() == seat.key();
        chip.joinRight = after && k < after->size() && (*after)[k] && (*after)[k]->key() == seat.key();
        // Only shift lines pass the roster on, so on other lines a chip shows no slot, phone or
        // time unless it is a proposal.
        faceChip(chip, seat.person, line.kind == BoardLine::Kind::shift ? roster : nullptr, seat.proposal, date);
        // The code is written at the ends of a run and left out between them: in a run of five
        // days, days one and five carry it. A single day carries it too.
        if (!(chip.joinLeft && chip.joinRight)) chip.code = rosterCode(seat.person);
        // The key must have the same "line|day|lane" form that RosterBoardEditor::paintAt()
        // builds, or a chip being erased would not be marked.
        chip.erasing = !erasing_.isEmpty() && erasing_.contains(QStringLiteral("%1|%2|%3").arg(index).arg(day).arg(k));
        if (marks) {
            for (const RuleBreak& b : breaksOf(seat.person.id(), date)) chip.breaks.append(b.rule.description() + u'\n' + b.text);
            if (!chip.guest)
                if (const auto place = StayLookups::stayOf(lookup_, seat.person.id(), date))
                    if (const auto p = StayLookups::stayPlace(lookup_, *place)) chip.stay = p->name;
        }
        content.chips.append(chip);
    }
}

CellContent RosterBoardModel::cell(int index, int day)
{
    CellContent c;
    // An index outside the lines or days gives an empty cell, not an error.
    if (index < 0 || index >= derived_.lines.size() || day < 0 || day >= days_.size()) return c;
    const BoardLine& line = derived_.lines[index];
    const QString date = days_[day];
    c.heading = line.isHeading();
    c.textHeading = line.kind == BoardLine::Kind::textHeading;
    // Headings return before the day flags are set, so they carry no today, weekend or past mark.
    if (c.heading) return c;
    c.today = date == todayIso_;
    // Qt counts Monday as 1, so 6 and 7 are Saturday and Sunday.
    c.weekend = dayAt(day).dayOfWeek() >= 6;
    // Compares the dates as text, which matches calendar order as long as both are written year,
    // month, day with leading zeros.
    c.past = date < todayIso_;

    switch (line.kind) {
    case BoardLine::Kind::shift:
        if (!line.activity) break;
        if (line.extra) extraDutiesCell(c, line, date);
        else shiftCell(c, index, day, line, date);
        break;
    case BoardLine::Kind::event:
        eventCell(c, line, date);
        // The lanes are filled even when eventCell() found no event and returned early.
        laneChips(c, index, day, nullptr);
        break;
    case BoardLine::Kind::team:
    case BoardLine::Kind::stay: laneChips(c, index, day, nullptr); break;
    case BoardLine::Kind::avail: availCell(c, index, day, line, date); break;
    default: break;
    }
    return c;
}

// The extra duties of the day, each its time then its people.
void RosterBoardModel::extraDutiesCell(CellContent& c, const BoardLine& line, const QString& date)
{
    // Texts and chips share one row counter. A duty with two people takes rows 0 to 2, and the
    // next duty's time lands on row 3. A person who is not found uses no row.
    int row = 0;
    for (const Roster& r : Lookups::extrasOn(lookup_, date, line.activity->id())) {
        c.texts.append({row++, r.shiftLabel()});
        for (const QString& id : r.people())
            if (const auto p = user(id)) {
                CellChip chip;
                chip.lane = row++;
                faceChip(chip, *p, &r, std::nullopt, date);
                chip.code = rosterCode(*p);
                c.chips.append(chip);
            }
    }
}

// A shift: its helicopter (and whether it arrives from another base), its route, its line trips
// and the people in their lanes.
void RosterBoardModel::shiftCell(CellContent& c, int index, int day, const BoardLine& line, const QString& date)
{
    const auto roster = Lookups::roster(lookup_, line.activity->id(), date, line.shift);
    std::optional<HeliMove> move;
    if (roster && RosterParts::helicopters(inputs_.tab)) {
        // The move is worked out before the tag because HeliTag::of() takes it as input.
        move = arrivingMoveFor(*roster, line, date);
        c.arrivingMove = move.has_value();
    }
    if (headLines(index) > 0 && roster) {
        // Columns under 60 px get the small form of the tag.
        c.heliTag = HeliTag::of(lookup_, roster, move, dayWidth_ < 60);
        if (c.heliTag) c.headTip = c.heliTag->tooltip();
    }
    if (const auto route = RosterRoute::routeOf(lookup_, roster)) c.routeTip = RouteMark::tipOf(*route);
    // The types are read only for the few shifts that carry line trips.
    if (roster && !roster->record().list("lineTrips").empty()) {
        QMap<QString, LineRoute> types;
        for (const LineRoute& t : LineTypeLookups::lineTypes(lookup_, {.removed = true})) types.insert(t.id, t);
        c.lineTrips = LinePlanner::rosterTrips(*roster, types);
        if (!c.lineTrips.isEmpty()) c.followsLine = LinePlanner::isFollowing(*roster);
    }
    // Runs without a roster as well: the lanes may still hold proposals.
    laneChips(c, index, day, roster ? &*roster : nullptr);
}

// A helicopter of the shift that arrives from another base for it (tabs with helicopters).
std::optional<HeliMove> RosterBoardModel::arrivingMoveFor(const Roster& roster, const BoardLine& line, const QString& date)
{
    // Collects the roster's own helicopter first and then those it changes to, each once, so the
    // own one is tried first.
    QStringList helis;
    if (const auto own = roster.helicopterId()) helis.append(*own);
    for (const HeliTime& change : RosterHelicopterTimes::helicopterTimes(roster))
        if (!helis.contains(change.helicopterId)) helis.append(change.helicopterId);
    std::optional<HeliMove> move;
    for (const QString& heli : helis) {
        move = arrivingMove(date, line.shift, heli);
        // Stops at the first move that ends at this activity's base. A move to another base is
        // reset, so the loop ends with an empty result when none fits.
        if (move && move->toBaseId == line.activity->record().str(u"baseId").value_or(QString())) break;
        move.reset();
    }
    return move;
}

// An event of the day: its colour, time or note mark, and the groups it is for with their count.
void RosterBoardModel::eventCell(CellContent& c, const BoardLine& line, const QString& date)
{
    const auto event = eventOf(line.eventKind, date);
    if (!event) return;
    c.eventColour = RosterEventLookups::eventColor(lookup_, line.eventKind);
    const QString time = event->record().str("time").value_or(QString());
    // A time takes the place of the pencil mark; the tooltip still gives both time and note.
    c.headText = !time.isEmpty() ? time : (!event->note().isEmpty() ? QStringLiteral("✎") : QString());
    QStringList tip{RosterEventLookups::eventName(lookup_, event->kind())};
    if (!time.isEmpty()) tip.append(time);
    if (!event->note().isEmpty()) tip.append(event->note());
    c.headTip = tip.join(u'\n');
    if (event->groups().isEmpty()) return;
    QStringList names;
    for (const QString& g : event->groups()) names.append(RosterEventLookups::eventGroupName(lookup_, g));
    // Counts attendees, not groups: two groups with seven people between them show both names and
    // "· 7", or just "7" on a compact board.
    const int n = static_cast<int>(RosterEventLookups::attendeesOf(lookup_, *event).size());
    c.groupsText = compact() ? QString::number(n) : names.join(QStringLiteral(", ")) + QStringLiteral(" · ") + QString::number(n);
    QStringList groupsTip{names.join(QStringLiteral(", ")) + QStringLiteral(": ") + QString::number(n) + QStringLiteral(" people")};
    for (const Person& p : RosterEventLookups::attendeesOf(lookup_, *event)) groupsTip.append(p.fullName());
    c.groupsTip = groupsTip.join(u'\n');
}

// An availability line: the helicopters in maintenance, a count while folded, the unassigned
// people, or the people in their lanes.
void RosterBoardModel::availCell(CellContent& c, int index, int day, const BoardLine& line, const QString& date)
{
    const bool folded = inputs_.closed.contains(line.availKey());
    if (line.avail == Avail::maintenance) {
        const auto status = DayStatusLookups::dayStatus(lookup_, date);
        const QStringList helis = status && !status->isDeleted() ? status->maintenance() : QStringList();
        if (folded) {
            // A folded line leaves the count empty for zero instead of showing "0".
            if (!helis.isEmpty()) c.count = QString::number(helis.size());
            return;
        }
        int row = 0;
        // The row moves on only when the helicopter is found, so an unknown id leaves no gap
        // between tags.
        for (const QString& id : helis)
            if (const auto h = Lookups::helicopter(lookup_, id))
                c.tags.append({row++, HeliTag{.label = h->registration(), .maintenance = true, .small = dayWidth_ < 60}});
        return;
    }
    if (folded) {
        const int n = static_cast<int>(availOf(line.avail, date).size());
        if (n > 0) c.count = QString::number(n);
        return;
    }
    if (line.avail == Avail::unassigned) unassignedCell(c, date);
    else laneChips(c, index, day, nullptr);
}

// The unassigned people: three and "+n more", or all of them while a filter chooses them.
void RosterBoardModel::unassignedCell(CellContent& c, const QString& date)
{
    const QList<Person> people = availOf(Avail::unassigned, date);
    const bool all = !inputs_.unassignedFilter.isEmpty();
    // Five people without a filter give three chips and "+2 more"; with a filter all five get
    // chips and there is no such text.
    const int shown = all ? static_cast<int>(people.size()) : std::min<int>(3, static_cast<int>(people.size()));
    for (int k = 0; k < shown; ++k) {
        CellChip chip;
        chip.lane = k;
        faceChip(chip, people[k], nullptr, std::nullopt, date);
        // These people do not come from lanes, so the person id stands in as the seat key.
        chip.seatKey = people[k].id();
        chip.code = rosterCode(people[k]);
        for (const RuleBreak& b : breaksOf(people[k].id(), date)) chip.breaks.append(b.rule.description() + u'\n' + b.text);
        c.chips.append(chip);
    }
    // The names behind "+n more" are listed when its tooltip is asked for.
    if (!all && people.size() > 3) c.more = QStringLiteral("+%1 more").arg(people.size() - 3);
}
