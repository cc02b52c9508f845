/*
 * Keeps the window of days, the column sizes and everything derived from the records for the
 * board. Callers move the window or the zoom and then call build, which compares a fingerprint of
 * the inputs and slow-changing records with the last one. When it is equal, update redoes just the
 * lines and cells that changed rosters touch; otherwise all is derived anew. Cells made again are
 * gathered in repaint_ until takeRepaint collects them, and rule breaks are only marked stale by
 * update, to be renewed by recomputeBreaks.
 */
#include "ui/base/roster_board_model.h"

#include <algorithm>

namespace roster_board_model {
namespace {

// The result depends on the order of the calls, so both sides of a comparison must mix the same
// values in the same sequence.
quint64 mix(quint64 h, quint64 v) { return (h ^ v) * 1099511628211ULL; }
quint64 mixText(quint64 h, const QString& s) { return mix(h, qHash(s)); }

// A change to a record of one of these types alters the fingerprint and so leads to a full build.
// The roster types are kept apart in stagedRosterTypes, because update can handle them line by
// line.
const QStringList& fingerprintTypes()
{
    static const QStringList types{"rosterLabel", "rosterDraft", "user",     "base",         "activity", "helicopter",
                                   "settings",    "peopleGroup", "hotel",    "presetRoute", "aircraft", "simulator"};
    return types;
}

const QStringList& stagedRosterTypes()
{
    static const QStringList types{"roster", "teamRoster", "rosterEvent", "dayStatus"};
    return types;
}

quint64 recordStamp(const SyncRecord& rec) { return mix(qHash(rec.lastStamp()), rec.fields().size()); }

} // namespace
} // namespace roster_board_model


RosterBoardModel::RosterBoardModel(RecordLookup& lookup, QDate anchor, QDate today, QDate backLimit)
    : lookup_(lookup), anchor_(anchor), today_(today), todayIso_(isoDate(today)), backLimit_(backLimit)
{
    // An anchor before the limit opens the past from the start. This must be set before startFor,
    // which reads it to decide whether to clip.
    unlocked_ = anchor_ < backLimit_;
    from_ = startFor(anchor_);
    // The window ends on the day anchor + kDaysAfter - 1, also when the limit has cut days off its
    // start.
    span_ = static_cast<int>(from_.daysTo(anchor_)) + kDaysAfter;
    windowChanged();
}

// An index outside the window still gets a date, worked out by dayAt instead of read from the
// list.
QString RosterBoardModel::dayIso(int index) const { return index >= 0 && index < days_.size() ? days_[index] : isoDate(dayAt(index)); }

QDate RosterBoardModel::startFor(const QDate& day) const
{
    QDate start = day.addDays(-kDaysBefore);
    if (!unlocked_ && start < backLimit_) start = backLimit_;
    return start;
}

// Gives the index of the day in the window, which is replaced only when the day lies outside it.
// With a window of 30 days from 1 March, 10 March gives 9 and changes nothing, while 31 March
// gives 30 and so starts a new window. While the past is locked, a day before the limit is moved
// up to the limit.
int RosterBoardModel::goTo(const QDate& day)
{
    QDate target = day;
    if (!unlocked_ && target < backLimit_) target = backLimit_;
    int i = static_cast<int>(from_.daysTo(target));
    if (i < 0 || i >= span_) {
        from_ = startFor(target);
        span_ = static_cast<int>(from_.daysTo(target)) + kDaysAfter;
        windowChanged();
        i = static_cast<int>(from_.daysTo(target));
    }
    return i;
}

// Day indices obtained earlier are too low by the number of days added. The start and the span are
// part of the fingerprint, so the next build is a full one and clears the cells kept under the old
// indices.
void RosterBoardModel::growLeft(int days)
{
    if (days <= 0) return;
    from_ = from_.addDays(-days);
    span_ += days;
    windowChanged();
}

void RosterBoardModel::growRight(int days)
{
    if (days <= 0) return;
    span_ += days;
    windowChanged();
}

void RosterBoardModel::unlock()
{
    if (unlocked_) return;
    // Set for good: from now on startFor and goTo no longer clip at the limit. The early return
    // above keeps a second call from growing the window again.
    unlocked_ = true;
    growLeft(kGrowBy);
}

// The window stays where it is; the new limit counts the next time goTo or startFor runs.
void RosterBoardModel::setToday(QDate today, QDate backLimit)
{
    today_ = today;
    todayIso_ = isoDate(today);
    backLimit_ = backLimit;
}

void RosterBoardModel::windowChanged()
{
    days_.clear();
    days_.reserve(span_);
    for (int i = 0; i < span_; ++i) days_.append(isoDate(from_.addDays(i)));
}

void RosterBoardModel::setChosenDayWidth(std::optional<double> width)
{
    // The choice is kept as given and clamped only on use. Without one the default width applies.
    chosenDayWidth_ = width;
    dayWidth_ = std::clamp(chosenDayWidth_.value_or(kDefaultDayWidth), kMinDayWidth, kMaxDayWidth);
}

// Reads the tab of the last build, as the overview has wider labels. A width of 800 gives a gutter
// of 24 and an inner width of 750, so labels of 150, or 160 on the overview; a width of 500 gives
// no gutter and labels of 84 or 130.
void RosterBoardModel::size(double width)
{
    gutter_ = width >= 760 ? 24 : 0;
    const double inner = gutter_ > 0 ? width - (2 * gutter_ + 2) : width;
    if (inputs_.tab == RosterPart::overview) labelWidth_ = inner >= 600 ? 160 : 130;
    else labelWidth_ = inner >= 600 ? 150 : 84;
    dayWidth_ = std::clamp(chosenDayWidth_.value_or(kDefaultDayWidth), kMinDayWidth, kMaxDayWidth);
}

// Returns the scroll offset that keeps the same moment under the focus, or nothing when the width
// is already at its limit. Going from 100 to 150 with the focus at 40 and an offset of 260, the
// point at 300 moves to 450, so the new offset is 410.
std::optional<double> RosterBoardModel::zoomBy(double factor, double focus, double offset)
{
    const double next = std::clamp(factor * dayWidth_, kMinDayWidth, kMaxDayWidth);
    if (next == dayWidth_) return std::nullopt;
    // A focus left of the days counts as their left edge.
    focus = std::max(0.0, focus);
    const double moved = std::max(0.0, (offset + focus) / dayWidth_ * next - focus);
    dayWidth_ = next;
    // Stored as the chosen width too, or the next call of size would undo the zoom.
    chosenDayWidth_ = next;
    return moved;
}

// --- Build -----------------------------------------------------------------------------------

quint64 RosterBoardModel::recordsFingerprint(const RecordChanges* changes)
{
    const QStringList& types = roster_board_model::fingerprintTypes();
    // On the first call there are no hashes to reuse, so the notices are set aside and every type
    // is read.
    if (typeHashes_.size() != types.size()) {
        typeHashes_ = QList<quint64>(types.size(), 0);
        changes = nullptr;
    }
    quint64 h = 14695981039346656037ULL;
    for (qsizetype t = 0; t < types.size(); ++t) {
        // Only the types named in the notices are walked again; the others add the hash kept from
        // before. Without notices all are walked.
        if (!changes || changes->touches(types[t])) {
            quint64 of = 14695981039346656037ULL;
            for (const SyncRecord* rec : lookup_.ofType(types[t])) {
                of = roster_board_model::mixText(of, rec->id);
                of = roster_board_model::mix(of, roster_board_model::recordStamp(*rec));
            }
            typeHashes_[t] = of;
        }
        h = roster_board_model::mix(h, typeHashes_[t]);
    }
    return h;
}

quint64 RosterBoardModel::fingerprint(const BoardInputs& in, quint64 records) const
{
    quint64 h = roster_board_model::mix(14695981039346656037ULL, records);
    h = roster_board_model::mix(h, static_cast<quint64>(from_.toJulianDay()));
    h = roster_board_model::mix(h, static_cast<quint64>(span_));
    h = roster_board_model::mixText(h, in.view.personId.value_or(QStringLiteral("-")));
    h = roster_board_model::mixText(h, in.view.baseId.value_or(QStringLiteral("-")));
    // One is added so that a group with the value 0 differs from no group.
    h = roster_board_model::mix(h, in.view.group ? static_cast<quint64>(*in.view.group) + 1 : 0);
    h = roster_board_model::mixText(h, in.view.heliId.value_or(QStringLiteral("-")));
    h = roster_board_model::mix(h, static_cast<quint64>(in.tab));
    h = roster_board_model::mix(h, in.reviewing ? 1 : 2);
    h = roster_board_model::mix(h, in.editing ? 3 : 4);
    h = roster_board_model::mix(h, in.seesBreaks ? 5 : 6);
    QStringList closed = in.closed;
    // Sorted, so the order in which sections were folded does not count as a change. The group
    // filter below is treated the same way.
    closed.sort();
    h = roster_board_model::mixText(h, closed.join(u'|'));
    QStringList groups;
    for (PeopleGroup g : in.unassignedFilter) groups.append(key(g));
    groups.sort();
    h = roster_board_model::mixText(h, groups.join(u'|'));
    // The kind on the brush can add an event line, so changing it has to rebuild the lines.
    h = roster_board_model::mixText(h, in.brushEvent.value_or(QString()));
    return h;
}

QHash<QString, quint64> RosterBoardModel::rosterStamps() const
{
    QHash<QString, quint64> out;
    for (const QString& type : roster_board_model::stagedRosterTypes())
        for (const SyncRecord* rec : lookup_.ofType(type)) out.insert(rec->id, roster_board_model::recordStamp(*rec));
    return out;
}

void RosterBoardModel::build(const BoardInputs& given, const RecordChanges* changes)
{
    // These values are taken before inputs_ is replaced and compared at the end. The brush being
    // on is not in the fingerprint, so this is what notices when it changes.
    const quint64 lookBefore = roster_board_model::mix(roster_board_model::mix(roster_board_model::mix(qHash(inputs_.brushOn), qHash(dayWidth_)), qHash(labelWidth_)),
                                   roster_board_model::mix(qHash(inputs_.editing), qHash(inputs_.reviewing)));
    inputs_ = given;
    draft_ = inputs_.planner ? RosterDraft::current(lookup_) : std::nullopt;
    if (draft_ && draft_->isDeleted()) draft_.reset();
    // A review needs a draft, so draft_ holds a value wherever reviewing is true; the loop over
    // its entries below relies on that.
    inputs_.reviewing = given.reviewing && draft_.has_value();
    // Must come before the fingerprint, which includes the tab.
    if (inputs_.reviewing) inputs_.tab = RosterPart::overview;

    const quint64 fp = fingerprint(inputs_, recordsFingerprint(changes));
    changedLines_.clear();
    bool full = !built_ || fp != derived_.fingerprint;
    if (!full) {
        const std::optional<QList<const SyncRecord*>> changed = changedRosters(changes);
        // Both steps can give up: changedRosters when it can't tell what changed, update when the
        // present lines don't suffice. Either way the full build follows.
        full = !changed || !update(*changed);
    }
    if (full) {
        derived_ = Derived{};
        staff_.reset();
        inTab_.clear();
        derived_.fingerprint = fp;
        // With notices the changed records are known without comparing them all.
        stampsKnown_ = !changes;
        if (stampsKnown_) derived_.stamps = rosterStamps();
        draftDuties_.clear();
        if (inputs_.reviewing)
            for (const DraftEntry& e : draft_->entries())
                for (const QString& p : e.people) draftDuties_.insert(p + u'|' + e.date);
        // The order matters: buildLines reads the events, and heightOf is asked by line index once
        // the lines are there.
        readEvents();
        derived_.lines = buildLines();
        if (inputs_.seesBreaks) derived_.breaks = RosterRuleLookups::ruleBreaks(lookup_, days_.first(), days_.last(), draftDuties_);
        for (int i = 0; i < derived_.lines.size(); ++i) derived_.heights.append(heightOf(i));
        cells_.clear();
        repaint_.clear();
        ++fullBuilds_;
    }
    indexBreaks();
    built_ = true;

    const quint64 lookAfter = roster_board_model::mix(roster_board_model::mix(roster_board_model::mix(qHash(inputs_.brushOn), qHash(dayWidth_)), qHash(labelWidth_)),
                                  roster_board_model::mix(qHash(inputs_.editing), qHash(inputs_.reviewing)));
    if (lookAfter != lookBefore) {
        // Every cell kept so far was made for the old look, so all are dropped and their keys
        // noted for painting.
        for (auto it = cells_.begin(); it != cells_.end(); ++it) repaint_.insert(it.key());
        cells_.clear();
    }
}

void RosterBoardModel::readEvents()
{
    derived_.events.clear();
    derived_.eventsByKey.clear();
    if (inputs_.reviewing || days_.isEmpty()) return;
    derived_.events = RosterEventLookups::rosterEventsBetween(lookup_, days_.first(), days_.last());
    // With two events of the same kind on the same date, the later one in the list is the one
    // found by key.
    for (const RosterEvent& e : derived_.events) derived_.eventsByKey.insert(e.kind() + u'|' + e.date(), e);
}

void RosterBoardModel::indexBreaks()
{
    breaksByKey_.clear();
    for (const RuleBreak& b : derived_.breaks) breaksByKey_[b.personId + u'|' + b.date].append(b);
}

QList<RuleBreak> RosterBoardModel::breaksOf(const QString& personId, const QString& date) const
{
    return breaksByKey_.value(personId + u'|' + date);
}

// Compares the fresh rule breaks with the old ones and remakes the day columns where one appeared
// or went. Returns whether there was such a day.
bool RosterBoardModel::recomputeBreaks()
{
    derived_.breaksStale = false;
    if (!inputs_.seesBreaks) return false;
    const QList<RuleBreak> fresh = RosterRuleLookups::ruleBreaks(lookup_, days_.first(), days_.last(), draftDuties_);
    const auto keysOf = [](const QList<RuleBreak>& list) {
        QSet<QString> out;
        for (const RuleBreak& b : list) out.insert(b.personId + u'|' + b.date + u'|' + b.rule.id);
        return out;
    };
    const QSet<QString> before = keysOf(derived_.breaks);
    const QSet<QString> after = keysOf(fresh);
    QSet<int> dirty;
    // The two differences together hold the breaks on one side only. A break present before and
    // after leaves its day alone.
    for (const QString& k : (before - after) + (after - before)) {
        const QString date = k.section(u'|', 1, 1);
        if (const auto d = tryParseIsoDay(date)) dirty.insert(indexOf(*d));
    }
    // Replaced even when no key differs, since the key covers only person, date and rule. The
    // index follows before any cell is made, because breaksOf answers from it.
    derived_.breaks = fresh;
    indexBreaks();
    if (dirty.isEmpty()) return false;
    changedLines_.clear();
    rebuildCells({}, {}, dirty);
    return true;
}

// An empty list means that no roster changed, while no list at all means it can't be told and asks
// for a full build.
std::optional<QList<const SyncRecord*>> RosterBoardModel::changedRosters(const RecordChanges* changes)
{
    QList<const SyncRecord*> changed;
    if (!changes) {
        if (!stampsKnown_) return std::nullopt;
        const QHash<QString, quint64> stamps = rosterStamps();
        for (const QString& type : roster_board_model::stagedRosterTypes())
            for (const SyncRecord* rec : lookup_.ofType(type)) {
                const auto old = derived_.stamps.constFind(rec->id);
                if (old == derived_.stamps.constEnd() || *old != stamps.value(rec->id)) changed.append(rec);
            }
        derived_.stamps = stamps;
        return changed;
    }
    QSet<QString> met;
    for (const QString& id : changes->ids) {
        const SyncRecord* rec = lookup_.get(id);
        // Notices of other types are passed over here; those that matter to the board have already
        // gone into the fingerprint.
        if (!rec || !roster_board_model::stagedRosterTypes().contains(rec->type)) continue;
        met.insert(rec->type);
        changed.append(rec);
        if (stampsKnown_) derived_.stamps.insert(rec->id, roster_board_model::recordStamp(*rec));
    }
    // A roster type touched by no record found under it: a record left the store or its type,
    // or staging began or ended; where that showed on the board is not known any more.
    for (const QString& type : roster_board_model::stagedRosterTypes())
        if (changes->touches(type) && !met.contains(type)) return std::nullopt;
    return changed;
}

// Returns false, before touching anything, when only a full build will do. With a filter in the
// view a change could make a line busy or idle, and so alter the list of lines itself.
bool RosterBoardModel::update(const QList<const SyncRecord*>& changed)
{
    if (changed.isEmpty()) return true;
    if (!inputs_.view.isEmpty() || inputs_.reviewing) return false;
    if (!linesCover(changed)) return false;

    QSet<QString> dates;
    QSet<int> marked;
    markChangedLines(changed, dates, marked);
    for (auto it = derived_.availCache.begin(); it != derived_.availCache.end();) {
        bool drop = false;
        for (const QString& d : dates)
            if (it.key().endsWith(d)) drop = true;
        it = drop ? derived_.availCache.erase(it) : std::next(it);
    }
    markMovedHelicopters(changed, dates, marked);
    // heightOf must not meet the old lanes and heads, so they go before the heights are measured
    // again below.
    for (int i : marked) {
        derived_.lanesCache.remove(i);
        derived_.headCache.remove(i);
    }
    readEvents();
    // The rule breaks stay as they were until recomputeBreaks is called.
    derived_.breaksStale = true;
    for (int i : marked) derived_.heights[i] = heightOf(i);
    changedLines_ = marked;
    rebuildCells(marked, dates, {});
    return true;
}

// Whether the lines built hold every change: a new extra duty's activity, event kind or stay
// place needs new lines.
bool RosterBoardModel::linesCover(const QList<const SyncRecord*>& changed) const
{
    const QList<BoardLine>& lines = derived_.lines;
    QSet<QString> stayPlaces;
    QSet<QString> eventKinds;
    for (const BoardLine& l : lines) {
        if (l.kind == BoardLine::Kind::stay) stayPlaces.insert(l.placeId);
        if (l.kind == BoardLine::Kind::event) eventKinds.insert(l.eventKind);
    }
    for (const SyncRecord* rec : changed) {
        if (rec->type == QLatin1String("roster") && rec->flag("extra")) {
            const QString act = rec->str("activityId").value_or(QString());
            const bool known = std::any_of(lines.begin(), lines.end(), [&](const BoardLine& l) {
                return l.kind == BoardLine::Kind::shift && l.extra && l.activity && l.activity->id() == act;
            });
            if (!known) return false;
        } else if (rec->type == QLatin1String("rosterEvent")) {
            // A deleted event needs no line, so it never forces a full build. A line that has lost
            // its last event simply stays, empty, until the next one.
            if (!rec->isDeleted() && !eventKinds.contains(rec->str("kind").value_or(QString()))) return false;
        } else if (rec->type == QLatin1String("dayStatus")) {
            for (const auto& e : rec->fields())
                if (e.key.startsWith(u"s.") && e.value.v.is_string() && !stayPlaces.contains(textOf(e.value.v).value_or(QString())))
                    return false;
        }
    }
    return true;
}

// The lines and dates each changed record shows on.
void RosterBoardModel::markChangedLines(const QList<const SyncRecord*>& changed, QSet<QString>& dates, QSet<int>& marked) const
{
    const QList<BoardLine>& lines = derived_.lines;
    const auto markAvailAndStay = [&] {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].kind == BoardLine::Kind::avail || lines[i].kind == BoardLine::Kind::stay) marked.insert(i);
    };
    // Of the availability lines only the unassigned people follow the rosters; day states,
    // wishes and stays come from other records (rule warnings are recomputed on their own).
    const auto markUnassigned = [&] {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].kind == BoardLine::Kind::avail && lines[i].avail == Avail::unassigned) marked.insert(i);
    };
    for (const SyncRecord* rec : changed) {
        dates.insert(rec->str("date").value_or(QString()));
        if (rec->type == QLatin1String("roster")) {
            const QString act = rec->str("activityId").value_or(QString());
            const bool extra = rec->flag("extra");
            const Shift shift = parseShift(rec->str("shift").value_or(QString()));
            for (int i = 0; i < lines.size(); ++i) {
                const BoardLine& l = lines[i];
                if (l.kind != BoardLine::Kind::shift || !l.activity || l.activity->id() != act) continue;
                // An extra duty belongs to the activity's extra line whatever its shift; an
                // ordinary one to the line of its own shift.
                if (extra ? l.extra : (!l.extra && l.shift == shift)) marked.insert(i);
            }
            markUnassigned();
        } else if (rec->type == QLatin1String("teamRoster")) {
            const QString base = rec->str("baseId").value_or(QString());
            const auto category = tryParseRosterCategory(rec->str("category").value_or(QString()));
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].kind == BoardLine::Kind::team && lines[i].teamKey == base && category &&
                    lines[i].category == *category)
                    marked.insert(i);
            markUnassigned();
        } else if (rec->type == QLatin1String("rosterEvent")) {
            const QString kind = rec->str("kind").value_or(QString());
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].kind == BoardLine::Kind::event && lines[i].eventKind == kind) marked.insert(i);
        } else {
            markAvailAndStay();
        }
    }
}

// A roster change can move a helicopter's arrival to a later day of the window; only
// rosters that name a helicopter, or named one (a cleared field keeps its stamp), or that
// were removed, make or unmake moves.
void RosterBoardModel::markMovedHelicopters(const QList<const SyncRecord*>& changed, QSet<QString>& dates, QSet<int>& marked)
{
    const QList<BoardLine>& lines = derived_.lines;
    const bool rostersChanged = std::any_of(changed.begin(), changed.end(), [](const SyncRecord* rec) {
        return rec->type == QLatin1String("roster") && (rec->field(u"helicopterId") || rec->field(u"heliAt") || rec->isDeleted());
    });
    if (!rostersChanged || derived_.movesWindow.isEmpty()) return;
    // The old moves are copied before setMoves replaces them. Comparing both ways then finds moves
    // that changed or went, and those that are new.
    const QHash<QString, HeliMove> before = derived_.moves;
    setMoves(movesOfWindow());
    QSet<QString> keys;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (derived_.moves.value(it.key()) != *it) keys.insert(it.key());
    for (auto it = derived_.moves.cbegin(); it != derived_.moves.cend(); ++it)
        if (!before.contains(it.key())) keys.insert(it.key());
    for (const QString& key : keys) {
        const HeliMove m = before.contains(key) ? before.value(key) : derived_.moves.value(key);
        dates.insert(m.date);
        // The move is matched by shift alone, so the lines of that shift are marked for every
        // activity on the board.
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].kind == BoardLine::Kind::shift && !lines[i].extra && lines[i].shift == m.shift) marked.insert(i);
    }
}

// Remakes only cells already held. A cell is due when its day is in days or its line is in lines,
// except that the unassigned line is redone only around the changed dates.
void RosterBoardModel::rebuildCells(const QSet<int>& lines, const QSet<QString>& dates, const QSet<int>& days)
{
    QSet<int> nearDays;
    for (const QString& d : dates)
        if (const auto day = tryParseIsoDay(d)) {
            const int i = indexOf(*day);
            // The days on either side come along: a change on day 7 remakes days 6, 7 and 8 of the
            // unassigned line.
            nearDays.insert(i - 1);
            nearDays.insert(i);
            nearDays.insert(i + 1);
        }
    // The keys are gathered first, so the cells are not written to while they are being walked.
    QList<qint64> rebuild;
    for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
        const int line = static_cast<int>(it.key() / 1048576);
        const int day = static_cast<int>(it.key() % 1048576);
        bool again = days.contains(day);
        if (!again && lines.contains(line)) {
            const BoardLine& l = derived_.lines[line];
            again = !(l.kind == BoardLine::Kind::avail && l.avail == Avail::unassigned) || nearDays.contains(day);
        }
        if (again) rebuild.append(it.key());
    }
    for (qint64 k : rebuild) {
        cells_[k] = cell(static_cast<int>(k / 1048576), static_cast<int>(k % 1048576));
        repaint_.insert(k);
    }
}

// Hands the gathered keys over and leaves the set empty, so each key is given out once.
QSet<qint64> RosterBoardModel::takeRepaint()
{
    QSet<qint64> out;
    out.swap(repaint_);
    return out;
}

double RosterBoardModel::totalHeight() const
{
    double h = 0;
    for (double v : derived_.heights) h += v;
    return h;
}

double RosterBoardModel::lineTop(int line) const
{
    double top = 0;
    for (int i = 0; i < line && i < derived_.heights.size(); ++i) top += derived_.heights[i];
    return top;
}
