/*
 * Tests envelope points by turning them into a closed polygon and looking for edges that cross.
 * problem() sorts a copy, so callers may pass points in any order. refusal() runs it on the edited
 * list and then decides, from the list before the edit, whether the finding blocks the change.
 */
#include "mb/mb_envelope_check.h"

#include <QPointF>

#include <algorithm>

namespace {

// Twice the signed area of the triangle o, a, b: the sign tells on which side of the line from o
// through a the point b lies, and 0 means on that line.
double envelopeCheckCross(QPointF o, QPointF a, QPointF b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// Strictly crossing segments; touching at an end or lying on one line does not count.
bool envelopeCheckProperCross(QPointF a, QPointF b, QPointF c, QPointF d)
{
    const double d1 = envelopeCheckCross(c, d, a);
    const double d2 = envelopeCheckCross(c, d, b);
    const double d3 = envelopeCheckCross(a, b, c);
    const double d4 = envelopeCheckCross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

} // namespace

QString MbEnvelopeCheck::text(Problem problem)
{
    switch (problem) {
    case Problem::tooFewPoints: return QStringLiteral("Add at least two points to draw the envelope.");
    case Problem::crossingEdges:
        return QStringLiteral("The edges of the envelope would cross: at every mass the first limit must be smaller "
                              "than the second, and no edge may cross another. Nothing was changed.");
    }
    return {};
}

std::optional<MbEnvelopeCheck::Problem> MbEnvelopeCheck::problem(const QList<MbLimit>& points)
{
    if (points.isEmpty()) return std::nullopt;
    if (points.size() < 2) return Problem::tooFewPoints;
    QList<MbLimit> sorted = points;
    std::stable_sort(sorted.begin(), sorted.end(), [](const MbLimit& a, const MbLimit& b) { return a.mass < b.mass; });
    // Equal limits pass, so the outline may narrow to a point: 5040 to 5040 is accepted, 5041 to
    // 5040 is not.
    for (const MbLimit& p : sorted)
        if (p.min > p.max) return Problem::crossingEdges;
    // The closed outline as the chart draws it: first limits up, second limits down.
    QList<QPointF> outline;
    for (const MbLimit& p : sorted) outline.append(QPointF(p.min, p.mass));
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) outline.append(QPointF(it->max, it->mass));
    const qsizetype n = outline.size();
    // Edge i runs from point i to the next, the last one back to point 0. Starting j at i + 2
    // skips edges that share a corner; two envelope points give n = 4, so just edges 0 and 2, and
    // 1 and 3, are compared.
    for (qsizetype i = 0; i < n; ++i)
        for (qsizetype j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue; // neighbours through the closing edge
            if (envelopeCheckProperCross(outline[i], outline[(i + 1) % n], outline[j], outline[(j + 1) % n]))
                return Problem::crossingEdges;
        }
    return std::nullopt;
}

std::optional<MbEnvelopeCheck::Problem> MbEnvelopeCheck::refusal(const QList<MbLimit>& before, const QList<MbLimit>& after)
{
    const auto found = problem(after);
    if (found == Problem::crossingEdges) return found;
    // Clearing the list passes, as an empty one has no problem, and so does editing a lone point.
    if (found == Problem::tooFewPoints && before.size() >= 2) return found;
    return std::nullopt;
}

QList<MbLimit> MbEnvelopeCheck::fromPoints(const QList<QList<double>>& points)
{
    QList<MbLimit> out;
    for (const QList<double>& p : points)
        if (p.size() >= 3) out.append(MbLimit{.mass = p[0], .min = p[1], .max = p[2]});
    return out;
}
