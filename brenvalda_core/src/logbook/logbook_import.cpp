/*
 * Turns the CSV text of a logbook export into rows of field changes and works out which of them
 * the logbook holds already. parse() cuts the text into a table, maps the header names to columns
 * and derives one row from each usable line, with notes about lines it could not date. present()
 * takes a snapshot of the store, alreadyIn() compares the rows with it, and the row numbers it
 * returns can be handed to totals() as the ones to skip. The import ids rest on userId, category
 * and the raw cells, all set by parse().
 */
#include "logbook/logbook_import.h"

#include "model/number.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>

#include <cmath>

// One pass over the characters, with "quoted" as the only state: inside quotes, commas and line
// ends are ordinary text. The line a,"x ""y"", z" gives the two cells a and x "y", z. A blank line
// becomes a line of one empty cell, and a quote that is not closed takes the rest of the text into
// its cell.
QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> table;
    QStringList line;
    QString cell;
    bool quoted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // A doubled quote stands for one quote character; the extra step of i keeps the
                // second one from closing the cell.
                if (i + 1 < n && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            line.append(cell);
            cell.clear();
        } else if (c == u'\n' || c == u'\r') {
            // CR LF is one line end. Without the skip the LF would add a line of its own and shift
            // the numbers of the lines after it.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            line.append(cell);
            cell.clear();
            table.append(line);
            line.clear();
        } else {
            cell += c;
        }
    }
    // Only a last line without a line end is still pending here. A text ending in a line end adds
    // nothing, while one ending in a comma still gets its empty last cell.
    if (!cell.isEmpty() || !line.isEmpty()) {
        line.append(cell);
        table.append(line);
    }
    return table;
}

namespace {

// Hours beyond this are no logbook time; they would also overflow the minute count.
constexpr double maxHours = 1e6;

// Minutes of a time cell: "h:mm" or decimal hours; nullopt for an empty or unreadable cell.
std::optional<qint64> minutesOf(const QString& cell)
{
    if (cell.isEmpty()) return std::nullopt;
    const QStringList parts = cell.split(u':');
    // "1:30" gives 90. A cell with a colon whose parts are not whole numbers falls through to the
    // decimal reading below.
    if (parts.size() == 2) {
        bool okH = false;
        bool okM = false;
        const qint64 h = parts[0].toLongLong(&okH);
        const qint64 m = parts[1].toLongLong(&okM);
        if (okH && okM) {
            // Checked before the multiplication, and as double, since the absolute value of the
            // smallest qint64 does not fit a qint64.
            if (std::abs(static_cast<double>(h)) > maxHours || std::abs(static_cast<double>(m)) > maxHours * 60)
                return std::nullopt;
            return h * 60 + m;
        }
    }
    const auto hours = Numbers::parse(cell);
    if (!hours) return std::nullopt;
    const double value = hours->toDouble();
    if (!std::isfinite(value) || std::abs(value) > maxHours) return std::nullopt;
    // Rounded to the nearest minute: 1.25 hours gives 75, and 1.33 hours (79.8) gives 80.
    return static_cast<qint64>(std::round(value * 60));
}

// An empty cell, or one that is not a whole number, counts as 0, so a missing count never stops a
// row.
qint64 wholeOf(const QString& cell)
{
    bool ok = false;
    const qint64 n = cell.toLongLong(&ok);
    return ok ? n : 0;
}

QString rowId(const QStringList& cells)
{
    // The separator keeps the cells "ab","c" apart from "a","bc". Stored entries carry this id, so
    // a change of separator, digest or length would make rows imported earlier look new. Lines
    // with identical cells share one id.
    const QByteArray digest =
        QCryptographicHash::hash(cells.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(digest.left(16));
}

QString digitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') digits += c;
    return digits;
}

// The cells of one line by header name.
class Cells
{
public:
    Cells(const QHash<QString, int>& columns, const QStringList& cells) : columns_(columns), cells_(cells) {}

    // A column the header lacks, or a line too short to reach it, reads as empty; optional columns
    // therefore need no test by the caller.
    QString operator()(const QString& name) const
    {
        const auto it = columns_.constFind(name);
        if (it == columns_.constEnd() || *it >= cells_.size()) return {};
        return cells_[*it].trimmed();
    }

private:
    const QHash<QString, int>& columns_;
    const QStringList& cells_;
};

// Lets "x-abcd" and "XABCD" compare equal; both sides of the match in alreadyIn() go through here.
QString normalisedRegistration(QString text) { return text.remove(u'-').toUpper(); }

QString fieldText(const FieldChanges& fields, const char* key)
{
    const Json* value = fields.find(QString::fromLatin1(key));
    return value ? textOf(*value).value_or(QString()) : QString();
}

} // namespace

// A file that cannot be used returns early with one note and no rows. Otherwise a bad line costs
// only itself.
LogbookCsvImport LogbookCsvImport::parse(const QString& text, LogCategory category, const QString& sourceName,
                                         const QString& personId)
{
    LogbookCsvImport out;
    out.userId = personId;
    out.category = category;

    // A leading byte order mark would become part of the first header name, and a "Date" column in
    // that place would not be found.
    const QList<QStringList> table = parseCsv(text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text);
    if (table.isEmpty()) {
        out.notes.append(QStringLiteral("The file is empty."));
        return out;
    }
    QHash<QString, int> columns;
    for (int i = 0; i < table.front().size(); ++i) {
        const QString name = table.front()[i].trimmed();
        // When a header name occurs twice, the first column keeps it.
        if (!columns.contains(name)) columns.insert(name, i);
    }
    if (!columns.contains(QStringLiteral("Date"))
        || (!columns.contains(QStringLiteral("Total_Time")) && !columns.contains(QStringLiteral("Simulator_Time")))) {
        out.notes.append(QStringLiteral("Not a logbook export: no Date and Total_Time columns."));
        return out;
    }

    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString imported = sourceName.isEmpty() ? QStringLiteral("CSV import") : sourceName;
    for (int index = 1; index < table.size(); ++index) {
        const QStringList& raw = table[index];
        // Counts lines of the table, so it runs behind the line of the text once a quoted cell
        // contains a line end.
        const int number = index + 1;
        // Tested before the date so that blank lines are dropped without a note.
        if (std::all_of(raw.begin(), raw.end(), [](const QString& c) { return c.trimmed().isEmpty(); })) continue;
        const Cells cell(columns, raw);
        const QString date = cell(QStringLiteral("Date"));
        if (!tryParseIsoDate(date)) {
            out.notes.append(QStringLiteral("Line %1: no date (\"%2\").").arg(number).arg(date));
            continue;
        }

        // The cell is read as code, then further parts. With three or more, the name is the
        // non-empty parts after the code; with fewer, it is the whole cell, code included.
        // Splitting an empty cell still gives one empty part, so front() is valid.
        QStringList parts = cell(QStringLiteral("Aircraft_Type")).split(u',');
        for (QString& p : parts) p = p.trimmed();
        const QString code = parts.front();
        QString name;
        if (parts.size() < 3) {
            name = parts.join(u' ');
        } else {
            QStringList rest;
            for (int i = 1; i < parts.size(); ++i)
                if (!parts[i].isEmpty()) rest.append(parts[i]);
            name = rest.join(u' ');
        }
        QString aircraft = name;
        const QString codeDigits = digitsOf(code);
        // The code is added only when its digits say something the name does not: "X44, Maker,
        // Model" gives "Maker Model (X44)", while "X44, Maker, M44" stays "Maker M44".
        if (name.isEmpty()) aircraft = code;
        else if (!codeDigits.isEmpty() && !name.contains(codeDigits)) aircraft = name + QStringLiteral(" (") + code + u')';

        const auto totalTime = minutesOf(cell(QStringLiteral("Total_Time")));
        const auto simTime = minutesOf(cell(QStringLiteral("Simulator_Time")));
        // A line is a simulator session by its code, or when it has simulator time and no total
        // time. The choice decides below which minutes, counts and field names are filled.
        const bool simulator = code.toUpper() == u"SIM" || (simTime.value_or(0) > 0 && totalTime.value_or(0) == 0);
        if (simulator) {
            QStringList words;
            for (const QString& w : {cell(QStringLiteral("Sim_Type")), cell(QStringLiteral("Aircraft_Tags"))})
                if (!w.isEmpty()) words.append(w);
            aircraft = words.join(u' ').trimmed();
            if (aircraft.isEmpty()) aircraft = QStringLiteral("FSTD");
        }

        LogMinutes minutes;
        // Absent, zero and negative times add nothing. Adding instead of assigning lets two cells
        // feed one column: PIC_Time 1:00 and PICUS_Time 0:30 give 90 minutes of pic.
        const auto add = [&minutes](LogColumn column, const std::optional<qint64>& value) {
            if (value && *value > 0) minutes[column] += *value;
        };
        if (simulator) {
            // The total stands in only when the simulator cell is empty or unreadable.
            add(LogColumn::sim, simTime ? simTime : totalTime);
        } else {
            add(LogColumn::total, totalTime);
            add(LogColumn::multiPilot, minutesOf(cell(QStringLiteral("MultiPilot_Time"))));
            add(LogColumn::night, minutesOf(cell(QStringLiteral("Night_Time"))));
            add(LogColumn::ifr, minutesOf(cell(QStringLiteral("IFR_Time"))));
            add(LogColumn::xc, minutesOf(cell(QStringLiteral("XC_Time"))));
            add(LogColumn::copilot, minutesOf(cell(QStringLiteral("CoPilot_Time"))));
            add(LogColumn::dual, minutesOf(cell(QStringLiteral("Dual_Time"))));
            add(LogColumn::instructor, minutesOf(cell(QStringLiteral("Instructor_Time"))));
            add(LogColumn::pic, minutesOf(cell(QStringLiteral("PIC_Time"))));
            add(LogColumn::pic, minutesOf(cell(QStringLiteral("PICUS_Time"))));
            // Single-pilot time is derived, not read: the whole total goes to one engine class
            // when no multi-pilot time was logged. A type whose engines are neither one nor two
            // leaves both columns alone.
            const qint64 total = minutes[LogColumn::total];
            if (total > 0 && minutes[LogColumn::multiPilot] == 0) {
                const auto engines = LogbookAircraft::enginesOfType(code + u' ' + name);
                if (engines == 1) minutes[LogColumn::spSe] = total;
                else if (engines == 2) minutes[LogColumn::spMe] = total;
            }
        }

        LogCounts counts;
        if (!simulator) {
            counts[LogCount::takeoffsDay] = wholeOf(cell(QStringLiteral("Takeoff_Day")));
            counts[LogCount::takeoffsNight] = wholeOf(cell(QStringLiteral("Takeoff_Night")));
            counts[LogCount::landingsDay] = wholeOf(cell(QStringLiteral("Landing_Day")));
            counts[LogCount::landingsNight] = wholeOf(cell(QStringLiteral("Landing_Night")));
        }

        QStringList people;
        for (int n = 1; n <= 6; ++n) {
            const QString who = cell(QStringLiteral("Person%1").arg(n));
            const QString role = cell(QStringLiteral("Role%1").arg(n));
            // Someone with the role SIM is left out of the remarks. An empty role leaves the bare
            // name, as the joining space is trimmed.
            if (who.isEmpty() || role.toUpper() == u"SIM") continue;
            people.append((roleName(role) + u' ' + who).trimmed());
        }
        QStringList remarks;
        const QString flightNumber = cell(QStringLiteral("Flight_Number"));
        if (!flightNumber.isEmpty()) remarks.append(flightNumber);
        // Folds line ends and runs of blanks inside a quoted remark into single spaces.
        const QString remark = cell(QStringLiteral("Remarks")).replace(spaces, QStringLiteral(" "));
        if (!remark.isEmpty()) remarks.append(remark);
        if (!people.isEmpty()) remarks.append(people.join(QStringLiteral(", ")));

        const QString pic = cell(QStringLiteral("PIC_Name"));
        FieldChanges fields;
        fields.set(QStringLiteral("userId"), personId);
        fields.set(QStringLiteral("kind"), simulator ? QStringLiteral("simulator") : QStringLiteral("flight"));
        fields.set(QStringLiteral("date"), date);
        fields.set(QStringLiteral("category"), key(category));
        fields.set(QStringLiteral("registration"), cell(QStringLiteral("Aircraft_Registration")));
        fields.set(simulator ? QStringLiteral("simType") : QStringLiteral("aircraftType"), aircraft);
        fields.set(QStringLiteral("from"), cell(QStringLiteral("Departure_Airfield")));
        fields.set(QStringLiteral("to"), cell(QStringLiteral("Arrival_Airfield")));
        // An unreadable time is stored as empty text; alreadyIn() can then match the row by its
        // import id only.
        fields.set(QStringLiteral("blockOff"), normalizeTime(cell(QStringLiteral("Departure_Time"))).value_or(QString()));
        fields.set(QStringLiteral("blockOn"), normalizeTime(cell(QStringLiteral("Arrival_Time"))).value_or(QString()));
        // Set only for the cell value U; alreadyIn() widens its time comparison for these rows.
        if (cell(QStringLiteral("Timezone")).toUpper() == u"U") fields.set(QStringLiteral("tz"), QStringLiteral("utc"));
        fields.set(QStringLiteral("picName"), pic.compare(u"self", Qt::CaseInsensitive) == 0 ? QString() : pic);
        fields.set(QStringLiteral("remarks"), remarks.join(QStringLiteral(" · ")));
        fields.set(QStringLiteral("imported"), imported);
        // Every column and count is written, zeros included, so the record states each figure
        // itself.
        for (LogColumn c : allLogColumns) fields.set(LogEntry::minutesKey(c), Json(minutes[c]));
        for (LogCount c : allLogCounts) fields.set(LogEntry::countKey(c), Json(counts[c]));

        // The id comes from the untouched cells, not from the derived fields, so a change in how
        // fields are derived leaves it as it was.
        out.rows.append(ImportRow{number, std::move(fields), rowId(raw)});
    }
    return out;
}

std::optional<LogCategory> LogbookCsvImport::categoryOf(const QString& name)
{
    // Helicopter words are tried first, so a name such as "helicopter-aircraft.csv" is not taken
    // for an aeroplane by its second word.
    const QString lower = name.toLower();
    for (const char* word : {"heli", "elicott", "rotor"})
        if (lower.contains(QLatin1StringView(word))) return LogCategory::helicopter;
    for (const char* word : {"aircraft", "aeroplane", "airplane", "plane", "aereo", "velivol", "fixed"})
        if (lower.contains(QLatin1StringView(word))) return LogCategory::aeroplane;
    return std::nullopt;
}

QString LogbookCsvImport::roleName(const QString& code)
{
    const QString upper = code.toUpper();
    if (upper == u"INS") return QStringLiteral("Instructor");
    if (upper == u"EXM") return QStringLiteral("Examiner");
    if (upper == u"STU") return QStringLiteral("Student");
    if (upper == u"PIC") return QStringLiteral("PIC");
    if (upper == u"COP") return QStringLiteral("Co-pilot");
    if (upper == u"DUAL") return QStringLiteral("Dual");
    return code;
}

QString LogbookCsvImport::importId(const ImportRow& row) const
{
    // The category is part of the id: the same file read under the other category gives ids that
    // match none of the first import.
    return LogEntry::newId(userId, QStringLiteral("imp-") + key(category) + u'-' + row.id);
}

LogbookCsvImport::Present LogbookCsvImport::present(const RecordLookup& repo, const QString& personId)
{
    Present out;
    // Import ids carry the person's id: only their entries can match.
    const QString prefix = LogEntry::newId(personId, QStringLiteral("imp-"));
    for (const SyncRecord* rec : repo.ofType(LogEntry::recordType))
        if (rec->id.startsWith(prefix) && !rec->isDeleted()) out.entryIds.insert(rec->id);
    const PersonLogbook logbook(repo, personId);
    const LogLinesOptions options{.withHidden = true, .generatedOnly = true};
    // The range is set wide enough to take in the whole logbook.
    for (const LogbookLine& line : logbook.lines(QStringLiteral("1900-01-01"), QStringLiteral("9999-12-31"), options)) {
        if (line.byHand()) continue;
        // The take-off time stands in for an empty block-off. A line with neither keeps an empty
        // time, which alreadyIn() passes over.
        out.appLinesByDay[line.date].append(Present::AppLine{
            normalisedRegistration(line.registration), minutesOfDay(line.blockOff.isEmpty() ? line.takeoff : line.blockOff)});
    }
    return out;
}

QSet<int> LogbookCsvImport::alreadyIn(const RecordLookup& repo) const { return alreadyIn(present(repo, userId)); }

// The import id settles a row first. Failing that, the row needs a generated line of the same day
// with the same registration and a close block-off time.
QSet<int> LogbookCsvImport::alreadyIn(const Present& present) const
{
    QSet<int> in;
    for (const ImportRow& row : rows) {
        if (present.entryIds.contains(importId(row))) {
            in.insert(row.row);
            continue;
        }
        const auto text = [&row](const char* k) { return fieldText(row.fields, k); };
        const auto lines = present.appLinesByDay.constFind(text("date"));
        if (lines == present.appLinesByDay.constEnd()) continue;
        const auto blockOff = minutesOfDay(text("blockOff"));
        if (!blockOff) continue;
        const QString registration = normalisedRegistration(text("registration"));
        const bool utc = text("tz") == u"utc";
        for (const Present::AppLine& line : *lines) {
            if (line.registration != registration || !line.blockOff) continue;
            // Ten minutes of difference are accepted: 10:00 against 10:08 matches. A row marked
            // utc may also be one or two hours off, give or take ten minutes: 08:05 against 10:00
            // differs by 115 and matches as two hours.
            const int d = std::abs(*blockOff - *line.blockOff);
            if (d <= 10 || (utc && (std::abs(d - 60) <= 10 || std::abs(d - 120) <= 10))) {
                in.insert(row.row);
                break;
            }
        }
    }
    return in;
}

LogTotals LogbookCsvImport::totals(const QSet<int>& skip) const
{
    LogTotals out;
    for (const ImportRow& row : rows) {
        if (skip.contains(row.row)) continue;
        // A throwaway record under a dummy id, never stored, lets the totals run through the same
        // LogEntry and LogbookLine code as real entries.
        SyncRecord rec(QStringLiteral("x"), LogEntry::recordType);
        for (const auto& [k, v] : row.fields) rec.setField(k, FieldValue{v, QString(), std::nullopt});
        out.addLine(LogbookLine::fromEntry(LogEntry(rec)));
    }
    return out;
}
