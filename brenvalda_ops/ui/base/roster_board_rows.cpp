/*
 * Turns the seats of each line into lanes per day and the lanes into a row height, and keeps the
 * helicopter moves of the window. heightOf() adds the head lines from headLines() to the lanes
 * counted by laneCount(), which come from lanes() and thus from seatsOn(). Lines without lanes are
 * measured by counting entries per day. Lanes and head lines are cached by line index and span the
 * whole window, so they hold only for the present lines and days.
 */
#include "ui/base/roster_board_model.h"

#include "model/lookups.h"
#include "model/roster.h"
#include "model/sort_keys.h"

#include <algorithm>

// --- Rows ------------------------------------------------------------------------------------

QList<TeamSlot> RosterBoardModel::rolesOf(const BoardLine& line) const
{
    // An empty list means that no lane is reserved for a role and seats fill lanes from the top.
    if (inputs_.tab != RosterPart::overview || line.kind != BoardLine::Kind::shift || line.extra || !line.activity) return {};
    using T = TeamSlot;
    if (line.activity->category() == ActivityCategory::hems)
        return {T::captain, T::copilot, T::technician, T::medic, T::nurse, T::alpineRescuer, T::other};
    return {T::captain, T::copilot, T::other};
}

bool RosterBoardModel::laned(const BoardLine& line) const
{
    switch (line.kind) {
    case BoardLine::Kind::shift: return !line.extra;
    case BoardLine::Kind::team:
    case BoardLine::Kind::event:
    case BoardLine::Kind::stay: return true;
    case BoardLine::Kind::avail: return line.avail != Avail::unassigned && line.avail != Avail::maintenance;
    default: return false;
    }
}

QList<HeliMove> RosterBoardModel::movesOfWindow() const
{
    if (days_.isEmpty()) return {};
    return HeliMoves::of(lookup_, days_.first(), days_.last());
}

void RosterBoardModel::setMoves(QList<HeliMove> moves)
{
    derived_.moves.clear();
    // The key must match the one arrivingMove() builds from shiftKey() and the helicopter. Of two
    // moves with the same key the later one stays in the hash, while the list keeps both.
    for (const HeliMove& m : moves) derived_.moves.insert(m.key() + u'|' + m.heliId, m);
    derived_.moveList = std::move(moves);
}

void RosterBoardModel::readMovesOfWindow()
{
    const QString window = days_.isEmpty() ? QString() : days_.first() + u'|' + days_.last();
    // Only the first and last day are compared, so a changed roster inside the same window does
    // not cause a new read here.
    if (derived_.movesWindow == window) return;
    setMoves(movesOfWindow());
    derived_.movesWindow = window;
}

QList<HeliMove> RosterBoardModel::moves()
{
    if (!RosterParts::helicopters(inputs_.tab)) return {};
    readMovesOfWindow();
    return derived_.moveList;
}

std::optional<HeliMove> RosterBoardModel::arrivingMove(const QString& date, Shift shift, const QString& heliId)
{
    readMovesOfWindow();
    const auto it = derived_.moves.constFind(HeliMoves::shiftKey(date, shift) + u'|' + heliId);
    if (it == derived_.moves.constEnd()) return std::nullopt;
    return *it;
}

// Takes the largest need over the window, so that a line has the same head on each day: one
// helicopter on a single day reserves the head line for the whole row, and one event with groups
// gives its kind two lines.
int RosterBoardModel::headLines(int index)
{
    const auto found = derived_.headCache.constFind(index);
    if (found != derived_.headCache.constEnd()) return *found;
    const BoardLine& line = derived_.lines[index];
    int n = 0;
    if (line.kind == BoardLine::Kind::shift && !line.extra) {
        if (!rolesOf(line).isEmpty()) n = 1;
        else if (inputs_.tab == RosterPart::helicopter && line.activity)
            for (const QString& date : days_) {
                const auto roster = Lookups::roster(lookup_, line.activity->id(), date, line.shift);
                if (roster && roster->helicopterId()) {
                    n = 1;
                    break;
                }
            }
    } else if (line.kind == BoardLine::Kind::event) {
        for (const RosterEvent& e : derived_.events) {
            if (e.kind() != line.eventKind) continue;
            n = std::max(n, e.groups().isEmpty() ? 1 : 2);
        }
    }
    derived_.headCache.insert(index, n);
    return n;
}

double RosterBoardModel::headHeight(int index)
{
    const BoardLine& line = derived_.lines[index];
    return headLines(index) * (line.kind == BoardLine::Kind::shift ? 16.0 : 22.0);
}

// Each entry is one day, and a position in it is a lane that may be empty. The reference points
// into the cache and should not be kept across a call for another line.
const QList<DayLanes>& RosterBoardModel::lanes(int index)
{
    auto found = derived_.lanesCache.find(index);
    if (found != derived_.lanesCache.end()) return *found;
    const BoardLine& line = derived_.lines[index];
    QList<DayLanes> all;
    all.reserve(days_.size());
    if (line.kind == BoardLine::Kind::avail && line.avail == Avail::off) {
        // Everyone off on any day keeps one lane across the window.
        QList<QList<Seat>> perDay;
        QHash<QString, Person> persons;
        for (const QString& date : days_) {
            perDay.append(seatsOn(index, date));
            for (const Seat& s : perDay.last()) persons.insert(s.person.id(), s.person);
        }
        QList<Person> sorted = persons.values();
        // The hash yields people in no fixed order; the id separates equal names, so that lane
        // numbers come out the same each time.
        sortByKey(sorted, [](const Person& p) { return std::pair(p.fullName(), p.id()); });
        QHash<QString, int> laneOf;
        for (int i = 0; i < sorted.size(); ++i) laneOf.insert(sorted[i].id(), i);
        for (const QList<Seat>& seats : perDay) {
            // Each day has a lane for everyone off in the window. With A off on the first day and
            // B on the second, the days are A, empty and empty, B.
            DayLanes day(sorted.size());
            for (const Seat& s : seats) day[laneOf.value(s.person.id())] = s;
            all.append(day);
        }
    } else {
        const QList<TeamSlot> roles = rolesOf(line);
        const int r = static_cast<int>(roles.size());
        DayLanes yesterday;
        for (const QString& date : days_) {
            const QList<Seat> seats = seatsOn(index, date);
            QHash<QString, int> freeYesterday;
            // Starts after the role lanes: those belong to a slot, not to whoever sat there
            // yesterday.
            for (int k = r; k < yesterday.size(); ++k)
                if (yesterday[k]) freeYesterday.insert(yesterday[k]->key(), k);
            DayLanes today(std::max<qsizetype>(yesterday.size(), r));
            QList<Seat> queue;
            for (const Seat& s : seats) {
                if (r > 0) {
                    // A seat without a slot counts as other. If the role has no lane on this line,
                    // or its lane is taken by an earlier seat, the seat goes on to the free lanes.
                    const int k = static_cast<int>(roles.indexOf(s.slot.value_or(TeamSlot::other)));
                    if (k >= 0 && !today[k]) {
                        today[k] = s;
                        continue;
                    }
                }
                const auto y = freeYesterday.constFind(s.key());
                if (y != freeYesterday.constEnd() && *y < today.size() && !today[*y]) {
                    today[*y] = s;
                    continue;
                }
                // New seats wait until the others have reclaimed their lanes. With A in lane 0
                // yesterday and D, A today, placing D at once would push A out; so A keeps 0 and D
                // gets 1.
                queue.append(s);
            }
            for (const Seat& s : queue) {
                int k = r;
                while (k < today.size() && today[k]) ++k;
                if (k < today.size()) today[k] = s;
                else today.append(s);
            }
            while (today.size() > r && !today.last()) today.removeLast();
            all.append(today);
            yesterday = today;
        }
    }
    return *derived_.lanesCache.insert(index, all);
}

int RosterBoardModel::laneCount(int index)
{
    int n = std::max(1, static_cast<int>(rolesOf(derived_.lines[index]).size()));
    for (const DayLanes& d : lanes(index)) n = std::max(n, static_cast<int>(d.size()));
    return n;
}

double RosterBoardModel::heightOf(int index)
{
    const BoardLine& line = derived_.lines[index];
    if (line.kind == BoardLine::Kind::baseHeading) return 26;
    if (line.kind == BoardLine::Kind::textHeading) return 28;
    // Comes before the lane test, so a closed line costs no lane computation.
    if (line.kind == BoardLine::Kind::avail && inputs_.closed.contains(line.availKey())) return 27;
    // A shift with one head line and three lanes is 16 + 3 * 22 + 5 = 87 high. Beyond 40 lanes the
    // row grows no further.
    if (laned(line)) return headHeight(index) + std::clamp(laneCount(index), 1, 40) * kLane + 5;
    int c = 0;
    double unit = kLane;
    if (line.kind == BoardLine::Kind::avail && line.avail == Avail::maintenance) {
        unit = 18;
        for (const QString& date : days_)
            if (const auto s = DayStatusLookups::dayStatus(lookup_, date); s && !s->isDeleted())
                c = std::max(c, static_cast<int>(s->maintenance().size()));
    } else if (line.kind == BoardLine::Kind::avail) {
        for (const QString& date : days_) {
            int n = static_cast<int>(availOf(Avail::unassigned, date).size());
            // Without a group filter the list counts for at most four rows, giving 4 * 22 + 5 =
            // 93.
            if (inputs_.unassignedFilter.isEmpty()) n = std::min(n, 4);
            c = std::max(c, n);
        }
    } else if (line.activity) {
        for (const QString& date : days_) {
            int n = 0;
            // Each extra roster takes one row for itself and one per person: two rosters with two
            // and one people need 3 + 2 = 5 rows.
            for (const Roster& r : Lookups::extrasOn(lookup_, date, line.activity->id())) n += 1 + static_cast<int>(r.people().size());
            c = std::max(c, n);
        }
    }
    // A line with nothing to show still gets one row.
    return std::clamp(c, 1, 40) * unit + 5;
}
