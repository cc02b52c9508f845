/*
 * Checks the way from CSV text to logbook entries: parseCsv cuts the text into cells,
 * LogbookCsvImport::parse turns these into rows of fields plus notes on what it refused, and
 * alreadyIn compares the rows with a store. Row numbers count table rows with the header as 1, and
 * they tie the notes, the rows and the sets of row numbers together. A row's id comes from its
 * content, which is how a second import of the same file recognises what is already written.
 */
#include "support/flight_plan_fixture.h"
#include "logbook/logbook_import.h"

#include <gtest/gtest.h>

namespace {

// The spaces around Total_Time are deliberate: column names have to be found with blanks around
// them.
const QString header = QStringLiteral(
    "Date, Total_Time ,Simulator_Time,Aircraft_Type,Sim_Type,Aircraft_Tags,Aircraft_Registration,Departure_Airfield,"
    "Arrival_Airfield,Departure_Time,Arrival_Time,Timezone,PIC_Name,Flight_Number,Remarks,Person1,Role1,Person2,Role2,"
    "MultiPilot_Time,Night_Time,IFR_Time,PIC_Time,PICUS_Time,Takeoff_Day,Takeoff_Night,Landing_Day,Landing_Night");

// A missing field reads as "<absent>" and an empty one as an empty text, so a test can tell a
// field that was never set from one set to nothing.
QString text(const ImportRow& row, const char* key)
{
    const Json* value = row.fields.find(QString::fromLatin1(key));
    return value ? textOf(*value).value_or(QString()) : QStringLiteral("<absent>");
}

// Gives -1 for a field that is missing or not an integer, so an expected 0 proves that a zero was
// really stored.
qint64 number(const ImportRow& row, const char* key)
{
    const Json* value = row.fields.find(QString::fromLatin1(key));
    return value && value->is_int64() ? value->as_int64() : -1;
}

} // namespace

TEST(ParseCsvTest, QuotesAndLineEnds)
{
    // CR LF, CR and LF each end one row, so "a\rb\r\n\nc" has four rows, the third holding a
    // single empty cell. A line end after the last row adds no row, yet a text of one line end is
    // a row with one empty cell. Quotes in mid-cell are dropped while the comma between them is
    // kept, and an unclosed quote runs to the end of the text. Blanks survive, so trimming is left
    // to the callers.
    const std::pair<QString, QList<QStringList>> cases[] = {
        {"a,b\r\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"a\rb\r\n\nc", {{"a"}, {"b"}, {""}, {"c"}}},
        {"\"x, y\",\"line\r\nbreak\",\"say \"\"hi\"\"\"", {{"x, y", "line\r\nbreak", "say \"hi\""}}},
        {"ab\"c,d\"e", {{"abc,de"}}},
        {"\"never closed,\nto the end", {{"never closed,\nto the end"}}},
        {" a , b ", {{" a ", " b "}}},
        {"a,\n", {{"a", ""}}},
        {"\n", {{""}}},
        {"", {}},
    };
    for (const auto& [csv, table] : cases) EXPECT_EQ(parseCsv(csv), table) << csv.toStdString();
}

TEST(LogbookCsvImportTest, QuotedFieldsLineEndsSimulatorAndMalformedRows)
{
    // The text starts with a byte order mark, which must not become part of the first column name,
    // or Date would not be found.
    const QString csv = QChar(0xFEFF) + header + "\r\n"
        // 2: a flight, quoted remark with a comma, a line break and a doubled quote; CR LF ends.
        "2024-03-01,1:30,,\"EC135,Airbus,EC 135 T2\",,,I-ABCD,LIMC,LIML,0805,09:35,U,Self,HX12,"
        "\"Rescue,  with \"\"hoist\"\"\r\nand  snow\",Mario Bianchi,INS,Sim Op,SIM,,0:20,,1.5,,1,0,1,0\r\n"
        // 3: a simulator line by its code; LF ends.
        "2024-03-02,2:00,,SIM,,,,,,,,,,,,,,,,,,,,,3,0,3,0\n"
        // 4: no day; CR ends.
        "yesterday,1:00,,AW139,,,,,,,,,,,,,,,,,,,,,,,,\r"
        // 5: blank.
        " , ,\r\n"
        // 6: a short line with the simulator time only.
        "2024-03-04 extra,,\"1,5\",\"A320,Airbus,A-320\",Full flight,L3\n";
    const LogbookCsvImport result = LogbookCsvImport::parse(csv, LogCategory::helicopter, "export.csv", "anna");

    // Only the row without a day is reported. The blank row 5 is passed over in silence but still
    // takes a number.
    EXPECT_EQ(result.notes, QStringList{"Line 4: no date (\"yesterday\")."});
    ASSERT_EQ(result.rows.size(), 3);
    EXPECT_EQ(result.rows[0].row, 2);
    // The flight above spans two lines of text because of the break inside its quoted remark, yet
    // it counts as one row. The simulator row is therefore 3.
    EXPECT_EQ(result.rows[1].row, 3);
    EXPECT_EQ(result.rows[2].row, 6);

    const ImportRow& flight = result.rows[0];
    EXPECT_EQ(text(flight, "kind"), "flight");
    // The cell holds code, maker and model. The code EC135 is already contained in "EC 135 T2", so
    // it is not repeated.
    EXPECT_EQ(text(flight, "aircraftType"), "Airbus EC 135 T2");
    EXPECT_EQ(text(flight, "registration"), "I-ABCD");
    EXPECT_EQ(text(flight, "blockOff"), "08:05");
    EXPECT_EQ(text(flight, "tz"), "utc");
    // "Self" stands for the logbook's owner and is stored as an empty name.
    EXPECT_EQ(text(flight, "picName"), "");
    // Built from the flight number, the remark with its runs of blanks and line breaks reduced to
    // single spaces, and the first person with the role code spelled out. The second person, whose
    // role is SIM, is left out.
    EXPECT_EQ(text(flight, "remarks"), "HX12 · Rescue, with \"hoist\" and snow · Instructor Mario Bianchi");
    EXPECT_EQ(text(flight, "imported"), "export.csv");
    EXPECT_EQ(number(flight, "m.total"), 90);
    EXPECT_EQ(number(flight, "m.night"), 20);
    EXPECT_EQ(number(flight, "m.pic"), 90);
    // The row gives no multi-pilot time, so its whole 90 minutes go to the single-pilot column
    // that fits the engine count.
    EXPECT_EQ(number(flight, "m.spMe"), 90) << "EC135 is a twin";
    EXPECT_EQ(number(flight, "n.takeoffsDay"), 1);
    EXPECT_EQ(flight.id.size(), 16);

    const ImportRow& sim = result.rows[1];
    EXPECT_EQ(text(sim, "kind"), "simulator");
    EXPECT_EQ(text(sim, "simType"), "FSTD");
    EXPECT_EQ(text(sim, "aircraftType"), "<absent>");
    // The 2:00 stood under Total_Time. For a simulator row it moves to m.sim, and m.total is
    // stored as 0 so the session cannot count as flight time.
    EXPECT_EQ(number(sim, "m.sim"), 120);
    EXPECT_EQ(number(sim, "m.total"), 0);
    EXPECT_EQ(number(sim, "n.landingsDay"), 0) << "a simulator line counts no landings";

    // The row stops after six cells, and the columns it lacks read as empty. "1,5" is a decimal
    // number of hours, which makes 90 minutes.
    const ImportRow& shortLine = result.rows[2];
    EXPECT_EQ(text(shortLine, "date"), "2024-03-04 extra");
    EXPECT_EQ(text(shortLine, "kind"), "simulator") << "simulator time only";
    EXPECT_EQ(text(shortLine, "simType"), "Full flight L3");
    EXPECT_EQ(number(shortLine, "m.sim"), 90);

    const LogTotals totals = result.totals();
    EXPECT_EQ(totals.flights, 1);
    // 120 minutes from row 3 and 90 from row 6.
    EXPECT_EQ(totals[LogColumn::sim], 210);
    // The argument names the rows to leave out. Row 2 is the only flight, so without it no flight
    // time remains.
    EXPECT_EQ(result.totals({2})[LogColumn::total], 0);

    // The same rows with other line ends and without the mark give the same ids.
    QString lf = csv.mid(1);
    lf.replace("\r\n", "\n");
    const LogbookCsvImport again = LogbookCsvImport::parse(lf, LogCategory::helicopter, "", "anna");
    ASSERT_EQ(again.rows.size(), 3);
    EXPECT_EQ(text(again.rows[0], "imported"), "CSV import");
    EXPECT_EQ(again.rows[1].id, result.rows[1].id);
    // Both remarks end up as the same stored text, so the id must come from the cell as read,
    // before its blanks are reduced. The file name plays no part: the simulator row kept its id
    // although "imported" differs.
    EXPECT_NE(again.rows[0].id, result.rows[0].id) << "the quoted remark's own line break changed";
}

TEST(LogbookCsvImportTest, FilesThatAreNoLogbook)
{
    // One of the two time columns is enough beside Date, as the last case shows with
    // Simulator_Time. A file holding just the byte order mark counts as empty.
    const std::pair<QString, QStringList> cases[] = {
        {"", {"The file is empty."}},
        {QString(QChar(0xFEFF)), {"The file is empty."}},
        {"Day,Total_Time\n2024-01-01,1:00", {"Not a logbook export: no Date and Total_Time columns."}},
        {"Date,Remarks\n2024-01-01,x", {"Not a logbook export: no Date and Total_Time columns."}},
        {"Date,Simulator_Time\n2024-01-01,1:00", {}},
    };
    for (const auto& [csv, notes] : cases) {
        const auto result = LogbookCsvImport::parse(csv, LogCategory::aeroplane, "f.csv", "anna");
        EXPECT_EQ(result.notes, notes) << csv.toStdString();
        EXPECT_EQ(result.rows.isEmpty(), !notes.isEmpty());
    }
}

TEST(LogbookCsvImportTest, TimeCellsAndAircraftTexts)
{
    // Cells are hours and the results are rounded minutes: 0.01 is 0.6 minutes and gives 1, while
    // 0.0083 is 0.498 and gives 0. Unreadable, negative or huge values give 0, and the row is
    // still imported.
    const std::pair<const char*, qint64> times[] = {
        {"1:30", 90}, {"1.5", 90}, {"1,5", 90}, {"0:00", 0}, {"0.01", 1}, {"0.0083", 0},
        {"abc", 0},   {"1:3:0", 0}, {"NaN", 0}, {"1e300", 0}, {"-1:00", 0},
    };
    for (const auto& [cell, minutes] : times) {
        // The quotes around the cell keep "1,5" from being split at its comma.
        const auto result = LogbookCsvImport::parse(QStringLiteral("Date,Total_Time\n2024-01-01,\"%1\"").arg(cell),
                                                    LogCategory::helicopter, "", "anna");
        ASSERT_EQ(result.rows.size(), 1) << cell;
        EXPECT_EQ(number(result.rows[0], "m.total"), minutes) << cell;
    }

    // The code follows in brackets only when the model does not contain it: "Skyhawk" gets (C172).
    // Without a model, code and maker are joined, and empty parts leave no stray blanks.
    const std::pair<const char*, const char*> aircraft[] = {
        {"EC135,Airbus,EC 135 T2", "Airbus EC 135 T2"},
        {"AW139,Leonardo", "AW139 Leonardo"},
        {"C172,Cessna,Skyhawk", "Cessna Skyhawk (C172)"},
        {"R44,,", "R44"},
        {"", ""},
    };
    for (const auto& [cell, expected] : aircraft) {
        const auto result = LogbookCsvImport::parse(QStringLiteral("Date,Total_Time,Aircraft_Type\n2024-01-01,1:00,\"%1\"").arg(cell),
                                                    LogCategory::aeroplane, "", "anna");
        ASSERT_EQ(result.rows.size(), 1) << cell;
        EXPECT_EQ(text(result.rows[0], "aircraftType"), expected) << cell;
    }
}

TEST(LogbookCsvImportTest, RowsAlreadyInTheLogbook)
{
    FlightPlanFixture f;
    f.person("anna", "Anna", "Rossi", {"pilot"});
    f.helicopter("h1", "I-ABCD", "AW139");
    f.duty("d1", "2024-03-01", {{CrewRole::commander, "anna"}}, {{"helicopterId", "h1"}});
    f.flight("f1", "d1", "2024-03-01T07:00:00.000Z");
    f.leg("L1", "f1", "d1", 1, {"10:10", "10:15", "11:00", "11:05"});

    const QString csv = QStringLiteral(
        "Date,Total_Time,Aircraft_Registration,Departure_Time,Timezone\n"
        "2024-03-01,1:00,IABCD,08:05,U\n"    // UTC, 125 minutes before the local block-off
        "2024-03-01,1:00,i-abcd,10:21,\n"     // 11 minutes apart
        "2024-03-01,1:00,I-ABCD,10:00,\n"     // 10 minutes apart
        "2024-03-02,1:00,I-ABCD,10:10,\n");   // another day
    // Data rows start at 2. Registrations match without regard to case or hyphen, and a block-off
    // up to 10 minutes away is the same flight. A row in UTC is given more room, since its clock
    // reading differs from the local one by the zone offset as well.
    const auto result = LogbookCsvImport::parse(csv, LogCategory::helicopter, "a.csv", "anna");
    ASSERT_EQ(result.rows.size(), 4);
    EXPECT_EQ(result.alreadyIn(f.store), (QSet<int>{2, 4}));

    // Written once, every row of a second import of the same file is in.
    for (const ImportRow& row : result.rows) f.store.patch("logEntry", result.importId(row), row.fields);
    const auto second = LogbookCsvImport::parse(csv, LogCategory::helicopter, "a.csv", "anna");
    // Rows 3 and 5 match no leg, so they are found through the entries just written under the ids
    // that both imports share.
    EXPECT_EQ(second.alreadyIn(f.store), (QSet<int>{2, 3, 4, 5}));
    EXPECT_TRUE(result.importId(result.rows[0]).startsWith("logEntry:anna:imp-helicopter-"));
    // Row 5 was in the logbook through its entry alone. Once that is removed it can be imported
    // again, and the same parsed result sees this because alreadyIn looks at the store on each
    // call.
    f.store.remove("logEntry", result.importId(result.rows[3]));
    EXPECT_FALSE(second.alreadyIn(f.store).contains(5));
}

TEST(LogbookCsvImportTest, CategoryFromFileNameAndRoleNames)
{
    // The words are matched in English and Italian. "rotorplane" must come out as helicopter
    // although it ends like an aeroplane word, and a name without a hint gives no category instead
    // of a default.
    const std::pair<const char*, std::optional<LogCategory>> names[] = {
        {"Heli_export.csv", LogCategory::helicopter}, {"elicotteri.csv", LogCategory::helicopter},
        {"Aeroplane.csv", LogCategory::aeroplane},    {"velivoli.csv", LogCategory::aeroplane},
        {"rotorplane.csv", LogCategory::helicopter},  {"logbook.csv", std::nullopt},
    };
    for (const auto& [name, category] : names) EXPECT_EQ(LogbookCsvImport::categoryOf(name), category) << name;
    EXPECT_EQ(LogbookCsvImport::roleName("cop"), "Co-pilot");
    // A text that is no known role code comes back unchanged.
    EXPECT_EQ(LogbookCsvImport::roleName("Tri"), "Tri");
}
