#pragma once

// The pilot logbook of a person: lines generated from flights (logbook.h) merged with the
// entries people write, import or use to correct a generated line; their totals; the aircraft
// type rules; and who may see and write a logbook.

#include "model/entity.h"
#include "model/field_changes.h"
#include "model/helicopter.h"
#include "model/person.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <map>
#include <optional>
#include <utility>

class RecordLookup;
class LogbookRow;

enum class LogCategory { helicopter, aeroplane };
inline constexpr std::array allLogCategories{LogCategory::helicopter, LogCategory::aeroplane};
QString key(LogCategory category);
QString label(LogCategory category);
// aeroplane for "aeroplane", helicopter for anything else, none included.
LogCategory parseLogCategory(std::optional<QStringView> text);

// Whole minutes per column.
enum class LogColumn { total, spSe, spMe, multiPilot, pic, copilot, dual, instructor, examiner, night, ifr, xc, sim };
inline constexpr std::array allLogColumns{
    LogColumn::total, LogColumn::spSe,       LogColumn::spMe,     LogColumn::multiPilot, LogColumn::pic,
    LogColumn::copilot, LogColumn::dual,     LogColumn::instructor, LogColumn::examiner, LogColumn::night,
    LogColumn::ifr,   LogColumn::xc,         LogColumn::sim,
};
QString key(LogColumn column);
QString label(LogColumn column);
QString shortLabel(LogColumn column);

enum class LogCount { takeoffsDay, takeoffsNight, landingsDay, landingsNight };
inline constexpr std::array allLogCounts{LogCount::takeoffsDay, LogCount::takeoffsNight, LogCount::landingsDay,
                                         LogCount::landingsNight};
QString key(LogCount count);
QString label(LogCount count);

using LogMinutes = std::map<LogColumn, qint64>;
using LogCounts = std::map<LogCount, qint64>;

// A logbook entry (record type "logEntry"): a hand entry, an imported or detached line, or the
// correction ("edit") of one generated line.
class LogEntry : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("logEntry");

    // "flight" when absent; "simulator" or "edit".
    QString kind() const;
    bool isSimulator() const { return kind() == u"simulator"; }

    // "logEntry:" + person id + ":" + key.
    static QString newId(const QString& personId, const QString& key);
    // "logEntry:" + person id + ":edit:" + row key.
    static QString editId(const QString& personId, const QString& rowKey);
    // The text between "logEntry:" and the next ":" when that is not empty.
    static std::optional<QString> ownerOf(QStringView id);
    static QString minutesKey(LogColumn column) { return QStringLiteral("m.") + key(column); }
    static QString countKey(LogCount count) { return QStringLiteral("n.") + key(count); }
};

namespace LogbookLookups {

// Not deleted and of type "logEntry".
std::optional<LogEntry> logEntry(const RecordLookup& lookup, const std::optional<QString>& id);

} // namespace LogbookLookups

// One line of a logbook, built in memory.
struct LogbookLine {
    // "leg.<leg id>" or "log.<recording id>" for generated lines, the entry id otherwise.
    QString rowKey;
    // "ofp", "recorded", "manual", "simulator" or "imported".
    QString source;
    QString date;
    LogCategory category = LogCategory::helicopter;
    QString registration;
    QString aircraftType;
    QString from;
    QString to;
    QString blockOff;
    QString blockOn;
    QString takeoff;
    QString landing;
    QString picName;
    QString role;
    QString remarks;
    std::optional<QString> flightLogId;
    std::optional<QString> entryId;
    bool corrected = false;
    bool hidden = false;
    bool utc = false;
    std::optional<QString> detachedFrom;
    LogMinutes minutes;
    LogCounts counts;

    LogbookLine(QString date, QString rowKey, QString source)
        : rowKey(std::move(rowKey)), source(std::move(source)), date(std::move(date)) {}

    qint64 operator[](LogColumn column) const;
    qint64 count(LogCount count) const;
    qint64 landings() const { return count(LogCount::landingsDay) + count(LogCount::landingsNight); }
    bool isSimulator() const { return source == u"simulator"; }
    bool byHand() const { return source == u"manual" || source == u"simulator" || source == u"imported"; }
    // The first of pic, copilot, dual, instructor, examiner with minutes.
    std::optional<LogColumn> function() const;

    // The line of a hand, imported or simulator entry.
    static LogbookLine fromEntry(const LogEntry& entry);
    // Overlays the entry's values; what the entry lacks keeps the line's value.
    void apply(const LogEntry& entry);
    // The line of a generated row (logbook.cpp).
    static LogbookLine fromRow(const LogbookRow& row);
};

struct LogTotals {
    LogMinutes minutes;
    LogCounts counts;
    qint64 flights = 0;

    qint64 operator[](LogColumn column) const;
    qint64 count(LogCount count) const;
    qint64 landings() const { return count(LogCount::landingsDay) + count(LogCount::landingsNight); }
    // No flights and no minutes; counts are not looked at.
    bool isEmpty() const;
    // Hidden lines add nothing; simulator lines add no flight.
    void addLine(const LogbookLine& line);
    void addTotals(const LogTotals& other);
    static LogTotals of(const QList<LogbookLine>& lines);
};

// The totals a person brings from before the system (record "logOpening:<person id>").
class LogOpening : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("logOpening");

    // Every column and count present; numbers as stored or texts with a decimal comma, cut to
    // whole numbers; 0 for what is absent or does not read.
    LogTotals totals(LogCategory category) const;
    QString licence() const { return text("licence"); }
    QString asOf() const { return text("asOf"); }

    static QString idOf(const QString& personId) { return QStringLiteral("logOpening:") + personId; }
    static QString flightsKey(LogCategory category) { return key(category) + QStringLiteral(".flights"); }
};

namespace LogbookAircraft {

// The helicopter's own "engines", else its type's, when above 0; else 2 for a twin-engine
// model name; else none.
std::optional<int> engines(const std::optional<Helicopter>& helicopter);
// 2 for a twin-engine helicopter or aeroplane name, 1 for a single-engine one, else none.
std::optional<int> enginesOfType(const QString& text);
// The key grouping the lines of one aircraft type ("AW 139" and "aw-139" give "AW139").
QString typeKey(const QString& text);

} // namespace LogbookAircraft

struct LogLinesOptions {
    bool withHidden = false;
    // Only the lines made from flights (with their edits), none of the entries' own.
    bool generatedOnly = false;
};

// One person's logbook, worked out afresh from the store on every call.
class PersonLogbook
{
public:
    PersonLogbook(const RecordLookup& repo, QString personId) : repo_(repo), personId_(std::move(personId)) {}

    const QString& personId() const { return personId_; }
    // The person's entries: "userId" is the person, or, without "userId", the id names them.
    QList<LogEntry> entries() const;
    std::optional<LogOpening> opening() const;

    using LinesOptions = LogLinesOptions;
    // The lines dated from the first to the last day, both included, sorted by date, block-off
    // time (else take-off time) and row key.
    QList<LogbookLine> lines(const QString& first, const QString& last, const LinesOptions& options = {}) const;
    // From "1900-01-01" to today (the local day of now).
    QList<LogbookLine> all(const std::optional<QDateTime>& now = std::nullopt) const;
    // The opening of the category plus the lines of that category (all when not given).
    LogTotals totals(LogCategory category, const std::optional<QList<LogbookLine>>& lines = std::nullopt) const;
    // The aeroplane totals over the lines, opening included, are not empty.
    bool has(const QList<LogbookLine>& lines) const;

    // The id and fields of the entry that replaces a generated line.
    std::pair<QString, FieldChanges> detach(const LogbookLine& line) const;
    QString detachedId(const QString& rowKey) const;
    // The generated line of that day with that row key, no entry applied.
    std::optional<LogbookLine> appLine(const QString& day, const QString& rowKey) const;

private:
    const RecordLookup& repo_;
    QString personId_;
};

// The logbook's order: by date, block-off time (else take-off time) and row key.
bool inBookOrder(const LogbookLine& a, const LogbookLine& b);
void sortInBookOrder(QList<LogbookLine>& lines);

namespace LogbookRules {

// The person themself, or a holder of the right to see every logbook.
bool canSee(const Person& viewer, const QString& personId);
// Everyone's logbooks, and the records that name no owner: the holders of that right.
bool canSeeAll(const Person& viewer);
// The person themself, or someone who may manage people: seeing every logbook alone does not
// let anyone write into another person's legal record.
bool canWrite(const Person& viewer, const QString& personId);

} // namespace LogbookRules
