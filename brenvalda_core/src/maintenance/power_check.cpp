/*
 * Reads the values of an engine power check from its record and judges them by their distance to
 * the chart limits. The verdict builds up in steps: margins per engine, a result per engine, then
 * one for the whole check. A missing value travels through these steps as nullopt and is not taken
 * for a failure.
 */
#include "maintenance/power_check.h"

#include "model/record_lookup.h"

#include <algorithm>

std::optional<double> PowerCheckEngine::operator[](const QString& valueKey) const
{
    const auto it = values_.constFind(valueKey);
    if (it == values_.constEnd()) return std::nullopt;
    return *it;
}

namespace {

std::optional<double> powerCheckMargin(const PowerCheckEngine& engine, const char* limit, const char* value)
{
    const auto max = engine[QString::fromLatin1(limit)];
    const auto read = engine[QString::fromLatin1(value)];
    if (!max || !read) return std::nullopt;
    // Positive means below the limit: 101.5 allowed and 99 read leave 2.5.
    return *max - *read;
}

} // namespace

std::optional<double> PowerCheckEngine::ngMargin() const { return powerCheckMargin(*this, "maxNg", "ng"); }
std::optional<double> PowerCheckEngine::ittMargin() const { return powerCheckMargin(*this, "maxItt", "itt"); }

std::optional<bool> PowerCheckEngine::passed(bool failOnEqual) const
{
    const auto itt = ittMargin();
    const auto ng = ngMargin();
    // Both margins are needed even for a failure, so an exceeded ITT with no NG reading gives no
    // verdict.
    if (!itt || !ng) return std::nullopt;
    return failOnEqual ? (*itt > 0 && *ng > 0) : (*itt >= 0 && *ng >= 0);
}

QString PowerCheck::key(int engine, const QString& valueKey)
{
    return QStringLiteral("e%1.").arg(engine) + valueKey;
}

bool PowerCheck::failsOnEqual(const QString& model)
{
    QString plain;
    for (const QChar c : model.toUpper())
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) plain.append(c);
    // The whole name must match after stripping: "aw-169" does, a name with a further letter does
    // not.
    return plain == QStringLiteral("AW169");
}

std::optional<QDateTime> PowerCheck::at() const
{
    const QDateTime time = QDateTime::fromString(text("at"), Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return time.toUTC();
}

PowerCheckEngine PowerCheck::engine(int n) const
{
    QMap<QString, double> values;
    for (const PowerCheckValue& v : powerCheckValues) {
        const QString valueKey = QString::fromLatin1(v.key);
        // Texts with a decimal comma are read by the record's number reader.
        if (const auto x = record().real(key(n, valueKey))) values.insert(valueKey, *x);
    }
    return PowerCheckEngine(std::move(values));
}

std::optional<bool> PowerCheck::passed() const
{
    const auto one = engine(1).passed(failOnEqual());
    const auto two = engine(2).passed(failOnEqual());
    // One failed engine decides the check even if the other has no verdict. An empty optional
    // never equals false, so missing values do not land here.
    if (one == false || two == false) return false;
    if (one && two) return true;
    return std::nullopt;
}

bool PowerCheckRules::canEdit(const Person& person, const QString& recordedBy)
{
    // The test for an empty name keeps a person with an empty id from matching a check that names
    // nobody.
    return person.isSecretary() || (!recordedBy.isEmpty() && recordedBy == person.id());
}

QList<PowerCheck> PowerCheckLookups::powerChecks(const RecordLookup& lookup, const QString& helicopterId)
{
    static const RecordIndexSpec& byHelicopter = RecordIndexSpec::field(PowerCheck::recordType, QStringLiteral("helicopterId"));
    QList<PowerCheck> out;
    for (const SyncRecord* r : lookup.indexed(byHelicopter, helicopterId))
        if (!r->isDeleted() && r->str("helicopterId").value_or(QString()) == helicopterId) out.append(PowerCheck(*r));
    // Checks without a time sort as made in year 0: after every dated one.
    std::stable_sort(out.begin(), out.end(), [](const PowerCheck& a, const PowerCheck& b) {
        const auto ta = a.at();
        const auto tb = b.at();
        // Two checks without a time must compare as equal, or the sort would lack a consistent
        // order.
        if (!tb) return ta.has_value();
        return ta && *ta > *tb;
    });
    return out;
}
