/*
 * Checks the parser for machine-readable zones against two valid specimens and variants made from
 * them. The tests edit a specimen in place, hand the text to IcaoMrz::parse and compare the
 * fields, the normalised text or the message of the FormatError. Edits to the second line are
 * located from the line break, so they depend on the layout of the specimens. The date test takes
 * its expected years from the running clock.
 */
#include "eid_printers.h"
#include "icao_mrz.h"

#include "eid_errors.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

const QString mrzTd3 = QStringLiteral("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159ZE184226B<<<<<10");
const QString mrzTd2 = QStringLiteral("I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<\nD231458907UTO7408122F1204159<<<<<<<6");

// Only FormatError is caught, so any other exception escapes and fails the calling test. A zone
// that parses gives "parsed", which matches none of the expected messages.
QString mrzFailure(const QString& text)
{
    try {
        IcaoMrz::parse(text);
    } catch (const FormatError& e) {
        return e.message();
    }
    return QStringLiteral("parsed");
}

// A TD3 zone whose birth and expiry fields are replaced (check digits are not fixed: parsing
// goes on when they fail).
IcaoMrz mrzWithDates(const QString& birth, const QString& expiry)
{
    QString text = mrzTd3;
    // Offsets count from the character after the line break: the birth field covers 13 to 18 and
    // the expiry field 21 to 26. Both replacements need exactly six characters, or everything
    // behind them moves.
    const qsizetype line2 = text.indexOf(QLatin1Char('\n')) + 1;
    text.replace(line2 + 13, 6, birth);
    text.replace(line2 + 21, 6, expiry);
    return IcaoMrz::parse(text);
}

} // namespace

TEST(IcaoMrz, FitsLinesAndRefusesWhatIsNoZone)
{
    // Lines are fitted to their layout's width before the length decides the layout.
    const IcaoMrz fitted = IcaoMrz::parse(QStringLiteral("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159ZE184226B<<<<<10"));
    // The first line came one filler short, with 43 characters, and is padded to 44.
    EXPECT_EQ(fitted.format(), IcaoMrzFormat::td3);
    EXPECT_EQ(fitted.text(), mrzTd3);
    // Here the second line has 37 characters; the surplus filler is cut and 36 remain.
    const IcaoMrz cut = IcaoMrz::parse(mrzTd2 + QLatin1Char('<'));
    EXPECT_EQ(cut.format(), IcaoMrzFormat::td2);
    EXPECT_EQ(cut.text(), mrzTd2);
    // All 88 characters in one line and in lower case: parsing restores the capitals and puts the
    // line break back after character 44.
    const IcaoMrz oneLine = IcaoMrz::parse(QString(mrzTd3).remove(QLatin1Char('\n')).toLower());
    EXPECT_EQ(oneLine.text(), mrzTd3);
    EXPECT_EQ(oneLine.documentNumber(), QStringLiteral("L898902C3"));
    EXPECT_EQ(toString(oneLine.format()), QStringLiteral("IcaoMrzFormat.td3"));
    EXPECT_EQ(mrzLineCount(IcaoMrzFormat::td1), 3);
    EXPECT_EQ(mrzLineLength(IcaoMrzFormat::td2), 36);

    // The hyphen replaces one character, so the length stays 88 and the check of the alphabet is
    // what refuses the zone. The 73 in the last message is 36 + 37: the line break is not counted.
    const QString single = QString(mrzTd3).remove(QLatin1Char('\n'));
    EXPECT_EQ(mrzFailure(single.left(87)), QStringLiteral("No MRZ has 87 characters"));
    EXPECT_EQ(mrzFailure(QString()), QStringLiteral("No MRZ has 0 characters"));
    EXPECT_EQ(mrzFailure(QString(single).replace(5, 1, QStringLiteral("-"))), QStringLiteral("An MRZ holds only A-Z, 0-9 and <"));
    // A longer line that has more than fillers beyond its width is left as it is.
    EXPECT_EQ(mrzFailure(mrzTd2 + QStringLiteral("X")), QStringLiteral("No MRZ has 73 characters"));
}

TEST(IcaoMrz, ReadsTheFieldsOfEachLayout)
{
    const IcaoMrz td3 = IcaoMrz::parse(mrzTd3);
    EXPECT_EQ(td3.documentCode(), QStringLiteral("P"));
    EXPECT_EQ(td3.documentType(), IcaoDocumentType::passport);
    EXPECT_EQ(td3.issuingState(), QStringLiteral("UTO"));
    EXPECT_EQ(td3.nationality(), QStringLiteral("UTO"));
    EXPECT_EQ(td3.primaryIdentifier(), QStringLiteral("ERIKSSON"));
    EXPECT_EQ(td3.secondaryIdentifier(), QStringLiteral("ANNA MARIA"));
    EXPECT_EQ(td3.birthDate(), PartialDate(1974, 8, 12));
    EXPECT_EQ(td3.sex(), Sex::female);
    EXPECT_EQ(td3.expiryDate(), QDate(2012, 4, 15));
    EXPECT_EQ(td3.optionalData(), QStringLiteral("ZE184226B"));
    // Each check digit agrees. For L898902C3 the weights 7, 3, 1 give the sum 316, whose last
    // digit is the 6 that follows the number.
    EXPECT_TRUE(td3.failedChecks().isEmpty());

    const IcaoMrz td2 = IcaoMrz::parse(mrzTd2);
    EXPECT_EQ(td2.format(), IcaoMrzFormat::td2);
    EXPECT_EQ(td2.documentType(), IcaoDocumentType::identityCard);
    EXPECT_EQ(td2.documentNumber(), QStringLiteral("D23145890"));
    EXPECT_EQ(td2.primaryIdentifier(), QStringLiteral("ERIKSSON"));
    EXPECT_TRUE(td2.failedChecks().isEmpty());

    struct Code { const char* code; IcaoDocumentType type; };
    for (const Code& c : {Code{"V<", IcaoDocumentType::visa}, Code{"AC", IcaoDocumentType::identityCard},
                          Code{"C<", IcaoDocumentType::identityCard}, Code{"X<", IcaoDocumentType::other},
                          Code{"<<", IcaoDocumentType::other}}) {
        // Just the document code changes. AC and C< both give an identity card, and a code made of
        // fillers is "other" instead of an error.
        const IcaoMrz m = IcaoMrz::parse(QString(mrzTd3).replace(0, 2, QLatin1String(c.code)));
        EXPECT_EQ(m.documentType(), c.type) << c.code;
    }
    EXPECT_EQ(toString(IcaoDocumentType::identityCard), QStringLiteral("IcaoDocumentType.identityCard"));

    // Names: no "<<" gives only a primary identifier; inner "<" runs become single blanks.
    const auto named = [](const char* field) {
        // The name field starts at 5 and is 39 wide, which ends the line at 44. leftJustified pads
        // but does not cut, so a name longer than 39 would lengthen the line.
        return IcaoMrz::parse(QString(mrzTd3).replace(5, 39, QString::fromLatin1(field).leftJustified(39, QLatin1Char('<'))));
    };
    // The padding also contains "<<", yet it yields no secondary identifier. Comparing with
    // QString() accepts a null and an empty string alike.
    EXPECT_EQ(named("VAN<DER<BERG").primaryIdentifier(), QStringLiteral("VAN DER BERG"));
    EXPECT_EQ(named("VAN<DER<BERG").secondaryIdentifier(), QString());
    EXPECT_EQ(named("ERIKSSON<<ANNA<<<MARIA").secondaryIdentifier(), QStringLiteral("ANNA MARIA"));
}

TEST(IcaoMrz, TurnsTwoDigitYearsIntoDatesAroundThisYear)
{
    const int thisYear = QDateTime::currentDateTimeUtc().date().year();
    // Two digits with a leading zero, as the zone needs them: 2005 gives "05".
    const auto yy = [](int year) { return QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')); };
    // Birth dates never lie in a later year; expiry dates reach 50 years ahead.
    EXPECT_EQ(mrzWithDates(yy(thisYear) + "0101", "120415").birthDate(), PartialDate(thisYear, 1, 1));
    // In 2030, for example, a birth year "31" means 1931, while an expiry year "80" still means
    // 2080 and "81" falls back to 1981.
    EXPECT_EQ(mrzWithDates(yy(thisYear + 1) + "0101", "120415").birthDate(), PartialDate(thisYear + 1 - 100, 1, 1));
    EXPECT_EQ(mrzWithDates("740812", yy(thisYear + 50) + "0101").expiryDate(), QDate(thisYear + 50, 1, 1));
    EXPECT_EQ(mrzWithDates("740812", yy(thisYear + 51) + "0101").expiryDate(), QDate(thisYear + 51 - 100, 1, 1));

    // A birth date keeps what is usable: 30 February loses its day, month 13 loses month and day,
    // and without a year there is no date at all.
    struct Birth { const char* field; std::optional<PartialDate> date; };
    for (const Birth& b : {Birth{"85<<<<", PartialDate(1985)}, Birth{"850230", PartialDate(1985, 2)},
                           Birth{"851300", PartialDate(1985)}, Birth{"<<0101", std::nullopt}}) {
        EXPECT_EQ(mrzWithDates(QLatin1String(b.field), "120415").birthDate(), b.date) << b.field;
    }
    // An expiry date has to be complete and real: 31 April, a missing month, month 13 and day 0
    // each give none.
    for (const char* expiry : {"120431", "12<<15", "121315", "120400"})
        EXPECT_FALSE(mrzWithDates("740812", QLatin1String(expiry)).expiryDate()) << expiry;
    // An unknown sex character is no failure.
    QString sexless = mrzTd3;
    // The line break itself counts as one, so + 21 reaches offset 20 of the second line, where the
    // sex stands.
    sexless[sexless.indexOf(QLatin1Char('\n')) + 21] = QLatin1Char('<');
    EXPECT_EQ(IcaoMrz::parse(sexless).sex(), Sex::unspecified);
}

TEST(IcaoMrz, DropsOptionalDataButKeepsALongNumberWithItsCheckDigit)
{
    const IcaoMrz td3 = IcaoMrz::parse(mrzTd3).withoutOptionalData();
    // Fillers replace the optional field and its check digit 1; the final 0 stays as it was.
    EXPECT_EQ(td3.text(), QStringLiteral("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159<<<<<<<<<<<<<<<0"));
    EXPECT_EQ(td3.optionalData(), QString());

    // Twelve characters: nine, then three more and their check digit at the start of the
    // optional field, which also holds other data after a filler.
    const QString number = QStringLiteral("D23145890ABC");
    // The digit covers all twelve characters: the weighted sum is 322, so it is 2.
    const QString check = QString::number(mrzCheckDigit(number));
    // A filler at the place of the check digit marks the number as continued. The line becomes
    // I<UTOD23145890<ABC2<XY12 and six fillers.
    const QString line1 = (QStringLiteral("I<UTOD23145890<ABC") + check + QStringLiteral("<XY12")).leftJustified(30, QLatin1Char('<'));
    const QString zone = line1 + QStringLiteral("\n7408122F1204159UTO<<<<<<<<<<<0\nERIKSSON<<ANNA<MARIA<<<<<<<<<<");
    const IcaoMrz m = IcaoMrz::parse(zone);
    EXPECT_EQ(m.documentNumber(), number);
    EXPECT_FALSE(m.failedChecks().contains(IcaoMrzField::documentNumber));
    EXPECT_EQ(m.optionalData(), QStringLiteral("XY12"));
    const IcaoMrz dropped = m.withoutOptionalData();
    // ABC and its check digit belong to the number and stay; XY12 goes.
    EXPECT_EQ(dropped.text().split(QLatin1Char('\n'))[0], (QStringLiteral("I<UTOD23145890<ABC") + check + QLatin1Char('<')).leftJustified(30, QLatin1Char('<')));
    EXPECT_EQ(dropped.documentNumber(), number);
    EXPECT_EQ(dropped.failedChecks(), m.failedChecks());
}
