/*
 * Turns a notice's fields into display text, reads typed days back into ISO text, and works out
 * whom a notice addresses. The functions keep no state, so the list and the notice page get the
 * same wording and the same readers.
 */
#include "ui/ntc/ntc_texts.h"

#include "model/lookups.h"
#include "model/roles.h"
#include "util/dates.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace NtcTexts {

QString audience(const RecordLookup& lookup, const Notice& notice)
{
    if (notice.forEveryone()) return QStringLiteral("All crew");
    QStringList parts;
    for (const QString& id : notice.baseIds()) {
        const SyncRecord* r = lookup.get(id);
        // An id whose record is missing or is no base gives the fallback text.
        parts << (r && r->type == QLatin1String("base") ? r->str("name").value_or(QString()) : QStringLiteral("Removed base"));
    }
    parts << notice.heliTypes();
    return parts.join(QStringLiteral(", "));
}

QString validity(const Notice& notice)
{
    const QString from = notice.validFrom().isEmpty() ? QString() : formDate(notice.validFrom());
    const QString until = notice.validUntil().isEmpty() ? QString() : formDate(notice.validUntil());
    if (until.isEmpty()) return from.isEmpty() ? QStringLiteral("Valid until withdrawn") : QStringLiteral("From ") + from;
    return from.isEmpty() ? QStringLiteral("Until ") + until : from + QStringLiteral(" to ") + until;
}

QString when(const QString& isoTime)
{
    const QDateTime t = QDateTime::fromString(isoTime, Qt::ISODateWithMs);
    if (!t.isValid()) return isoTime;
    const QDateTime local = toLocal(t);
    return formDate(isoDate(local)) + u' ' + hhmm(local);
}

// The emptiness test is needed because all_of is true for an empty list: people without roles stay
// in, and so does someone with coc and another role.
QList<Person> readers(const RecordLookup& lookup, const Notice& notice)
{
    QList<Person> out;
    for (const Person& p : Lookups::people(lookup)) {
        if (p.id() == QLatin1String("user-admin")) continue;
        const QList<UserRole> roles = p.roles();
        if (!roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](UserRole r) { return r == UserRole::coc; })) continue;
        if (notice.isFor(p)) out.append(p);
    }
    return out;
}

std::optional<QString> typedDay(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Takes one or two digits for day and month, so "5.3.2024" gives 2024-03-05. A match that is
    // no real day falls through to the ISO attempt, which fails on it too.
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})[./-](\\d{4})$"));
    if (const auto m = dmy.match(t); m.hasMatch()) {
        const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        if (d.isValid()) return isoDate(d);
    }
    const QDate iso = QDate::fromString(t, Qt::ISODate);
    if (iso.isValid()) return isoDate(iso);
    return std::nullopt;
}

} // namespace NtcTexts
