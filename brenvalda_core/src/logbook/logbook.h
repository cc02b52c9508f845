#pragma once

// Logbook rows generated from the flights the system knows: one row per flight and crew member,
// from OFP legs with complete times and from recorded flights linked to no leg. Rows are flat
// text maps; the logbook PDF reads them as they are, and LogbookLine::fromRow turns one into a
// logbook line.

#include "model/duty.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

class RecordLookup;

// Text keys to text values, in the order they were written.
class LogbookRow
{
public:
    using Entry = std::pair<QString, QString>;

    // Replaces the value of a key already set in place.
    void set(const QString& key, const QString& value);
    bool has(QStringView key) const { return find(key) != nullptr; }
    // "" when absent.
    QString value(QStringView key) const;
    std::optional<QString> get(QStringView key) const;
    const QList<Entry>& entries() const { return entries_; }

private:
    const QString* find(QStringView key) const;
    QList<Entry> entries_;
};

class Logbook
{
public:
    explicit Logbook(const RecordLookup& repo) : repo_(repo) {}

    // The rows of one person from the first to the last day (ISO days, both included): the
    // rows of OFP legs, then those of recorded flights, sorted by "date" and "block_off".
    QList<LogbookRow> rows(const QString& from, const QString& to, const QString& personId) const;

    // The training keys of a row for a generic training duty; empty for any other duty.
    static QList<LogbookRow::Entry> training(const Duty& duty, const QString& personId);

private:
    QList<LogbookRow> legRows(const QString& from, const QString& to, const QString& personId) const;
    QList<LogbookRow> recordedRows(const QString& from, const QString& to, const QString& personId) const;

    const RecordLookup& repo_;
};
