/*
 * Parses a likelihood and a severity from JSON and combines them into a matrix cell with a code
 * and a tolerability. RiskIndex::of() accepts only values that both parsers take, so the labels
 * and the code can use the enum values as indexes without further range checks. The tolerability
 * is looked up from the code text.
 */
#include "safety/risk_matrix.h"

#include <QHashFunctions>

#include <cmath>

namespace {

// Ordered by level from 1 to 5, so label() subtracts one to get the index; the severity labels
// start at index 0, as their enum does.
const char* const riskLikelihoodLabels[] = {"Extremely improbable", "Improbable", "Remote", "Occasional", "Frequent"};
const char* const riskSeverityLabels[] = {"Catastrophic", "Hazardous", "Major", "Minor", "Negligible"};

} // namespace

std::optional<RiskLikelihood> RiskLevels::tryParseLikelihood(const Json& value)
{
    if (!value.is_number()) return std::nullopt;
    const double n = std::trunc(value.to_number<double>());
    // The fraction is cut off first: 3.7 becomes 3, while 0.9 becomes 0 and is refused. Written as
    // a negation, the test also refuses NaN, which must not reach the cast.
    if (!(n >= 1 && n <= 5)) return std::nullopt;
    return static_cast<RiskLikelihood>(static_cast<int>(n));
}

std::optional<RiskSeverity> RiskLevels::tryParseSeverity(const Json& value)
{
    const std::optional<QString> text = jsonText(value);
    if (!text || text->size() != 1) return std::nullopt;
    const char16_t c = text->at(0).unicode();
    // Lower-case letters are refused. "C" minus "A" is 2, which is RiskSeverity::major.
    if (c < u'A' || c > u'E') return std::nullopt;
    return static_cast<RiskSeverity>(c - u'A');
}

int RiskLevels::level(RiskLikelihood likelihood) { return static_cast<int>(likelihood); }

QChar RiskLevels::letter(RiskSeverity severity) { return QChar(u'A' + static_cast<int>(severity)); }

QString RiskLevels::label(RiskLikelihood likelihood)
{
    return QString::fromLatin1(riskLikelihoodLabels[level(likelihood) - 1]);
}

QString RiskLevels::label(RiskSeverity severity) { return QString::fromLatin1(riskSeverityLabels[static_cast<int>(severity)]); }

QString RiskLevels::label(RiskTolerability tolerability)
{
    switch (tolerability) {
    case RiskTolerability::acceptable: return QStringLiteral("Acceptable");
    case RiskTolerability::tolerable: return QStringLiteral("Tolerable");
    case RiskTolerability::intolerable: return QStringLiteral("Intolerable");
    }
    return {};
}

std::optional<RiskIndex> RiskIndex::of(const Json& likelihood, const Json& severity)
{
    const std::optional<RiskLikelihood> l = RiskLevels::tryParseLikelihood(likelihood);
    const std::optional<RiskSeverity> s = RiskLevels::tryParseSeverity(severity);
    if (!l || !s) return std::nullopt;
    return RiskIndex{*l, *s};
}

QString RiskIndex::code() const { return QString::number(RiskLevels::level(likelihood)) + RiskLevels::letter(severity); }

RiskTolerability RiskIndex::tolerability() const
{
    static const QStringList intolerable{"5A", "5B", "5C", "4A", "4B", "3A"};
    static const QStringList acceptable{"3E", "2D", "2E", "1B", "1C", "1D", "1E"};
    const QString c = code();
    if (intolerable.contains(c)) return RiskTolerability::intolerable;
    if (acceptable.contains(c)) return RiskTolerability::acceptable;
    // Cells in neither list are tolerable, 12 of the 25, among them "3C". A cell left out of both
    // lists by mistake would therefore become tolerable without notice.
    return RiskTolerability::tolerable;
}
