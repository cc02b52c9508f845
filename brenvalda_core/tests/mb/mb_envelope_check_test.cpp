/*
 * Runs MbEnvelopeCheck over lists of points, each a mass followed by two limits. problem judges
 * one list by itself, while refusal weighs the list before an edit against the list after it. An
 * empty list counts as not set and has no problem.
 */
#include "mb/mb_envelope_check.h"

#include <gtest/gtest.h>

namespace {

using Problem = MbEnvelopeCheck::Problem;

const QList<MbLimit> envelopeCheckSample{{3300, 5206, 5426}, {3800, 5040, 5458}, {4065, 5040, 5475}, {4200, 5040, 5473}, {4800, 5120, 5464}};

TEST(MbEnvelopeCheck, AnEnvelopeIsUsableWithTwoPointsOrMoreWhoseLimitsNeverCross)
{
    struct Case {
        const char* name;
        QList<MbLimit> points;
        std::optional<Problem> problem;
    } cases[] = {
        {"not set", {}, std::nullopt},
        {"the sample envelope", envelopeCheckSample, std::nullopt},
        {"unsorted points are drawn sorted", {{4800, 5120, 5464}, {3300, 5206, 5426}}, std::nullopt},
        {"one point", {{3300, 5206, 5426}}, Problem::tooFewPoints},
        {"a point whose limits swap", {{3300, 5206, 5426}, {4000, 5480, 5100}, {4800, 5120, 5464}}, Problem::crossingEdges},
        {"limits that meet at one mass still close the outline", {{3300, 5206, 5426}, {4800, 5300, 5300}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MbEnvelopeCheck::problem(c.points), c.problem);
    }
}

TEST(MbEnvelopeCheck, AnEditIsRefusedWhenItCrossesEdgesOrBreaksADrawnEnvelopeDownToOnePoint)
{
    const QList<MbLimit> two{{3300, 5206, 5426}, {4800, 5120, 5464}};
    const QList<MbLimit> one{{3300, 5206, 5426}};
    // At 4800 the first limit, 5500, lies beyond the second, 5464, so the edges swap sides on the
    // way up from 3300.
    const QList<MbLimit> crossed{{3300, 5206, 5426}, {4800, 5500, 5464}};
    // The same single point is refused when it comes from two points and accepted when it comes
    // from none, so the answer depends on the list before the edit. Crossed limits are refused
    // from either start.
    EXPECT_EQ(MbEnvelopeCheck::refusal(two, one), Problem::tooFewPoints);
    EXPECT_EQ(MbEnvelopeCheck::refusal(two, crossed), Problem::crossingEdges);
    EXPECT_EQ(MbEnvelopeCheck::refusal(one, crossed), Problem::crossingEdges);
    EXPECT_EQ(MbEnvelopeCheck::refusal({}, one), std::nullopt) << "a table is filled from empty one point at a time";
    EXPECT_EQ(MbEnvelopeCheck::refusal(one, {}), std::nullopt);
    EXPECT_EQ(MbEnvelopeCheck::refusal(two, envelopeCheckSample), std::nullopt);
    EXPECT_EQ(MbEnvelopeCheck::text(Problem::tooFewPoints), "Add at least two points to draw the envelope.");
}

} // namespace
