/*
 * Reads crew notices out of stored records and decides who sees them and when. A Notice is a thin
 * view that looks its fields up in the record on each call, and its state is worked out for a
 * given day, not stored. The lookups gather the undeleted notices, filter them by state and
 * audience, and sort the list for the notices screen.
 */
#include "planning/ntc.h"

#include "model/access.h"
#include "model/record_lookup.h"
#include "model/roles.h"

#include <algorithm>

bool NtcRules::isEditor(const Person& person)
{
    return PersonAccess::can(person.record(), Access::managePeople) || person.hasRole(UserRole::softwareSpecialist);
}

namespace {

// The sort in notices() relies on the declaration order of NtcState: active, then upcoming, then
// expired. Reordering the enum reorders the screen.
int stateRank(NtcState s) { return static_cast<int>(s); }

} // namespace

QString label(NtcState state)
{
    switch (state) {
    case NtcState::active: break;
    case NtcState::upcoming: return QStringLiteral("Upcoming");
    case NtcState::expired: return QStringLiteral("Expired");
    }
    return QStringLiteral("Valid");
}

QString Notice::id() const { return record_->id; }

QString Notice::title() const
{
    const QString t = record_->str(u"title").value_or(QString()).trimmed();
    return t.isEmpty() ? QStringLiteral("Untitled notice") : t;
}

QString Notice::body() const { return record_->str(u"body").value_or(QString()); }
QString Notice::validFrom() const { return record_->str(u"validFrom").value_or(QString()); }
QString Notice::validUntil() const { return record_->str(u"validUntil").value_or(QString()); }
QString Notice::publishedAt() const { return record_->str(u"publishedAt").value_or(QString()); }
QStringList Notice::heliTypes() const { return record_->strings(u"heliTypes"); }
QStringList Notice::baseIds() const { return record_->strings(u"baseIds"); }
std::optional<QString> Notice::authorId() const { return record_->str(u"authorId"); }
bool Notice::forEveryone() const { return baseIds().isEmpty() && heliTypes().isEmpty(); }
std::optional<QString> Notice::readAt(const QString& userId) const { return record_->str(readKey(userId)); }

NtcState Notice::state(const QString& day) const
{
    const QString from = validFrom(), until = validUntil();
    // Dates are compared as text, which matches calendar order only while the bounds and the day
    // are ISO dates of the same form. An empty bound leaves that side open.
    if (!from.isEmpty() && day < from) return NtcState::upcoming;
    if (!until.isEmpty() && day > until) return NtcState::expired;
    return NtcState::active;
}

// Both filters must pass, and an empty list does not restrict. A notice for one base and one type
// therefore reaches only people of that base who fly that type; one matching type is enough.
bool Notice::isFor(const Person& person) const
{
    const QStringList bases = baseIds();
    if (!bases.isEmpty() && !bases.contains(person.homeBaseId())) return false;
    const QStringList types = heliTypes();
    if (!types.isEmpty()) {
        const QStringList flies = person.aircraftTypes();
        const bool any = std::any_of(flies.begin(), flies.end(),
                                     [&](const QString& t) { return types.contains(t, Qt::CaseInsensitive); });
        if (!any) return false;
    }
    return true;
}

namespace NtcLookups {

namespace {
// Each Notice keeps a plain pointer to its record, so the result must not outlive the records in
// the lookup.
QList<Notice> live(const RecordLookup& lookup)
{
    QList<Notice> out;
    for (const SyncRecord* r : lookup.ofType(QStringLiteral("notice")))
        if (!r->isDeleted()) out.append(Notice(r));
    return out;
}
} // namespace

QList<Notice> notices(const RecordLookup& lookup, const Person& person, const QString& day)
{
    const bool editor = NtcRules::isEditor(person);
    QList<Notice> out;
    for (const Notice& n : live(lookup))
        if (editor || (n.isFor(person) && n.state(day) != NtcState::expired)) out.append(n);
    std::stable_sort(out.begin(), out.end(), [&](const Notice& a, const Notice& b) {
        const int sa = stateRank(a.state(day)), sb = stateRank(b.state(day));
        if (sa != sb) return sa < sb;
        // Latest first; an empty date sorts last.
        const QString fa = a.validFrom(), fb = b.validFrom();
        if (fa != fb) {
            // The dates differ here, so at most one is empty; returning whether it is b's puts the
            // dated notice first.
            if (fa.isEmpty() || fb.isEmpty()) return fb.isEmpty();
            return fa > fb;
        }
        // With equal start dates the later publication comes first, and full ties keep store order
        // because the sort is stable.
        return a.publishedAt() > b.publishedAt();
    });
    return out;
}

QList<Notice> unreadNotices(const RecordLookup& lookup, const Person& person, const QString& day)
{
    QList<Notice> out;
    // Editors get no exception here: they too are only reminded of notices addressed to them.
    for (const Notice& n : live(lookup))
        if (n.state(day) == NtcState::active && n.isFor(person) && !n.isReadBy(person.record().id)) out.append(n);
    return out;
}

std::optional<Notice> notice(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* r = lookup.get(*id);
    if (!r || r->type != QLatin1String("notice") || r->isDeleted()) return std::nullopt;
    return Notice(r);
}

} // namespace NtcLookups
