#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class RecordLookup;

// What a personal calendar entry is; the order sorts a day's entries.
enum class PersonalKind { shift, office, maintenance, event, travelling, standby, off };
QString label(PersonalKind kind);

struct PersonalEntry {
    PersonalKind kind = PersonalKind::shift;
    QString title;
    QStringList details;
    QString time;
    QString note;
    std::optional<QString> eventKind;
    bool operator==(const PersonalEntry&) const = default;
};

namespace PersonalDays {

// ISO day → that day's entries of the person, from and to included; only days with entries.
QMap<QString, QList<PersonalEntry>> personalDays(const RecordLookup& lookup, const QString& personId,
                                                 const QString& from, const QString& to);
// Kind → number of days in the range with at least one entry of that kind.
QMap<PersonalKind, int> personalCounts(const RecordLookup& lookup, const QString& personId, const QString& from,
                                       const QString& to);
// The first and last ISO day of the date's month.
std::pair<QString, QString> monthRange(const QDate& date);

} // namespace PersonalDays
