/*
 * Checks how price rules for a line are read, chosen and written back, and how typed euro amounts
 * turn into cents and back. Rules are built as JSON and go through LinePrices::fromJson, so the
 * tests also cover what reading drops or mends before ruleFor sees a rule. Choosing a fare takes
 * two steps: first the rule for segment and day, then, for each passenger category, its fare or
 * the flight's own. The price text tests need no store, while the others that read flights or
 * settings use a fresh LineFixture.
 */
#include "line/line_prices.h"
#include "line/price_text.h"
#include "support/line_fixture.h"

#include <gtest/gtest.h>

namespace {

// The fares are merged into the rule itself, beside id and dates, because that is the stored
// shape. An empty fares object thus gives a rule without any fare, which the reading test relies
// on.
JsonObject priceRule(const char* id, const char* from, const char* to, const char* start, const char* end, JsonObject fares)
{
    JsonObject r{{"id", id}, {"from", from}, {"to", to}, {"start", start}, {"end", end}};
    for (const auto& f : fares) r[f.key()] = f.value();
    return r;
}

// What a passenger pays on a segment: the special fare of the day's rule, else the flight's own.
std::optional<int> segmentFare(const LinePrices& prices, const LineFlight& flight, const QString& from, const QString& to,
                               PaxCategory category)
{
    // Falling back works per category, not per rule: a rule that names only an adult fare leaves
    // child and infant to the flight.
    if (const auto rule = prices.ruleFor(from, to, flight.date())) {
        const auto special = category == PaxCategory::adult ? rule->adult : category == PaxCategory::child ? rule->child : rule->infant;
        if (special) return special;
    }
    return flight.price(category);
}

} // namespace

TEST(LinePricesRules, AOneDayRuleBeatsARunAndTheLastOfAKindWins)
{
    // On 15 June, A to D all cover valdora to lago. The one-day rules B and D beat the runs A and
    // C, and D wins as the later of the two. On 12 June only the runs A and C are left, and C is
    // the later. The end day counts, so A still holds on 30 June but not on 1 July. E applies to
    // the opposite direction alone.
    const LinePrices prices = LinePrices::fromJson(JsonObject{{"rules", JsonArray{
        priceRule("A", "valdora", "lago", "2026-06-01", "2026-06-30", {{"adult", 5000}}),
        priceRule("B", "valdora", "lago", "2026-06-15", "2026-06-15", {{"adult", 4000}}),
        priceRule("C", "valdora", "lago", "2026-06-10", "2026-06-20", {{"adult", 4500}}),
        priceRule("D", "valdora", "lago", "2026-06-15", "2026-06-15", {{"adult", 3900}}),
        priceRule("E", "lago", "valdora", "2026-06-01", "2026-06-30", {{"adult", 100}}),
    }}});
    ASSERT_EQ(prices.rules.size(), 5);
    struct Case {
        const char* from;
        const char* to;
        const char* date;
        const char* rule;
    } cases[] = {
        {"valdora", "lago", "2026-06-15", "D"}, {"valdora", "lago", "2026-06-12", "C"},
        {"valdora", "lago", "2026-06-05", "A"}, {"valdora", "lago", "2026-06-30", "A"},
        {"valdora", "lago", "2026-07-01", ""},  {"lago", "valdora", "2026-06-15", "E"},
        {"valdora", "pralto", "2026-06-15", ""},
    };
    for (const Case& c : cases) {
        const auto rule = prices.ruleFor(c.from, c.to, c.date);
        // Where no rule is found, the null QString compares equal to the empty text in the table.
        EXPECT_EQ(rule ? rule->id : QString(), c.rule) << c.from << " " << c.to << " " << c.date;
    }
}

TEST(LinePricesRules, FaresByTripTypeAndPassengerComeFromTheRuleElseFromTheFlight)
{
    LineFixture fx;
    // The short trip has default fares; the long clockwise one announces no infant fare.
    fx.flight("lineFlight:short", {{"route", "short"}, {"departAt", lineUtc(2026, 6, 15, 9, 0)},
                                   {"priceAdult", 6000}, {"priceChild", 3000}, {"priceInfant", 0}});
    fx.flight("lineFlight:long", {{"route", "longCw"}, {"departAt", lineUtc(2026, 6, 16, 9, 0)},
                                  {"priceAdult", 9000}, {"priceChild", 4500}});
    // r1 holds for 15 June only, so the long trip of 16 June pays its own 9000 from valdora to
    // lago, while r2 covers that day for valdora to pralto. r1 has no child fare, hence the
    // flight's 3000, and it does not work backwards, hence 6000 from lago to valdora.
    const LinePrices prices = LinePrices::fromJson(JsonArray{
        priceRule("r1", "valdora", "lago", "2026-06-15", "2026-06-15", {{"adult", 4000}}),
        priceRule("r2", "valdora", "pralto", "2026-06-10", "2026-06-20", {{"adult", 2500}, {"child", 1200}, {"infant", 300}}),
    });
    const LineFlight shortTrip = fx.flightView("lineFlight:short");
    const LineFlight longTrip = fx.flightView("lineFlight:long");
    struct Case {
        const LineFlight* flight;
        const char* from;
        const char* to;
        PaxCategory category;
        // An empty value means that no fare is announced, which differs from 0, a fare that costs
        // nothing.
        std::optional<int> cents;
    } cases[] = {
        {&shortTrip, "valdora", "lago", PaxCategory::adult, 4000},
        {&shortTrip, "valdora", "lago", PaxCategory::child, 3000},
        {&shortTrip, "valdora", "lago", PaxCategory::infant, 0},
        {&shortTrip, "lago", "valdora", PaxCategory::adult, 6000},
        {&longTrip, "valdora", "pralto", PaxCategory::adult, 2500},
        {&longTrip, "valdora", "pralto", PaxCategory::child, 1200},
        {&longTrip, "valdora", "pralto", PaxCategory::infant, 300},
        {&longTrip, "pralto", "fenice", PaxCategory::infant, std::nullopt},
        {&longTrip, "valdora", "lago", PaxCategory::adult, 9000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(segmentFare(prices, *c.flight, c.from, c.to, c.category), c.cents)
            << c.flight->id().toStdString() << " " << c.from << "-" << c.to << " " << key(c.category).toStdString();
}

TEST(LinePricesReading, BrokenRulesAreDroppedAndAReversedRunIsMended)
{
    // Only "ok" survives. The others fail on equal ends, a missing fare, a negative fare, an
    // unreadable day, a fare of 10000000 cents and an empty id, in that order.
    const JsonArray stored{
        priceRule("ok", "a", "b", "2026-07-10", "2026-07-01", {{"adult", 4999.9}}),
        priceRule("same", "a", "a", "2026-07-01", "2026-07-01", {{"adult", 1}}),
        priceRule("nofare", "a", "b", "2026-07-01", "2026-07-01", {}),
        priceRule("negative", "a", "b", "2026-07-01", "2026-07-01", {{"adult", -1}}),
        priceRule("badday", "a", "b", "2026-07-01", "tomorrow", {{"adult", 1}}),
        priceRule("huge", "a", "b", "2026-07-01", "2026-07-02", {{"adult", 10000000}}),
        priceRule("", "a", "b", "2026-07-01", "2026-07-02", {{"adult", 1}}),
    };
    const LinePrices prices = LinePrices::fromJson(JsonObject{{"rules", stored}});
    ASSERT_EQ(prices.rules.size(), 1);
    const LinePriceRule& r = prices.rules.front();
    // The stored run goes from 10 July back to 1 July; reading swaps the two days instead of
    // dropping the rule.
    EXPECT_EQ(r.start, "2026-07-01");
    EXPECT_EQ(r.end, "2026-07-10");
    // Stored fractions of a cent are cut off: 4999.9 becomes 4999, where rounding would give 5000.
    // Typed prices are rounded instead.
    EXPECT_EQ(r.adult, 4999);
    EXPECT_TRUE(r.coversSegment("a", "b"));
    EXPECT_FALSE(r.coversSegment("b", "a"));
    // A bare list reads like the object, and writing gives the object.
    EXPECT_EQ(LinePrices::fromJson(stored).rules.size(), 1);
    // The text is compared as a whole, so the order of the keys matters too, and fares that are
    // not set must be left out, not written as null.
    EXPECT_EQ(JsonText::serialize(prices.toJson()),
              R"({"rules":[{"id":"ok","from":"a","to":"b","start":"2026-07-01","end":"2026-07-10","adult":4999}]})");
    // JSON that is neither an object nor a list reads as no prices at all, just as a store without
    // the setting does.
    EXPECT_TRUE(LinePrices::fromJson(Json("x")).isEmpty());
    LineFixture fx;
    EXPECT_TRUE(LinePriceLookups::linePrices(fx.store).isEmpty());
    fx.setting("linePrices", prices.toJson());
    EXPECT_EQ(LinePriceLookups::linePrices(fx.store).rules.size(), 1);
}

TEST(LinePricesIds, NewIdsAreMicrosecondsInBase36)
{
    // A whole number of milliseconds makes the expected id simple: the same number times 1000,
    // written in base 36.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    EXPECT_EQ(LinePrices::newId(at), "lp-" + QString::number(1'700'000'000'000'000LL, 36));
    EXPECT_TRUE(LinePrices::newId().startsWith("lp-"));
}

TEST(PriceTextTest, TypedEurosBecomeCentsRoundedToTheNearest)
{
    // Three outcomes are told apart: a price, a valid but empty entry (nothing, or just the euro
    // sign), and an invalid one. Halves go up, also where binary fractions fall short: 0.285 times
    // 100 is slightly under 28.5 as a double, yet 29 is expected. The limit holds after rounding:
    // 99999,995 would become 10000000 cents and is refused, while 99999,99 passes.
    const struct {
        const char* typed;
        bool valid;
        std::optional<qint64> cents;
    } cases[] = {
        {"49", true, 4900},
        {" 49,5 ", true, 4950},
        {"49.05", true, 4905},
        {"€ 49,50", true, 4950},
        {"49,50€", true, 4950},
        {",5", true, 50},
        {"0", true, 0},
        {"0,004", true, 0},
        {"0,005", true, 1},
        {"0,285", true, 29},
        {"1,005", true, 101},
        {"12,344999", true, 1234},
        {"1e2", true, 10000},
        {"2.5e-2", true, 3},
        {"1e5", false, std::nullopt},
        {"99999,99", true, 9999999},
        {"99999,995", false, std::nullopt},
        {"100000", false, std::nullopt},
        {"1e300", false, std::nullopt},
        {"", true, std::nullopt},
        {" € ", true, std::nullopt},
        {"-1", false, std::nullopt},
        {"-0,01", false, std::nullopt},
        {"49,5,0", false, std::nullopt},
        {"forty", false, std::nullopt},
        {"inf", false, std::nullopt},
        {"nan", false, std::nullopt},
    };
    for (const auto& c : cases) {
        // The euro sign takes several bytes in UTF-8, so reading these texts as Latin-1 would
        // break it.
        const TypedPrice p = PriceText::read(QString::fromUtf8(c.typed));
        EXPECT_EQ(p.valid, c.valid) << c.typed;
        EXPECT_EQ(p.cents, c.cents) << c.typed;
    }
}

TEST(PriceTextTest, CentsReadBackAsTyped)
{
    const struct {
        std::optional<qint64> cents;
        const char* text;
    } cases[] = {{4900, "49"}, {4950, "49,50"}, {4905, "49,05"}, {5, "0,05"}, {0, "0"}, {std::nullopt, ""}};
    // Whole euros are written without decimals, otherwise both digits appear: 4950 gives "49,50"
    // and 5 gives "0,05".
    for (const auto& c : cases) {
        EXPECT_EQ(PriceText::plain(c.cents), QString::fromLatin1(c.text)) << c.text;
        if (c.cents) {
            EXPECT_EQ(PriceText::read(PriceText::plain(c.cents)).cents, c.cents) << c.text;
        }
    }
}
