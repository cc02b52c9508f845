#pragma once

// The values the roster board is made of: its tabs and availability lines, the lines of the
// board, the seats of a day, what a day cell shows and where a point falls, and the inputs of
// a build (ui/base/roster_board_model.h builds them from the records).

#include "line/line_plan.h"
#include "model/activity.h"
#include "model/person.h"
#include "model/roles.h"
#include "model/shift.h"
#include "roster/heli_tag.h"
#include "roster/roster_planner.h"
#include "roster/unassigned_people.h"
#include "ui/base/roster_view.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

// The board's tabs, in tab order.
enum class RosterPart { overview, flightCrew, medical, maintenance, helicopter, office };
inline constexpr std::array allRosterParts{RosterPart::overview,    RosterPart::flightCrew, RosterPart::medical,
                                           RosterPart::maintenance, RosterPart::helicopter, RosterPart::office};
QString key(RosterPart part);
QString label(RosterPart part);
QString icon(RosterPart part);
std::optional<RosterPart> tryParseRosterPart(QStringView key);

namespace RosterParts {
QList<RosterCategory> categories(RosterPart part);
bool shifts(RosterPart part);
bool helicopters(RosterPart part);
// The team slots the brush offers, in order.
QList<TeamSlot> slots(RosterPart part);
} // namespace RosterParts

// The availability lines, in line order.
enum class Avail { off, mustOff, preferOff, standby, travelling, unassigned, maintenance };
inline constexpr std::array allAvails{Avail::off,        Avail::mustOff,    Avail::preferOff,  Avail::standby,
                                      Avail::travelling, Avail::unassigned, Avail::maintenance};
QString key(Avail avail);
QString label(Avail avail);
QString icon(Avail avail);

enum class DayState;
std::optional<DayState> stateOf(Avail avail);

// One row of the board.
struct BoardLine {
    enum class Kind { baseHeading, textHeading, shift, team, event, stay, avail };
    Kind kind = Kind::textHeading;
    QString text;                      // a text heading; the title of a team line
    QString baseId;                    // a base heading
    std::optional<Activity> activity;  // a shift line
    Shift shift = Shift::day;
    bool extra = false;                // the line of the activity's extra duties
    RosterCategory category = RosterCategory::flightCrew; // a team line
    QString teamKey;                   // a base id, "office:operations" or "office:safety"
    QString eventKind;
    QString placeId;                   // a stay line; empty for the placeholder
    Avail avail = Avail::off;

    bool isHeading() const { return kind == Kind::baseHeading || kind == Kind::textHeading; }
    bool isShift() const { return kind == Kind::shift && !extra; }
    // "base:<id>" for a base heading, the text for a text heading.
    QString sectionKey() const;
    // "avail:<name>" for an availability line.
    QString availKey() const;
};

// One person on a line on a day: rostered, or proposed by the auto-roster draft.
struct Seat {
    Person person;
    std::optional<DraftEntry> proposal;
    std::optional<TeamSlot> slot;

    QString key() const { return proposal ? QStringLiteral("draft:") + person.id() : person.id(); }
};

// The lanes of one day: an empty lane or one seat each.
using DayLanes = QList<std::optional<Seat>>;

// The short code shown on a chip.
QString rosterCode(const Person& person);

// What a day cell shows, built once and kept until a change touches it.
struct CellChip {
    int lane = 0;                // the lane (or list row) from the top of the people area
    QString personId;
    QString seatKey;
    QString code;                // empty when the chip is a plain bar
    QString time;                // own hours as shown (">14:00", "08:00-12:00")
    bool phone = false;
    bool joinLeft = false;
    bool joinRight = false;
    bool proposed = false;
    bool erasing = false;        // marked by the eraser of the running stroke
    bool guest = false;
    quint32 colour = 0;
    QStringList breaks;          // rule warnings of the person that day, as tooltip parts
    QString stay;                // where the person stays that night
    QString tip;                 // the person tip's label
    QStringList tipLines;        // the lines of the person tip's card
};

struct CellContent {
    bool heading = false;
    bool textHeading = false;
    bool today = false;
    bool weekend = false;
    bool past = false;
    std::optional<quint32> eventColour;  // background tint of an event day
    bool arrivingMove = false;
    QString headText;                    // event chip text
    std::optional<HeliTag> heliTag;      // the shift's helicopter tag in the head strip
    QString routeTip;                    // the shift flies a preset route: its mark's tooltip
    QList<LineTrip> lineTrips;           // the line trips the shift carries, in trip order
    bool followsLine = false;            // the shift's route is the one the line roster fed it
    QString headTip;
    QString groupsText;                  // the event's groups chip
    QString groupsTip;
    QList<CellChip> chips;
    QList<std::pair<int, QString>> texts; // rows of extra-duty labels
    QList<std::pair<int, HeliTag>> tags;  // rows of helicopters in maintenance
    QString count;                       // a folded availability line
    QString more;                        // "+n more" of the unassigned line
};

struct BoardHit {
    QString date;
    int day = 0;
    int line = 0;
    double y = 0;  // from the line's top
};

// What the brush can reach (by its kind) for the hit test.
enum class BrushKind { people, team, helicopter, event, flightPlan };
QString key(BrushKind kind);

struct BoardInputs {
    RosterPart tab = RosterPart::overview;
    RosterView view;
    QStringList closed;                  // folded section keys, in folding order
    QSet<PeopleGroup> unassignedFilter;
    bool editing = false;
    bool reviewing = false;
    bool planner = false;
    bool seesBreaks = false;             // rule warnings are computed (manageBases)
    std::optional<QString> brushEvent;   // the event kind of the event brush, when that is the brush
    bool brushOn = false;
};
