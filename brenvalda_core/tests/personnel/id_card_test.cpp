/*
 * Checks how text recognised from an identity card becomes a record of names, dates, sex and
 * numbers. The parser draws on printed labels, the machine readable zone and the tax code, and the
 * tests fix which source wins when they disagree. Today's date is handed in rather than read from
 * the clock, because it settles the century of two-digit years and rules out later births. The
 * date and title helpers are also called directly, apart from the parser.
 */
#include "personnel/id_card.h"

#include <gtest/gtest.h>

namespace {

// The expected values below hang on this day: 14 June of year 26 is read as 2026, but 16 June as
// 1926.
const QDate idCardToday(2026, 6, 15);

// The front of an Italian electronic card as text recognition returns it.
const char* const idCardFront = "REPUBBLICA ITALIANA\n"
                                "CARTA DI IDENTITA / IDENTITY CARD\n"
                                "CA12345AB\n"
                                "COMUNE DI / MUNICIPALITY\n"
                                "ROMA\n"
                                "COGNOME / SURNAME\n"
                                "D'ANGELO\n"
                                "NOME / NAME\n"
                                "MARIO LUIGI\n"
                                "LUOGO E DATA DI NASCITA / PLACE AND DATE OF BIRTH\n"
                                "ROMA (RM) 01.01.1980\n"
                                "SESSO / SEX\n"
                                "M\n"
                                "STATURA / HEIGHT 180\n"
                                "CITTADINANZA / NATIONALITY ITA\n"
                                "EMISSIONE / ISSUING 02.03.2020 SCADENZA / EXPIRY 01.01.2031\n"
                                "FIRMA DEL TITOLARE\n"
                                "  \r\n"
                                "123456\n";

IdCardData idCardParse(const char* text) { return IdCardData::parse(QString::fromUtf8(text), idCardToday); }

} // namespace

TEST(IdCardData, EmptyTextGivesNamesOnly)
{
    const IdCardData d = idCardParse("");
    // Finding nothing leaves a record equal to a default one. Its JSON still has keys for both
    // names and the birth place, while the optional fields are written only when they are set.
    EXPECT_EQ(d, IdCardData{});
    const JsonObject json = d.toJson();
    EXPECT_EQ(json.size(), 3u);
    EXPECT_TRUE(json.contains("firstName") && json.contains("lastName") && json.contains("birthPlace"));
    EXPECT_FALSE(d.hasName());
}

TEST(IdCardData, ReadsTheFrontOfAnElectronicCard)
{
    // Most labels here have their value on the next line, and one line can hold two values: "ROMA
    // (RM) 01.01.1980" gives the birth place, without its province, and the birth date.
    const IdCardData d = idCardParse(idCardFront);
    EXPECT_EQ(d.lastName, "D'Angelo");
    EXPECT_EQ(d.firstName, "Mario Luigi");
    EXPECT_EQ(d.birthDate.value_or(""), "1980-01-01");
    EXPECT_EQ(d.birthPlace, "Roma");
    EXPECT_EQ(d.sex.value_or(""), "M");
    EXPECT_EQ(d.documentNumber.value_or(""), "CA12345AB");
    EXPECT_EQ(d.expiryDate.value_or(""), "2031-01-01"); // the later of issue and expiry
    EXPECT_EQ(d.can.value_or(""), "123456");
    EXPECT_FALSE(d.fiscalCode);
    // The round trip must keep an unset field unset as well: there is no tax code here, and the
    // two records still compare equal.
    EXPECT_EQ(IdCardData::fromJson(d.toJson()), d);
}

TEST(IdCardData, TheMachineReadableZoneWinsOverPrintedFields)
{
    // In the zone, 900105 is the birth date, F the sex and 310101 the expiry. In the name line <<
    // ends the surname and a single < parts the given names, so ROSSI and ANNA MARIA replace the
    // printed BIANCHI and LAURA.
    const IdCardData d = idCardParse("COGNOME BIANCHI\n"
                                     "NOME LAURA\n"
                                     "C<ITACA12345AB8<<<<<<<<<<<<<<<\n"
                                     "9001054F3101012ITA<<<<<<<<<<<0\n"
                                     "ROSSI<<ANNA<MARIA<<<<<<<<<<<<<\n"
                                     "BNCLRA9OA45F2O5V\n");
    EXPECT_EQ(d.lastName, "Rossi");
    EXPECT_EQ(d.firstName, "Anna Maria");
    EXPECT_EQ(d.birthDate.value_or(""), "1990-01-05");
    EXPECT_EQ(d.sex.value_or(""), "F");
    EXPECT_EQ(d.documentNumber.value_or(""), "CA12345AB");
    EXPECT_EQ(d.expiryDate.value_or(""), "2031-01-01");
    EXPECT_EQ(d.fiscalCode.value_or(""), "BNCLRA90A45F205V"); // O read for 0, repaired
    EXPECT_FALSE(d.can) << "lines with < never give a CAN";
}

TEST(IdCardData, LabelsAndValues)
{
    // "COGNOME E NOME" is neither label; the surname's next line but one gives the given names.
    IdCardData d = idCardParse("COGNOME E NOME\nROSSI MARIO\nCOGNOME\nVERDI\nGIUSEPPE\n");
    EXPECT_EQ(d.lastName, "Verdi");
    EXPECT_EQ(d.firstName, "Giuseppe");

    // One line gives both date and place. The day comes before the month, so 05/03 is 5 March.
    d = idCardParse("NATA IL 05/03/1985 A MILANO (MI)\n");
    EXPECT_EQ(d.birthDate.value_or(""), "1985-03-05");
    EXPECT_EQ(d.birthPlace, "Milano");

    // Besides the century, this checks a misread letter: two Vs at the start of the surname are
    // taken for a W.
    d = idCardParse("DATA DI NASCITA 05.03.85\nSURNAME VVALKER\n"); // 85 > 26: the 1900s
    EXPECT_EQ(d.birthDate.value_or(""), "1985-03-05");
    EXPECT_EQ(d.lastName, "Walker");

    d = idCardParse("DATE OF BIRTH 05.03.2030\n"); // in the future: no birth date
    EXPECT_FALSE(d.birthDate);

    d = idCardParse("SCADENZA 01.02.31\n"); // a two-digit year is never an expiry
    EXPECT_FALSE(d.expiryDate);

    // The blank inside the number is removed.
    d = idCardParse("N. DOCUMENTO AB 1234567\n");
    EXPECT_EQ(d.documentNumber.value_or(""), "AB1234567");
}

TEST(IdCardData, TaxCodeRepairAndItsBirthData)
{
    struct Case {
        const char* line;
        const char* code; // "" for none
    };
    const Case cases[] = {
        {"RSSMRA8OA0IH5O1U", "RSSMRA80A01H501U"},
        {"CF RSSMRA80A01H501U", "RSSMRA80A01H501U"},
        {"R55MRA80A01H501U", "RSSMRA80A01H501U"}, // digits in letter places
        {"555MRAOOAOOHOOOU", ""},                  // 1024 readings: not tried
        {"RSSMRA80A01H501", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idCardParse(c.line).fiscalCode.value_or(""), QString::fromLatin1(c.code)) << c.line;

    // An unchecked code still counts when nothing checks, but its birth date yields to the printed one.
    const IdCardData d = idCardParse("BNCLRA90A45F205X\nDATA DI NASCITA 06.01.1990\n");
    // The check character should be V, so this code is kept without proof. Its day 45 means a
    // woman born on the 5th; the sex is still taken from it, but the printed 6 January wins. With
    // the right V, in the last check, the code alone supplies the date.
    EXPECT_EQ(d.fiscalCode.value_or(""), "BNCLRA90A45F205X");
    EXPECT_EQ(d.birthDate.value_or(""), "1990-01-06");
    EXPECT_EQ(d.sex.value_or(""), "F");
    EXPECT_EQ(idCardParse("BNCLRA90A45F205V\n").birthDate.value_or(""), "1990-01-05");
}

TEST(IdCardData, CardAccessNumber)
{
    struct Case {
        const char* line;
        const char* can;
    };
    // The six digits must stand alone. A letter, full stop, comma, hyphen or < touching them rules
    // them out, while a label or a whole date set apart by a blank does not.
    const Case cases[] = {
        {"123456", "123456"},          {"CAN 654321", "654321"},   {"01.02.123456", ""},
        {"A123456", ""},               {"123456-7", ""},           {"12,123456", ""},
        {"123456<<", ""},              {"01/02/2020 987654", "987654"},
    };
    for (const auto& c : cases) EXPECT_EQ(idCardParse(c.line).can.value_or(""), QString::fromLatin1(c.can)) << c.line;
}

TEST(IdCardData, MrzNameLineHoldsNoDigit)
{
    // The document number is the first nine characters, L898902C3; the 6 after it is its check
    // digit. An expiry before today is still reported, unlike a birth after today, which is
    // dropped.
    const IdCardData d = idCardParse("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\n"
                                     "L898902C36UTO7408122F1204159ZE184226B<<<<<10\n");
    EXPECT_EQ(d.lastName, "Eriksson");
    EXPECT_EQ(d.firstName, "Anna Maria");
    EXPECT_EQ(d.documentNumber.value_or(""), "L898902C3");
    EXPECT_EQ(d.birthDate.value_or(""), "1974-08-12");
    EXPECT_EQ(d.expiryDate.value_or(""), "2012-04-15");
    // The 1 after MARIO keeps this line from being read as a name line, so no surname is found.
    EXPECT_EQ(idCardParse("ROSSI<<MARIO1<<<<<<<<<<<<<<<<<<").lastName, "");
}

// Dates are days of the calendar, and a birth is never after today (2026-06-15 here): the
// year alone let a date later this year through, and a two-digit year that would be after
// today is the century before.
TEST(IdCardText, DatesAreRealDaysAndBirthsAreNotAfterToday)
{
    // The future flag tells whether the date may lie after today, as an expiry may. With it off, a
    // four-digit year after today gives nothing, while a two-digit one falls back a century.
    struct Case {
        const char* day;
        const char* month;
        const char* year;
        bool future;
        const char* date; // "" for none
    };
    const Case cases[] = {
        {"30", "2", "1950", false, ""},           {"29", "2", "1952", false, "1952-02-29"},
        {"29", "2", "1951", false, ""},           {"31", "4", "2031", true, ""},
        {"15", "6", "2026", false, "2026-06-15"}, {"16", "6", "2026", false, ""},
        {"16", "6", "2026", true, "2026-06-16"},  {"16", "06", "26", false, "1926-06-16"},
        {"14", "6", "26", false, "2026-06-14"},   {"31", "12", "1899", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdCardText::dmy(c.day, c.month, c.year, c.future, idCardToday).value_or(""), QString::fromLatin1(c.date))
            << c.day << "." << c.month << "." << c.year << (c.future ? " future" : "");

    // The same rules for the zone's six digits, year first: 260616 is one day after today and
    // becomes 1926, 260614 stays in 2026, and 310431 fails because April has 30 days.
    const struct {
        const char* text;
        bool future;
        const char* date;
    } zone[] = {{"500230", false, ""}, {"260616", false, "1926-06-16"}, {"260614", false, "2026-06-14"},
                {"310431", true, ""},  {"310430", true, "2031-04-30"}};
    for (const auto& z : zone)
        EXPECT_EQ(IdCardText::yymmdd(z.text, z.future, idCardToday).value_or(""), QString::fromLatin1(z.date)) << z.text;

    // The whole parser must refuse these as well, not just the helpers: one is no real day, the
    // other lies later in the current year.
    EXPECT_FALSE(idCardParse("DATA DI NASCITA 30.02.1950\n").birthDate);
    EXPECT_FALSE(idCardParse("NATO IL 20.11.2026\n").birthDate);
}

TEST(IdCardText, TitleCase)
{
    // Outer blanks go, inner runs shrink to one, and a letter after an apostrophe is raised like
    // the start of a word. The next line checks that an accented capital survives.
    EXPECT_EQ(IdCardText::title("  D'ANGELO  de  LUCA "), "D'Angelo De Luca");
    EXPECT_EQ(IdCardText::title("ÀNGELA"), QString::fromUtf8("Àngela"));
}
