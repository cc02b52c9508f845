/*
 * Checks the Italian tax code from three sides: building it from a person's data, finding the code
 * of a birth place, and validating a finished code. A small hand-written place table feeds the
 * tests of the rules, and the larger built-in table has a test of its own. A place name is
 * narrowed by year and province, and it gives a code only when the entries left agree on one. The
 * last test goes through person records, where a tax code already written down comes before the
 * computed one.
 */
#include "personnel/codice_fiscale.h"
#include "support/entity_fixture.h"

#include "model/person.h"

#include <gtest/gtest.h>

namespace {

// Renamed places, a name in two provinces, a place whose province changed, a foreign state.
const PlaceIndex& codiceFiscaleFixture()
{
    // Built on the first call and then shared by the tests that call this, which only read it. The
    // fields are name, code, province, first year and last year; 0 and 9999 leave a period open.
    // The final line has two fields and must be dropped, which the lookup of "Broken Line" checks
    // further down.
    static const PlaceIndex index = PlaceIndex::fromText(u"ROMA|H501|RM|1861|9999\n"
                                                         u"MILANO|F205|MI|1861|9999\n"
                                                         u"TORINO|L219|TO|1861|9999\n"
                                                         u"VALLE VECCHIA|K100|AA|1861|1950\n"
                                                         u"VALLE NUOVA|K100|AA|1950|9999\n"
                                                         u"SAN PIETRO|K201|AA|1861|9999\n"
                                                         u"SAN PIETRO|K202|BB|1861|9999\n"
                                                         u"MONTE|K300|AA|1861|1926\n"
                                                         u"MONTE|K300|CC|1927|1990\n"
                                                         u"PONTE|K400|AA|1861|1900\n"
                                                         u"PONTE|K400|DD|1901|1930\n"
                                                         u"CASTELLO|A001|AA|1900|1950\n"
                                                         u"CASTELLO|B002|AA|1951|9999\n"
                                                         u"GERMANIA|Z112||0|9999\n"
                                                         u"broken line|Z999\n");
    return index;
}

} // namespace

TEST(CodiceFiscale, ComputesForATableOfPeople)
{
    // The inputs stand in the order of compute's parameters. All five are strings, so a swapped
    // pair would still compile and show up only as a wrong or missing code.
    struct Case {
        const char* date;
        const char* first;
        const char* place;
        const char* sex;
        const char* last;
        const char* code; // nullptr: no code
    };
    // The first row traced: Rossi gives RSS, Mario has two consonants and borrows a vowel for MRA,
    // then come 80 for the year, A for January, 01 for the day and H501 for Roma; U is the check
    // character over those fifteen. A562 is not in the fixture table, so a text shaped like a
    // place code is accepted without an entry and raised to upper case.
    const Case cases[] = {
        {"1980-01-01", "Mario", "Roma", "male", "Rossi", "RSSMRA80A01H501U"},
        {"1985-12-10", "Mario", "a562", "male", "Rossi", "RSSMRA85T10A562S"}, // typed as a code
        {"1990-01-05", "Laura", "Milano", "female", "Bianchi", "BNCLRA90A45F205V"}, // day + 40
        {"1975-08-20T10:00:00", "Gianfranco", "Germania", "male", "Fo", "FOXGFR75M20Z112G"},
        {"2001-02-28", "Niccolò", "roma", "male", "D'Amico", "DMCNCL01B28H501S"},
        {"2001-02-28", "Niccolo", "ROMA", "male", "D Amico", "DMCNCL01B28H501S"},
        {"1980-13-01", "Mario", "Roma", "male", "Rossi", nullptr},
        {"1980-01-32", "Mario", "Roma", "male", "Rossi", nullptr},
        {"01/01/1980", "Mario", "Roma", "male", "Rossi", nullptr},
        {"1980-01-01", "", "Roma", "male", "Rossi", nullptr},
        {"1980-01-01", "Mario", "Roma", "other", "Rossi", nullptr},
        {"1980-01-01", "'-", "Roma", "male", "Rossi", nullptr},
        {"1980-01-01", "Mario", "Atlantide", "male", "Rossi", nullptr},
        {"1980-01-01", "Mario", "San Pietro", "male", "Rossi", nullptr}, // two provinces
    };
    for (const auto& c : cases) {
        const auto got = CodiceFiscale::compute(QString::fromUtf8(c.date), QString::fromUtf8(c.first),
                                                QString::fromUtf8(c.place), QString::fromUtf8(c.sex),
                                                QString::fromUtf8(c.last), codiceFiscaleFixture());
        // ASSERT_TRUE leaves the test at once, so an empty optional is not dereferenced below; the
        // rows after a failing one are then not run.
        if (c.code) {
            ASSERT_TRUE(got) << c.last << " " << c.first;
            EXPECT_EQ(*got, QString::fromLatin1(c.code)) << c.last << " " << c.first;
            // Computing and validating must agree on the check character, so a code built here has
            // to pass isValid too.
            EXPECT_TRUE(CodiceFiscale::isValid(*got));
        } else {
            EXPECT_FALSE(got) << c.date << " " << c.first << " " << c.place << " " << c.sex;
        }
    }
}

TEST(CodiceFiscale, NameParts)
{
    // The first three characters come from the surname and the next three from the given name; the
    // other inputs stay fixed. The optional is read without a test, so the names passed in must
    // yield a code.
    const auto code = [](const char* first, const char* last) {
        return CodiceFiscale::compute("1980-01-01", QString::fromUtf8(first), "H501", "male", QString::fromUtf8(last),
                                      codiceFiscaleFixture())
            ->left(6);
    };
    // Skipping the second consonant applies to given names, not surnames: Gianfranco has G, N, F,
    // R, N, C and gives GFR, while Müller below has M, L, L, R and gives MLL.
    EXPECT_EQ(code("Gianfranco", "Rossi"), "RSSGFR"); // four consonants: first, third, fourth
    EXPECT_EQ(code("Luca", "Fo"), "FOXLCU");          // consonants, vowels, then X
    EXPECT_EQ(code("Ugo", "Ai"), "AIXGUO");
    EXPECT_EQ(code("Anna", "Müller"), "MLLNNA");
    // The curly apostrophe and the hyphen each become a space, accents are dropped and the ends
    // trimmed.
    EXPECT_EQ(CodiceFiscale::normalize(QString::fromUtf8("  d’Àlembert-Čapek  ")), "D ALEMBERT CAPEK");
}

TEST(CodiceFiscalePlace, YearsProvincesAndCodes)
{
    const auto& idx = codiceFiscaleFixture();
    // An unknown place and an ambiguous one both come out as "none", so these checks do not tell
    // the two apart.
    const auto at = [&](const char* place, int year) {
        return CodiceFiscale::placeCode(QString::fromUtf8(place), year, idx).value_or("none");
    };
    EXPECT_EQ(at("Valle Vecchia", 1950), "K100"); // both ends of the period count
    EXPECT_EQ(at("Valle Nuova", 1950), "K100");
    EXPECT_EQ(at("Valle Vecchia", 1980), "K100"); // out of every period: all entries stay
    // One name, a code per period: each period's first and last year are its own.
    for (const auto& [year, code] : {std::pair{1900, "A001"}, {1950, "A001"}, {1951, "B002"}, {2020, "B002"}})
        EXPECT_EQ(at("Castello", year), code) << year;
    // K201 in AA and K202 in BB both cover 1980, so nothing decides between them. A province in
    // brackets does, in either letter case; one that matches no entry narrows nothing, and two
    // codes remain.
    EXPECT_EQ(at("San Pietro", 1980), "none");
    EXPECT_EQ(at("San Pietro (bb)", 1980), "K202");
    EXPECT_EQ(at("San Pietro (ZZ)", 1980), "none"); // unknown province: both stay
    EXPECT_EQ(at("Monte (CC)", 1950), "K300");
    EXPECT_EQ(at("Germania", 1850), "Z112");
    EXPECT_EQ(at(" z404 ", 2000), "Z404");
    EXPECT_EQ(at("Broken Line", 2000), "none");
}

TEST(CodiceFiscalePlace, ATableOutOfOrderIsReadLineByLine)
{
    // One name on lines far apart, a name that begins another, fields that are no years, a
    // sixth field, Windows line ends, an empty line and lines of fewer than five fields.
    const PlaceIndex idx = PlaceIndex::fromText(u"MONTE ALTO|K500|AA|1861|9999\r\n"
                                                u"MONTE|K301|BB|x|\r\n"
                                                u"\n"
                                                u"ALBA|K600|CC|1861|1930|extra\n"
                                                u"MONTE|K302|CC|1900|1950\n"
                                                u"MONTE|K303\n"
                                                u"|K700|DD|1861|9999\n"
                                                u"MONTE|K304|DD| 1951 |1990");
    // The size counts distinct names, not lines: MONTE has three usable lines and counts once. The
    // K303 line has too few fields and is skipped, while an empty name is kept as a name of its
    // own.
    EXPECT_EQ(idx.size(), 4); // MONTE ALTO, MONTE, ALBA and the empty name
    const QList<PlaceIndex::Entry> monte = idx.entries(QStringLiteral("MONTE"));
    // Asserted before the indexing below, which needs three elements. Entries of one name keep the
    // order of the text, even with another name between them.
    ASSERT_EQ(monte.size(), 3);
    EXPECT_EQ(monte[0].code, "K301");
    EXPECT_EQ(monte[0].province, "BB");
    // The year fields of this line are "x" and nothing. They widen the period to 0 through 9999
    // instead of dropping the line.
    EXPECT_EQ(monte[0].from, 0);
    EXPECT_EQ(monte[0].to, 9999);
    EXPECT_EQ(monte[1].code, "K302");
    EXPECT_EQ(monte[2].code, "K304");
    EXPECT_EQ(monte[2].from, 1951);
    EXPECT_EQ(monte[2].to, 1990);
    const QList<PlaceIndex::Entry> alba = idx.entries(QStringLiteral("ALBA"));
    ASSERT_EQ(alba.size(), 1);
    // The sixth field is ignored, and the fifth still counts as the last year.
    EXPECT_EQ(alba[0].to, 1930);
    EXPECT_EQ(idx.entries(QStringLiteral("MONTE ALTO")).value(0).to, 9999);
    // Lookup needs the whole name: MONT begins two of the names here and still finds nothing.
    EXPECT_TRUE(idx.entries(QStringLiteral("MONT")).isEmpty());
    EXPECT_TRUE(idx.entries(QStringLiteral("ZZZ")).isEmpty());
    EXPECT_EQ(PlaceIndex::fromText(u"").size(), 0);
    EXPECT_TRUE(PlaceIndex::fromText(u"").entries(QStringLiteral("MONTE")).isEmpty());
}

TEST(CodiceFiscale, ValidatesShapeAndCheckCharacter)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // The check character follows the substituted text, not the digits behind it. Writing the
    // final 1 as M raises the sum from 20 (U) by 18 to 38, and 38 mod 26 is 12, which is M.
    // Writing the 0 before it as L adds 11 more and gives 23, which is X.
    const Case cases[] = {
        {"RSSMRA80A01H501U", true},
        {" rssmra80a01h501u ", true},
        {"RSSMRA80A01H501V", false},  // wrong check character
        {"RSSMRA80A01H50MM", true},   // omocodia: last digit substituted
        {"RSSMRA80A01H5LMX", true},
        {"RSSMRA80A01H50AM", false},  // A is no substitution letter
        {"RSSMRA80A01H501", false},   // 15 characters
        {"RSSMRA80A01H501UU", false}, // 17
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CodiceFiscale::isValid(c.text), c.valid) << c.text;
}

TEST(CodiceFiscale, TheShippedTableKnowsEveryMunicipalityAndState)
{
    struct Case {
        const char* place;
        int year;
        const char* code; // "none": unknown or ambiguous
    };
    // No index is passed for these, so placeCode uses its default table. Castro shows the year at
    // work: one entry covers 1960, two cover 1990, and from then on the province is needed.
    const Case cases[] = {
        {"Milano", 1990, "F205"},
        {"L'Aquila", 1990, "A345"},
        {"Merano", 1990, "F132"},
        {"Città della Pieve", 1970, "C744"},       // stored with a broken accent at the source
        {"Châtillon", 1970, "C294"},
        {"Abbadia Sopra Adda", 1900, "A002"},      // suppressed in 1928
        {"Abetone", 2017, "A012"},                 // merged in 2017: both ends count
        {"Abetone Cutigliano", 2017, "M376"},
        {"Castro", 1960, "C337"},                  // the one in Lecce province came in 1975
        {"Castro", 1990, "none"},                  // two of that name by then
        {"Castro (LE)", 1990, "M261"},
        {"Germania", 1950, "Z112"},
        {"Cecoslovacchia", 2020, "Z105"},          // a ceased state, in any year
        {"Stati Uniti d'America", 1990, "Z404"},
        {"Birmania", 1990, "Z206"},                // "Myanmar/Birmania" by either name
        {"Nowhere Town", 1990, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodiceFiscale::placeCode(QString::fromUtf8(c.place), c.year).value_or("none"), c.code) << c.place << " " << c.year;
    // A lower bound, so the table may change without breaking this as long as it stays above
    // 10,000 names.
    EXPECT_GT(PlaceIndex::builtIn().size(), 10'000);
}

TEST(CodiceFiscale, BirthsOutsideTheLargeCitiesGetTheirCode)
{
    // A woman born on the 15th is written as 55 (15 + 40), and March is C.
    EXPECT_EQ(CodiceFiscale::compute("1990-03-15", "Anna", "Merano", "female", "Gruber").value_or(""), "GRBNNA90C55F132S");
    // Giuseppe has the consonants G, S, P, P and gives GPP. The year 1900 is written 00, and the
    // place is looked up for that same year, when it still existed.
    EXPECT_EQ(CodiceFiscale::compute("1900-01-01", "Giuseppe", "Abbadia Sopra Adda", "male", "Brambilla").value_or(""),
              "BRMGPP00A01A002P");
}

TEST(CodiceFiscale, APersonsTaxCodeIsTheStoredOneElseTheComputedOne)
{
    EntityFixture f;
    const JsonObject mario{{"firstName", "Mario"}, {"lastName", "Rossi"}, {"gender", "male"},
                           {"birthDate", "1980-01-01"}, {"birthPlace", "Roma"}};
    JsonObject stored = mario;
    // The final X differs from the computed U, so the result shows which of the two was used. The
    // blanks around it are trimmed.
    stored["taxCode"] = " RSSMRA80A01H501X ";
    JsonObject blank = mario;
    // Blanks alone count as no tax code, so the computed one takes over.
    blank["taxCode"] = "  ";
    JsonObject noGender = mario;
    noGender.erase("gender");
    JsonObject unknownPlace = mario;
    unknownPlace["birthPlace"] = "Atlantide";
    struct Case {
        const char* id;
        JsonObject fields;
        const char* taxCode;
    };
    const Case cases[] = {
        {"computed", mario, "RSSMRA80A01H501U"},
        {"stored", stored, "RSSMRA80A01H501X"}, // kept as written, even when its check fails
        {"blank", blank, "RSSMRA80A01H501U"},
        {"no-gender", noGender, ""},
        {"unknown-place", unknownPlace, ""},
    };
    // An empty string, not an absent value, is what taxCodeOf gives when nothing is stored and a
    // needed field is missing or the place is unknown.
    for (const Case& c : cases) {
        const Person person(f.put("user", c.id, c.fields));
        EXPECT_EQ(CodiceFiscale::taxCodeOf(person), c.taxCode) << c.id;
    }
    EXPECT_EQ(CodiceFiscale::computedFor(Person(f.put("user", "p", mario))), "RSSMRA80A01H501U");
}
