/*
 * Builds a person's logbook by merging stored log entries with the rows that Logbook generates
 * from flights, and adds the result up. PersonLogbook::lines() is the centre: it sorts the entries
 * into corrections, replacements and lines of their own, then passes the generated rows through
 * the first two and orders the result. LogbookLine::apply() copies the fields of an entry onto a
 * line, and LogTotals sums lines on top of the opening totals. The link between an entry and a
 * generated line is the row key, and the person comes from "userId" or from the entry's id.
 * Nothing is kept between calls.
 */
#include "logbook/logbook_entries.h"

#include "logbook/logbook.h"
#include "model/enum_table.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using EnumTable::row;

namespace {

struct CategoryRow {
    const char* key;
    const char* label;
};
// Indexed by row() of the enum value, so the rows must stay in the order of the enumerators. The
// keys are also part of the field names LogOpening reads.
constexpr CategoryRow logbookEntriesCategoryRows[] = {{"helicopter", "Helicopter"}, {"aeroplane", "Aeroplane"}};

struct ColumnRow {
    const char* key;
    const char* label;
    const char* shortLabel;
};
// In the order of LogColumn. The first text becomes a stored field name through minutesKey(), such
// as "m.pic", so changing it would cut existing records off from their values.
constexpr ColumnRow columnRows[] = {
    {"total", "Total", "TOTAL"},
    {"spSe", "Single-pilot SE", "SP SE"},
    {"spMe", "Single-pilot ME", "SP ME"},
    {"multiPilot", "Multi-pilot", "MULTI-PILOT"},
    {"pic", "PIC", "PIC"},
    {"copilot", "Co-pilot", "SIC"},
    {"dual", "Dual", "DUAL"},
    {"instructor", "Instructor", "INSTR"},
    {"examiner", "Examiner", "EXM"},
    {"night", "Night", "NIGHT"},
    {"ifr", "IFR", "IFR"},
    {"xc", "Cross country", "XC"},
    {"sim", "Simulator", "SIM"},
};

struct CountRow {
    const char* key;
    const char* label;
};
// In the order of LogCount; countKey() turns the keys into stored field names such as
// "n.landingsDay".
constexpr CountRow countRows[] = {
    {"takeoffsDay", "Day take-offs"},
    {"takeoffsNight", "Night take-offs"},
    {"landingsDay", "Day landings"},
    {"landingsNight", "Night landings"},
};

// A missing key reads as 0 and is not inserted, so a line's maps need to hold only the values that
// were set.
template <typename K>
qint64 valueIn(const std::map<K, qint64>& map, K k)
{
    const auto it = map.find(k);
    return it == map.end() ? 0 : it->second;
}

} // namespace

QString key(LogCategory category) { return QString::fromLatin1(logbookEntriesCategoryRows[row(category)].key); }
QString label(LogCategory category) { return QString::fromLatin1(logbookEntriesCategoryRows[row(category)].label); }

LogCategory parseLogCategory(std::optional<QStringView> text)
{
    // The match is exact, case included: "Aeroplane" gives helicopter.
    return text && *text == u"aeroplane" ? LogCategory::aeroplane : LogCategory::helicopter;
}

QString key(LogColumn column) { return QString::fromLatin1(columnRows[row(column)].key); }
QString label(LogColumn column) { return QString::fromLatin1(columnRows[row(column)].label); }
QString shortLabel(LogColumn column) { return QString::fromLatin1(columnRows[row(column)].shortLabel); }

QString key(LogCount count) { return QString::fromLatin1(countRows[row(count)].key); }
QString label(LogCount count) { return QString::fromLatin1(countRows[row(count)].label); }

// ---- LogEntry

QString LogEntry::kind() const { return record().str("kind").value_or(QStringLiteral("flight")); }

QString LogEntry::newId(const QString& personId, const QString& key)
{
    return QStringLiteral("logEntry:") + personId + u':' + key;
}

QString LogEntry::editId(const QString& personId, const QString& rowKey)
{
    // ownerOf() cuts at the first colon after the prefix, so "logEntry:p1:edit:leg.7" leads back
    // to "p1". This holds only for person ids without a colon.
    return QStringLiteral("logEntry:") + personId + QStringLiteral(":edit:") + rowKey;
}

std::optional<QString> LogEntry::ownerOf(QStringView id)
{
    static constexpr QStringView prefix = u"logEntry:";
    if (!id.startsWith(prefix)) return std::nullopt;
    const QStringView rest = id.mid(prefix.size());
    const qsizetype colon = rest.indexOf(u':');
    // -1 means no second colon, as in "logEntry:p1", and 0 an empty owner, as in "logEntry::x";
    // neither names anyone.
    if (colon <= 0) return std::nullopt;
    return rest.left(colon).toString();
}

std::optional<LogEntry> LogbookLookups::logEntry(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* rec = lookup.get(*id);
    // The id alone proves nothing about the record behind it, so a record of another type is
    // turned away before it is wrapped as a LogEntry.
    if (!rec || rec->isDeleted() || rec->type != LogEntry::recordType) return std::nullopt;
    return LogEntry(*rec);
}

// ---- LogbookLine

qint64 LogbookLine::operator[](LogColumn column) const { return valueIn(minutes, column); }
qint64 LogbookLine::count(LogCount c) const { return valueIn(counts, c); }

std::optional<LogColumn> LogbookLine::function() const
{
    // The order of this list settles ties: a line with 60 minutes of both pic and instructor gives
    // pic.
    for (LogColumn c : {LogColumn::pic, LogColumn::copilot, LogColumn::dual, LogColumn::instructor, LogColumn::examiner})
        if ((*this)[c] > 0) return c;
    return std::nullopt;
}

LogbookLine LogbookLine::fromEntry(const LogEntry& entry)
{
    const SyncRecord& rec = entry.record();
    QString source = QStringLiteral("manual");
    // The kind is tested first, so an imported simulator session counts as "simulator" and adds no
    // flight to the totals.
    if (entry.kind() == u"simulator") source = QStringLiteral("simulator");
    else if (!rec.str("imported").value_or(QString()).isEmpty()) source = QStringLiteral("imported");

    LogbookLine line(rec.str("date").value_or(QString()), entry.id(), source);
    line.entryId = entry.id();
    line.apply(entry);
    const QString rowKey = rec.str("rowKey").value_or(QString());
    // Remembers which generated line this entry stands in for; the line's own rowKey remains the
    // entry id.
    if (entry.kind() != u"edit" && !rowKey.isEmpty()) line.detachedFrom = rowKey;
    return line;
}

// Serves two cases: filling a new line in fromEntry() and correcting a generated one in lines().
// The source, row key, role, take-off and landing times are not touched, so a corrected line keeps
// those of its flight.
void LogbookLine::apply(const LogEntry& entry)
{
    const SyncRecord& rec = entry.record();
    const auto overlay = [&rec](const char* field, QString& target) {
        // Presence decides, not content: an empty text that is present replaces the line's value,
        // which is how a correction can clear a field.
        if (auto value = rec.str(field)) target = std::move(*value);
    };
    overlay("date", date);
    if (const auto c = rec.str("category")) category = parseLogCategory(*c);
    overlay("registration", registration);
    // "simType" is read only when there is no "aircraftType", so the latter wins if both are
    // stored.
    if (auto type = rec.str("aircraftType")) aircraftType = std::move(*type);
    else overlay("simType", aircraftType);
    overlay("from", from);
    overlay("to", to);
    overlay("blockOff", blockOff);
    overlay("blockOn", blockOn);
    overlay("picName", picName);
    overlay("remarks", remarks);
    // Can only switch the mark on; an entry without "tz" leaves a line that is already in UTC as
    // it is.
    if (rec.str("tz") == u"utc") utc = true;
    // A stored 0 is a value too: on a line with 30 night minutes, "m.night" of 0 gives 0, while an
    // entry without that field leaves 30.
    for (LogColumn c : allLogColumns)
        if (const auto n = rec.whole(LogEntry::minutesKey(c))) minutes[c] = *n;
    for (LogCount c : allLogCounts)
        if (const auto n = rec.whole(LogEntry::countKey(c))) counts[c] = *n;
    // Only a correction may mark or hide a line. For other kinds fromEntry() has already set
    // entryId.
    if (entry.kind() == u"edit") {
        corrected = true;
        hidden = rec.flag("hidden");
        entryId = entry.id();
    }
}

// ---- LogTotals

qint64 LogTotals::operator[](LogColumn column) const { return valueIn(minutes, column); }
qint64 LogTotals::count(LogCount c) const { return valueIn(counts, c); }

bool LogTotals::isEmpty() const
{
    // Looks at the values and not at the size of the map, since LogOpening::totals() writes a 0
    // for each column it finds nothing for.
    return flights == 0 && std::all_of(minutes.begin(), minutes.end(), [](const auto& m) { return m.second == 0; });
}

void LogTotals::addLine(const LogbookLine& line)
{
    if (line.hidden) return;
    for (const auto& [column, value] : line.minutes) minutes[column] += value;
    for (const auto& [c, value] : line.counts) counts[c] += value;
    if (!line.isSimulator()) ++flights;
}

void LogTotals::addTotals(const LogTotals& other)
{
    for (const auto& [column, value] : other.minutes) minutes[column] += value;
    for (const auto& [c, value] : other.counts) counts[c] += value;
    flights += other.flights;
}

LogTotals LogTotals::of(const QList<LogbookLine>& lines)
{
    LogTotals totals;
    for (const LogbookLine& line : lines) totals.addLine(line);
    return totals;
}

// ---- LogOpening

LogTotals LogOpening::totals(LogCategory category) const
{
    // For aeroplane the fields read are "aeroplane.m.pic", "aeroplane.n.landingsDay",
    // "aeroplane.flights" and so on, which lets one record hold both categories.
    const QString prefix = key(category) + u'.';
    LogTotals out;
    for (LogColumn c : allLogColumns) out.minutes[c] = record().whole(prefix + QStringLiteral("m.") + key(c)).value_or(0);
    for (LogCount c : allLogCounts) out.counts[c] = record().whole(prefix + QStringLiteral("n.") + key(c)).value_or(0);
    out.flights = record().whole(flightsKey(category)).value_or(0);
    return out;
}

// ---- LogbookAircraft

namespace {

QRegularExpression caseless(const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// Each pattern is compiled once.
const QRegularExpression twinHelicopters = caseless(
    QStringLiteral(R"(\b(A[W]?1[0-9]9|AW1[0-9]9|AW109|A109|AW189|AW101|E?C ?135|E?C ?145|H ?135|H ?145|H ?160|)"
                   R"(H ?175|BK ?117|S-?76|S-?92|Bell ?412|Bell ?429))"));
const QRegularExpression singleEngine = caseless(
    QStringLiteral(R"((P-?200[28]|\bRV-?\d|DR-?40|\bC-?1[5-8]\d|F-?A?150|Skyhawk|PA-?28|SR-?2[02]|DA-?[24]0|)"
                   R"(Cabri|G-?2CA|\bR-?(22|44|66)\b|AS-?350|H-?125|EC-?120|Bell ?(206|407|505)))"));
const QRegularExpression twinAeroplanes = caseless(
    QStringLiteral(R"((DA-?42|DA-?62|PA-?34|Seneca|P-?2006|P-?68|Baron|BE-?58|C-?310|C-?340|King ?Air|P\.?180|Avanti))"));
// Covers "AW-139", which the helicopter pattern does not match because it allows no dash after
// "AW".
const QRegularExpression awDashed = caseless(QStringLiteral("AW-1[0-9]9"));

// One to four letters, an optional dash or space, then one to four digits with an optional letter.
// The separator lies outside both captures, so joining them drops it.
const QRegularExpression& typeWord()
{
    static const QRegularExpression re(QStringLiteral(R"(\b([A-Za-z]{1,4})[- ]?(\d{1,4}[A-Za-z]?)\b)"));
    return re;
}

} // namespace

std::optional<int> LogbookAircraft::engines(const std::optional<Helicopter>& helicopter)
{
    if (!helicopter) return std::nullopt;
    std::optional<double> stored;
    // A helicopter that has the field is judged by it alone: with its own value at 0 and its
    // type's at 2, the type is not asked and the model name decides.
    if (helicopter->record().has("engines")) stored = helicopter->record().real("engines");
    else if (helicopter->type()) stored = helicopter->type()->record().real("engines");
    if (stored && *stored > 0) return static_cast<int>(*stored);
    if (twinHelicopters.match(helicopter->model()).hasMatch()) return 2;
    // An unlisted model stays unknown and is not taken for a single; the single-engine pattern is
    // not tried here.
    return std::nullopt;
}

std::optional<int> LogbookAircraft::enginesOfType(const QString& text)
{
    // The twin patterns go first, so a text that also matches the single-engine one gives 2.
    if (twinHelicopters.match(text).hasMatch() || twinAeroplanes.match(text).hasMatch()
        || awDashed.match(text).hasMatch())
        return 2;
    if (singleEngine.match(text).hasMatch()) return 1;
    return std::nullopt;
}

QString LogbookAircraft::typeKey(const QString& text)
{
    QString key;
    auto it = typeWord().globalMatch(text);
    // Each match overwrites the one before, so the last one makes the key: "PA-28-161" gives
    // "PA28" and "EC 135 (H135)" gives "H135".
    while (it.hasNext()) {
        const auto m = it.next();
        key = m.captured(1) + m.captured(2);
    }
    // For names without such a word, the ASCII letters and digits are joined: "Skyhawk" gives
    // "SKYHAWK". A text with neither gives an empty key.
    if (key.isEmpty())
        for (QChar c : text)
            if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) key += c;
    return key.toUpper();
}

// ---- PersonLogbook

namespace {

// Log entries by their owner: "userId", else the owner their id names.
const RecordIndexSpec& logEntriesByOwner()
{
    static const RecordIndexSpec spec(LogEntry::recordType, {"userId"}, [](const SyncRecord& rec, std::vector<std::string>& keys) {
        // Once "userId" is present it alone decides, even if it holds no text; the id is asked
        // only when the field is absent. ownedEntries() must apply the same rule, or it would drop
        // entries found here.
        const std::optional<QString> owner = rec.has("userId") ? rec.str("userId") : LogEntry::ownerOf(rec.id);
        if (owner) keys.push_back(owner->toStdString());
    });
    return spec;
}

// Of those, the edits and the ones tied to a recorded flight's line: the lines made from
// flights need only these, not the thousands an import may have written.
const RecordIndexSpec& rowEntriesByOwner()
{
    static const RecordIndexSpec spec(LogEntry::recordType, {"userId", "rowKey", "kind"}, [](const SyncRecord& rec, std::vector<std::string>& keys) {
        // An edit is kept even without a row key; other kinds need one, which marks them as
        // replacing a generated line.
        if (rec.str("rowKey").value_or(QString()).isEmpty() && rec.str("kind").value_or(QString()) != u"edit") return;
        const std::optional<QString> owner = rec.has("userId") ? rec.str("userId") : LogEntry::ownerOf(rec.id);
        if (owner) keys.push_back(owner->toStdString());
    });
    return spec;
}

QList<LogEntry> ownedEntries(const RecordLookup& repo, const RecordIndexSpec& index, const QString& personId)
{
    QList<LogEntry> out;
    for (const SyncRecord* rec : repo.indexed(index, personId)) {
        if (rec->isDeleted()) continue;
        // The owner is worked out again from the record itself, so an entry comes out only if it
        // belongs to this person by its present fields.
        const std::optional<QString> owner = rec->has("userId") ? rec->str("userId") : LogEntry::ownerOf(rec->id);
        if (owner == personId) out.append(LogEntry(*rec));
    }
    return out;
}

} // namespace

QList<LogEntry> PersonLogbook::entries() const { return ownedEntries(repo_, logEntriesByOwner(), personId_); }

std::optional<LogOpening> PersonLogbook::opening() const
{
    const SyncRecord* rec = repo_.get(LogOpening::idOf(personId_));
    if (!rec || rec->isDeleted() || rec->type != LogOpening::recordType) return std::nullopt;
    return LogOpening(*rec);
}

// The entries are read in full before the rows, because a row can be judged only once all
// corrections and replacements are known. A correction whose row is not generated for the period
// adds no line.
QList<LogbookLine> PersonLogbook::lines(const QString& first, const QString& last, const LinesOptions& options) const
{
    QHash<QString, LogEntry> edits;
    QSet<QString> detached;
    QList<LogbookLine> out;
    const QList<LogEntry> own = options.generatedOnly ? ownedEntries(repo_, rowEntriesByOwner(), personId_) : entries();
    for (const LogEntry& entry : own) {
        const SyncRecord& rec = entry.record();
        const QString rowKey = rec.str("rowKey").value_or(QString());
        if (entry.kind() == u"edit") {
            // One correction per row key: a later one in the list replaces an earlier one.
            edits.insert(rowKey, entry);
            continue;
        }
        // Noted before the date test and before the generatedOnly exit. If the entry replacing
        // "leg.7" was moved from 1 to 2 March, a query for 1 March alone must still leave out the
        // generated line, or the flight would show up again.
        if (!rowKey.isEmpty()) detached.insert(rowKey);
        if (options.generatedOnly) continue;
        const QString date = rec.str("date").value_or(QString());
        if (date >= first && date <= last) out.append(LogbookLine::fromEntry(entry));
    }

    for (const LogbookRow& row : Logbook(repo_).rows(first, last, personId_)) {
        LogbookLine line = LogbookLine::fromRow(row);
        // Tested before the corrections, so a row that has both a replacement and an edit is left
        // out.
        if (detached.contains(line.rowKey)) continue;
        const auto edit = edits.constFind(line.rowKey);
        if (edit == edits.constEnd()) {
            out.append(std::move(line));
            continue;
        }
        line.apply(*edit);
        // With withHidden a hidden line stays in the list with its mark; LogTotals::addLine()
        // skips it, so sums do not change.
        if (!line.hidden || options.withHidden) out.append(std::move(line));
    }

    sortInBookOrder(out);
    return out;
}

bool inBookOrder(const LogbookLine& a, const LogbookLine& b)
{
    if (a.date != b.date) return a.date < b.date;
    const QString& ta = a.blockOff.isEmpty() ? a.takeoff : a.blockOff;
    const QString& tb = b.blockOff.isEmpty() ? b.takeoff : b.blockOff;
    // Times compare as text, and a line with neither time sorts before the others of its day.
    if (ta != tb) return ta < tb;
    return a.rowKey < b.rowKey;
}

// Stable, so lines equal in all three respects keep the order in which they were added.
void sortInBookOrder(QList<LogbookLine>& lines) { std::stable_sort(lines.begin(), lines.end(), inBookOrder); }

QList<LogbookLine> PersonLogbook::all(const std::optional<QDateTime>& now) const
{
    // Lines dated after today are left out, and so are entries with an empty date, as "" sorts
    // before the lower bound.
    return lines(QStringLiteral("1900-01-01"), now ? todayIso(*now) : todayIso());
}

LogTotals PersonLogbook::totals(LogCategory category, const std::optional<QList<LogbookLine>>& lines) const
{
    LogTotals out;
    // Added whatever lines are passed in, even those of a single month: an opening of 6000 pic
    // minutes and lines with 90 give 6090.
    if (const auto open = opening()) out.addTotals(open->totals(category));
    const QList<LogbookLine> given = lines ? *lines : all();
    for (const LogbookLine& line : given)
        if (line.category == category) out.addLine(line);
    return out;
}

bool PersonLogbook::has(const QList<LogbookLine>& lines) const { return !totals(LogCategory::aeroplane, lines).isEmpty(); }

// The same row key gives the same id each time: "leg.12" for person "p1" becomes
// "logEntry:p1:detached-leg_12". Colons in the key are replaced as well.
QString PersonLogbook::detachedId(const QString& rowKey) const
{
    QString safe = rowKey;
    for (QChar& c : safe)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-'))
            c = u'_';
    return LogEntry::newId(personId_, QStringLiteral("detached-") + safe);
}

// Only builds the id and the fields; storing them is up to the caller. Once stored, "rowKey" makes
// lines() drop the generated line and show this entry.
std::pair<QString, FieldChanges> PersonLogbook::detach(const LogbookLine& line) const
{
    FieldChanges fields;
    fields.set(QStringLiteral("userId"), personId_);
    fields.set(QStringLiteral("kind"), QStringLiteral("flight"));
    fields.set(QStringLiteral("rowKey"), line.rowKey);
    fields.set(QStringLiteral("date"), line.date);
    fields.set(QStringLiteral("category"), key(line.category));
    fields.set(QStringLiteral("registration"), line.registration);
    fields.set(QStringLiteral("aircraftType"), line.aircraftType);
    fields.set(QStringLiteral("from"), line.from);
    fields.set(QStringLiteral("to"), line.to);
    // apply() reads no take-off or landing time from an entry, so these step in for missing block
    // times, or the new line would have no times.
    fields.set(QStringLiteral("blockOff"), line.blockOff.isEmpty() ? line.takeoff : line.blockOff);
    fields.set(QStringLiteral("blockOn"), line.blockOn.isEmpty() ? line.landing : line.blockOn);
    fields.set(QStringLiteral("picName"), line.picName);
    fields.set(QStringLiteral("remarks"), line.remarks);
    if (line.utc) fields.set(QStringLiteral("tz"), QStringLiteral("utc"));
    // Zeros are written too, so the entry carries a value for each column and stands without the
    // flight it came from.
    for (LogColumn c : allLogColumns) fields.set(LogEntry::minutesKey(c), Json(line[c]));
    for (LogCount c : allLogCounts) fields.set(LogEntry::countKey(c), Json(line.count(c)));
    return {detachedId(line.rowKey), std::move(fields)};
}

// The day must be the one the flight itself gives, not a date set by a correction, because only
// rows of that day are generated and searched.
std::optional<LogbookLine> PersonLogbook::appLine(const QString& day, const QString& rowKey) const
{
    for (const LogbookRow& row : Logbook(repo_).rows(day, day, personId_))
        if (row.value(u"row_key") == rowKey) return LogbookLine::fromRow(row);
    return std::nullopt;
}

// ---- LogbookRules

bool LogbookRules::canSee(const Person& viewer, const QString& personId)
{
    return viewer.id() == personId || canSeeAll(viewer);
}

bool LogbookRules::canSeeAll(const Person& viewer) { return viewer.canSeeAllLogbooks(); }

bool LogbookRules::canWrite(const Person& viewer, const QString& personId)
{
    // The own logbook needs no right at all; for another person's, only the right to manage people
    // is asked.
    return viewer.id() == personId || viewer.canManagePeople();
}
