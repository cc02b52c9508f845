/*
 * Turns taps, strokes, drags and handle pulls on the roster board into record changes. Points go
 * from the tap and pan handlers through paintAt(), which finds the cell, and paintLine(), which
 * picks the write for the kind of line and paints a cell once per stroke. Removing with an empty
 * people or team brush works differently: people are collected in erasing_ and written when the
 * stroke ends. Drags ask accepts() before drop() writes, and resizing goes from runOf() through
 * handleDays() to resizeRun(). A snapshot of rule breaks taken before a change lets
 * tellNewBreaks() report just those the change caused.
 */
#include "ui/base/roster_board_edit.h"

#include "roster/roster_route.h"

#include "model/day_status.h"
#include "model/helicopter.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/roster.h"
#include "roster/roster_category.h"
#include "util/counted.h"
#include "util/dates.h"

#include <algorithm>
#include <cmath>

namespace roster_board_edit {
namespace {

// The sign comes from whether the run grows, not from k, because pulling the start handle left
// gives a negative k yet a longer run. k = -2 there reads " (+2)".
QString signedDays(bool longer, int k)
{
    return QStringLiteral(" (") + (longer ? QStringLiteral("+") : QStringLiteral("\u2212")) + QString::number(std::abs(k)) +
           QStringLiteral(")");
}

// The availability lines whose people are dropped from the line by clearing their day state. The
// must-off and prefer-off lines are kept as wishes and go through setWish().
bool isLeaveableState(Avail a) { return a == Avail::off || a == Avail::standby || a == Avail::travelling; }

} // namespace
} // namespace roster_board_edit

namespace rbe = roster_board_edit;

RosterBoardEditor::RosterBoardEditor(RosterBoardModel& model) : model_(model) {}

// The people on the brush. A team gives the first named member of each slot, in the order of
// allTeamSlots; brushes that carry no people give an empty list.
QStringList RosterBoardEditor::active() const
{
    if (kind == BrushKind::people) return people;
    if (kind != BrushKind::team) return {};
    QStringList out;
    for (TeamSlot slot : allTeamSlots)
        for (const TeamMember& m : team)
            if (m.slot == slot && !m.personId.isEmpty()) {
                out.append(m.personId);
                break;
            }
    return out;
}

// Tells whether a touch of the board paints. Picking a team counts as painting, and so does remove
// mode with nothing on the brush, since that erases whatever it touches. Dragging and resizing are
// off while this is true.
bool RosterBoardEditor::brushOn() const
{
    if (!editable) return false;
    if (picking) return true;
    bool has = false;
    switch (kind) {
    case BrushKind::helicopter: has = heli.has_value(); break;
    case BrushKind::event: has = event.has_value(); break;
    case BrushKind::flightPlan: has = route.has_value() && heli.has_value(); break;
    case BrushKind::team:
        // A helicopter alone makes a team brush usable on the overview tab only, the one tab where
        // paintShiftLine() writes the team's helicopter.
        has = !active().isEmpty() || !teamExtras.isEmpty() ||
              (heli && model_.inputs().tab == RosterPart::overview);
        break;
    case BrushKind::people: has = !active().isEmpty(); break;
    }
    return has || mode == BrushMode::remove;
}

// --- Stroke ----------------------------------------------------------------------------------

void RosterBoardEditor::tapDown(QPointF position, bool touch)
{
    strokeCells_.clear();
    picked_ = false;
    strokeWarned_ = false;
    breaksBefore_ = breakKeys();
    // A touch is held back until release because it may still turn into a drag, which tapCancel()
    // handles. A mouse press paints at once.
    if (touch) touchDown_ = position;
    else paintAt(position);
}

void RosterBoardEditor::tapUp()
{
    if (touchDown_) {
        // The point is copied before the reset, which would otherwise destroy it.
        const QPointF at = *touchDown_;
        touchDown_.reset();
        paintAt(at);
    }
    // The collected removals must be written before the rule breaks are compared, or their effect
    // would be missed.
    applyErase();
    tellNewBreaks();
}

void RosterBoardEditor::tapCancel()
{
    // A tap that became a drag must not paint its point on a later release.
    touchDown_.reset();
    applyErase();
}

void RosterBoardEditor::panStart(QPointF position)
{
    strokeCells_.clear();
    picked_ = false;
    strokeWarned_ = false;
    // Keeps the snapshot of a tap that came just before, so breaks caused by its point still count
    // as new.
    if (!breaksBefore_) breaksBefore_ = breakKeys();
    // Without this the first step would draw a line from the end of the previous stroke.
    lastPaint_.reset();
    paintTo(position);
}

void RosterBoardEditor::panUpdate(QPointF position) { paintTo(position); }

void RosterBoardEditor::panEnd()
{
    applyErase();
    tellNewBreaks();
}

void RosterBoardEditor::panCancel() { applyErase(); }

// Fills the way from the last point so that a fast drag skips no cells. A move of 50 px gives
// ceil(50 / 12) = 5 points 10 px apart. At least one point is painted even with no movement, and
// beyond 4800 px the cap of 400 makes the steps longer.
void RosterBoardEditor::paintTo(QPointF position)
{
    const QPointF start = lastPaint_.value_or(position);
    const QPointF delta = position - start;
    const double distance = std::hypot(delta.x(), delta.y());
    const int steps = std::clamp(static_cast<int>(std::ceil(distance / 12.0)), 1, 400);
    for (int i = 1; i <= steps; ++i) paintAt(start + delta * (static_cast<double>(i) / steps));
    lastPaint_ = position;
}

// Returns the number of points handled since the last call and starts again from zero.
int RosterBoardEditor::takePaintedPoints()
{
    const int n = paintedPoints_;
    paintedPoints_ = 0;
    return n;
}

// Points into the model's own line, so it is good only while the lines stay as they are. The index
// must be in range; a line without an activity gives null.
const Activity* RosterBoardEditor::activityOf(int line) const
{
    const BoardLine& l = model_.lines()[line];
    return l.activity ? &*l.activity : nullptr;
}

void RosterBoardEditor::paintAt(QPointF position)
{
    // Counted before the checks, so points that miss the board or come while scaling are included.
    ++paintedPoints_;
    if (scaling) return;
    const auto hit = model_.hit(position, scrollX_, scrollY_, kind);
    if (!hit) return;
    const BoardLine& line = model_.lines()[hit->line];
    if (kind == BrushKind::flightPlan) {
        // Planned flights are no staged type: they are written at once, one per day.
        const QString strokeKey = QStringLiteral("plan|") + hit->date;
        // One try per day and stroke: the day is marked before the write, so a refused day is not
        // tried again until the next stroke.
        if (strokeCells_.contains(strokeKey)) return;
        strokeCells_.insert(strokeKey);
        const auto preset = PresetRouteLookups::presetRoute(model_.lookup(), route);
        if (!preset) return;
        const auto refusal = RosterRoute::paintFlightPlan(model_.lookup(), hit->date, *preset, heli, mode,
                                                          now_ ? now_() : QDateTime::currentDateTime());
        // Only the first refusal of a stroke is told; a drag over many days would otherwise repeat
        // the message.
        if (refusal && !strokeWarned_) {
            strokeWarned_ = true;
            tell(QStringLiteral("Not planned on ") + formDate(hit->date) + QStringLiteral(": ") + *refusal);
        }
        return;
    }

    if (picking || picked_) {
        // After a successful pick, picked_ makes the rest of the stroke do nothing, so the new
        // team is not painted by the movement that picked it.
        if (picked_ || !line.isShift() || !line.activity) return;
        const auto roster = Lookups::roster(model_.lookup(), line.activity->id(), hit->date, line.shift);
        // A shift with a helicopter but no people can be picked. A failed pick leaves picking on
        // for another try.
        if (!roster || (roster->people().isEmpty() && !roster->helicopterId())) {
            tell(QStringLiteral("Nobody is on that shift"));
            return;
        }
        picking = false;
        picked_ = true;
        kind = BrushKind::team;
        mode = BrushMode::add;
        team = roster->team();
        teamExtras.clear();
        // People on the roster without a slot would be lost with the team alone, so they are kept
        // apart and painted as extras.
        for (const QString& id : roster->people())
            if (!roster->slotOf(id)) teamExtras.append(id);
        heli = roster->helicopterId();
        tell(QStringLiteral("Picked the team of ") + line.activity->name() + QStringLiteral(", ") + formDate(hit->date) +
             QStringLiteral(": paint it on other days"));
        return;
    }

    // Remove mode with nobody on the brush takes the single person under the pointer, found by
    // lane.
    if (mode == BrushMode::remove && active().isEmpty() && teamExtras.isEmpty() &&
        (kind == BrushKind::people || kind == BrushKind::team)) {
        if (!model_.laned(line) || line.extra) return;
        const double g = line.kind == BoardLine::Kind::shift ? 16 : 22;
        // Takes off the head lines and 2 px, then divides by the lane height; a shift with one
        // head line has its first lane at y 18. floor matters: a point just above that gives a
        // small negative number, which becomes -1 and is refused, where a plain cast would make it
        // lane 0.
        const int lane = static_cast<int>(std::floor((hit->y - model_.headLines(hit->line) * g - 2) / RosterBoardModel::kLane));
        const QList<DayLanes>& lanes = model_.lanes(hit->line);
        if (hit->day >= lanes.size()) return;
        const DayLanes& day = lanes[hit->day];
        // Proposals are passed over, as they are not on the roster yet.
        if (lane < 0 || lane >= day.size() || !day[lane] || day[lane]->proposal) return;
        const QString k = QStringLiteral("%1|%2|%3").arg(hit->line).arg(hit->day).arg(lane);
        for (const auto& e : erasing_)
            if (e.first == k) return;
        // Noted, not written: removing at once could shift the lanes under the pointer in
        // mid-stroke. The person id is stored because the lane may hold somebody else later.
        erasing_.append({k, Erasure{hit->date, hit->line, hit->day, day[lane]->person.id()}});
        QSet<QString> keys;
        for (const auto& e : erasing_) keys.insert(e.first);
        // The model gets the full set of keys so that laneChips() can mark the chips, and the cell
        // is rebuilt to show it.
        model_.setErasing(keys);
        model_.refreshCell(hit->line, hit->day);
        return;
    }
    paintLine(*hit);
}

void RosterBoardEditor::paintLine(const BoardHit& hit)
{
    const BoardLine& line = model_.lines()[hit.line];
    const QString& day = hit.date;
    RecordLookup& lookup = model_.lookup();
    const bool adding = mode != BrushMode::remove;

    // The key names the record a cell stands for. Shift keys include the shift, so two shifts of
    // one activity on one day are painted separately.
    QString strokeKey;
    switch (line.kind) {
    case BoardLine::Kind::shift: strokeKey = line.activity->id() + u'|' + day + u'|' + key(line.shift); break;
    case BoardLine::Kind::team: strokeKey = line.teamKey + u'|' + day; break;
    case BoardLine::Kind::event: strokeKey = line.eventKind + u'|' + day; break;
    case BoardLine::Kind::avail:
        strokeKey = line.avail == Avail::maintenance ? QStringLiteral("maintenance|") + day : key(line.avail) + u'|' + day;
        break;
    default: return;
    }
    if (strokeCells_.contains(strokeKey)) return;
    // Marked before the brush is checked against the line, so a cell that takes no paint from this
    // brush is not looked at again in the stroke.
    strokeCells_.insert(strokeKey);

    QStringList who = active();
    const bool everybody = who.isEmpty() && !adding;

    switch (line.kind) {
    case BoardLine::Kind::team: {
        if (kind != BrushKind::people && kind != BrushKind::team) return;
        if (everybody)
            if (const auto t = TeamRosterLookups::teamRoster(lookup, line.category, line.teamKey, day)) who = t->people();
        for (const QString& id : who) setTeam(line, day, id, adding);
        return;
    }
    case BoardLine::Kind::event: paintEventLine(line, day, who, everybody); return;
    case BoardLine::Kind::avail: paintAvailLine(line, day, who, everybody); return;
    case BoardLine::Kind::shift: paintShiftLine(line, day, who); return;
    default: return;
    }
}

// The event brush adds or removes the event; the people and team brushes its attendees (all of
// them when removing with nobody on the brush).
void RosterBoardEditor::paintEventLine(const BoardLine& line, const QString& day, QStringList& who, bool everybody)
{
    RecordLookup& lookup = model_.lookup();
    const bool adding = mode != BrushMode::remove;
    if (kind == BrushKind::event) {
        if (!adding) {
            // Removing takes the event of the touched line, whatever event is on the brush; adding
            // works on the brush's own line only. An event that exists is left as it is.
            if (RosterEventLookups::rosterEvent(lookup, line.eventKind, day))
                lookup.remove(RosterEvent::recordType, RosterEvent::id(line.eventKind, day));
        } else if (event && line.eventKind == *event && !RosterEventLookups::rosterEvent(lookup, line.eventKind, day)) {
            lookup.patch(RosterEvent::recordType, RosterEvent::id(line.eventKind, day), RosterEvent::keyFields(line.eventKind, day));
        }
        return;
    }
    if (kind != BrushKind::people && kind != BrushKind::team) return;
    if (everybody)
        if (const auto e = RosterEventLookups::rosterEvent(lookup, line.eventKind, day)) who = e->people();
    for (const QString& id : who) setAttendee(line.eventKind, day, id, adding);
}

// The helicopter brush on the maintenance line; the people and team brushes set or clear the
// line's day state.
void RosterBoardEditor::paintAvailLine(const BoardLine& line, const QString& day, QStringList& who, bool everybody)
{
    RecordLookup& lookup = model_.lookup();
    const bool adding = mode != BrushMode::remove;
    if (line.avail == Avail::maintenance) {
        if (kind != BrushKind::helicopter) return;
        // Without a helicopter on the brush, removing ends maintenance for every helicopter listed
        // that day, and adding does nothing.
        if (heli) RosterPaint::paintMaintenance(lookup, day, *heli, adding);
        else if (!adding)
            if (const auto s = DayStatusLookups::dayStatus(lookup, day); s && !s->isDeleted())
                for (const QString& h : s->maintenance()) RosterPaint::paintMaintenance(lookup, day, h, false);
        return;
    }
    if (kind != BrushKind::people && kind != BrushKind::team) return;
    const auto state = stateOf(line.avail);
    // Lines that stand for no day state take no paint.
    if (!state) return;
    const auto status = DayStatusLookups::dayStatus(lookup, day);
    if (everybody && status) who = status->peopleIn(*state);
    for (const QString& id : who) {
        // Clears a person only if they are in this line's state, so removing on the standby line
        // does not wipe out somebody's day off.
        if (adding) setDayState(id, day, state);
        else if (status && status->of(id) == state) setDayState(id, day, std::nullopt);
    }
}

// The helicopter brush (warning once a stroke of one in maintenance), or the people and team
// brushes with the team's extras and, on the overview, its helicopter.
void RosterBoardEditor::paintShiftLine(const BoardLine& line, const QString& day, const QStringList& who)
{
    RecordLookup& lookup = model_.lookup();
    const bool adding = mode != BrushMode::remove;
    const Activity& activity = *line.activity;
    if (kind == BrushKind::helicopter) {
        // A false result means the helicopter was refused, which is told once per stroke.
        if (!RosterPaint::paintHelicopter(lookup, activity, day, line.shift, mode, heli) && !strokeWarned_) {
            strokeWarned_ = true;
            const auto h = Lookups::helicopter(lookup, heli);
            tell((h ? h->registration() : QStringLiteral("The helicopter")) + QStringLiteral(" is in maintenance on ") +
                 formDate(day));
        }
        return;
    }
    if (kind != BrushKind::people && kind != BrushKind::team) return;
    RosterPaint::paintRoster(lookup, activity, day, line.shift, mode, who, kind == BrushKind::team ? team : QList<TeamMember>{},
                             guests);
    // Extras go in a second call with no team, so they get no slot. Phone mode leaves them out.
    if (kind == BrushKind::team && !teamExtras.isEmpty() && mode != BrushMode::phone)
        RosterPaint::paintRoster(lookup, activity, day, line.shift, mode, teamExtras, {}, guests);
    // Removing reaches the helicopter even when the brush has none; adding needs one.
    if (model_.inputs().tab == RosterPart::overview && kind == BrushKind::team && (heli || !adding))
        RosterPaint::paintHelicopter(lookup, activity, day, line.shift, mode, heli);
}

// Writes the removals collected by the stroke. A second call finds the list empty and does
// nothing.
void RosterBoardEditor::applyErase()
{
    if (erasing_.isEmpty()) return;
    // The list is copied and cleared first, and the marks go too, so the cells refreshed below are
    // drawn without them.
    const auto entries = erasing_;
    erasing_.clear();
    model_.setErasing({});
    RecordLookup& lookup = model_.lookup();
    for (const auto& [k, e] : entries) {
        // The lines may have become fewer since the entry was noted.
        if (e.line >= model_.lines().size()) continue;
        const BoardLine& line = model_.lines()[e.line];
        switch (line.kind) {
        case BoardLine::Kind::shift:
            RosterPaint::paintRoster(lookup, *line.activity, e.day, line.shift, BrushMode::remove, {e.personId});
            break;
        case BoardLine::Kind::team: setTeam(line, e.day, e.personId, false); break;
        case BoardLine::Kind::event: setAttendee(line.eventKind, e.day, e.personId, false); break;
        case BoardLine::Kind::avail:
            if (const auto state = stateOf(line.avail))
                if (const auto s = DayStatusLookups::dayStatus(lookup, e.day); s && s->of(e.personId) == state)
                    setDayState(e.personId, e.day, std::nullopt);
            break;
        default: break;
        }
        model_.refreshCell(e.line, e.dayIndex);
    }
}

// --- Rule warnings ---------------------------------------------------------------------------

QSet<QString> RosterBoardEditor::breakKeys() const
{
    QSet<QString> out;
    const QStringList& days = model_.days();
    if (days.isEmpty()) return out;
    for (const RuleBreak& b : RosterRuleLookups::ruleBreaks(model_.lookup(), days.first(), days.last()))
        out.insert(b.personId + u'|' + b.date + u'|' + b.rule.id);
    return out;
}

void RosterBoardEditor::tellNewBreaks()
{
    if (!breaksBefore_) return;
    const QSet<QString> before = *breaksBefore_;
    // Cleared at once, so one snapshot gives one report and the next stroke takes its own.
    breaksBefore_.reset();
    const QStringList& days = model_.days();
    if (days.isEmpty()) return;
    QList<RuleBreak> fresh;
    for (const RuleBreak& b : RosterRuleLookups::ruleBreaks(model_.lookup(), days.first(), days.last()))
        if (!before.contains(b.personId + u'|' + b.date + u'|' + b.rule.id)) fresh.append(b);
    if (fresh.isEmpty()) return;
    const RuleBreak& first = fresh.first();
    const auto person = Lookups::person(model_.lookup(), first.personId);
    QString text = QStringLiteral("Rule warning: ") + (person ? person->fullName() : QString()) + QStringLiteral(", ") +
                   formDate(first.date) + QStringLiteral(": ") + first.text;
    // Only the first break is spelled out: three new ones read as the first and "(and 2 more)".
    if (fresh.size() >= 2) text += QStringLiteral(" (and %1 more)").arg(fresh.size() - 1);
    tell(text);
}

// --- Writes ----------------------------------------------------------------------------------

void RosterBoardEditor::setTeam(const BoardLine& line, const QString& day, const QString& personId, bool on)
{
    // The key fields go along with the change so that a record made by this patch knows its
    // category, team and day. The patch names a single person's field and says nothing of the
    // others; null takes the person off.
    FieldChanges patch = TeamRoster::keyFields(line.category, line.teamKey, day);
    patch.set(QStringLiteral("p.") + personId, on ? Json(true) : Json());
    model_.lookup().patch(TeamRoster::recordType, TeamRoster::id(line.category, line.teamKey, day), patch);
}

void RosterBoardEditor::setDayState(const QString& personId, const QString& day, std::optional<DayState> state)
{
    // An empty state takes the person's entry for the day away.
    model_.lookup().patch(DayStatus::recordType, Ids::dayStatus(day), DayStatus::fields(day, {{personId, state}}));
}

void RosterBoardEditor::setWish(Avail avail, const QString& personId, const QString& day, bool on)
{
    const auto person = Lookups::person(model_.lookup(), personId);
    if (!person) return;
    // Anything but must-off is treated as prefer-off, so callers check for these two before
    // calling.
    const QString field = avail == Avail::mustOff ? QStringLiteral("pref.mustOff") : QStringLiteral("pref.preferOff");
    QStringList list = person->record().strings(field);
    if (on) list.append(day);
    else list.removeAll(day);
    // The whole list is written back, so it is made free of repeats and sorted: adding a day twice
    // gives the same list.
    list.removeDuplicates();
    list.sort();
    JsonArray out;
    for (const QString& d : list) out.push_back(toJson(d));
    model_.lookup().patch(Person::recordType, personId, FieldChanges{{field, Json(out)}});
}

void RosterBoardEditor::setAttendee(const QString& kindText, const QString& day, const QString& personId, bool on)
{
    FieldChanges patch = RosterEvent::keyFields(kindText, day);
    patch.set(QStringLiteral("p.") + personId, on ? Json(true) : Json());
    model_.lookup().patch(RosterEvent::recordType, RosterEvent::id(kindText, day), patch);
}

// --- Drags -----------------------------------------------------------------------------------

bool RosterBoardEditor::draggable(const QString& personId) const
{
    // Guests cannot be dragged, and a brush that is on takes the pointer for painting.
    return editable && !model_.inputs().reviewing && !brushOn() && !RosterGuest::isGuestId(personId);
}

bool RosterBoardEditor::droppable(int index) const
{
    if (!editable || model_.inputs().reviewing || index < 0 || index >= model_.lines().size()) return false;
    const BoardLine& line = model_.lines()[index];
    switch (line.kind) {
    case BoardLine::Kind::shift: return !line.extra;
    case BoardLine::Kind::team:
    case BoardLine::Kind::event: return true;
    case BoardLine::Kind::avail:
        return line.avail != Avail::maintenance || model_.inputs().closed.contains(line.availKey());
    default: return false;
    }
}

// Within one day a person may go to any other line that takes drops. Across days both lines must
// be shifts, and without copy they must be the same line, which is the sliding of a block.
bool RosterBoardEditor::accepts(const BoardDrag& drag, int target, const QString& day, bool copy) const
{
    if (!droppable(target) || drag.line < 0 || drag.line >= model_.lines().size()) return false;
    if (drag.day == day) return drag.line != target;
    const bool bothShifts = model_.lines()[drag.line].kind == BoardLine::Kind::shift &&
                            model_.lines()[target].kind == BoardLine::Kind::shift;
    if (!bothShifts) return false;
    return copy || drag.line == target;
}

void RosterBoardEditor::drop(const BoardDrag& drag, int target, const QString& day, bool copy)
{
    // The checks in accepts() also guard the line indexes used below.
    if (!accepts(drag, target, day, copy)) return;
    breaksBefore_ = breakKeys();
    const bool fromShift = model_.lines()[drag.line].kind == BoardLine::Kind::shift;
    const bool toShift = model_.lines()[target].kind == BoardLine::Kind::shift;
    // Copying applies between shifts only; with other lines a copy drop falls through to a plain
    // move.
    if (copy && fromShift && toShift) copyDay(drag, target, day);
    else if (drag.day == day || !fromShift) move(drag, target);
    else slideBlock(drag, drag.line, day);
    tellNewBreaks();
}

void RosterBoardEditor::move(const BoardDrag& drag, int targetIndex)
{
    // Copies: the writes below may rebuild nothing, but keep the lines stable anyway.
    const BoardLine source = model_.lines()[drag.line];
    const BoardLine target = model_.lines()[targetIndex];
    RecordLookup& lookup = model_.lookup();
    const QString& day = drag.day;
    const QString& person = drag.personId;

    // Takes the person off the source line. Unassigned and the other lines not named here have
    // nothing to undo.
    const auto leave = [&] {
        switch (source.kind) {
        case BoardLine::Kind::shift:
            RosterPaint::paintRoster(lookup, *source.activity, day, source.shift, BrushMode::remove, {person});
            break;
        case BoardLine::Kind::team: setTeam(source, day, person, false); break;
        case BoardLine::Kind::event: setAttendee(source.eventKind, day, person, false); break;
        case BoardLine::Kind::avail:
            if (rbe::isLeaveableState(source.avail)) setDayState(person, day, std::nullopt);
            else if (source.avail == Avail::mustOff || source.avail == Avail::preferOff) setWish(source.avail, person, day, false);
            break;
        default: break;
        }
    };
    const bool sourceState = source.kind == BoardLine::Kind::avail && rbe::isLeaveableState(source.avail);
    // Reads the day anew, so it writes nothing if leave() has cleared the state already.
    const auto clearState = [&] {
        if (const auto s = DayStatusLookups::dayStatus(lookup, day); s && s->of(person)) setDayState(person, day, std::nullopt);
    };

    switch (target.kind) {
    case BoardLine::Kind::shift: {
        // Leaves another shift or a day state, but not a team, event or wish: those may stand
        // beside a shift.
        if (source.kind == BoardLine::Kind::shift || sourceState) leave();
        RosterPaint::paintRoster(lookup, *target.activity, day, target.shift, BrushMode::add, {person});
        clearState();
        // A warning only: the person is on the shift by then.
        if (const auto p = Lookups::person(lookup, person); p && OperationalPrefs(*p).mustOff().contains(day))
            tell(p->fullName() + QStringLiteral(" must be off on ") + formDate(day));
        return;
    }
    case BoardLine::Kind::event:
        if (source.kind == BoardLine::Kind::event) leave();
        setAttendee(target.eventKind, day, person, true);
        return;
    case BoardLine::Kind::team:
        if (source.kind == BoardLine::Kind::team || source.kind == BoardLine::Kind::shift || sourceState) leave();
        setTeam(target, day, person, true);
        clearState();
        return;
    case BoardLine::Kind::avail:
        // Leaving must come first. Both steps may write the same person's state for the same day,
        // and the other way round the clearing would wipe out the new state.
        leave();
        if (const auto state = stateOf(target.avail)) setDayState(person, day, state);
        else if (target.avail == Avail::mustOff || target.avail == Avail::preferOff) setWish(target.avail, person, day, true);
        return;
    default: return;
    }
}

// Finds the unbroken run of days the person is on this shift around the dragged day. On duty from
// the 3rd to the 6th and dragged at the 4th gives the 3rd and 6th.
std::optional<std::pair<QString, QString>> RosterBoardEditor::blockOf(const BoardDrag& drag, int index) const
{
    const auto start = tryParseIsoDay(drag.day);
    const BoardLine& line = model_.lines()[index];
    if (!start || !line.activity) return std::nullopt;
    const auto onShift = [&](const QDate& d) {
        const auto r = Lookups::roster(model_.lookup(), line.activity->id(), isoDate(d), line.shift);
        return r && r->includes(drag.personId);
    };
    // The search reads rosters day by day and is not limited to the days on the board. The dragged
    // day itself is taken for granted, so the run has at least one day.
    QDate first = *start;
    QDate last = *start;
    while (onShift(first.addDays(-1))) first = first.addDays(-1);
    while (onShift(last.addDays(1))) last = last.addDays(1);
    return std::pair{isoDate(first), isoDate(last)};
}

void RosterBoardEditor::slideBlock(const BoardDrag& drag, int index, const QString& targetDay)
{
    const auto from = tryParseIsoDay(drag.day);
    const auto to = tryParseIsoDay(targetDay);
    const auto block = blockOf(drag, index);
    if (!from || !to || !block) return;
    // The whole block moves by the distance of the drag: 3rd to 6th, pulled from the 4th to the
    // 6th, moves by 2 and becomes 5th to 8th.
    const qint64 delta = from->daysTo(*to);
    const QDate first = *tryParseIsoDay(block->first);
    const QDate last = *tryParseIsoDay(block->second);
    const BoardLine& line = model_.lines()[index];
    // The order of the dates is old first, new first, new last, old last. They are all plain
    // strings, so a mix-up would still compile.
    RosterPaint::resizeRoster(model_.lookup(), *line.activity, line.shift, drag.personId, block->first,
                              isoDate(first.addDays(delta)), isoDate(last.addDays(delta)), block->second);
    // Somebody now on duty must not keep an off or standby state on the new days.
    for (QDate d = first.addDays(delta); d <= last.addDays(delta); d = d.addDays(1))
        RosterPaint::clearDayStatus(model_.lookup(), isoDate(d), {drag.personId});
}

// Adds the person to the target day and leaves the source day as it was. The block around the
// source day is not copied, just the one person for one day.
void RosterBoardEditor::copyDay(const BoardDrag& drag, int index, const QString& day)
{
    const BoardLine& line = model_.lines()[index];
    RosterPaint::paintRoster(model_.lookup(), *line.activity, day, line.shift, BrushMode::add, {drag.personId});
    RosterPaint::clearDayStatus(model_.lookup(), day, {drag.personId});
}

std::optional<BoardGhost> RosterBoardEditor::slideGhost(const BoardDrag& drag, const QString& targetDay) const
{
    const auto from = tryParseIsoDay(drag.day);
    const auto to = tryParseIsoDay(targetDay);
    if (!from || !to || drag.line < 0) return std::nullopt;
    const auto block = blockOf(drag, drag.line);
    if (!block) return std::nullopt;
    const QDate first = *tryParseIsoDay(block->first);
    const QDate last = *tryParseIsoDay(block->second);
    const qint64 delta = from->daysTo(*to);
    const int length = static_cast<int>(first.daysTo(last)) + 1;
    BoardGhost ghost;
    // The preview has the length of the whole block, not just the dragged day, and shifts with it.
    ghost.firstDay = model_.indexOf(first.addDays(delta));
    ghost.length = length;
    ghost.label = counted(length, QStringLiteral("day")) + QStringLiteral(" (") +
                  (delta < 1 ? QStringLiteral("\u2212") : QStringLiteral("+")) + QString::number(std::abs(delta)) + QStringLiteral(")");
    return ghost;
}

// --- Resizing --------------------------------------------------------------------------------

std::optional<RosterBoardEditor::Run> RosterBoardEditor::runOf(int index, int day, const QString& seatKey)
{
    if (!editable || model_.inputs().reviewing || brushOn() || seatKey.startsWith(QStringLiteral("draft:")) ||
        RosterGuest::isGuestId(seatKey))
        return std::nullopt;
    if (index < 0 || index >= model_.lines().size() || !model_.lines()[index].isShift()) return std::nullopt;
    const QList<DayLanes>& lanes = model_.lanes(index);
    if (day < 0 || day >= lanes.size()) return std::nullopt;
    int lane = -1;
    for (int k = 0; k < lanes[day].size(); ++k)
        if (lanes[day][k] && lanes[day][k]->key() == seatKey) lane = k;
    if (lane < 0) return std::nullopt;
    // The run is followed in one lane, as it is drawn. It ends where the person changes lane, even
    // if they are on duty the next day.
    const auto holds = [&](int d) {
        return d >= 0 && d < lanes.size() && lane < lanes[d].size() && lanes[d][lane] && lanes[d][lane]->key() == seatKey;
    };
    Run run{day, day, false, false};
    while (holds(run.start - 1)) --run.start;
    while (holds(run.end + 1)) ++run.end;
    run.joinLeft = holds(day - 1);
    run.joinRight = holds(day + 1);
    return run;
}

// Turns a handle's travel into whole days and keeps at least one day of the run. With 60 px days,
// 130 px on the start handle rounds to 2, but a run of two days limits it to 1. dayWidth must not
// be zero.
int RosterBoardEditor::handleDays(double dx, double dayWidth, bool startHandle, int days)
{
    int k = static_cast<int>(std::round(dx / dayWidth));
    if (startHandle) k = std::min(k, days - 1);
    else k = std::max(k, -(days - 1));
    return k;
}

// Previews a pull before it is written. For a run of four days, k = 1 on the start handle gives
// three days starting one later, marked " (−1)"; k = 1 on the end handle gives five from the same
// start, marked " (+1)".
BoardGhost RosterBoardEditor::handleGhost(const Run& run, bool startHandle, int k)
{
    const int days = run.end - run.start + 1;
    BoardGhost ghost;
    const int n = startHandle ? days - k : days + k;
    ghost.firstDay = startHandle ? run.start + k : run.start;
    ghost.length = n;
    ghost.label = counted(n, QStringLiteral("day"));
    if (k != 0) ghost.label += rbe::signedDays(startHandle ? k < 0 : k > 0, k);
    return ghost;
}

void RosterBoardEditor::resizeRun(int index, const Run& run, const QString& personId, bool startHandle, int k)
{
    const int last = static_cast<int>(model_.days().size()) - 1;
    int start = run.start;
    int end = run.end;
    // The handle stops at the edge of the board and at the other end of the run, so one day is
    // left.
    if (startHandle) start = std::clamp(run.start + k, 0, run.end);
    else end = std::clamp(run.end + k, run.start, last);
    // A pull that changes nothing ends here, before the snapshot and the write.
    if (start == run.start && end == run.end) return;
    const BoardLine& line = model_.lines()[index];
    if (!line.activity) return;
    breaksBefore_ = breakKeys();
    // Same order as in slideBlock(): old start, new start, new end, old end. The end that was not
    // pulled is passed unchanged.
    RosterPaint::resizeRoster(model_.lookup(), *line.activity, line.shift, personId, model_.dayIso(run.start), model_.dayIso(start),
                              model_.dayIso(end), model_.dayIso(run.end));
    tellNewBreaks();
}
