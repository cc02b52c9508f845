/*
 * Checks which logbook lines count towards recency on a given day, and until when a pilot stays
 * current. Each test builds short lists of lines with linesOf, hands them to a LogbookCurrency
 * together with a fixed "today" and reads back its windows, totals, types or recencies. The fixed
 * day keeps the results independent of the clock, and the expected dates are worked out from it by
 * hand.
 */
#include "logbook/logbook_currency.h"

#include <gtest/gtest.h>

namespace {

// Filled by position in the tables below, where omitted trailing fields keep their defaults. The
// two flags at the end are easy to swap: a seventh value hides the line, and an eighth makes it a
// simulator session.
struct Flown {
    const char* date;
    const char* type;
    int takeoffsDay = 0;
    int takeoffsNight = 0;
    int landingsDay = 0;
    int landingsNight = 0;
    bool hidden = false;
    bool simulator = false;
};

QList<LogbookLine> linesOf(std::initializer_list<Flown> flown)
{
    QList<LogbookLine> lines;
    int n = 0;
    for (const Flown& f : flown) {
        // Row keys run r1, r2 and so on within one call, so lines of the same day and type stay
        // distinct.
        LogbookLine line(f.date, QStringLiteral("r%1").arg(++n), f.simulator ? "simulator" : "manual");
        line.aircraftType = f.type;
        // Each line lasts one hour, which is why the expected totals are the number of lines times
        // 60.
        line.minutes[LogColumn::total] = 60;
        line.counts[LogCount::takeoffsDay] = f.takeoffsDay;
        line.counts[LogCount::takeoffsNight] = f.takeoffsNight;
        line.counts[LogCount::landingsDay] = f.landingsDay;
        line.counts[LogCount::landingsNight] = f.landingsNight;
        line.hidden = f.hidden;
        lines.append(line);
    }
    return lines;
}

} // namespace

TEST(LogbookCurrencyTest, WindowsOfNinetyDaysAndTwelveMonths)
{
    // The dates sit in pairs on either side of each limit, for a today of 2024-03-05. The last
    // line lies well inside both windows and is kept out by its hidden flag alone.
    const auto lines = linesOf({
        {"2023-03-05", "AW139", 1, 0, 1, 0},
        {"2023-03-06", "AW139", 1, 0, 1, 0},
        {"2023-12-06", "AW139", 1, 0, 1, 0},
        {"2023-12-07", "AW139", 1, 0, 1, 0},
        {"2024-03-05", "AW139", 1, 0, 1, 0},
        {"2024-03-06", "AW139", 1, 0, 1, 0},
        {"2024-01-01", "AW139", 5, 0, 5, 0, true},
    });
    // Both windows include today and end with it. Ninety days counted with today reach back to
    // 2023-12-07, and twelve months reach back to 2023-03-06, the day after the same date a year
    // earlier.
    const LogbookCurrency currency(lines, "2024-03-05");
    const auto dates = [](const QList<LogbookLine>& ls) {
        QStringList out;
        for (const auto& l : ls) out.append(l.date);
        return out;
    };
    EXPECT_EQ(dates(currency.since()), (QStringList{"2023-12-07", "2024-03-05"})) << "89 days back, hidden lines left out";
    EXPECT_EQ(dates(currency.last12Months()), (QStringList{"2023-03-06", "2023-12-06", "2023-12-07", "2024-03-05"}));
    EXPECT_EQ(currency.totals90Days().flights, 2);
    EXPECT_EQ(currency.totals12Months()[LogColumn::total], 4 * 60);

    // Twelve months before 2024-02-29, plus one day, has no date of its own in 2023. It rolls over
    // to the 2nd of March, so a flight on the 1st is already out.
    EXPECT_EQ(dates(LogbookCurrency(linesOf({{"2023-03-01", "X"}, {"2023-03-02", "X"}}), "2024-02-29").last12Months()),
              QStringList{"2023-03-02"})
        << "the 30th of February 2023 is the 2nd of March";
}

TEST(LogbookCurrencyTest, PassengersAndNightRecency)
{
    struct Case {
        const char* name;
        QList<LogbookLine> lines;
        const RecencyRule& rule;
        qint64 takeoffs;
        qint64 landings;
        // Empty when the rule is not met; otherwise the last day on which it still holds.
        std::optional<QString> validUntil;
    };
    // Validity ends 89 days after the deciding day, so 2024-01-10 gives 2024-04-08. In the second
    // case, counting back from the newest line, the third take-off is found on 2024-02-01 and the
    // third landing on 2024-01-20. The earlier day decides, and 89 days later is 2024-04-18.
    const Case cases[] = {
        {"three on one day", linesOf({{"2024-01-10", "AW139", 3, 0, 3, 0}}), RecencyRules::passengers(), 3, 3,
         "2024-04-08"},
        {"earlier of the days the third take-off and landing were reached",
         linesOf({{"2024-01-20", "AW139", 0, 0, 1, 0},
                  {"2024-02-01", "AW139", 1, 0, 1, 0},
                  {"2024-02-10", "AW139", 1, 0, 0, 0},
                  {"2024-02-20", "AW139", 1, 0, 1, 0}}),
         RecencyRules::passengers(), 3, 3, "2024-04-18"},
        {"two are not enough", linesOf({{"2024-02-01", "AW139", 2, 0, 2, 0}}), RecencyRules::passengers(), 2, 2,
         std::nullopt},
        {"night take-offs count for passengers too", linesOf({{"2024-02-01", "AW139", 1, 2, 1, 2}}),
         RecencyRules::passengers(), 3, 3, "2024-04-30"},
        {"one night take-off and landing as PIC", linesOf({{"2024-01-05", "AW139", 0, 1, 0, 1}}),
         RecencyRules::nightAsPic(), 1, 1, "2024-04-03"},
        {"day take-offs do not count at night", linesOf({{"2024-02-01", "AW139", 5, 0, 5, 0}}),
         RecencyRules::nightAsPic(), 0, 0, std::nullopt},
        {"a night take-off without a night landing", linesOf({{"2024-02-01", "AW139", 0, 1, 1, 0}}),
         RecencyRules::nightAsPic(), 1, 0, std::nullopt},
        {"older than 90 days", linesOf({{"2023-12-06", "AW139", 3, 1, 3, 1}}), RecencyRules::passengers(), 0, 0,
         std::nullopt},
        {"AW 139 and aw-139 are one type", linesOf({{"2024-02-01", "AW 139", 2, 0, 2, 0}, {"2024-02-02", "aw-139", 1, 0, 1, 0}}),
         RecencyRules::passengers(), 3, 3, "2024-04-30"},
        {"another type does not count", linesOf({{"2024-02-01", "H145", 3, 1, 3, 1}}), RecencyRules::passengers(), 0,
         0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With this today the window opens on 2023-12-07, so the case dated 2023-12-06 misses it
        // by one day.
        const Recency r = LogbookCurrency(c.lines, "2024-03-05").recency(c.rule, "AW139");
        EXPECT_EQ(r.takeoffs, c.takeoffs);
        EXPECT_EQ(r.landings, c.landings);
        EXPECT_EQ(r.validUntil, c.validUntil);
        EXPECT_EQ(r.type, "AW139");
    }
}

TEST(LogbookCurrencyTest, TypesOfTheLastYearNewestFirst)
{
    const auto lines = linesOf({
        {"2023-01-10", "EC135", 3, 0, 3, 0},
        {"2023-06-10", "AW139", 1, 0, 1, 0},
        {"2023-07-10", "FSTD"},
        {"2024-02-10", " aw-139 ", 1, 0, 1, 0},
        {"2024-02-11", ""},
        // A simulator session is no type flown, however its device is named.
        {"2024-02-20", "AW169 FFS level D", 3, 1, 3, 1, false, true},
    });
    const LogbookCurrency currency(lines, "2024-03-05");
    // Lines spelled differently merge into one type, shown trimmed and as the newest line writes
    // it. EC135 is older than a year and the empty type gives no entry, while FSTD stays because
    // its line is a flown one.
    EXPECT_EQ(currency.types(), (QStringList{"aw-139", "FSTD"}));
    const QList<Recency> all = currency.recencies();
    // Two types times two rules, grouped by type, with the passenger rule before the night rule.
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0].rule, RecencyRules::passengers());
    EXPECT_EQ(all[1].rule.label, "Night as PIC");
    EXPECT_EQ(all[1].rule.reference, "Part-FCL FCL.060(b)(2), or an IR");
    EXPECT_EQ(all[2].type, "FSTD");
    // The type was flown within the year but has no take-offs in the last 90 days, so it is listed
    // with zero instead of being left out.
    EXPECT_EQ(all[2].takeoffs, 0);
}
