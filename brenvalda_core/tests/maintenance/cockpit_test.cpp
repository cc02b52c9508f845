/*
 * Checks that a helicopter's name selects its cockpit map and that the words of a checklist line
 * select zones on that map. The chosen zones are suggestions only: boxes stored on the item itself
 * take their place. Expected zones are compared by shortened labels, and one case also pins the
 * exact box.
 */
#include "maintenance/cockpit.h"

#include <gtest/gtest.h>

namespace {

// Keeps the text before the first colon and of that the first two words, so a label starting with
// "Park and" appears in the cases in just that cut form.
QStringList cockpitTestLabels(const QList<CockpitArea>& areas)
{
    QStringList out;
    for (const CockpitArea& a : areas) out << a.label.section(u':', 0, 0).section(u' ', 0, 1);
    return out;
}

} // namespace

TEST(CockpitMaps, TheNameChoosesTheMapWhateverItsPunctuation)
{
    const CockpitMap* aw139 = CockpitMap::of(QStringLiteral("AW139"));
    const CockpitMap* aw169 = CockpitMap::of(QStringLiteral("AW169"));
    ASSERT_NE(aw139, nullptr);
    ASSERT_NE(aw169, nullptr);
    EXPECT_EQ(aw139->image(), "assets/cockpit/aw139.jpg");
    EXPECT_EQ(aw139->zones().size(), 30);
    EXPECT_EQ(aw169->zones().size(), 22);
    // Letter case, spaces and punctuation are ignored and extra text around the model is allowed,
    // so "AW13 9x" still matches. Comparing pointers also checks that repeated lookups return the
    // same map object.
    const struct {
        const char* name;
        const CockpitMap* map;
    } cases[] = {
        {"aw 139", aw139},        {"Maker AW-139", aw139}, {"A.W. 139", aw139}, {"AW139SAR", aw139},
        {"aw-169", aw169},        {"AW 109", nullptr},     {"", nullptr},       {"AW13 9x", aw139},
    };
    for (const auto& c : cases) EXPECT_EQ(CockpitMap::of(QString::fromUtf8(c.name)), c.map) << c.name;
}

TEST(CockpitMaps, LinesSuggestTheZonesTheirWordsName)
{
    const CockpitMap& aw139 = *CockpitMap::of(QStringLiteral("AW139"));
    const CockpitMap& aw169 = *CockpitMap::of(QStringLiteral("AW169"));
    // Words must match whole: "GENERATOR" does not count as GEN, and "ENG 12" does not count as
    // ENG 1. A line can name several zones, and one that names none gives an empty list.
    const struct {
        const CockpitMap* map;
        const char* text;
        QStringList zones;
    } cases[] = {
        {&aw139, "BATT MASTER ON", {"Electrical panel"}},
        {&aw139, "battery switches", {"Electrical panel"}},
        {&aw139, "GENERATOR", {}},
        {&aw139, "GEN 1 ON, FMS set", {"Electrical panel", "Left MCDU"}},
        {&aw139, "ext pwr connected", {"Electrical panel"}},
        {&aw169, "ENG 1 MODE set to FLIGHT", {"Engine control"}},
        {&aw169, "ENG 1 FUEL SOV open", {}},
        {&aw169, "ENG 12", {}},
        {&aw169, "PARK BRAKE set", {"Park and"}},
        {&aw169, "Nothing here", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cockpitTestLabels(c.map->suggest(QString::fromUtf8(c.text))), c.zones) << c.text;
    const QList<CockpitArea> pair = aw139.suggest(QStringLiteral("GEN 1 ON, FMS set"));
    // The size is asserted first because the next check reads the first element.
    ASSERT_EQ(pair.size(), 2);
    EXPECT_EQ(pair[0], (CockpitArea{0.48, 0.2986, 0.1187, 0.0214,
                                    QStringLiteral("Electrical panel: bus tie, generators, battery master, external power")}));
}

TEST(CockpitMaps, StoredBoxesWinOverSuggestions)
{
    const CockpitMap& aw139 = *CockpitMap::of(QStringLiteral("AW139"));
    ChecklistItem item;
    item.id = QStringLiteral("a");
    item.text = QStringLiteral("BATT MASTER");
    EXPECT_EQ(aw139.areasOf(item).size(), 1);
    // The text still suggests a zone, but the stored box replaces the suggestion and is not added
    // to it.
    item.areas = {CockpitArea{0.1, 0.1, 0.2, 0.2, {}}};
    EXPECT_EQ(aw139.areasOf(item), item.areas);
}
