/*
 * Checks how a person's logbook is put together from duties, legs, recorded flights and entries
 * made by hand. Logbook gives raw rows per crew member, while PersonLogbook turns them into lines
 * with minutes and counts, lays the person's edits over them and adds their own entries. LogTotals
 * then sums the lines, with the opening balance added by PersonLogbook::totals. Most tests start
 * from the three duties of LogbookFixture and change the store, so their expected numbers depend
 * on its times and roles. The last tests cover engine counts, type keys, entry ids and access
 * rights.
 */
#include "support/flight_plan_fixture.h"
#include "logbook/logbook.h"
#include "logbook/logbook_entries.h"
#include "model/lookups.h"

#include <gtest/gtest.h>

namespace {

// Three duties in May 2024:
// - d1, a day duty on the twin I-ABCD: Anna commander, Bruno co-pilot, Carla doctor; one complete
//   leg L1 (block 10:00-10:50, airborne 10:05-10:45) and one leg L2 still without its block-on time;
// - d2, a night duty of Anna alone on the single-engine I-EFGH: leg L3 of 40 minutes with two landings;
// - d3, a training duty on I-ABCD: Bruno (trainee) in the commander seat, Anna (instructor) in the
//   co-pilot seat, kind "OPC": leg L4 of 30 minutes.
struct LogbookFixture : FlightPlanFixture {
    LogbookFixture()
    {
        person("anna", "Anna", "Rossi", {"pilot"});
        person("bruno", "Bruno", "Verdi", {"copilot"});
        person("carla", "Carla", "Neri", {"doctor"});
        helicopter("h139", "I-ABCD", "AW139");
        // The engine count is given here but not for h139, so the tests cover both a stored count
        // and one judged from the model name.
        helicopter("h350", "I-EFGH", "AS-350 B3", {{"engines", 1}});
        put("activity", "act-training", {{"name", "Training"}});

        duty("d1", "2024-05-01",
             {{CrewRole::commander, "anna"}, {CrewRole::copilot, "bruno"}, {CrewRole::doctor, "carla"}},
             {{"helicopterId", "h139"}});
        flight("f1", "d1", "2024-05-01T08:00:00.000Z");
        leg("L1", "f1", "d1", 1, {"10:00", "10:05", "10:45", "10:50"}, {{"lid", "101"}});
        // The empty block-on time keeps this leg out of every logbook. The tests that expect a
        // fixed number of lines rely on that.
        leg("L2", "f1", "d1", 2, {"11:00", "11:05", "11:40", ""});

        // The shift alone makes the leg a night leg; its times are not what decides.
        duty("d2", "2024-05-02", {{CrewRole::commander, "anna"}}, {{"shift", "night"}, {"helicopterId", "h350"}});
        flight("f2", "d2", "2024-05-02T19:00:00.000Z");
        leg("L3", "f2", "d2", 1, {"21:00", "21:02", "21:38", "21:40"}, {{"landings", 2}});

        // The seats are crossed on purpose: the trainee sits as commander and the instructor as
        // co-pilot, so seat and training role call for different columns.
        duty("d3", "2024-05-03", {{CrewRole::commander, "bruno"}, {CrewRole::copilot, "anna"}},
             {{"activityId", "act-training"},
              {"helicopterId", "h139"},
              {"training.role.bruno", "trainee"},
              {"training.role.anna", "instructor"},
              {"training.kind", "OPC"}});
        flight("f3", "d3", "2024-05-03T07:00:00.000Z");
        leg("L4", "f3", "d3", 1, {"09:00", "09:03", "09:28", "09:30"});
    }

    // Covers the whole of 2024 and reads the store afresh, so a test can change the store and call
    // it again. An entry dated outside that year does not show up here.
    QList<LogbookLine> lines(const QString& person, PersonLogbook::LinesOptions options = {})
    {
        return PersonLogbook(store, person).lines("2024-01-01", "2024-12-31", options);
    }
};

// The result points into the list passed in, so keep that list in a variable for as long as the
// line is used. A temporary list is fine only where the pointer is used within the same statement,
// as in the comparisons with nullptr.
const LogbookLine* lineOf(const QList<LogbookLine>& lines, const QString& rowKey)
{
    for (const LogbookLine& line : lines)
        if (line.rowKey == rowKey) return &line;
    return nullptr;
}

} // namespace

TEST(LogbookRowsTest, OneRowPerCrewMemberOfEachCompleteLeg)
{
    LogbookFixture f;
    // Asking for one person gives that person's row alone, although three people were on board.
    const QList<LogbookRow> rows = Logbook(f.store).rows("2024-05-01", "2024-05-01", "bruno");
    ASSERT_EQ(rows.size(), 1) << "L2 has no block-on time yet";
    const LogbookRow& row = rows.front();
    EXPECT_EQ(row.value(u"row_key"), "leg.L1");
    EXPECT_EQ(row.value(u"registration"), "I-ABCD");
    EXPECT_EQ(row.value(u"aircraft_type"), "AW139");
    // Block time runs from 10:00 to 10:50 and flight time from 10:05 to 10:45.
    EXPECT_EQ(row.value(u"block_time"), "0:50");
    EXPECT_EQ(row.value(u"flight_time"), "0:40");
    EXPECT_EQ(row.value(u"crew_role"), "SIC");
    EXPECT_EQ(row.value(u"crew_name"), "Bruno Verdi");
    EXPECT_EQ(row.value(u"pic_name"), "Anna Rossi");
    EXPECT_EQ(row.value(u"multi_pilot"), "1");
    EXPECT_EQ(row.value(u"engines"), "2") << "twin by its model name";
    EXPECT_EQ(row.value(u"source"), "ofp");
    EXPECT_FALSE(row.has(u"flight_log"));

    // Only the block-on time is added and the other times of L2 stay as they were. That completes
    // the leg, and it now appears for each crew member, the doctor included.
    f.put("leg", "L2", {{"blockOn", "11:45"}});
    EXPECT_EQ(Logbook(f.store).rows("2024-05-01", "2024-05-01", "bruno").size(), 2);
    EXPECT_EQ(Logbook(f.store).rows("2024-05-01", "2024-05-01", "carla").size(), 2);
    EXPECT_TRUE(Logbook(f.store).rows("2024-05-04", "2024-05-31", "anna").isEmpty());
}

TEST(LogbookRowsTest, ColumnsOfEachLineByRoleShiftAndTraining)
{
    LogbookFixture f;
    // Minutes and counts list just the values that are not zero. The loops below go through all
    // columns, so a value landing in an unexpected column fails too.
    struct Case {
        const char* person;
        const char* rowKey;
        LogMinutes minutes;
        LogCounts counts;
        const char* remarks;
    };
    // The total is block time: 50 minutes for L1, not the 40 in the air. The instructor of L4 sits
    // in the co-pilot seat and gets the 30 minutes in both the co-pilot and the instructor column.
    // L3 has one take-off but two landings, because the leg says so.
    const Case cases[] = {
        {"anna", "leg.L1", {{LogColumn::total, 50}, {LogColumn::multiPilot, 50}, {LogColumn::pic, 50}},
         {{LogCount::takeoffsDay, 1}, {LogCount::landingsDay, 1}}, "LID 101"},
        // A night shift makes every leg a night leg; single pilot on a single-engine helicopter.
        {"anna", "leg.L3", {{LogColumn::total, 40}, {LogColumn::spSe, 40}, {LogColumn::pic, 40}, {LogColumn::night, 40}},
         {{LogCount::takeoffsNight, 1}, {LogCount::landingsNight, 2}}, ""},
        {"anna", "leg.L4",
         {{LogColumn::total, 30}, {LogColumn::multiPilot, 30}, {LogColumn::copilot, 30}, {LogColumn::instructor, 30}},
         {{LogCount::takeoffsDay, 1}, {LogCount::landingsDay, 1}}, "OPC · Instructor"},
        {"bruno", "leg.L1", {{LogColumn::total, 50}, {LogColumn::multiPilot, 50}, {LogColumn::copilot, 50}},
         {{LogCount::takeoffsDay, 1}, {LogCount::landingsDay, 1}}, "LID 101"},
        // A trainee with an instructor on board logs dual, even in the commander seat.
        {"bruno", "leg.L4", {{LogColumn::total, 30}, {LogColumn::multiPilot, 30}, {LogColumn::dual, 30}},
         {{LogCount::takeoffsDay, 1}, {LogCount::landingsDay, 1}}, "OPC · Trainee"},
        // A doctor gets the flight time only.
        {"carla", "leg.L1", {{LogColumn::total, 50}}, {}, "LID 101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.person) + " " + c.rowKey);
        // Held in a variable because the line found next points into it.
        const QList<LogbookLine> lines = f.lines(c.person);
        const LogbookLine* line = lineOf(lines, c.rowKey);
        ASSERT_NE(line, nullptr);
        for (LogColumn column : allLogColumns) {
            const auto it = c.minutes.find(column);
            // The map is searched with find because the case is const; a column it does not list
            // has to be zero.
            EXPECT_EQ((*line)[column], it == c.minutes.end() ? 0 : it->second) << key(column).toStdString();
        }
        for (LogCount count : allLogCounts) {
            const auto it = c.counts.find(count);
            EXPECT_EQ(line->count(count), it == c.counts.end() ? 0 : it->second) << key(count).toStdString();
        }
        EXPECT_EQ(line->remarks, c.remarks);
    }
}

TEST(LogbookRowsTest, BlockTimesOverMidnightAndUnreadableOnes)
{
    LogbookFixture f;
    f.leg("L5", "f1", "d1", 3, {"10:00", "10:05", "10:45", "09:50"});
    f.leg("L6", "f1", "d1", 4, {"10:00", "10:05", "10:45", "10:50"});
    // The leg starts out complete and then loses its readable block-off time, so nothing else can
    // explain why its line is missing.
    f.put("leg", "L6", {{"blockOff", "soon"}});
    const QList<LogbookLine> lines = f.lines("anna");
    EXPECT_EQ((*lineOf(lines, "leg.L5"))[LogColumn::total], 23 * 60 + 50) << "block-on before block-off is the next day";
    EXPECT_EQ(lineOf(lines, "leg.L6"), nullptr) << "an unreadable time leaves the leg incomplete";
}

TEST(LogbookTotalsTest, PerColumnAndCategoryWithOpeningAndHandEntries)
{
    LogbookFixture f;
    // No kind and one minute value given as text: "120" counts like the number 120.
    f.put("logEntry", LogEntry::newId("anna", "e1"),
          {{"userId", "anna"}, {"date", "2024-06-01"}, {"category", "aeroplane"}, {"aircraftType", "PA-28"},
           {"m.total", 120}, {"m.pic", "120"}, {"n.landingsDay", 3}});
    f.put("logEntry", LogEntry::newId("anna", "e2"),
          {{"userId", "anna"}, {"kind", "simulator"}, {"date", "2024-06-02"}, {"simType", "AW139 FFS"}, {"m.sim", 90}});
    // Owned through its id: no "userId" field.
    f.put("logEntry", LogEntry::newId("anna", "e3"), {{"date", "2024-06-03"}, {"m.total", 15}, {"m.pic", 15}});
    f.put("logEntry", LogEntry::newId("bruno", "e4"), {{"userId", "bruno"}, {"date", "2024-06-03"}, {"m.total", 999}});
    // Stored values are minutes, unlike the hours in a CSV cell. "12,5" therefore adds 12 minutes,
    // and "1:30" is no plain number and adds nothing, as the expected PIC time shows.
    f.put("logOpening", LogOpening::idOf("anna"),
          {{"helicopter.m.total", "12,5"}, {"helicopter.m.pic", "1:30"}, {"helicopter.flights", 10},
           {"aeroplane.n.landingsNight", 4}});

    const PersonLogbook logbook(f.store, "anna");
    const QList<LogbookLine> lines = f.lines("anna");
    // Legs L1, L3 and L4 plus the entries e1, e2 and e3. L2 is incomplete, and e4 belongs to
    // someone else.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lineOf(lines, LogEntry::newId("anna", "e2"))->source, "simulator");
    EXPECT_EQ(lineOf(lines, LogEntry::newId("anna", "e2"))->aircraftType, "AW139 FFS");

    struct Case {
        LogCategory category;
        LogColumn column;
        qint64 minutes;
    };
    // Helicopter total: 12 from the opening, 50, 40 and 30 from the legs and 15 from e3, which
    // makes 147. Neither e2 nor e3 names a category, and both count as helicopter.
    const Case cases[] = {
        {LogCategory::helicopter, LogColumn::total, 12 + 50 + 40 + 30 + 15},
        {LogCategory::helicopter, LogColumn::pic, 50 + 40 + 15},
        {LogCategory::helicopter, LogColumn::multiPilot, 50 + 30},
        {LogCategory::helicopter, LogColumn::spSe, 40},
        {LogCategory::helicopter, LogColumn::copilot, 30},
        {LogCategory::helicopter, LogColumn::instructor, 30},
        {LogCategory::helicopter, LogColumn::night, 40},
        {LogCategory::helicopter, LogColumn::sim, 90},
        {LogCategory::aeroplane, LogColumn::total, 120},
        {LogCategory::aeroplane, LogColumn::pic, 120},
        {LogCategory::aeroplane, LogColumn::sim, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logbook.totals(c.category, lines)[c.column], c.minutes)
            << key(c.category).toStdString() << " " << key(c.column).toStdString();

    const LogTotals heli = logbook.totals(LogCategory::helicopter, lines);
    // The four flown lines are L1, L3, L4 and e3.
    EXPECT_EQ(heli.flights, 10 + 4) << "the opening's flights plus four flown lines; the simulator adds none";
    EXPECT_EQ(heli.count(LogCount::landingsNight), 2);
    EXPECT_EQ(heli.landings(), 1 + 2 + 1);
    const LogTotals plane = logbook.totals(LogCategory::aeroplane, lines);
    EXPECT_EQ(plane.flights, 1);
    // Three day landings from e1 and four night landings from the opening; landings() adds day and
    // night.
    EXPECT_EQ(plane.landings(), 3 + 4);
    EXPECT_TRUE(logbook.has(lines));
    // This person has lines too, but all of them are helicopter lines and there is no opening, so
    // having lines is not enough for a true result.
    EXPECT_FALSE(PersonLogbook(f.store, "bruno").has(f.lines("bruno")));
}

TEST(LogbookTotalsTest, EmptyTotalsAndHiddenLines)
{
    LogTotals counts;
    LogbookLine line("2024-01-01", "x", "manual");
    line.counts[LogCount::takeoffsDay] = 4;
    line.minutes[LogColumn::total] = 0;
    line.hidden = false;
    counts.addLine(line);
    // Set back to zero so that the four take-offs are all that is left in the totals.
    counts.flights = 0;
    EXPECT_TRUE(counts.isEmpty()) << "counts alone do not make totals";

    LogbookLine hidden("2024-01-01", "y", "ofp");
    hidden.minutes[LogColumn::total] = 60;
    hidden.hidden = true;
    // The hour on this line would make the totals non-empty if hidden lines were summed.
    EXPECT_TRUE(LogTotals::of({hidden}).isEmpty());
}

TEST(PersonLogbookTest, EditsHideAndCorrectGeneratedLines)
{
    LogbookFixture f;
    // An edit is tied to its generated line by the row key and replaces only the fields it holds.
    // The 20 night minutes are set on a leg that had none, and the rest of L1 stays as generated.
    f.put("logEntry", LogEntry::editId("anna", "leg.L1"),
          {{"userId", "anna"}, {"kind", "edit"}, {"rowKey", "leg.L1"}, {"registration", "I-WXYZ"},
           {"takeoff", "06:00"}, {"m.night", 20}, {"tz", "utc"}});
    f.put("logEntry", LogEntry::editId("anna", "leg.L3"),
          {{"userId", "anna"}, {"kind", "edit"}, {"rowKey", "leg.L3"}, {"hidden", true}});
    // The key matches no generated line, so the 600 minutes must not turn up anywhere.
    f.put("logEntry", LogEntry::editId("anna", "leg.nowhere"),
          {{"userId", "anna"}, {"kind", "edit"}, {"rowKey", "leg.nowhere"}, {"m.total", 600}});

    const QList<LogbookLine> shown = f.lines("anna");
    ASSERT_EQ(shown.size(), 2) << "L3 is hidden; the edit of no line makes no line";
    const LogbookLine* l1 = lineOf(shown, "leg.L1");
    ASSERT_NE(l1, nullptr);
    EXPECT_TRUE(l1->corrected);
    EXPECT_TRUE(l1->utc);
    EXPECT_EQ(l1->registration, "I-WXYZ");
    EXPECT_EQ(l1->takeoff, "10:05") << "take-off times are never overlaid";
    EXPECT_EQ((*l1)[LogColumn::night], 20);
    // A corrected line carries the id of its edit, which leads from the line to the entry behind
    // it.
    EXPECT_EQ(l1->entryId, LogEntry::editId("anna", "leg.L1"));

    const QList<LogbookLine> all = f.lines("anna", {.withHidden = true});
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(lineOf(all, "leg.L3")->hidden);
    // Only the 20 minutes from the edit of L1 count. With the 40 of the hidden L3 the sum would be
    // 60, so totals may be taken from a list that includes hidden lines.
    EXPECT_EQ(LogTotals::of(all)[LogColumn::night], 20) << "the hidden night line adds nothing";
}

TEST(PersonLogbookTest, DetachReplacesTheGeneratedLineUntilTheEntryGoes)
{
    LogbookFixture f;
    const PersonLogbook logbook(f.store, "anna");
    // Finds a single generated line by its day and row key; the result is empty when there is
    // none.
    const auto generated = logbook.appLine("2024-05-02", "leg.L3");
    ASSERT_TRUE(generated);
    // Only returns an id and the fields to write. The store stays unchanged until the caller
    // patches it, as this test does further down.
    const auto [id, fields] = logbook.detach(*generated);
    // The dot of the row key becomes an underscore in the id.
    EXPECT_EQ(id, "logEntry:anna:detached-leg_L3");
    ASSERT_TRUE(fields.find(u"blockOff"));
    EXPECT_EQ(*fields.find(u"blockOff"), Json("21:00"));
    EXPECT_EQ(*fields.find(u"m.night"), Json(40));
    // Columns without time are written as explicit zeros, so the entry holds the full set of
    // values and not only those that differ from nothing.
    EXPECT_EQ(*fields.find(u"m.xc"), Json(0));

    // Dated outside the period, the detached entry still keeps the generated line out.
    FieldChanges moved = fields;
    // The entry now lies outside the period that lines() asks for. If only entries within the
    // period were checked, L3 would come back and the flight would be logged a second time.
    moved.set("date", QStringLiteral("2023-12-31"));
    f.store.patch("logEntry", id, moved);
    EXPECT_EQ(lineOf(f.lines("anna"), "leg.L3"), nullptr);
    // Writing the original fields again restores the date and brings the entry into the period.
    f.store.patch("logEntry", id, fields);
    const QList<LogbookLine> lines = f.lines("anna");
    // A detached line is an ordinary manual one with the entry's own id as its row key. The leg it
    // came from is kept in detachedFrom.
    const LogbookLine* replaced = lineOf(lines, id);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->detachedFrom, "leg.L3");
    EXPECT_EQ(replaced->source, "manual");
    EXPECT_EQ((*replaced)[LogColumn::night], 40);

    f.store.remove("logEntry", id);
    EXPECT_NE(lineOf(f.lines("anna"), "leg.L3"), nullptr) << "deleting the entry brings the line back";
}

TEST(LogbookRowsTest, RecordedFlightsWithoutLegOrDuty)
{
    LogbookFixture f;
    // The 30 seconds are the same in each time, so they cancel out in the durations, while the
    // clock times read below must drop them: 08:05:30 UTC shows as 10:05 in local summer time.
    const auto at = [](int h, int m) { return toJson(QStringLiteral("2024-05-04T%1:%2:30.000Z").arg(h, 2, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0'))); };
    // Has neither a leg nor a duty on its day, so the recording itself is the only source for this
    // line.
    f.put("flightLog", "flightLog:r1",
          {{"recordedBy", "anna"}, {"helicopterId", "h139"}, {"startedAt", at(8, 0)}, {"t.engineOn", at(8, 0)},
           {"t.takeoff", at(8, 5)}, {"t.landing", at(8, 40)}, {"t.engineOff", at(8, 45)},
           {"apuFrom", at(8, 45)}, {"apuTo", at(8, 57)}});
    // Linked to a leg: logged from the leg, which carries the recording's APU time.
    f.put("flightLog", "flightLog:r2",
          {{"recordedBy", "anna"}, {"helicopterId", "h139"}, {"legId", "L1"}, {"t.engineOn", at(12, 0)},
           {"t.takeoff", at(12, 5)}, {"t.landing", at(12, 40)}, {"t.engineOff", at(12, 45)},
           {"apuFrom", at(12, 45)}, {"apuTo", at(12, 55)}});
    // The link is set on both sides: the recording names the leg and the leg names the recording.
    f.put("leg", "L1", {{"flightLogId", "flightLog:r2"}});

    const QList<LogbookRow> rows = Logbook(f.store).rows("2024-05-01", "2024-05-04", "anna");
    // L1, L3, L4 and the unlinked recording. The linked one gets no row of its own, otherwise the
    // same flight would count twice.
    ASSERT_EQ(rows.size(), 4);
    const LogbookRow& recorded = rows.back();
    EXPECT_EQ(recorded.value(u"source"), "recorded");
    EXPECT_EQ(recorded.value(u"row_key"), "log.flightLog:r1");
    EXPECT_EQ(recorded.value(u"flight_log"), "flightLog:r1");
    EXPECT_EQ(recorded.value(u"crew_role"), "PIC") << "the recorder's first seat";
    EXPECT_EQ(recorded.value(u"pic_name"), "Anna Rossi");
    EXPECT_EQ(recorded.value(u"multi_pilot"), "0");
    EXPECT_EQ(recorded.value(u"takeoff"), "10:05") << "local time";
    // Engine on at 08:00 and off at 08:45 give 45 minutes, take-off to landing gives 35, and the
    // APU ran for 12.
    EXPECT_EQ(recorded.value(u"block_time"), "0:45") << "engine times stand in for the block";
    EXPECT_EQ(recorded.value(u"flight_time"), "0:35");
    EXPECT_EQ(recorded.value(u"apu_time"), "0:12");
    EXPECT_EQ(rows.front().value(u"row_key"), "leg.L1");
    // Taken from the linked recording, 12:45 to 12:55. The leg has no such times itself.
    EXPECT_EQ(rows.front().value(u"apu_time"), "0:10");
    // Without a duty there is no crew list, so a recording belongs to nobody but the person who
    // made it.
    EXPECT_TRUE(Logbook(f.store).rows("2024-05-04", "2024-05-04", "bruno").isEmpty());
}

TEST(LogbookAircraftTest, EngineCountsAndTypeKeys)
{
    // An unknown name gives no count instead of a guess. Spelling matters: "AS-350 B3" is
    // recognised, but "AS 350" with a blank is not.
    const std::pair<const char*, std::optional<int>> engines[] = {
        {"AS 350", std::nullopt}, {"AS-350 B3", 1}, {"H145", 2},   {"Robinson R44", 1},
        {"Cessna C172", 1},       {"DA42", 2},      {"AW-169", 2}, {"Bell 412", 2}, {"Glider", std::nullopt},
    };
    for (const auto& [text, count] : engines) EXPECT_EQ(LogbookAircraft::enginesOfType(text), count) << text;

    // Recency counts lines by type, so the spellings "AW 139", "aw-139" and "AW139" have to end in
    // one key. Only plain letters and digits are kept, in upper case, and an empty text gives an
    // empty key.
    const std::pair<const char*, const char*> keys[] = {
        {"Airbus H135 T3", "T3"}, {"AW139", "AW139"}, {"AW 139", "AW139"}, {"aw-139", "AW139"},
        {"R-44", "R44"},          {"ÉC!", "C"},       {"", ""},
    };
    for (const auto& [text, k] : keys) EXPECT_EQ(LogbookAircraft::typeKey(QString::fromUtf8(text)), k) << text;

    FlightPlanFixture f;
    // The count on the type wins over the name: h1 has a single-engine model name but gets the 2
    // of its type.
    f.put("heliType", "t1", {{"name", "Twin type"}, {"engines", 2}});
    f.put("helicopter", "h1", {{"typeId", "t1"}, {"model", "AS350"}});
    f.put("heliType", "t2", {{"name", "H145"}, {"engines", 1}});
    // An own count of 0 means unknown, but it also keeps the type's count from being used. The
    // name H145 then gives 2, although the type says 1.
    f.put("helicopter", "h2", {{"typeId", "t2"}, {"engines", 0}});
    // The count may be stored as text with a decimal comma.
    f.put("helicopter", "h3", {{"engines", "1,0"}});
    const auto heli = [&f](const char* id) { return Lookups::helicopter(f.store, QString::fromLatin1(id)); };
    EXPECT_EQ(LogbookAircraft::engines(heli("h1")), 2) << "from its type";
    EXPECT_EQ(LogbookAircraft::engines(heli("h2")), 2) << "own 0: judged by the model pattern";
    EXPECT_EQ(LogbookAircraft::engines(heli("h3")), 1);
    EXPECT_EQ(LogbookAircraft::engines(std::nullopt), std::nullopt);
}

TEST(LogEntryTest, IdsAndOwners)
{
    // An owner is found only in ids of the form logEntry, owner, rest, with none of the parts
    // missing. Entries without a userId field are assigned by this alone, so a loose match would
    // put them in the wrong logbook.
    EXPECT_EQ(LogEntry::ownerOf(u"logEntry::x"), std::nullopt);
    EXPECT_EQ(LogEntry::ownerOf(u"logEntry:p1:imp-helicopter-ab"), "p1");
    EXPECT_EQ(LogEntry::ownerOf(u"logEntry:p1"), std::nullopt);
    EXPECT_EQ(LogEntry::ownerOf(u"other:p1:x"), std::nullopt);
    // Unlike in a detached id, the dot of the row key is kept here.
    EXPECT_EQ(LogEntry::editId("p1", "leg.L1"), "logEntry:p1:edit:leg.L1");
    EXPECT_EQ(parseLogCategory(u"aeroplane"), LogCategory::aeroplane);
    // A missing category counts as helicopter, and entries stored without one rely on this.
    EXPECT_EQ(parseLogCategory(std::nullopt), LogCategory::helicopter);
    EXPECT_EQ(shortLabel(LogColumn::copilot), "SIC");
}

TEST(LogbookRulesTest, SeeingEveryLogbookDoesNotGrantWriting)
{
    FlightPlanFixture f;
    // All three users have the same role, so any difference in the results comes from accessAdd.
    f.put("user", "own", {{"roles", JsonArray{"pilot"}}});
    f.put("user", "viewer", {{"roles", JsonArray{"pilot"}}, {"accessAdd", JsonArray{"fn.seeAllLogbooks"}}});
    f.put("user", "office", {{"roles", JsonArray{"pilot"}}, {"accessAdd", JsonArray{"fn.managePeople"}}});
    // The result is dereferenced unchecked, so each id has to be put into the store before it is
    // looked up.
    const auto p = [&f](const char* id) { return *Lookups::person(f.store, QString::fromLatin1(id)); };
    EXPECT_TRUE(LogbookRules::canSee(p("own"), "own"));
    EXPECT_TRUE(LogbookRules::canWrite(p("own"), "own"));
    EXPECT_FALSE(LogbookRules::canSee(p("own"), "other"));
    EXPECT_TRUE(LogbookRules::canSee(p("viewer"), "other"));
    // Seeing and writing are separate rights: fn.seeAllLogbooks opens the logbooks of others for
    // reading, while writing in them takes fn.managePeople. One's own logbook needs neither.
    EXPECT_FALSE(LogbookRules::canWrite(p("viewer"), "other"));
    EXPECT_TRUE(LogbookRules::canWrite(p("office"), "other"));
    EXPECT_FALSE(LogbookRules::canSeeAll(p("own")));
    EXPECT_TRUE(LogbookRules::canSeeAll(p("viewer")));
}
