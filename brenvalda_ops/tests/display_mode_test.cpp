/*
 * Checks which look the display takes, from the stored mode name to the live switch at sunset.
 * Pure functions come first: names to modes, a mode with a place and an instant to day, night or
 * nvis, and the choice of the place itself. The last test runs the same resolution through a
 * DisplayScope whose mode, place and clock are lambdas, so it moves time by changing a local
 * variable and calling refresh(). All instants are fixed and in UTC, which keeps the results
 * independent of the machine's clock and time zone.
 */
#include "services/display_mode.h"
#include "ui/display_mode/display_scope.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

QDateTime utc(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc());
}

// Longitude 11.3 puts the sun about 45 minutes ahead of UTC, so 11:00 UTC is close to solar noon
// here and 23:00 UTC close to solar midnight.
const GeoPoint kBase{46.5, 11.3};
const QDateTime kNoon = utc(2024, 6, 21, 11);      // sun high at the base
const QDateTime kMidnight = utc(2024, 6, 21, 23);  // deep night there

} // namespace

TEST(DisplayModeKeys, StoredNamesLabelsAndUnknownNames)
{
    struct Case { DisplayMode mode; const char* key; const char* label; };
    const Case cases[] = {{DisplayMode::automatic, "auto", "Auto"}, {DisplayMode::day, "day", "Day"},
                          {DisplayMode::night, "night", "Night"}, {DisplayMode::nvis, "nvis", "NVIS"}};
    int i = 0;
    for (const Case& c : cases) {
        // The running index ties each row to its position in kDisplayModes, so the rows above must
        // stay in the declared order.
        EXPECT_EQ(kDisplayModes[i++], c.mode) << "declared order";
        EXPECT_EQ(key(c.mode), QString::fromLatin1(c.key));
        EXPECT_EQ(label(c.mode), QString::fromLatin1(c.label));
        EXPECT_EQ(displayModeFromKey(QString::fromLatin1(c.key)), c.mode);
    }
    // Stored names are matched by case: "NVIS" and "Auto" are labels, not keys, and fall back to
    // automatic.
    for (const char* unknown : {"", "NVIS", "dusk", "Auto"})
        EXPECT_EQ(displayModeFromKey(QString::fromLatin1(unknown)), DisplayMode::automatic) << unknown;
}

TEST(DisplayModeResolve, FixedModesGiveThemselvesAutoFollowsTheSun)
{
    for (const QDateTime& t : {kNoon, kMidnight}) {
        EXPECT_EQ(DisplayModes::resolve(DisplayMode::day, kBase, t), ResolvedDisplay::day);
        EXPECT_EQ(DisplayModes::resolve(DisplayMode::night, kBase, t), ResolvedDisplay::night);
        EXPECT_EQ(DisplayModes::resolve(DisplayMode::nvis, kBase, t), ResolvedDisplay::nvis);
    }
    EXPECT_EQ(DisplayModes::resolve(DisplayMode::automatic, kBase, kNoon), ResolvedDisplay::day);
    EXPECT_EQ(DisplayModes::resolve(DisplayMode::automatic, kBase, kMidnight), ResolvedDisplay::night);
    // The same instant is day on the other side of the world.
    EXPECT_EQ(DisplayModes::resolve(DisplayMode::automatic, {-33.9, 151.2}, kMidnight), ResolvedDisplay::day);
}

TEST(DisplayPlace, FreshFixesFirstThenBasesThenTheDefaultPoint)
{
    const QDateTime now = utc(2024, 6, 21, 12);
    const GeoPoint recorder{45.0, 7.0}, device{44.0, 8.0}, activity{43.0, 9.0}, home{42.0, 10.0};
    const qint64 h = 3600;
    struct Case {
        const char* name;
        std::optional<qint64> recorderAge, deviceAge; // seconds before now (negative: after)
        bool activityBase, homeBase;
        GeoPoint expected;
    };
    const Case cases[] = {
        {"newer fix wins (recorder)", 60, 120, true, true, recorder},
        {"newer fix wins (device)", 120, 60, true, true, device},
        {"recorder fix at exactly 12 h still counts", 12 * h, std::nullopt, true, true, recorder},
        {"fix older than 12 h is skipped", 12 * h + 1, 30, true, true, device},
        {"fix 13 h in the future is skipped", -13 * h, std::nullopt, true, true, activity},
        {"both fixes stale: activity base", 13 * h, 20 * h, true, true, activity},
        {"no activity base: home base", std::nullopt, std::nullopt, false, true, home},
        {"nothing known: default point", std::nullopt, std::nullopt, false, false, kDefaultDisplayPlace},
    };
    for (const Case& c : cases) {
        DisplayPlaceInputs in;
        // An age is subtracted from now, so the row with -13 h gives a fix 13 h after now; 12 h is
        // 43200 s and still counts, 43201 s does not.
        if (c.recorderAge) in.recorderFix = TimedFix{recorder, now.addSecs(-*c.recorderAge)};
        if (c.deviceAge) in.deviceFix = TimedFix{device, now.addSecs(-*c.deviceAge)};
        if (c.activityBase) in.activityBase = activity;
        if (c.homeBase) in.homeBase = home;
        EXPECT_EQ(displayPlace(in, now), c.expected) << c.name;
    }
    // The table compares the default with the constant itself; this pins its coordinates.
    EXPECT_EQ(kDefaultDisplayPlace, (GeoPoint{41.4, 15.5}));
}

TEST(DisplayScope, ResolvesOnEveryTickAndPreferenceChange)
{
    DisplayMode chosen = DisplayMode::automatic;
    QDateTime now = utc(2024, 6, 21, 17); // evening at the base, still light
    // The lambdas capture by reference, so a later change of chosen or now is seen at the next
    // refresh().
    DisplayScope scope({.mode = [&] { return chosen; }, .place = [] { return kBase; }, .now = [&] { return now; }});
    EXPECT_EQ(scope.resolved(), ResolvedDisplay::day);
    EXPECT_TRUE(scope.timer().isActive());
    EXPECT_EQ(scope.timer().interval(), 60000);

    std::vector<ResolvedDisplay> seen;
    // Connected after construction, so the first resolution to day is not among the seen values.
    QObject::connect(&scope, &DisplayScope::resolvedChanged, [&](ResolvedDisplay r) { seen.push_back(r); });

    // The sun sets; the next minute's tick switches to night, once.
    now = utc(2024, 6, 21, 20, 30);
    scope.refresh();
    scope.refresh();
    EXPECT_EQ(seen, std::vector<ResolvedDisplay>{ResolvedDisplay::night});

    // A preference change to NVIS resolves at once.
    chosen = DisplayMode::nvis;
    scope.refresh();
    EXPECT_EQ(scope.resolved(), ResolvedDisplay::nvis);
    EXPECT_EQ(seen.size(), 2u);
}
