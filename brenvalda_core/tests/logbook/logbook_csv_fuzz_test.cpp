// Bounded random inputs for the logbook CSV reader and import: no crash and results that keep
// their promises, on texts built from the pieces of the format and on mangled real exports. The
// libFuzzer target under fuzz/ runs the same body without a bound where clang is the compiler.
#include "../fuzz/logbook_csv_body.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The comma is listed twice, so it is drawn twice as often as any other piece and more of the
// texts break into several cells. The byte order mark is here both as one character and as the
// three characters its UTF-8 bytes give when read one by one.
const QStringList kPieces{
    ",", ",", "\"", "\"\"", "\r", "\n", "\r\n", "\n\r", " ", "\t", "Date", "Total_Time", "Simulator_Time",
    "Aircraft_Type", "Departure_Time", "Timezone", "PIC_Name", "Person1", "Role1", "Takeoff_Day", "Landing_Night",
    "2024-03-01", "2024-02-30", "1999-1-1", "1:30", "1.5", "1,5", "0:00", "-2", "1e308", "NaN", "99999999999:99",
    "SIM", "EC135", "AW-139", "self", "U", "INS", "\u00EF\u00BB\u00BF", "\uFEFF", "é", "🚁", "\u2028", "x",
};

// The three data rows end in CR LF, LF and a lone CR. Quoted commas and doubled quotes in the
// first one let a single edit unbalance the quoting.
const QString kExport = QStringLiteral(
    "Date,Total_Time,Simulator_Time,Aircraft_Type,Aircraft_Registration,Departure_Time,Arrival_Time,Timezone,"
    "PIC_Name,Remarks,Person1,Role1,Night_Time,PIC_Time,Takeoff_Day,Landing_Day\r\n"
    "2024-03-01,1:30,,\"EC135,Airbus,EC 135 T2\",I-ABCD,0805,09:35,U,Self,\"a, \"\"b\"\"\",Mario,INS,0:20,1.5,1,1\r\n"
    "2024-03-02,2:00,,SIM,,,,,,,,,,,3,3\n"
    "2024-03-03,,1.0,\"A320,Airbus\",,,,,,,,,,,,\r");

QString randomText(std::mt19937& rng)
{
    std::uniform_int_distribution<int> count(0, 40), pick(0, static_cast<int>(kPieces.size()) - 1), raw(0, 12);
    std::uniform_int_distribution<int> anyChar(1, 0xFFFF);
    QString s;
    for (int i = count(rng); i > 0; --i) {
        // Zero comes up about once in 13 turns, so the text is mostly format pieces with a stray
        // character here and there.
        if (raw(rng) == 0) {
            const QChar c(static_cast<char16_t>(anyChar(rng)));
            // Half a surrogate pair is no character of its own, so such a draw is dropped and the
            // turn adds nothing.
            if (!c.isSurrogate()) s += c;
        } else {
            s += kPieces[pick(rng)];
        }
    }
    return s;
}

QString mutated(QString s, std::mt19937& rng)
{
    std::uniform_int_distribution<int> edits(1, 6), kind(0, 2), pick(0, static_cast<int>(kPieces.size()) - 1);
    for (int e = edits(rng); e > 0; --e) {
        // Each edit can change the length, so the range is built anew. It includes the size
        // itself: an insert there appends, and an emptied text still has the valid range 0 to 0.
        const int at = std::uniform_int_distribution<int>(0, static_cast<int>(s.size()))(rng);
        switch (kind(rng)) {
        case 0: s.insert(at, kPieces[pick(rng)]); break;
        case 1: s.remove(at, std::uniform_int_distribution<int>(1, 8)(rng)); break;
        default: s.replace(at, 1, kPieces[pick(rng)]); break;
        }
    }
    return s;
}

} // namespace

TEST(LogbookCsvFuzzTest, BoundedRandomTexts)
{
    // The fixed seed repeats the same texts on each run of a build.
    std::mt19937 rng(16);
    for (int i = 0; i < 1500; ++i) {
        const QString text = randomText(rng);
        const char* problem = FuzzBodies::logbookCsvProblem(text);
        ASSERT_EQ(problem, nullptr) << problem << " for " << text.toStdString();
    }
}

TEST(LogbookCsvFuzzTest, MangledExports)
{
    std::mt19937 rng(1916);
    for (int i = 0; i < 1500; ++i) {
        const QString text = mutated(kExport, rng);
        const char* problem = FuzzBodies::logbookCsvProblem(text);
        ASSERT_EQ(problem, nullptr) << problem << " for " << text.toStdString();
    }
    EXPECT_EQ(FuzzBodies::logbookCsvProblem(kExport), nullptr);
}
