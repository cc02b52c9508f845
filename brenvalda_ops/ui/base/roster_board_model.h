#pragma once

// The roster board without a window: the day window and sizes, the build with the list of lines
// per tab (ui/base/roster_board_lines.cpp), the seats and availability lists
// (roster_board_people.cpp), the lanes and row heights (roster_board_rows.cpp), the content of
// every day cell (roster_board_cells.cpp) and the hit test with the tooltips
// (roster_board_hits.cpp). A build reads the records; a later build after a change to roster
// records keeps the derived data and recomputes only what the changed records touch.

#include "model/record_changes.h"
#include "model/record_lookup.h"
#include "roster/roster_events.h"
#include "roster/roster_moves.h"
#include "roster/roster_rules.h"
#include "ui/base/roster_board_types.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>

class RosterBoardModel {
public:
    static constexpr int kHeaderHeight = 34;
    static constexpr int kLane = 22;
    static constexpr double kDefaultDayWidth = 40;
    static constexpr double kMinDayWidth = 26;
    static constexpr double kMaxDayWidth = 120;
    static constexpr int kDaysBefore = 45;
    static constexpr int kDaysAfter = 120;
    static constexpr int kGrowBy = 90;

    // today and the back limit come from the caller's clock.
    RosterBoardModel(RecordLookup& lookup, QDate anchor, QDate today, QDate backLimit);

    RecordLookup& lookup() const { return lookup_; }

    // --- Day window ---
    QDate anchor() const { return anchor_; }
    QDate from() const { return from_; }
    int span() const { return span_; }
    bool unlocked() const { return unlocked_; }
    QDate today() const { return today_; }
    QString todayIso() const { return todayIso_; }
    QDate backLimit() const { return backLimit_; }
    QDate dayAt(int index) const { return from_.addDays(index); }
    QString dayIso(int index) const;
    int indexOf(const QDate& day) const { return static_cast<int>(from_.daysTo(day)); }
    const QStringList& days() const { return days_; }
    QDate startFor(const QDate& day) const;
    // The index of the day to show; a day outside the window makes a new window around it.
    int goTo(const QDate& day);
    // Days added before the window.
    void growLeft(int days);
    void growRight(int days);
    // The lock lifted: 90 more days before the window.
    void unlock();
    void setToday(QDate today, QDate backLimit);

    // --- Sizes ---
    double dayWidth() const { return dayWidth_; }
    double labelWidth() const { return labelWidth_; }
    double gutter() const { return gutter_; }
    std::optional<double> chosenDayWidth() const { return chosenDayWidth_; }
    void setChosenDayWidth(std::optional<double> width);
    // Margins, label column and day width for the page's width.
    void size(double width);
    bool compact() const { return dayWidth_ < 60; }
    // The day width after zooming by the factor and the horizontal offset that keeps the day
    // under the focus in place; nullopt when the width does not change.
    std::optional<double> zoomBy(double factor, double focus, double offset);

    // --- Build ---
    // Reads the records and the inputs; rebuilds in full when the fingerprint changed, else
    // brings the derived data up to date for the changed roster records. Given the store's
    // change notices since the last build, only the records they name are read again, so that
    // a change costs the same however many years are stored; without them every roster record
    // is compared.
    void build(const BoardInputs& inputs, const RecordChanges* changes = nullptr);
    const BoardInputs& inputs() const { return inputs_; }
    int fullBuilds() const { return fullBuilds_; }
    const QList<BoardLine>& lines() const { return derived_.lines; }
    const QList<double>& heights() const { return derived_.heights; }
    double totalHeight() const;
    double lineTop(int line) const;
    const QList<RuleBreak>& breaks() const { return derived_.breaks; }
    // The helicopter moves of the window, in order; none on a tab without helicopters.
    QList<HeliMove> moves();
    QList<RuleBreak> breaksOf(const QString& personId, const QString& date) const;
    const std::optional<RosterDraft>& draft() const { return draft_; }
    const QSet<QString>& draftDuties() const { return draftDuties_; }
    // Rule warnings again, after a change; the days whose warnings changed are rebuilt.
    // False when nothing changed.
    bool recomputeBreaks();
    bool breaksStale() const { return derived_.breaksStale; }
    // Lines of the last build whose cells were rebuilt, and of the last recompute.
    const QSet<int>& changedLines() const { return changedLines_; }

    // --- Seats, people, availability ---
    QList<Seat> seatsOn(int line, const QString& date);
    QList<Person> peopleOf(const BoardLine& line, const QString& date) const;
    QList<Person> proposedOf(const BoardLine& line, const QString& date) const;
    QList<Person> teamOf(const BoardLine& line, const QString& date) const;
    QList<Person> guestsOf(const QString& placeId, const QString& date) const;
    QStringList eventPeople(const RosterEvent& event) const;
    QList<Person> availAll(Avail avail, const QString& date) const;
    const QList<Person>& availOf(Avail avail, const QString& date);
    bool busy(const BoardLine& line);
    bool inTab(const Person& person) const;
    std::optional<RosterEvent> eventOf(const QString& kind, const QString& date) const;

    // --- Rows ---
    QList<TeamSlot> rolesOf(const BoardLine& line) const;
    bool laned(const BoardLine& line) const;
    int headLines(int line);
    double headHeight(int line);
    const QList<DayLanes>& lanes(int line);
    int laneCount(int line);
    double heightOf(int line);

    // --- Cells ---
    static qint64 cellKey(int line, int day) { return static_cast<qint64>(line) * 1048576 + day; }
    // The held content of a cell, built on first use.
    const CellContent& cachedCell(int line, int day);
    // A held cell rebuilt; nothing for a cell never built.
    void refreshCell(int line, int day);
    CellContent cell(int line, int day);
    int heldCells() const { return static_cast<int>(cells_.size()); }
    // Cells rebuilt since the caller last took them.
    QSet<qint64> takeRepaint();

    // --- Hit test (position from the grid's top left, scroll offsets given) ---
    std::optional<BoardHit> hit(QPointF position, double scrollX, double scrollY, BrushKind brush) const;
    // Any line and day, for drags and taps.
    std::optional<BoardHit> cellAt(QPointF position, double scrollX, double scrollY) const;
    // The chip under a position inside a cell.
    std::optional<CellChip> chipAt(int line, int day, double y);

    // --- Tooltips ---
    // The tooltip of what lies under a point of a cell (x from the cell's left, y from the
    // line's top), as the cell is painted; empty over nothing that has one.
    QString tipAt(int line, int day, QPointF at);
    // The hint of a line's label; empty for lines without one.
    QString labelHint(int line) const;

    // Marks drawn by the eraser of a running stroke: "<line>|<day>|<lane>".
    void setErasing(QSet<QString> keys) { erasing_ = std::move(keys); }

    // Guests made into people for their seats (kept so that the views stay valid).
    Person guestPerson(const RosterGuest& guest);

private:
    struct Derived {
        quint64 fingerprint = 0;
        QHash<QString, quint64> stamps;
        QList<BoardLine> lines;
        QList<RuleBreak> breaks;
        bool breaksStale = false;
        QList<RosterEvent> events;
        QHash<QString, RosterEvent> eventsByKey;
        QHash<QString, QList<Person>> availCache;
        QHash<int, QList<DayLanes>> lanesCache;
        QHash<int, int> headCache;
        QList<double> heights;
        // Helicopter moves arriving in the window: "<date>|<shift>|<helicopter>", for the window key.
        QString movesWindow;
        QHash<QString, HeliMove> moves;
        QList<HeliMove> moveList;  // the same, in their order
    };
    // The move by which the helicopter arrives for that shift, if it does.
    std::optional<HeliMove> arrivingMove(const QString& date, Shift shift, const QString& heliId);
    QList<HeliMove> movesOfWindow() const;
    void setMoves(QList<HeliMove> moves);
    void readMovesOfWindow();

    quint64 fingerprint(const BoardInputs& inputs, quint64 records) const;
    // The records the board's lines come from, by type; only the types the notice touches are
    // read again.
    quint64 recordsFingerprint(const RecordChanges* changes);
    QHash<QString, quint64> rosterStamps() const;
    // The roster records changed since the last build; nullopt when that cannot be told.
    std::optional<QList<const SyncRecord*>> changedRosters(const RecordChanges* changes);
    QList<BoardLine> buildLines();
    QSet<QString> activitiesWithExtras() const;
    void appendShiftLines(QList<BoardLine>& out) const;
    void appendEventLines(QList<BoardLine>& out) const;
    void appendStayLines(QList<BoardLine>& out) const;
    QList<BoardLine> busyLines(const QList<BoardLine>& shown);
    void readEvents();
    void indexBreaks();
    // Applies the changed records to a kept Derived; false when a full build is needed.
    bool update(const QList<const SyncRecord*>& changed);
    bool linesCover(const QList<const SyncRecord*>& changed) const;
    void markChangedLines(const QList<const SyncRecord*>& changed, QSet<QString>& dates, QSet<int>& marked) const;
    void markMovedHelicopters(const QList<const SyncRecord*>& changed, QSet<QString>& dates, QSet<int>& marked);
    void rebuildCells(const QSet<int>& lines, const QSet<QString>& dates, const QSet<int>& days);
    void windowChanged();
    QList<Person> filtered(const QList<Person>& people) const;
    bool passes(const Person& person) const;
    std::optional<Person> user(const QString& id) const;
    void faceChip(CellChip& chip, const Person& person, const class Roster* roster, const std::optional<DraftEntry>& proposed,
                  const QString& date) const;
    void laneChips(CellContent& content, int line, int day, const Roster* roster);
    // The steps of cell(), one kind of line each.
    void extraDutiesCell(CellContent& c, const BoardLine& line, const QString& date);
    void shiftCell(CellContent& c, int index, int day, const BoardLine& line, const QString& date);
    std::optional<HeliMove> arrivingMoveFor(const class Roster& roster, const BoardLine& line, const QString& date);
    void eventCell(CellContent& c, const BoardLine& line, const QString& date);
    void availCell(CellContent& c, int index, int day, const BoardLine& line, const QString& date);
    void unassignedCell(CellContent& c, const QString& date);

    // The people with their categories and day wishes, read once per full build.
    const DayStatusLookups::UnassignedPeople& staff() const;

    RecordLookup& lookup_;
    mutable std::shared_ptr<const DayStatusLookups::UnassignedPeople> staff_;
    // Whether a person belongs to the tab, by id, until the next full build.
    mutable QHash<QString, bool> inTab_;
    QDate anchor_;
    QDate from_;
    int span_ = 0;
    bool unlocked_ = false;
    QDate today_;
    QString todayIso_;
    QDate backLimit_;
    QStringList days_;

    double dayWidth_ = kDefaultDayWidth;
    double labelWidth_ = 120;
    double gutter_ = 0;
    std::optional<double> chosenDayWidth_;

    BoardInputs inputs_;
    bool built_ = false;
    // derived_.stamps holds every roster record (builds without notices compare them).
    bool stampsKnown_ = false;
    QList<quint64> typeHashes_;
    int fullBuilds_ = 0;
    Derived derived_;
    std::optional<RosterDraft> draft_;
    QSet<QString> draftDuties_;
    QHash<QString, QList<RuleBreak>> breaksByKey_;
    QHash<qint64, CellContent> cells_;
    QSet<qint64> repaint_;
    QSet<int> changedLines_;
    QSet<QString> erasing_;
    std::deque<SyncRecord> guestRecords_;
    QHash<QString, int> guestIndex_;
};
