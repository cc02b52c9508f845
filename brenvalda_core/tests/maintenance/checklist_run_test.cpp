/*
 * Checks how the ticks and options held in one checklist run turn into progress counts and visible
 * sections. The fixture stores a checklist whose sections each cover a special case, and ties the
 * run to one duty through an id derived from that duty. Tests write tick and option fields into
 * the run record, read the run back from the store and evaluate it against a fixed time. No run
 * exists until the first write, so the defaults can be tested as well. The last test uses two
 * fixtures as two devices and exchanges their run records.
 */
#include "maintenance/power_check.h"
#include "model/checklists.h"
#include "support/entity_fixture.h"

#include <gtest/gtest.h>

namespace {

// Ages are measured from this constant and not from the wall clock, so the tests at the 12-hour
// limit are exact to the millisecond.
const QDateTime runTestNow = QDateTime::fromString("2024-05-10T12:00:00.000Z", Qt::ISODateWithMs);

// Goes through the production serializer, so well-formed ticks have the stored shape; malformed
// ones are written out by hand in the cases.
JsonObject runTestTick(const QDateTime& at, const char* by = "u1")
{
    return ChecklistTick{QString::fromLatin1(by), at}.toJson();
}

struct RunFixture : EntityFixture {
    static inline const QString dutyId = QStringLiteral("duty:a:2024-05-10:d1");
    static inline const QString runId = ChecklistRun::idFor(dutyId);

    // Section "four" has one plain line and three that an option can hide: "b" by its first-flight
    // flag, "c" by its external-power flag and "d" only by the word hoist in its text. Changing a
    // flag or a text here shifts the expected totals below.
    RunFixture()
    {
        put("checklist", "checklist:start",
            {{"name", "Start"}, {"sections", JsonText::parse(std::string_view(R"([
                {"id": "four", "items": [{"id": "a", "text": "Battery"}, {"id": "b", "text": "Fuel", "flags": ["first"]},
                                          {"id": "c", "text": "GPU", "flags": ["extpwr"]}, {"id": "d", "text": "Hoist test"}]},
                {"id": "info", "items": [{"id": "n1", "text": "Brief", "flags": ["info"]}]},
                {"id": "mixed", "items": [{"id": "m1", "text": "One"}, {"id": "m2", "text": "Read", "flags": ["info"]},
                                           {"id": "m3", "text": "Start", "flags": ["info"], "trigger": "engineStart"}]},
                {"id": "ref", "mode": "ref", "items": [{"id": "r1", "text": "Limits"}]},
                {"id": "hoistTitle", "title": "Hoist operations", "items": [{"id": "h", "text": "Cable"}]},
                {"id": "allHoist", "items": [{"id": "h1", "text": "Hoist arm"}, {"id": "h2", "text": "hoist hook"}]},
                {"id": "empty"}])"))}});
    }
    Checklist checklist() const { return Checklist(*store.get("checklist:start")); }
    // Dereferences the lookup without a check, so pass only section ids that the constructor
    // stores.
    ChecklistSection section(const char* id) const { return *checklist().section(QString::fromLatin1(id)); }
    // Empty until write() has been called; progress() passes that empty value on, which is how the
    // case without a run is tested.
    std::optional<ChecklistRun> run() const { return ChecklistLookups::checklistRun(store, dutyId); }
    // Later writes add to the same record: the two-device test writes "a" and then "d" and expects
    // both to count.
    void write(const JsonObject& fields) { put(ChecklistRun::recordType, runId, fields); }
    ChecklistProgress progress(const char* section) const
    {
        return Checklists::progress(checklist(), this->section(section), run(), runTestNow);
    }
    std::string tickKey(const char* section, const char* line) const
    {
        return ChecklistRun::tickKey("checklist:start", QString::fromLatin1(section), QString::fromLatin1(line)).toStdString();
    }
};

} // namespace

TEST(ChecklistRunTest, TicksCountForTwelveHoursAndOnlyWhenWellFormed)
{
    RunFixture f;
    // The limit is inclusive: 12 * 3600 s back still counts, one millisecond more does not. A tick
    // slightly ahead of now also counts. The offset time 13:30+02:00 is 11:30 UTC, half an hour
    // before now.
    struct Case {
        const char* name;
        Json value;
        bool counts;
    } cases[] = {
        {"exactly 12 hours old", runTestTick(runTestNow.addSecs(-12 * 3600)), true},
        {"12 hours and 1 ms old", runTestTick(runTestNow.addMSecs(-ChecklistRun::tickLifeMs - 1)), false},
        {"5 minutes ahead", runTestTick(runTestNow.addSecs(300)), true},
        {"by as a number", JsonObject{{"by", 5}, {"at", "2024-05-10T11:00:00Z"}}, false},
        {"at yesterday", JsonObject{{"by", "u1"}, {"at", "yesterday"}}, false},
        {"a text", toJson("u1"), false},
        {"offset time", JsonObject{{"by", "u1"}, {"at", "2024-05-10T13:30:00+02:00"}}, true},
    };
    for (const Case& c : cases) {
        // Each pass overwrites the same key, so the run holds just the value under test.
        f.write({{f.tickKey("four", "a"), c.value}});
        EXPECT_EQ(f.run()->tick("checklist:start", "four", "a", runTestNow).has_value(), c.counts) << c.name;
    }
    // Writing a tick normalizes its time to UTC with milliseconds, so the offset in the input does
    // not survive the round trip.
    const auto tick = ChecklistTick::fromJson(JsonObject{{"by", "u1"}, {"at", "2024-05-10T13:30:00+02:00"}});
    EXPECT_EQ(JsonText::serializeStd(tick->toJson()), R"({"by":"u1","at":"2024-05-10T11:30:00.000Z"})");
}

TEST(ChecklistRunTest, ProgressUnderOptions)
{
    // Expected values are ticked lines, then countable lines. An option hides lines only when it
    // is the boolean false; the text "false" leaves all four. With all three options off only "a"
    // is left, giving {0, 1}. In "mixed" the plain line and the instruction with a trigger count,
    // the bare instruction does not, giving {0, 2}.
    struct Case {
        const char* name;
        JsonObject options;
        const char* section;
        ChecklistProgress expected;
    } cases[] = {
        {"no run", {}, "four", {0, 4}},
        {"first flight off", {{"opt.firstFlight", false}}, "four", {0, 3}},
        {"hoist off hides the hoist line", {{"opt.hoist", false}}, "four", {0, 3}},
        {"hoist as the text false stays on", {{"opt.hoist", "false"}}, "four", {0, 4}},
        {"everything off", {{"opt.firstFlight", false}, {"opt.extPower", false}, {"opt.hoist", false}}, "four", {0, 1}},
        {"instructions only count as one", {}, "info", {0, 1}},
        {"an instruction with a trigger counts", {}, "mixed", {0, 2}},
        {"reference sections count nothing", {}, "ref", {0, 0}},
        {"a section without lines counts as one", {}, "empty", {0, 1}},
    };
    for (const Case& c : cases) {
        RunFixture f;
        // Without options nothing is written, so the run stays absent and is not merely empty.
        if (!c.options.empty()) f.write(c.options);
        EXPECT_EQ(f.progress(c.section), c.expected) << c.name;
    }

    RunFixture f;
    // A section of instructions only is ticked as a whole under the line name "all", which makes
    // it {1, 1}. The tick on "r1" changes nothing, because a reference section has no countable
    // lines.
    f.write({{f.tickKey("info", "all"), runTestTick(runTestNow)},
             {f.tickKey("ref", "r1"), runTestTick(runTestNow)},
             {f.tickKey("four", "b"), runTestTick(runTestNow)},
             {f.tickKey("four", "a"), runTestTick(runTestNow.addDays(-1))},
             {"opt.firstFlight", false}});
    EXPECT_EQ(f.progress("info"), (ChecklistProgress{1, 1}));
    EXPECT_EQ(f.progress("ref"), (ChecklistProgress{0, 0}));
    // The tick of the hidden first-flight line and the stale tick do not count.
    EXPECT_EQ(f.progress("four"), (ChecklistProgress{0, 3}));
}

TEST(ChecklistRunTest, HoistOffHidesHoistSections)
{
    RunFixture f;
    f.write({{"opt.hoist", false}});
    // "hoistTitle" goes by its title although its line only says Cable, and "allHoist" because
    // both of its lines name the hoist, in either letter case. "four" stays since just one of its
    // lines does, and a section without lines is not taken as all hoist.
    struct Case {
        const char* section;
        bool shown;
    } cases[] = {{"hoistTitle", false}, {"allHoist", false}, {"four", true}, {"empty", true}};
    for (const Case& c : cases) EXPECT_EQ(Checklists::sectionShown(f.section(c.section), f.run()), c.shown) << c.section;
    EXPECT_TRUE(Checklists::sectionShown(f.section("allHoist"), std::nullopt));
}

TEST(ChecklistRunTest, TickKeysListOnlyHeldValuesOfThePrefix)
{
    RunFixture f;
    // The null under "b" leaves the key in the record without a held value, so the key must not be
    // listed.
    f.write({{f.tickKey("four", "a"), runTestTick(runTestNow)},
             {f.tickKey("four", "b"), nullptr},
             {f.tickKey("mixed", "m1"), runTestTick(runTestNow)},
             {"opt.hoist", true}});
    // Keys carry the checklist id without its "checklist:" part, as in t.start.four.a. Options lie
    // outside that prefix and are filtered out.
    EXPECT_EQ(f.run()->tickKeys(ChecklistRun::sectionPrefix("checklist:start", "four")), (QStringList{"t.start.four.a"}));
    EXPECT_EQ(f.run()->tickKeys(ChecklistRun::checklistPrefix("checklist:start")),
              (QStringList{"t.start.four.a", "t.start.mixed.m1"}));
    EXPECT_FALSE(ChecklistLookups::checklistRun(f.store, "duty:other"));
}

TEST(ChecklistRunTest, TwoDevicesTickingOneSectionSeeTheSameProgressAfterSync)
{
    // Both fixtures use the same duty id and therefore the same run id, so the two stores hold
    // diverging copies of one record.
    RunFixture pilot;
    RunFixture tcm;
    pilot.write({{pilot.tickKey("four", "a"), runTestTick(runTestNow, "pilot")}});
    tcm.write({{tcm.tickKey("four", "b"), runTestTick(runTestNow, "tcm")}, {"opt.extPower", false}});
    pilot.write({{pilot.tickKey("four", "d"), runTestTick(runTestNow, "pilot")}});
    EXPECT_EQ(pilot.progress("four"), (ChecklistProgress{2, 4}));
    // Only this device has external power off so far, so its total is 3 while the other still
    // counts 4.
    EXPECT_EQ(tcm.progress("four"), (ChecklistProgress{1, 3}));

    // Each device takes the other's copy of the run, merged field by field.
    const SyncRecord fromPilot = pilot.store.get(RunFixture::runId)->copy();
    // Both copies are taken before either store is changed; otherwise the second would already
    // contain merged fields and the exchange would not be symmetrical.
    const SyncRecord fromTcm = tcm.store.get(RunFixture::runId)->copy();
    pilot.store.put(fromTcm);
    tcm.store.put(fromPilot);

    EXPECT_EQ(pilot.store.get(RunFixture::runId)->values(), tcm.store.get(RunFixture::runId)->values());
    EXPECT_EQ(pilot.progress("four"), tcm.progress("four"));
    // The GPU line is hidden by the other device's option; every other line is ticked.
    EXPECT_EQ(pilot.progress("four"), (ChecklistProgress{3, 3}));
    // The merge keeps who ticked: the line ticked on the other device still carries that device's
    // user.
    EXPECT_EQ(pilot.run()->tick("checklist:start", "four", "b", runTestNow)->by, "tcm");
}
