#pragma once

// Crew notices: short texts the company publishes for a span of days, to everyone or to the
// crews of some bases or helicopter types, which each reader confirms.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "model/person.h"

class RecordLookup;
class SyncRecord;

enum class NtcState { active, upcoming, expired };
QString label(NtcState state);

class Notice {
public:
    explicit Notice(const SyncRecord* record) : record_(record) {}

    const SyncRecord& record() const { return *record_; }
    QString id() const;
    QString title() const;
    QString body() const;
    QString validFrom() const;
    QString validUntil() const;
    QString publishedAt() const;
    QStringList heliTypes() const;
    QStringList baseIds() const;
    std::optional<QString> authorId() const;
    bool forEveryone() const;

    static QString readKey(const QString& userId) { return QStringLiteral("r.") + userId; }
    std::optional<QString> readAt(const QString& userId) const;
    bool isReadBy(const QString& userId) const { return readAt(userId).has_value(); }

    // On an ISO date; both bounds are inclusive.
    NtcState state(const QString& day) const;
    bool isFor(const Person& person) const;

private:
    const SyncRecord* record_;
};

namespace NtcRules {
// Editors publish and change notices and see every one: people managers and software specialists.
bool isEditor(const Person& person);
} // namespace NtcRules

namespace NtcLookups {
// What the notices screen lists for a person on a day: everything for an editor, else the
// notices that concern the person and have not expired.
QList<Notice> notices(const RecordLookup& lookup, const Person& person, const QString& day);
// Active notices for the person without the person's read stamp, in store order.
QList<Notice> unreadNotices(const RecordLookup& lookup, const Person& person, const QString& day);
std::optional<Notice> notice(const RecordLookup& lookup, const std::optional<QString>& id);
} // namespace NtcLookups
