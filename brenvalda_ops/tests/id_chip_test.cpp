/*
 * Runs the identity card reader against simulated chips and checks the card data, progress, log,
 * error texts and retries that come out. Most chip tests hand a transport straight to
 * IdChip::readFrom together with an access object, which decides how the chip is opened;
 * IdChip::read instead goes through whichever NfcTagDriver is set as shared. A failed read arrives
 * as an exception pointer, which idChipFailure turns into a ChipReadException so that its log can
 * be inspected. Other tests need no chip: they check key building, typed input, name mapping and
 * the merge with camera data. The last one follows a face picture from the chip to the pixels of a
 * dialog.
 */
#include "services/id_chip.h"

#include "eid_testing.h"
#include "icao_access_key.h"
#include "icao_document.h"
#include "icao_reader.h"
#include "tlv.h"
#include "simulated_chip.h"
#include "simulated_secure_chip.h"
#include "jpeg2000_samples.h"
#include "ui/people/new_person_dialog.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace SimulatedChipFiles;

namespace {

// IdChipNfcDriver gives its secure chip the same number and dates, and basic access control
// derives its keys from them, so change both places together.
const auto idChipMrzKey = std::make_shared<IcaoMrzKey>(QStringLiteral("D23145890"), PartialDate(1974, 8, 12), QDate(2012, 4, 15));
const auto idChipCanKey = std::make_shared<IcaoCanKey>(QStringLiteral("123456"));

// Adds nothing to its base; it exists so that preferredPace has a non-null offer to return, which
// sends the reader down the PACE road.
class IdChipPaceOffer : public IcaoPaceOffer
{
};

// A chip that offers PACE: each attempt fails as the test lists, then PACE opens it plainly.
class IdChipScriptedAccess : public IcaoPlainAccess
{
public:
    // One entry per attempt, in order: attempt n throws failures[n - 1], and an attempt past the
    // end opens the chip. With one entry, run 1 throws and run 2 succeeds.
    std::vector<IcaoAccessException> failures;
    int paceRuns = 0;
    // Runs inside the second attempt, after its MSE command was answered and before its outcome is
    // decided, so a test can change the chip's state in mid-retry.
    std::function<void()> beforeSecondAttempt;

    // Ignores the bytes read from the chip, so the file that announces PACE may hold any content
    // in these tests.
    std::shared_ptr<const IcaoPaceOffer> preferredPace(const QByteArray&) const override { return std::make_shared<IdChipPaceOffer>(); }
    QCoro::Task<IcaoOpened> performPace(CardChannel& raw, const IcaoAccessKey&, const IcaoPaceOffer&) override
    {
        // Counted before the send, so an attempt whose first command fails still counts.
        ++paceRuns;
        // An MSE:SET AT as PACE sends it: the protocol, the password and the domain parameters.
        (void)co_await raw.send(CommandApdu(0x00, 0x22, 0xC1, 0xA4, QByteArray::fromHex("800A04007F00070202040202830101840112")));
        // The hook comes after the send on purpose: the second MSE is then already in the log when
        // the card disappears.
        if (paceRuns == 2 && beforeSecondAttempt) beforeSecondAttempt();
        if (size_t(paceRuns) <= failures.size()) throw failures[size_t(paceRuns) - 1];
        // The caller's key is not used. The base class opens the chip by its BAC step with the
        // fixed MRZ key, and the result is relabelled as PACE so that the reader sees the protocol
        // it asked for.
        IcaoOpened opened = co_await IcaoPlainAccess::performBac(raw, *idChipMrzKey);
        opened.protocol = IcaoAccessProtocol::pace;
        co_return opened;
    }
};

SimulatedChip idChipPaceChip()
{
    SimulatedChip chip = standardChip();
    // 011C is the file in which an eMRTD lists its PACE parameters. The four filler bytes are no
    // real list, which is enough because IdChipScriptedAccess does not parse them.
    chip.masterFiles[0x011C] = ::tlv(0x31, QByteArray(4, '\1'));
    return chip;
}

// Rethrows the stored exception to get at its type and returns a copy that outlives the handler. A
// null pointer ends in the runtime_error below, and an exception of another type passes through
// uncaught; either way the calling test fails.
ChipReadException idChipFailure(std::exception_ptr error)
{
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ChipReadException& e) {
        return e;
    }
    throw std::runtime_error("no ChipReadException");
}

// Builds a document straight from file bytes, without a chip or an access step. With nullopt the
// document has no DG11 at all, which differs from a DG11 with empty fields.
IcaoDocument idChipDocument(const QString& mrz, std::optional<QByteArray> dg11Bytes)
{
    IcaoDocument::Files files = {{IcaoDataGroup::dg1, dg1(mrz)}};
    if (dg11Bytes) files.append({IcaoDataGroup::dg11, *dg11Bytes});
    return IcaoDocument::fromFiles(IcaoAccessProtocol::bac, std::nullopt, files, {});
}

// A tag reader over a simulated chip that opens with basic access control, for the road through NFC.
class IdChipNfcDriver : public NfcTagDriver
{
public:
    SimulatedSecureChip chip{standardChip(), QStringLiteral("D23145890"), PartialDate(1974, 8, 12), QDate(2012, 4, 15), QStringLiteral("123456")};
    // One pair per finish call: the error text first, the success message second. The size
    // therefore tells how often a session was ended.
    std::vector<std::pair<std::optional<QString>, std::optional<QString>>> finishes;
    NfcAvailability availability() const override { return NfcAvailability::available; }
    QCoro::Task<NfcTag> poll(std::chrono::milliseconds, QString, std::chrono::milliseconds) override { co_return NfcTag{.isIso7816 = true}; }
    QCoro::Task<QByteArray> transceive(QByteArray command, std::chrono::milliseconds) override { co_return chip.answer(command); }
    QCoro::Task<> finish(std::optional<QString> error, std::optional<QString> message) override
    {
        finishes.emplace_back(error, message);
        co_return;
    }
};

// The simulated chip answers in the clear.
IcaoPlainAccess idChipPlainAccess;

} // namespace

TEST(IdChip, ReadsTheSimulatedCardIntoTheCardData)
{
    SimulatedChip chip = standardChip();
    std::vector<double> progress;
    const ChipRead read = eidAwait(IdChip::readFrom(&chip, idChipMrzKey, [&](double f) { progress.push_back(f); }, &idChipPlainAccess));
    EXPECT_EQ(read.data.lastName, QStringLiteral("Eriksson"));
    EXPECT_EQ(read.data.firstName, QStringLiteral("Anna Maria"));
    EXPECT_EQ(read.data.birthDate, QStringLiteral("1974-08-12"));
    EXPECT_EQ(read.data.birthPlace, QStringLiteral("Bolzano"));
    EXPECT_EQ(read.data.sex, QStringLiteral("F"));
    EXPECT_EQ(read.data.documentNumber, QStringLiteral("D23145890"));
    // The chip data leaves these three unset. IdChip::withPhoto can later fill the fiscal code and
    // the expiry date from the camera, but not the card access number.
    EXPECT_FALSE(read.data.fiscalCode);
    EXPECT_FALSE(read.data.expiryDate);
    EXPECT_FALSE(read.data.can);
    EXPECT_EQ(read.photo, jpegLike(2000));
    // Must stop the test when it fails, since back() on an empty vector is undefined.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
}

TEST(IdChip, SaysNotSupportedAndFailsClearlyWithoutAReader)
{
    // Relies on no shared driver being set, so a test that sets one has to reset it to null.
    EXPECT_EQ(eidAwait(IdChip::availability()), NfcAvailability::notSupported);
    const std::exception_ptr failure = eidFailure(IdChip::read(idChipMrzKey, [](double) {}));
    // 35 is the length of the expected prefix including its last space; the wording after it is
    // left open.
    EXPECT_EQ(eidErrorText(failure).left(35), QStringLiteral("CardTransportException: NFC failed "));
    EXPECT_EQ(IdChip::explain(failure), QStringLiteral("The card was moved away or not found. Hold it still against the phone and try again."));
}

TEST(IdChip, EndsTheNfcSessionWithTheOutcome)
{
    IdChipNfcDriver driver;
    NfcTagDriver::setShared(&driver);
    const ChipRead read = eidAwait(IdChip::read(idChipMrzKey, [](double) {}));
    EXPECT_EQ(read.data.lastName, QStringLiteral("Eriksson"));
    ASSERT_EQ(driver.finishes.size(), 1u);
    EXPECT_EQ(driver.finishes[0].second, QStringLiteral("Card read"));

    // The driver stays shared and only its chip changes, so the second read starts from the state
    // the first one left behind.
    driver.chip.files.hasApplication = false;
    const std::exception_ptr failure = eidFailure(IdChip::read(idChipMrzKey, [](double) {}));
    // The shared pointer refers to a local object of this test, and other tests expect to find no
    // reader.
    NfcTagDriver::setShared(nullptr);
    ASSERT_EQ(driver.finishes.size(), 2u);
    EXPECT_EQ(driver.finishes[1].first, QStringLiteral("The card could not be read"));
    const ChipReadException e = idChipFailure(failure);
    // The session shows a general text to the user, while the exception keeps the precise cause
    // and the status word.
    EXPECT_EQ(e.toString(), QStringLiteral("IcaoAccessException: No eMRTD application on this chip (6A82)"));
    EXPECT_EQ(IdChip::explain(failure), QStringLiteral("This card does not open with this kind of number. Try the card number and dates instead."));
    EXPECT_FALSE(NfcTransport::current());
}

TEST(IdChip, LogsHeadersAndSizesButNoData)
{
    SimulatedChip chip = standardChip();
    chip.hasApplication = false;
    const ChipReadException e = idChipFailure(eidFailure(IdChip::readFrom(&chip, idChipMrzKey, [](double) {}, &idChipPlainAccess)));
    // A line holds the four header bytes, the count of bytes after them and the status word. For
    // 00A4000C023F00 the rest is 02 3F 00, hence +3; the length byte is counted too.
    EXPECT_EQ(e.log().value(0), QStringLiteral("00A4000C +3 -> 9000"));
    EXPECT_EQ(e.log().value(1), QStringLiteral("00A4020C +3 -> 6A82"));
    EXPECT_EQ(e.log().value(2), QStringLiteral("00A4040C +8 -> 6A82"));

    SimulatedChip whole = standardChip();
    ChipLink link(&whole);
    eidAwait(link.transmit(QByteArray::fromHex("00A4040C07A0000002471001")));
    eidAwait(link.transmit(QByteArray::fromHex("00A4020C020101")));
    eidAwait(link.transmit(QByteArray::fromHex("00B0000008")));
    // The one byte after the header is the requested length, 08. The size in brackets is that of
    // the data without the two status bytes.
    EXPECT_EQ(link.log.last(), QStringLiteral("00B00000 +1 -> 9000 (8 bytes)"));
    // The identifier was sent in the first SELECT, where the log may show its size (+8) but not
    // its bytes.
    for (const QString& line : link.log) EXPECT_EQ(line.indexOf(QStringLiteral("A0000002471001")), -1);

    ScriptedTransport lost;
    ChipLink failing(&lost);
    // The command is shorter than a header, so the log shows what there is and no count. The
    // transport's error is logged by its type and still reaches the caller.
    EXPECT_THROW(eidAwait(failing.transmit(QByteArray::fromHex("00B0"))), CardTransportException);
    EXPECT_EQ(failing.log.value(0), QStringLiteral("00B0 -> CardTransportException"));
}

TEST(IdChip, RetriesWithPlainCommandsWhenTheChipRefusesAStep)
{
    SimulatedChip chip = idChipPaceChip();
    IdChipScriptedAccess access;
    access.failures = {IcaoAccessException(IcaoAccessFailure::unsupported, QStringLiteral("The chip refused to start PACE"))};
    std::vector<QByteArray> mse;
    // Answers the MSE command itself and records it; nullopt hands every other command on to the
    // simulated chip.
    chip.intercept = [&](const QByteArray& c) -> std::optional<QByteArray> {
        if (c.startsWith(QByteArray::fromHex("0022C1A4"))) {
            mse.push_back(c);
            return QByteArray::fromHex("9000");
        }
        return std::nullopt;
    };
    const std::optional<ChipRead> read = eidAwait(IdChip::readFrom(&chip, idChipCanKey, [](double) {}, &access));
    EXPECT_EQ(read->data.lastName, QStringLiteral("Eriksson"));
    EXPECT_EQ(access.paceRuns, 2);
    ASSERT_EQ(mse.size(), 2u);
    // The first attempt goes out as performPace built it, with 12 + 3 + 3 = 18 data bytes, so the
    // length byte is 12 in hex. The retry loses the three-byte object 84 01 12, which leaves 15
    // bytes and a length byte of 0F.
    EXPECT_EQ(mse[0], QByteArray::fromHex("0022C1A412800A04007F00070202040202830101840112"));
    EXPECT_EQ(mse[1], QByteArray::fromHex("0022C1A40F800A04007F00070202040202830101"));
}

TEST(IdChip, KeepsTheLogOfBothAttemptsAndTheFirstErrorWhenTheRetryLosesTheCard)
{
    SimulatedChip chip = idChipPaceChip();
    IdChipScriptedAccess access;
    access.failures = {IcaoAccessException(IcaoAccessFailure::protocolError, QStringLiteral("Mapping failed"))};
    bool gone = false;
    access.beforeSecondAttempt = [&] { gone = true; };
    chip.intercept = [&](const QByteArray& c) -> std::optional<QByteArray> {
        if (c.startsWith(QByteArray::fromHex("0022C1A4"))) return QByteArray::fromHex("9000");
        if (gone) return QByteArray(); // the chip is away: answers nothing
        return std::nullopt;
    };
    // An empty answer is a FormatError, not lost contact; a transport that fails is.
    class Vanishing : public CardTransport
    {
    public:
        SimulatedChip* chip;
        bool* gone;
        QCoro::Task<QByteArray> transmit(QByteArray c) override
        {
            // Checked before the chip is asked, so from the second attempt's hook onwards each
            // command fails as lost contact.
            if (*gone) throw CardTransportException(QStringLiteral("The document did not answer"));
            co_return chip->answer(c);
        }
    } vanishing;
    vanishing.chip = &chip;
    vanishing.gone = &gone;
    const ChipReadException e = idChipFailure(eidFailure(IdChip::readFrom(&vanishing, idChipCanKey, [](double) {}, &access)));
    // The lost card is a consequence of the retry; the error reported is the one that made the
    // first attempt fail.
    EXPECT_EQ(e.toString(), QStringLiteral("IcaoAccessException: Mapping failed"));
    const qsizetype retry = e.log().indexOf(QStringLiteral("-- retry with plain commands"));
    // indexOf gives -1 when the marker is missing, and 0 would mean that the first attempt's lines
    // were dropped, so the marker must stand after at least one line.
    ASSERT_GT(retry, 0);
    EXPECT_EQ(e.log().first(), QStringLiteral("00A4000C +3 -> 9000"));
    EXPECT_EQ(e.log().value(retry + 1), QStringLiteral("00A4000C +3 -> 9000"));
    EXPECT_EQ(e.log().last(), QStringLiteral("-- retry lost the card"));
    EXPECT_EQ(IdChip::explain(std::make_exception_ptr(e)),
              QStringLiteral("The card refused to open its chip. Check the number you typed against the card: a single wrong digit can do this. "
                             "If it is right, scan again with the card number and dates instead."));
}

// The status 63C2 says that two tries are left. Running PACE again with the same wrong number
// would use up another one, so this failure must end the read after one attempt.
TEST(IdChip, DoesNotRetryAWrongKey)
{
    SimulatedChip chip = idChipPaceChip();
    IdChipScriptedAccess access;
    access.failures = {IcaoAccessException(IcaoAccessFailure::wrongKey, QStringLiteral("Wrong"), 0x63C2)};
    chip.intercept = [&](const QByteArray& c) -> std::optional<QByteArray> {
        if (c.startsWith(QByteArray::fromHex("0022C1A4"))) return QByteArray::fromHex("9000");
        return std::nullopt;
    };
    const ChipReadException e = idChipFailure(eidFailure(IdChip::readFrom(&chip, idChipCanKey, [](double) {}, &access)));
    EXPECT_EQ(access.paceRuns, 1);
    EXPECT_FALSE(e.log().contains(QStringLiteral("-- retry with plain commands")));
    EXPECT_EQ(IdChip::explain(std::make_exception_ptr(e)),
              QStringLiteral("The card did not accept the number typed. Check it against the card and try again."));
}

TEST(IdChip, FallsBackToTheBareMasterFileSelect)
{
    SimulatedChip chip = standardChip();
    chip.intercept = [](const QByteArray& c) -> std::optional<QByteArray> {
        if (c == QByteArray::fromHex("00A4000C023F00")) return QByteArray::fromHex("6A86");
        return std::nullopt;
    };
    ChipLink link(&chip);
    // The caller sees just the second answer. ChipLink repeats the refused SELECT without its data
    // field and returns that result, while the log below keeps both exchanges.
    EXPECT_EQ(eidAwait(link.transmit(QByteArray::fromHex("00A4000C023F00"))), QByteArray::fromHex("9000"));
    EXPECT_EQ(chip.sent.back(), QByteArray::fromHex("00A4000C"));
    EXPECT_EQ(link.log, QStringList({QStringLiteral("00A4000C +3 -> 6A86"), QStringLiteral("00A4000C -> 9000")}));
}

TEST(IdChip, DropsOnlyTheDomainReferenceFromMseSetAt)
{
    struct Case { const char* in; const char* out; };
    // In the second row the length 0F covers the 12-byte protocol object and the three bytes 84 01
    // 12. Removing the latter makes the length 0C, and the trailing 0A, which lies after the data,
    // is kept. The last row has P2 A6 instead of A4. Input that cannot be parsed cleanly must come
    // back unchanged.
    const std::vector<Case> cases = {
        {"0022C1A40C800A04007F00070202040202840112", "0022C1A40C800A04007F00070202040202840112"}, // Lc 0C: 84 not within Lc
        {"0022C1A40F800A04007F000702020402028401120A", "0022C1A40C800A04007F000702020402020A"},
        {"0022C1A40F800A04007F00070202040202830101", "0022C1A40F800A04007F00070202040202830101"},
        {"0022C1A40484810101", "0022C1A40484810101"},     // a long length form: unchanged
        {"0022C1A403840512", "0022C1A403840512"},         // runs past the data
        {"0022C1A400", "0022C1A400"},
        {"0022C1A4", "0022C1A4"},
        {"0022C1A6038401FF", "0022C1A6038401FF"},         // another MSE
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChipLink::withoutDomainReference(QByteArray::fromHex(c.in)).toHex().toUpper(), QByteArray(c.out)) << c.in;
}

TEST(IdChip, MapsNamesDatesAndPlacesOfTheDocument)
{
    const QString zone = specimenMrz();
    // DG11's surname of fillers only: the zone's name.
    const IdCardData fillers = IdChip::dataOf(idChipDocument(zone, dg11(QStringLiteral("<<<<<<JOHN"), QStringLiteral("19740812"), QString())));
    // The fallback works field by field: the surname comes from the zone although the first name
    // is taken from DG11.
    EXPECT_EQ(fillers.lastName, QStringLiteral("Eriksson"));
    EXPECT_EQ(fillers.firstName, QStringLiteral("John"));
    EXPECT_EQ(fillers.birthPlace, QString());

    // Covers three rules at once: a capital follows an apostrophe but not a hyphen, fillers around
    // a value are dropped, and the province in brackets is cut from the place.
    const IdCardData irish = IdChip::dataOf(idChipDocument(zone, dg11(QStringLiteral("O'NEILL<<MARY-ANN<<<<"), QStringLiteral("19740800"), QStringLiteral("<ROMA (RM)<"))));
    EXPECT_EQ(irish.lastName, QStringLiteral("O'Neill"));
    EXPECT_EQ(irish.firstName, QStringLiteral("Mary-ann"));
    EXPECT_EQ(irish.birthDate, QStringLiteral("1974-08-12")); // DG11 lacks the day: the zone's date
    EXPECT_EQ(irish.birthPlace, QStringLiteral("Roma"));

    const IdCardData bolzano = IdChip::dataOf(idChipDocument(zone, dg11(QStringLiteral("DE LA CRUZ<<ANA"), QStringLiteral("19800101"), QStringLiteral("BOLZANO/BOZEN (BZ)"))));
    // Of a bilingual place name the part before the slash is kept.
    EXPECT_EQ(bolzano.birthPlace, QStringLiteral("Bolzano"));
    EXPECT_EQ(bolzano.lastName, QStringLiteral("De La Cruz"));
    EXPECT_EQ(bolzano.birthDate, QStringLiteral("1980-01-01"));

    // The zone gives just the year 74 of the birth date, the sex X and a name without given names.
    // An incomplete date and the X must leave their fields unset instead of yielding a guess.
    const IdCardData zoneOnly = IdChip::dataOf(idChipDocument(
        QStringLiteral("I<UTOD231458907<<<<<<<<<<<<<<<\n74<<<<2X1204159UTO<<<<<<<<<<<6\nERIKSSON<<<<<<<<<<<<<<<<<<<<<<"), std::nullopt));
    EXPECT_FALSE(zoneOnly.birthDate);
    EXPECT_FALSE(zoneOnly.sex);
    EXPECT_EQ(zoneOnly.firstName, QString());
}

TEST(IdChip, BuildsTheKeyFromTheCardData)
{
    IdCardData data;
    data.can = QStringLiteral("123456");
    // A valid access number is enough by itself, and the key's text form hides it.
    EXPECT_EQ(IdChip::keyFrom(data)->toString(), QStringLiteral("IcaoAccessKey.can(hidden)"));
    data.can = QStringLiteral("12A456");
    // A letter makes the access number unusable, and there are no number and dates yet to fall
    // back on, so the result is null.
    EXPECT_FALSE(IdChip::keyFrom(data));
    data.documentNumber = QStringLiteral("ca 12345 ab");
    data.birthDate = QStringLiteral("1970-01-31");
    data.expiryDate = QStringLiteral("2031-05-02");
    // The bad access number is still set here, yet a key of the other kind is built from the
    // number and dates. The cast proves which kind it is.
    const auto key = std::dynamic_pointer_cast<const IcaoMrzKey>(IdChip::keyFrom(data));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->documentNumber(), QStringLiteral("CA12345AB"));
    EXPECT_EQ(key->dateOfBirth(), PartialDate(1970, 1, 31));
    EXPECT_EQ(key->dateOfExpiry(), QDate(2031, 5, 2));
    // April has 30 days, so this well-formed text is no date and no key is built; a missing date
    // has the same result below.
    data.expiryDate = QStringLiteral("2031-04-31");
    EXPECT_FALSE(IdChip::keyFrom(data));
    data.expiryDate.reset();
    EXPECT_FALSE(IdChip::keyFrom(data));
}

TEST(IdChip, ChecksTypedNumbersAndDates)
{
    // Shows what typed input may look like: outer spaces, single-digit days and months, and mixed
    // separators. The day comes first, so 05/12 is the fifth of December.
    EXPECT_EQ(IdChip::datesKey(QStringLiteral(" ca12345ab "), QStringLiteral("1.2.1970"), QStringLiteral("05/12-2030")).dateOfExpiry(), QDate(2030, 12, 5));
    struct Bad { const char* number; const char* birth; const char* expiry; const char* message; };
    // Each row has one bad field, so the message shows which check fired. The numbers are too
    // short, too long or hyphenated; the dates do not exist, have the year first or are empty.
    const std::vector<Bad> bad = {
        {"CA12", "01/01/1970", "01/01/2030", "Type the card number as printed, for example CA12345AB."},
        {"CA12345ABC", "01/01/1970", "01/01/2030", "Type the card number as printed, for example CA12345AB."},
        {"CA-12345", "01/01/1970", "01/01/2030", "Type the card number as printed, for example CA12345AB."},
        {"CA12345AB", "31/04/1970", "01/01/2030", "Type the date of birth as dd/mm/yyyy."},
        {"CA12345AB", "1970-01-01", "01/01/2030", "Type the date of birth as dd/mm/yyyy."},
        {"CA12345AB", "01/01/1970", "29/02/2031", "Type the expiry date as dd/mm/yyyy."},
        {"CA12345AB", "01/01/1970", "", "Type the expiry date as dd/mm/yyyy."},
    };
    for (const Bad& b : bad) {
        try {
            IdChip::datesKey(QString::fromLatin1(b.number), QString::fromLatin1(b.birth), QString::fromLatin1(b.expiry));
            // Reached when a bad row is accepted. It records the failure without ending the loop,
            // so the remaining rows are still checked.
            ADD_FAILURE() << b.number;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(b.message)) << b.number << " " << b.birth << " " << b.expiry;
            // The error carries an ellipsis in place of the typed text, so personal data does not
            // travel with it.
            EXPECT_EQ(e.sourceText(), QStringLiteral("…"));
        }
    }
}

TEST(IdChip, MergesChipAndCameraData)
{
    IdCardData chip;
    chip.lastName = QStringLiteral("Eriksson");
    chip.sex = QStringLiteral("F");
    IdCardData photo;
    photo.firstName = QStringLiteral("Anna");
    photo.lastName = QStringLiteral("Erikson");
    photo.fiscalCode = QStringLiteral("RSSMRA70A01H501U");
    photo.expiryDate = QStringLiteral("2031-05-02");
    photo.can = QStringLiteral("123456");
    // Where both sides have a value the chip's wins, as with the two spellings of the surname; the
    // photo fills the gaps. The access number is dropped even though the photo has one.
    const IdCardData merged = IdChip::withPhoto(chip, photo);
    EXPECT_EQ(merged.lastName, QStringLiteral("Eriksson"));
    EXPECT_EQ(merged.firstName, QStringLiteral("Anna"));
    EXPECT_EQ(merged.fiscalCode, QStringLiteral("RSSMRA70A01H501U"));
    EXPECT_EQ(merged.expiryDate, QStringLiteral("2031-05-02"));
    EXPECT_EQ(merged.sex, QStringLiteral("F"));
    EXPECT_FALSE(merged.can);
    EXPECT_EQ(IdCardData::fromJson(merged.toJson()), merged);
}

TEST(IdChip, ExplainsEveryKindOfFailure)
{
    struct Case { std::exception_ptr error; const char* text; };
    // The two unsupported cases differ in the status word: with 6985 the user is told to check the
    // number, without a status to use another kind of key.
    const std::vector<Case> cases = {
        {std::make_exception_ptr(IcaoAccessException(IcaoAccessFailure::unsupported, QStringLiteral("x"), 0x6985)),
         "The card refused to open its chip. Check the number you typed against the card: a single wrong digit can do this. If it is right, scan again with the card number and dates instead."},
        {std::make_exception_ptr(NfcCancelledException()), "Reading cancelled."},
        {std::make_exception_ptr(IcaoAccessException(IcaoAccessFailure::unsupported, QStringLiteral("x"))),
         "This card does not open with this kind of number. Try the card number and dates instead."},
        {std::make_exception_ptr(FormatError(QStringLiteral("The file is cut short"))), "The card could not be read (FormatError: The file is cut short)."},
        {std::make_exception_ptr(CardException(QStringLiteral("READ BINARY at 0"), 0x6982)),
         "The card could not be read (CardException: READ BINARY at 0 returned 6982, security status not satisfied)."},
    };
    for (const Case& c : cases) EXPECT_EQ(IdChip::explain(c.error), QString::fromUtf8(c.text));
    EXPECT_EQ(IdChip::titleCase(QStringLiteral("  d'ANGELO  ROSSI ")), QStringLiteral("D'Angelo Rossi"));
}

TEST(IdChip, AJpeg2000FaceOnTheChipIsShownOnTheNewPersonForm)
{
    // The samples are made by an external encoder, so the test is skipped, not failed, on a
    // machine without it.
    if (Jpeg2000Samples::encoderPath().isEmpty()) GTEST_SKIP() << "opj_compress is not installed";
    // A face: skin-coloured oval with two dark eyes on a blue background.
    const int w = 60, h = 80;
    std::vector<int> samples;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double fx = (x - 30) / 20.0, fy = (y - 40) / 28.0;
            // Two discs of radius 3. The colour choice below asks for the eye before the skin,
            // because both discs lie inside the oval and would otherwise be painted over.
            const bool eye = (x - 22) * (x - 22) + (y - 32) * (y - 32) < 9 || (x - 38) * (x - 38) + (y - 32) * (y - 32) < 9;
            const bool skin = fx * fx + fy * fy < 1;
            const std::array<int, 3> rgb = eye ? std::array{40, 30, 20} : skin ? std::array{230, 180, 150} : std::array{30, 60, 160};
            samples.insert(samples.end(), rgb.begin(), rgb.end());
        }
    const QByteArray face = Jpeg2000Samples::encode(QStringLiteral("face.ppm"), Jpeg2000Samples::pnm(w, h, 3, 255, samples),
                                                    QStringLiteral("jp2"), {"-n", "3"});
    ASSERT_FALSE(face.isEmpty());

    SimulatedChip chip = standardChip(face);
    const ChipRead read = eidAwait(IdChip::readFrom(&chip, idChipMrzKey, [](double) {}, &idChipPlainAccess));
    ASSERT_TRUE(read.photo);
    // The JPEG 2000 picture has been converted to PNG by the read, whereas the JPEG in the first
    // test came back byte for byte.
    EXPECT_TRUE(read.photo->startsWith("\x89PNG"));

    NewPersonDialog dialog(NewPersonForm{.firstName = read.data.firstName, .lastName = read.data.lastName}, read.photo);
    dialog.show();
    auto* photo = dialog.findChild<QLabel*>(QStringLiteral("new-person-photo"));
    ASSERT_TRUE(photo);
    // 60 × 80 scaled by 1.5 gives 90 × 120, so the proportions are kept.
    EXPECT_EQ(photo->pixmap().size(), QSize(90, 120));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("new-person-source"))->text(),
              QStringLiteral("Read from the chip of the identity card. The photo becomes the profile picture."));
    EXPECT_EQ(dialog.field(QStringLiteral("lastName"))->text(), QStringLiteral("Eriksson"));

    // On screen: the skin in the middle of the photo, the background at its side, the corner rounded off.
    const QImage shot = dialog.grab().toImage();
    const QPoint origin = photo->mapTo(&dialog, QPoint(0, 0));
    // Takes a position within the photo and allows each channel to be off by less than 16, as
    // scaling and encoding may shift colours a little.
    const auto near = [&](QPoint at, QRgb expected) {
        const QRgb seen = shot.pixel(origin + at);
        return std::abs(qRed(seen) - qRed(expected)) < 16 && std::abs(qGreen(seen) - qGreen(expected)) < 16
            && std::abs(qBlue(seen) - qBlue(expected)) < 16;
    };
    // Divided by 1.5, (45, 75) is (30, 50) in the source, inside the oval and below the eyes; (4,
    // 60) is about (3, 40), left of the oval, which starts at x = 10.
    EXPECT_TRUE(near({45, 75}, qRgb(230, 180, 150)));
    EXPECT_TRUE(near({4, 60}, qRgb(30, 60, 160)));
    EXPECT_FALSE(near({0, 0}, qRgb(30, 60, 160)));

    // A face the decoder cannot read: the form opens without a photo.
    SimulatedChip broken = standardChip(face.left(80));
    // The picture is cut to its first 80 bytes. The read must still return the card data, with the
    // photo unset, instead of throwing.
    const ChipRead unread = eidAwait(IdChip::readFrom(&broken, idChipMrzKey, [](double) {}, &idChipPlainAccess));
    EXPECT_FALSE(unread.photo);
}
