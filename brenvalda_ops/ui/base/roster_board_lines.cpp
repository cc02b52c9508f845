/*
 * Decides which lines the board has and in what order. buildLines puts the sections together from
 * the append methods, then drops the lines under folded headings, and last, when a person, group
 * or helicopter is chosen, keeps the busy lines only. The append methods read the window's days
 * and the events in derived_, so both must be filled before buildLines runs. A line's position in
 * the result is the index that heights, cells and hit tests use.
 */
#include "ui/base/roster_board_model.h"

#include "model/hangar.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/roster.h"
#include "travel/stay.h"

#include <algorithm>

namespace roster_board_lines {
namespace {

BoardLine headingLine(const QString& text)
{
    BoardLine l;
    l.kind = BoardLine::Kind::textHeading;
    l.text = text;
    return l;
}

BoardLine eventLine(const QString& kind)
{
    BoardLine l;
    l.kind = BoardLine::Kind::event;
    l.eventKind = kind;
    return l;
}

// The team keys here take the place a base id has on a maintenance line; markChangedLines compares
// them with a record's baseId to find the line again.
void appendOfficeLines(QList<BoardLine>& out)
{
    out.append(headingLine(QStringLiteral("Offices")));
    for (const auto& [key, title] : {std::pair{"office:operations", "Operations office"}, std::pair{"office:safety", "Safety office"}}) {
        BoardLine l;
        l.kind = BoardLine::Kind::team;
        l.category = RosterCategory::office;
        l.teamKey = QString::fromLatin1(key);
        l.text = QString::fromLatin1(title);
        out.append(l);
    }
}

} // namespace
} // namespace roster_board_lines


// --- Lines -----------------------------------------------------------------------------------

QList<BoardLine> RosterBoardModel::buildLines()
{
    const RosterPart tab = inputs_.tab;
    QList<BoardLine> out;
    // The offices open the office tab but close the shift part of the overview, hence the two
    // separate calls around the shifts.
    if (tab == RosterPart::office) roster_board_lines::appendOfficeLines(out);
    if (RosterParts::shifts(tab)) appendShiftLines(out);
    if (tab == RosterPart::overview) roster_board_lines::appendOfficeLines(out);
    // A review shows neither events, availability nor stays, and a tab that has produced no lines
    // so far gets none of them either.
    if (!inputs_.reviewing && !out.isEmpty()) {
        appendEventLines(out);
        out.append(roster_board_lines::headingLine(QStringLiteral("Availability")));
        for (Avail a : allAvails) {
            // The helicopter tab takes the maintenance line and nothing else from this list; every
            // other tab takes all but that one.
            if ((tab == RosterPart::helicopter) != (a == Avail::maintenance)) continue;
            BoardLine l;
            l.kind = BoardLine::Kind::avail;
            l.avail = a;
            out.append(l);
        }
        appendStayLines(out);
    }

    // Folding: a folded heading stays, its lines go.
    QList<BoardLine> shown;
    bool folded = false;
    for (const BoardLine& l : out) {
        if (l.isHeading()) {
            // The flag holds until the next heading, so one folded heading hides everything up to
            // there. The heading itself stays and can be opened again.
            folded = inputs_.closed.contains(l.sectionKey());
            shown.append(l);
        } else if (!folded) {
            shown.append(l);
        }
    }

    const RosterView& view = inputs_.view;
    // The base choice is not asked for here, because appendShiftLines has already left out the
    // bases it hides.
    if (!view.personId && !view.group && !view.heliId) return shown;
    return busyLines(shown);
}

// Activities with an extra duty somewhere in the window, in one pass.
QSet<QString> RosterBoardModel::activitiesWithExtras() const
{
    static const RecordIndexSpec& rostersByDate = RecordIndexSpec::field(Roster::recordType, QStringLiteral("date"));
    QSet<QString> withExtras;
    for (const SyncRecord* rec : lookup_.indexedIn(rostersByDate, days_.first(), days_.last())) {
        if (rec->isDeleted() || !rec->flag("extra")) continue;
        const QString date = rec->str("date").value_or(QString());
        // The dates are compared as text, which works because ISO days sort in calendar order. A
        // record without a date reads as empty, sorts before the first day and is left out.
        if (date >= days_.first() && date <= days_.last()) withExtras.insert(rec->str("activityId").value_or(QString()));
    }
    return withExtras;
}

// Each base the view shows, with a line per activity and shift, the extra duties and, on the
// maintenance tab, the base's maintenance.
void RosterBoardModel::appendShiftLines(QList<BoardLine>& out) const
{
    const QSet<QString> withExtras = activitiesWithExtras();
    for (const Base& base : Lookups::bases(lookup_)) {
        if (!inputs_.view.showsBase(base.id())) continue;
        const QList<Activity> activities = Lookups::activities(lookup_, {.baseId = base.id()});
        // A base without activities gets no heading, and on the maintenance tab no maintenance
        // line either.
        if (activities.isEmpty()) continue;
        BoardLine h;
        h.kind = BoardLine::Kind::baseHeading;
        h.baseId = base.id();
        h.text = base.name();
        out.append(h);
        for (const Activity& a : activities) {
            for (Shift s : a.shifts()) {
                BoardLine l;
                l.kind = BoardLine::Kind::shift;
                l.activity = a;
                l.shift = s;
                out.append(l);
            }
            if (withExtras.contains(a.id())) {
                BoardLine l;
                l.kind = BoardLine::Kind::shift;
                l.activity = a;
                // The shift has no say on an extra line: markChangedLines finds it by the activity
                // and the extra flag, so one line takes the extra duties of all shifts.
                l.shift = Shift::day;
                l.extra = true;
                out.append(l);
            }
        }
        if (inputs_.tab == RosterPart::maintenance) {
            BoardLine l;
            l.kind = BoardLine::Kind::team;
            l.category = RosterCategory::maintenance;
            l.teamKey = base.id();
            l.text = QStringLiteral("Base maintenance");
            out.append(l);
        }
    }
}

// The meetings first, then the other event kinds by name, the simulators and the aircraft.
void RosterBoardModel::appendEventLines(QList<BoardLine>& out) const
{
    out.append(roster_board_lines::headingLine(QStringLiteral("Events")));
    out.append(roster_board_lines::eventLine(QStringLiteral("meeting")));
    QSet<QString> kinds;
    for (const RosterEvent& e : derived_.events) kinds.insert(e.kind());
    // The kind on the brush gets a line even when the window holds no such event yet, so there is
    // somewhere to paint it.
    if (inputs_.brushEvent) kinds.insert(*inputs_.brushEvent);
    QList<std::pair<QString, QString>> named;
    for (const QString& k : kinds)
        if (k != QLatin1String("meeting") && !RosterEventKind::isHangar(k) && !k.isEmpty())
            named.append({RosterEventLookups::eventName(lookup_, k), k});
    // The set gives its kinds in no fixed order. Sorting by name, then by key where names are
    // equal, keeps the lines in the same place from build to build.
    std::sort(named.begin(), named.end());
    for (const auto& [name, k] : named) out.append(roster_board_lines::eventLine(k));

    out.append(roster_board_lines::headingLine(QStringLiteral("Simulators")));
    for (const Simulator& s : HangarLookups::simulators(lookup_)) out.append(roster_board_lines::eventLine(RosterEventKind::simulator(s.id())));
    const QList<Aircraft> aircraft = HangarLookups::aircraftList(lookup_);
    if (!aircraft.isEmpty()) {
        out.append(roster_board_lines::headingLine(QStringLiteral("Aircraft")));
        for (const Aircraft& a : aircraft) out.append(roster_board_lines::eventLine(RosterEventKind::aircraft(a.id())));
    }
}

// A line per place someone stays at in the window, by name; one empty line when there is none.
void RosterBoardModel::appendStayLines(QList<BoardLine>& out) const
{
    out.append(roster_board_lines::headingLine(QStringLiteral("Stay")));
    // Keyed by place id, so two places that share a name still get a line each.
    QHash<QString, QString> places;
    for (const QString& day : days_) {
        const SyncRecord* rec = lookup_.get(Ids::dayStatus(day));
        if (!rec || rec->isDeleted()) continue;
        for (const auto& e : rec->fields()) {
            if (!e.key.startsWith(u"s.") || !e.value.v.is_string()) continue;
            const QString id = textOf(e.value.v).value_or(QString());
            if (places.contains(id)) continue;
            if (const auto place = StayLookups::stayPlace(lookup_, id)) places.insert(id, place->name);
        }
    }
    QList<std::pair<QString, QString>> sorted;
    for (auto it = places.cbegin(); it != places.cend(); ++it) sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end());
    // The line without a place id is the one labelHint recognises and explains.
    if (sorted.isEmpty()) sorted.append({QString(), QString()});
    for (const auto& [name, id] : sorted) {
        BoardLine l;
        l.kind = BoardLine::Kind::stay;
        l.placeId = id;
        l.text = name;
        out.append(l);
    }
}

// With a person, group or helicopter chosen: the busy lines, and the headings of sections that
// keep a line or are folded.
QList<BoardLine> RosterBoardModel::busyLines(const QList<BoardLine>& shown)
{
    QList<BoardLine> kept;
    int headingAt = -1;
    bool headingFolded = false;
    bool sectionBusy = false;
    // A heading that is dropped has no kept line after it, so it is the last entry of kept and
    // removing it moves nothing else.
    const auto closeSection = [&] {
        if (headingAt >= 0 && !headingFolded && !sectionBusy) kept.removeAt(headingAt);
    };
    for (const BoardLine& l : shown) {
        if (l.isHeading()) {
            closeSection();
            headingAt = static_cast<int>(kept.size());
            headingFolded = inputs_.closed.contains(l.sectionKey());
            sectionBusy = false;
            kept.append(l);
        } else if (busy(l)) {
            sectionBusy = true;
            kept.append(l);
        }
    }
    // No heading follows the last section, so it has to be closed here.
    closeSection();
    return kept;
}
