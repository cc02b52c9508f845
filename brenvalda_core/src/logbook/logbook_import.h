#pragma once

// The CSV export of another electronic logbook, read into proposed "logEntry" records. The
// import screen shows the notes, marks the rows already in the logbook and writes the others
// with their import ids; an id depends only on the row's cells, so a second import of the same
// file finds every row already in.

#include "logbook/logbook_entries.h"
#include "model/field_changes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class RecordLookup;

// The table of a CSV text: lines of cells, quotes and line ends read as the export writes
// them; cells are not trimmed.
QList<QStringList> parseCsv(const QString& text);

// One importable line of the file.
struct ImportRow {
    // Its line in the table, the header being 1.
    int row = 0;
    // The fields of the "logEntry" record to write.
    FieldChanges fields;
    // 16 hex digits of the SHA-1 of the raw cells joined by U+001F.
    QString id;
};

struct LogbookCsvImport {
    QString userId;
    LogCategory category = LogCategory::helicopter;
    QList<ImportRow> rows;
    // About the file, or naming each line left out and why.
    QStringList notes;

    static LogbookCsvImport parse(const QString& text, LogCategory category, const QString& sourceName,
                                  const QString& personId);
    // helicopter or aeroplane by words in a file name; none when it says neither.
    static std::optional<LogCategory> categoryOf(const QString& name);
    // The name of a role code of the people columns ("INS" "Instructor"); others as written.
    static QString roleName(const QString& code);

    // What of the store tells which rows are in already, read at once so that the comparison
    // can run away from the store (on a worker): the ids of the logbook entries written, not
    // deleted, and the person's lines made from flights by day.
    struct Present {
        struct AppLine {
            QString registration;
            std::optional<int> blockOff;
        };
        QSet<QString> entryIds;
        QHash<QString, QList<AppLine>> appLinesByDay;
    };
    static Present present(const RecordLookup& repo, const QString& personId);

    // The record id under which a row is written.
    QString importId(const ImportRow& row) const;
    // The numbers of the rows already in the person's logbook: stored under their import id,
    // or matching a generated line by day, registration and block-off time.
    QSet<int> alreadyIn(const RecordLookup& repo) const;
    QSet<int> alreadyIn(const Present& present) const;
    // The totals of the rows whose numbers are not skipped.
    LogTotals totals(const QSet<int>& skip = {}) const;
};
