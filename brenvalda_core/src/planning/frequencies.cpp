/*
 * Turns typed frequencies into one stored form and picks frequency records out of a lookup.
 * CompanyFrequency is a view over a record it does not own, so the record must outlive it. Both
 * list functions pass a test on baseId to select, which filters, wraps and sorts.
 */
#include "planning/frequencies.h"

#include "model/number.h"
#include "model/record_lookup.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

std::optional<QString> CompanyFrequency::normalize(const QString& typed)
{
    static const QRegularExpression unit(QStringLiteral("\\s*mhz$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression number(QStringLiteral("^\\d{1,3}([.,]\\d{1,3})?$"));
    QString t = typed.trimmed();
    t.remove(unit);
    // Rejects text with anything besides one number, and guards the dereference on the next line.
    if (!number.match(t).hasMatch()) return std::nullopt;
    const double mhz = Numbers::parse(t)->toDouble(); // the pattern above is always a number
    // "0.5" fits the pattern but is refused here.
    if (mhz < 1 || mhz >= 1000) return std::nullopt;
    return QString::number(mhz, 'f', 3);
}

namespace {
QString trimmedText(const SyncRecord* r, const char16_t* key) { return r->str(key).value_or(QString()).trimmed(); }
} // namespace

QString CompanyFrequency::id() const { return record_->id; }
QString CompanyFrequency::name() const { return trimmedText(record_, u"name"); }
QString CompanyFrequency::mhz() const { return trimmedText(record_, u"mhz"); }
QString CompanyFrequency::callsign() const { return trimmedText(record_, u"callsign"); }
QString CompanyFrequency::note() const { return trimmedText(record_, u"note"); }
QString CompanyFrequency::baseId() const { return trimmedText(record_, u"baseId"); }
double CompanyFrequency::order() const { return record_->real(u"order").value_or(0); }

namespace FrequencyLookups {

namespace {
QList<CompanyFrequency> select(const RecordLookup& lookup, const std::function<bool(const CompanyFrequency&)>& keep)
{
    QList<CompanyFrequency> out;
    for (const SyncRecord* r : lookup.ofType(QStringLiteral("frequency"))) {
        // Skips deleted records and those whose id lacks the expected prefix.
        if (r->isDeleted() || !r->id.startsWith(QLatin1String("frequency:"))) continue;
        const CompanyFrequency f(r);
        if (keep(f)) out.append(f);
    }
    // A record without an order counts as 0, so it sorts before positive ones; ties go by name,
    // then keep the lookup's order.
    std::stable_sort(out.begin(), out.end(), [](const CompanyFrequency& a, const CompanyFrequency& b) {
        if (a.order() != b.order()) return a.order() < b.order();
        return a.name() < b.name();
    });
    return out;
}
} // namespace

QList<CompanyFrequency> frequencies(const RecordLookup& lookup)
{
    return select(lookup, [](const CompanyFrequency& f) { return f.baseId().isEmpty(); });
}

QList<CompanyFrequency> baseFrequencies(const RecordLookup& lookup, const QString& baseId)
{
    // An empty baseId would return the company-wide entries, since a missing base reads as empty
    // text.
    return select(lookup, [&](const CompanyFrequency& f) { return f.baseId() == baseId; });
}

} // namespace FrequencyLookups

bool FrequencyRules::canEdit(const std::optional<Person>& viewer) { return viewer && viewer->canManagePeople(); }
