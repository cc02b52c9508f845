// Bounded random inputs for the parsers of typed and received text: no crash, no hang and
// results that keep their promises, on any input. The libFuzzer targets under fuzz/ run the
// same bodies without a bound where the compiler supports them.
#include "planning/fpl_codes.h"
#include "planning/geo_formats.h"
#include "planning/metar.h"

#include "../fuzz/fuzz_bodies.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Pieces of the three grammars, so that random texts get deep into them.
const QStringList kTokens{
    "N", "S", "E", "W", "D", "M", "°", "'", "''", "\"", "′", "″", ":", " ", "  ", "\t", ".", ",", ";", "-", "/",
    "0", "1", "2", "5", "9", "45", "09", "60", "123", "514852", "5034537", "1514871", "32", "T", "NR", "FUSO",
    "OVEST", "KT", "VRB", "G25", "Q1013", "M05/", "METAR", "LIRF", "AUTO", "DOF/", "REG/", "RMK/", "STS/", "dof/",
    "PBN/", "ONE ENG INOP", "\n", "é", "\u00A0", "\u2003", "🚁", "\\", "(", "[", "*", "+", "?",
};

// Joins up to 24 pieces, possibly none. About one in ten is a random UTF-16 unit and the rest come
// from kTokens. Surrogates are skipped because half a pair is not valid text, so the result can
// have fewer pieces than were drawn.
QString randomFuzzText(std::mt19937& rng)
{
    // Both ends of these ranges are included, hence the minus one on the size of the list.
    std::uniform_int_distribution<int> count(0, 24), pick(0, static_cast<int>(kTokens.size()) - 1), raw(0, 9);
    std::uniform_int_distribution<int> anyChar(1, 0xFFFF);
    QString s;
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
        if (raw(rng) == 0) {
            const QChar c(static_cast<char16_t>(anyChar(rng)));
            if (!c.isSurrogate()) s += c;
        } else {
            s += kTokens[pick(rng)];
        }
    }
    return s;
}

// A valid text with a few characters inserted, dropped or replaced.
QString mutatedFuzz(const QString& seed, std::mt19937& rng)
{
    QString s = seed;
    std::uniform_int_distribution<int> edits(1, 4), kind(0, 2), pick(0, static_cast<int>(kTokens.size()) - 1);
    for (int e = edits(rng); e > 0; --e) {
        // The range is rebuilt for each edit because the previous one may have changed the length.
        // The end position is included, so an insertion can append; a removal there changes
        // nothing.
        const int at = std::uniform_int_distribution<int>(0, static_cast<int>(s.size()))(rng);
        switch (kind(rng)) {
        case 0: s.insert(at, kTokens[pick(rng)]); break;
        case 1: s.remove(at, 1); break;
        default: s.replace(at, 1, kTokens[pick(rng)]); break;
        }
    }
    return s;
}

// Valid texts in several notations. A few edits leave most of their structure in place, which
// takes the parser further than random pieces usually do.
const QStringList kGeoSeeds{
    "45.5, 9.2", "32T 514852 5034537", "32T NR 14852 34537", "Fuso Ovest E 1514871 N 5034560",
    "45°27'51.1\"N 9°11'23.9\"E", "N45°27.852' E009°11.399'", "45D30M15S 9D10M20S", "E9°10' N45°30'",
};

constexpr int kRounds = 6000;

} // namespace

TEST(PlanningFuzz, GeoParseAnyText)
{
    // A fixed seed makes a failing text come back on the next run with the same standard library.
    std::mt19937 rng(1701);
    for (int i = 0; i < kRounds; ++i) {
        const QString text = randomFuzzText(rng);
        const auto p = GeoFormats::parse(text);
        if (p) {
            // Being refused is fine, but a point that is returned must be in range. NaN fails
            // these comparisons too, so it cannot slip through.
            EXPECT_TRUE(p->lat >= -90 && p->lat <= 90 && p->lon >= -180 && p->lon <= 180) << text.toStdString();
            // Whatever reads as a point can be written in every notation.
            for (const auto& [format, written] : GeoFormats::all(*p)) EXPECT_FALSE(written.isEmpty());
        }
        (void)GeoFormats::fromMgrs(text);
    }
    for (int i = 0; i < kRounds; ++i) {
        const QString text = mutatedFuzz(kGeoSeeds[i % kGeoSeeds.size()], rng);
        const auto p = GeoFormats::parse(text);
        if (p) {
            EXPECT_TRUE(p->lat >= -90 && p->lat <= 90 && p->lon >= -180 && p->lon <= 180) << text.toStdString();
        }
    }
}

TEST(PlanningFuzz, GeoFormatAnyNumber)
{
    std::mt19937 rng(42);
    // The ranges go past 90 and 180 on purpose, so the writers also get coordinates that are no
    // place on earth.
    std::uniform_real_distribution<double> lat(-95, 95), lon(-200, 200);
    const double specials[] = {0.0, -0.0, 90, -90, 180, -180, 84, -80, 1e300, -1e300,
                               std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    // Pairs each special value with each other and with itself, 144 calls in all, so NaN or
    // infinity also meets an ordinary partner.
    for (double a : specials)
        for (double b : specials) FuzzBodies::geoFormat(a, b);
    for (int i = 0; i < kRounds; ++i) FuzzBodies::geoFormat(lat(rng), lon(rng));
}

TEST(PlanningFuzz, MetarAnyText)
{
    std::mt19937 rng(7);
    for (int i = 0; i < kRounds; ++i) {
        const QString text = randomFuzzText(rng);
        const Metar m = Metar::parse(text);
        // A station is either absent or exactly four characters long, whatever the text was.
        EXPECT_TRUE(m.station.isEmpty() || m.station.size() == 4) << text.toStdString();
        if (m.qnh) {
            EXPECT_TRUE(*m.qnh >= 0 && *m.qnh <= 9999);
        }
    }
}

TEST(PlanningFuzz, Item18AnyText)
{
    std::mt19937 rng(99);
    for (int i = 0; i < kRounds; ++i) {
        const QString text = randomFuzzText(rng);
        for (const Item18Pair& p : FplCodes::splitItem18(text)) {
            // The search is case sensitive, so the indicator must be returned as it was typed: a
            // token such as dof/ may not come back in capitals.
            EXPECT_TRUE(text.contains(p.indicator + "/")) << text.toStdString();
            EXPECT_EQ(p.text, p.text.trimmed());
        }
        // The random text may hold no RMK/ or several. In either case the value just set must be
        // the one that is read back.
        const QString set = FplCodes::setItem18(text, "RMK", "X");
        EXPECT_EQ(FplCodes::item18Text(set, "RMK"), QStringLiteral("X")) << text.toStdString();
        (void)FplCodes::split(text, FplCodes::equipmentCodes());
        (void)FplCodes::splitPrefixed(text, FplCodes::levelUnitCodes());
    }
}

TEST(PlanningFuzz, RawBytesReachTheParsers)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> len(0, 48), byte(0, 255);
    for (int i = 0; i < kRounds / 2; ++i) {
        // The length may be zero, and the bytes may include NUL or broken UTF-8. The size is
        // therefore passed along with the pointer.
        std::string bytes(static_cast<std::size_t>(len(rng)), '\0');
        for (char& c : bytes) c = static_cast<char>(byte(rng));
        FuzzBodies::textParsers(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}
