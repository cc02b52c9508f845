#pragma once

// The body shared by the libFuzzer target and the bounded random test of the logbook CSV
// import: any text is read without a crash, and what comes out keeps the reader's promises.

#include "logbook/logbook_import.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <algorithm>

namespace FuzzBodies {

// Every cell quoted, every line ended: parseCsv must give the same table back.
inline QString writeCsv(const QList<QStringList>& table)
{
    QString out;
    for (const QStringList& line : table) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (i) out += u',';
            out += u'"' + QString(line[i]).replace(u'"', QStringLiteral("\"\"")) + u'"';
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

// The broken promise, or nullptr when the text was read as promised.
inline const char* logbookCsvProblem(const QString& text)
{
    const QList<QStringList> table = parseCsv(text);
    qsizetype chars = 0;
    for (const QStringList& line : table) {
        if (line.isEmpty()) return "a line without cells";
        for (const QString& cell : line) chars += cell.size();
    }
    if (chars > text.size()) return "more cell text than input";
    if (parseCsv(writeCsv(table)) != table) return "the table does not read back";

    const LogbookCsvImport result = LogbookCsvImport::parse(text, LogCategory::helicopter, QStringLiteral("f.csv"), QStringLiteral("p"));
    if (result.rows.size() + result.notes.size() > std::max<qsizetype>(1, table.size())) return "more rows and notes than lines";
    int previous = 1;
    qint64 flights = 0;
    for (const ImportRow& row : result.rows) {
        if (row.row <= previous || row.row > table.size()) return "row numbers out of order";
        previous = row.row;
        if (row.id.size() != 16) return "a row id that is not 16 digits";
        for (LogColumn c : allLogColumns) {
            const Json* minutes = row.fields.find(LogEntry::minutesKey(c));
            if (!minutes || !minutes->is_int64() || minutes->as_int64() < 0) return "a column without whole minutes";
        }
        for (LogCount c : allLogCounts)
            if (!row.fields.find(LogEntry::countKey(c))) return "a count missing";
        const Json* kind = row.fields.find(u"kind");
        if (!kind || !kind->is_string()) return "a row without kind";
        if (kind->as_string() == "flight") ++flights;
    }
    if (result.totals().flights != flights) return "totals count other flights";
    return nullptr;
}

inline void logbookCsv(const uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (logbookCsvProblem(text)) __builtin_trap();
}

} // namespace FuzzBodies
