/*
 * Runs the document reader against a simulated chip and checks what it returns, which commands it
 * sends and how it fails. A test prepares the chip's files, lets readerRead perform one read and
 * then looks at the document, the caught exception, the progress values or the recorded commands.
 * Access control is either the plain variant or a scripted one that decides how PACE ends. The
 * security object carries hashes of the data groups, so a test that changes a group on purpose
 * rebuilds that object first, unless the mismatch is what it is after.
 */
#include "eid_printers.h"
#include "eid_testing.h"
#include "icao_access_key.h"
#include "icao_reader.h"
#include "tlv.h"
#include "simulated_chip.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace {

using namespace SimulatedChipFiles;

// Has to fit the zone on the standard chip: number, birth date and expiry date together form the
// key. The scripted PACE below opens the chip with it too.
const IcaoMrzKey readerMrzKey(QStringLiteral("D23145890"), PartialDate(1974, 8, 12), QDate(2012, 4, 15));

// An empty offer is enough, since the scripted PACE ignores its content; what counts is that the
// pointer is not null.
class ReaderPaceOffer : public IcaoPaceOffer
{
};

// PACE as a test wants it to go; basic access control stays plain.
class ReaderScriptedAccess : public IcaoPlainAccess
{
public:
    bool offersPace = true;
    // When set, performPace throws this instead of opening the chip.
    std::optional<IcaoAccessException> paceFailure;
    // Copied into the opened channel by performPace, so it must be set before the read starts.
    std::function<bool(const QByteArray&)> checkChip;
    int paceRuns = 0;
    int bacRuns = 0;

    std::shared_ptr<const IcaoPaceOffer> preferredPace(const QByteArray&) const override
    {
        // The bytes of EF.CardAccess are not looked at, which lets the tests store arbitrary
        // content in that file.
        return offersPace ? std::make_shared<ReaderPaceOffer>() : nullptr;
    }
    QCoro::Task<IcaoOpened> performPace(CardChannel& raw, const IcaoAccessKey& key, const IcaoPaceOffer&) override
    {
        // Counted before the scripted failure, so refused attempts are included.
        ++paceRuns;
        if (paceFailure) throw *paceFailure;
        // The qualified call goes past the override below, so bacRuns stays at 0 for a successful
        // PACE. The fixed MRZ key is used whatever key the test passed, which is how a CAN opens
        // the simulated chip here.
        IcaoOpened opened = co_await IcaoPlainAccess::performBac(raw, readerMrzKey);
        (void)key;
        // From here on the channel passes for one opened by PACE, although basic access control
        // opened it.
        opened.protocol = IcaoAccessProtocol::pace;
        opened.checkChip = checkChip;
        co_return opened;
    }
    QCoro::Task<IcaoOpened> performBac(CardChannel& raw, const IcaoMrzKey& key) override
    {
        ++bacRuns;
        IcaoOpened opened = co_await IcaoPlainAccess::performBac(raw, key);
        co_return opened;
    }
};

// After readerRead either the document or the failure is set. Progress holds the reported values
// in order, including those that came before a failure.
struct ReaderRun
{
    std::optional<IcaoDocument> document;
    std::exception_ptr failure;
    std::vector<double> progress;
};

// The simulated chip of these tests answers in the clear.
IcaoPlainAccess readerPlainAccess;

ReaderRun readerRead(SimulatedChip& chip, const IcaoAccessKey& key, IcaoChipAccess& access = readerPlainAccess)
{
    ReaderRun run;
    IcaoReader reader(&chip, access);
    try {
        // The coroutine runs to its end here, so the reader and the callback's reference to run
        // outlive it.
        run.document = eidAwait(reader.read(key, [&](double f) { run.progress.push_back(f); }));
    } catch (...) {
        // Keeping the exception pointer preserves the exact type, which readerFailure and
        // eidErrorText need later.
        run.failure = std::current_exception();
    }
    return run;
}

template <typename E>
E readerFailure(const ReaderRun& run)
{
    try {
        // A stored exception of another type is not caught below and leaves this function as it
        // is. A run without failure reaches the runtime_error at the end. Both make the calling
        // test fail.
        if (run.failure) std::rethrow_exception(run.failure);
    } catch (const E& e) {
        return e;
    }
    throw std::runtime_error("not the expected failure");
}

// The files selected, in order, as "M011C" (master file) or "A0101" (application).
QStringList readerSelections(const SimulatedChip& chip)
{
    QStringList out;
    bool app = false;
    for (const QByteArray& c : chip.sent) {
        // Byte 1 of a command is the instruction, and A4 is SELECT. The cast matters where char is
        // signed: A4 would otherwise compare as a negative number.
        if (c.size() < 4 || static_cast<unsigned char>(c[1]) != 0xA4) continue;
        const int p1 = static_cast<unsigned char>(c[2]);
        // Selecting the master file adds no entry of its own; it just changes the prefix of the
        // files that follow.
        if (p1 == 0x00) app = false;
        if (p1 == 0x04) {
            app = true;
            out << QStringLiteral("APP");
        }
        // The file identifier is the two data bytes behind the four header bytes and the length
        // byte, hence offset 5.
        if (p1 == 0x02) out << (app ? QStringLiteral("A") : QStringLiteral("M")) + hexString(c.mid(5, 2));
    }
    return out;
}

// The hashes are taken from the files as they are at the time of the call, so call it after the
// last change to a data group. Groups left out of the list stay on the chip but are unknown to the
// security object.
void readerSetSod(SimulatedChip& chip, std::vector<IcaoDataGroup> listed)
{
    std::vector<std::pair<IcaoDataGroup, QByteArray>> groups;
    for (IcaoDataGroup g : listed) groups.emplace_back(g, chip.applicationFiles[fileId(g)]);
    chip.applicationFiles[0x011D] = sod(groups);
}

} // namespace

TEST(IcaoReader, ReadsTheSimulatedChipEndToEnd)
{
    SimulatedChip chip = standardChip();
    const ReaderRun run = readerRead(chip, readerMrzKey);
    // The document is dereferenced next, so a failed read has to stop the test here, with its
    // error text.
    ASSERT_FALSE(run.failure) << eidErrorText(run.failure).toStdString();
    const IcaoDocument& d = *run.document;
    EXPECT_EQ(d.mrz().documentNumber(), "D23145890");
    EXPECT_EQ(d.mrz().primaryIdentifier(), "ERIKSSON");
    EXPECT_EQ(d.mrz().secondaryIdentifier(), "ANNA MARIA");
    EXPECT_EQ(d.mrz().sex(), Sex::female);
    EXPECT_EQ(d.mrz().birthDate(), PartialDate(1974, 8, 12));
    EXPECT_EQ(d.accessProtocol(), IcaoAccessProtocol::bac);
    ASSERT_TRUE(d.face());
    EXPECT_EQ(d.face()->format(), IcaoImageFormat::jpeg);
    // A JPEG face is handed out byte for byte, without being encoded anew.
    EXPECT_EQ(d.face()->displayBytes(), jpegLike(2000));
    ASSERT_TRUE(d.personalDetails());
    EXPECT_EQ(d.personalDetails()->placeOfBirth, QStringList({QStringLiteral("BOLZANO/BOZEN (BZ)"), QStringLiteral("ITALIA")}));
    // Private groups are gone from what the reader returns; the reduced zone stays.
    ASSERT_EQ(d.dataGroups().size(), 1);
    EXPECT_EQ(d.dataGroups()[0].first, IcaoDataGroup::dg2);
    EXPECT_TRUE(d.toJson().contains("mrz"));

    // No EF.CardAccess: basic access control, then the application's files.
    EXPECT_EQ(readerSelections(chip), QStringList({"M011C", "APP", "APP", "A011D", "A0101", "A0102", "A010B"}));

    // The first report is about 0.128 and the values rise strictly, so no value is reported twice.
    // All but the last stay at or below 0.99, which keeps 1.0 for the end of the read. The check
    // for an empty list protects front() and back().
    ASSERT_FALSE(run.progress.empty());
    EXPECT_DOUBLE_EQ(run.progress.front(), 3000.0 / 23500.0);
    EXPECT_EQ(run.progress.back(), 1.0);
    for (size_t i = 1; i < run.progress.size(); ++i) EXPECT_GT(run.progress[i], run.progress[i - 1]);
    for (size_t i = 0; i + 1 < run.progress.size(); ++i) EXPECT_LE(run.progress[i], 0.99);
}

TEST(IcaoReader, FallsBackToBasicAccessControlWhenPaceFailsForAnMrzKey)
{
    // Neither failure says that the key is wrong, so the same MRZ key gets a second chance with
    // basic access control. The next test has the opposite case.
    for (IcaoAccessFailure failure : {IcaoAccessFailure::protocolError, IcaoAccessFailure::unsupported}) {
        SimulatedChip chip = standardChip();
        // The file has to exist for PACE to be considered; its four content bytes mean nothing to
        // the scripted access.
        chip.masterFiles[0x011C] = ::tlv(0x31, QByteArray(4, '\1'));
        ReaderScriptedAccess access;
        access.paceFailure = IcaoAccessException(failure, QStringLiteral("The chip refused to start PACE"));
        const ReaderRun run = readerRead(chip, readerMrzKey, access);
        ASSERT_FALSE(run.failure) << eidErrorText(run.failure).toStdString();
        EXPECT_EQ(access.bacRuns, 1);
        EXPECT_EQ(run.document->accessProtocol(), IcaoAccessProtocol::bac);
    }
}

TEST(IcaoReader, EndsTheReadWhenPaceRefusesTheKey)
{
    SimulatedChip chip = standardChip();
    chip.masterFiles[0x011C] = ::tlv(0x31, QByteArray(4, '\1'));
    ReaderScriptedAccess access;
    access.paceFailure = IcaoAccessException(IcaoAccessFailure::wrongKey, QStringLiteral("Wrong key"), 0x63C2);
    const ReaderRun run = readerRead(chip, readerMrzKey, access);
    EXPECT_EQ(readerFailure<IcaoAccessException>(run).failure(), IcaoAccessFailure::wrongKey);
    // A wrong key must not be tried again through the other protocol, even though an MRZ key would
    // fit it.
    EXPECT_EQ(access.bacRuns, 0);
    // The refusal comes before the first progress report.
    EXPECT_TRUE(run.progress.empty());

    // A CAN has no second way in.
    access.paceFailure = IcaoAccessException(IcaoAccessFailure::unsupported, QStringLiteral("No"));
    const ReaderRun can = readerRead(chip, IcaoCanKey(QStringLiteral("123456")), access);
    EXPECT_EQ(readerFailure<IcaoAccessException>(can).failure(), IcaoAccessFailure::unsupported);
    // The access object is shared by both reads, so the 0 covers the two of them.
    EXPECT_EQ(access.bacRuns, 0);
}

TEST(IcaoReader, ChecksTheChipAfterPaceWithChipAuthentication)
{
    for (bool genuine : {true, false}) {
        SimulatedChip chip = standardChip();
        chip.masterFiles[0x011C] = ::tlv(0x31, QByteArray(4, '\1'));
        chip.masterFiles[0x011D] = ::tlv(0x30, QByteArray(300, '\2'));
        ReaderScriptedAccess access;
        QByteArray checked;
        // Stores what the reader passes in, so the test can prove that it is the file as read from
        // the chip. The captured variables live in the loop body and outlast the read.
        access.checkChip = [&](const QByteArray& cardSecurity) {
            checked = cardSecurity;
            return genuine;
        };
        const ReaderRun run = readerRead(chip, IcaoCanKey(QStringLiteral("123456")), access);
        // Holds for both outcomes: the file is read and handed over before the verdict is known.
        EXPECT_EQ(checked, chip.masterFiles[0x011D]);
        if (genuine) {
            ASSERT_FALSE(run.failure) << eidErrorText(run.failure).toStdString();
            EXPECT_EQ(run.document->accessProtocol(), IcaoAccessProtocol::pace);
            EXPECT_EQ(run.document->cardSecurity(), chip.masterFiles[0x011D]);
            // EF.CardSecurity is read from the master file before the application is selected. The
            // application is selected once here, against twice with basic access control.
            EXPECT_EQ(readerSelections(chip), QStringList({"M011C", "M011D", "APP", "A011D", "A0101", "A0102", "A010B"}));
        } else {
            // A chip that fails the check ends the read, although PACE itself went well.
            EXPECT_EQ(readerFailure<IcaoAccessException>(run).failure(), IcaoAccessFailure::protocolError);
        }
    }
}

TEST(IcaoReader, RefusesKeysAndChipsThatCannotOpen)
{
    SimulatedChip chip = standardChip();
    // The standard chip has no EF.CardAccess, so a CAN finds no protocol that could use it.
    const ReaderRun can = readerRead(chip, IcaoCanKey(QStringLiteral("123456")));
    const auto e = readerFailure<IcaoAccessException>(can);
    EXPECT_EQ(e.message(), "The chip does not offer PACE: only the MRZ opens it");
    EXPECT_EQ(e.failure(), IcaoAccessFailure::unsupported);
    // No status word, because the reader refused on its own. In the case below the chip answered,
    // and its 6A82 is passed on.
    EXPECT_FALSE(e.sw());

    SimulatedChip noApplication = standardChip();
    noApplication.hasApplication = false;
    const auto app = readerFailure<IcaoAccessException>(readerRead(noApplication, readerMrzKey));
    EXPECT_EQ(app.message(), "No eMRTD application on this chip");
    EXPECT_EQ(app.sw(), 0x6A82);
}

TEST(IcaoReader, ReadsOnlyTheGroupsTheSecurityObjectLists)
{
    SimulatedChip chip = standardChip();
    // DG2 is still stored on the chip; it is merely not listed.
    readerSetSod(chip, {IcaoDataGroup::dg1, IcaoDataGroup::dg11});
    const ReaderRun run = readerRead(chip, readerMrzKey);
    ASSERT_FALSE(run.failure) << eidErrorText(run.failure).toStdString();
    EXPECT_FALSE(run.document->face());
    EXPECT_FALSE(readerSelections(chip).contains("A0102"));
    // The total follows the groups really read, so the end is reached without DG2 too.
    EXPECT_EQ(run.progress.back(), 1.0);
}

TEST(IcaoReader, ReadsSmallFilesWithOneCommandAndLargeOnesInChunks)
{
    SimulatedChip chip = standardChip();
    // Large enough to go past offset 32767, where the reader has to change the instruction.
    chip.applicationFiles[0x0102] = dg2(jpegLike(40000));
    // Rebuilt after the new DG2 is in place, or its hash would not match. DG2 is listed last, so
    // its reads end the recorded list.
    readerSetSod(chip, {IcaoDataGroup::dg1, IcaoDataGroup::dg2});
    chip.masterFiles[0x011C] = QByteArray::fromHex("3100"); // two bytes: the header read alone
    std::vector<QByteArray> reads;
    chip.intercept = [&](const QByteArray& c) -> std::optional<QByteArray> {
        // The mask drops the lowest bit, so both B0 and B1 are recorded. Returning nullopt leaves
        // the answer to the chip.
        if (c.size() > 1 && (static_cast<unsigned char>(c[1]) & 0xFE) == 0xB0) reads.push_back(c);
        return std::nullopt;
    };
    const ReaderRun run = readerRead(chip, readerMrzKey);
    ASSERT_FALSE(run.failure) << eidErrorText(run.failure).toStdString();
    EXPECT_EQ(run.document->face()->bytes(), jpegLike(40000));
    EXPECT_EQ(hexString(reads.at(0)), "00B0000008"); // EF.CardAccess: nothing more
    EXPECT_EQ(hexString(reads.at(1)), "00B0000008"); // EF.SOD starts

    // DG2: B0 in 223-byte steps up to offset 32767, B1 in 208-byte steps beyond.
    const qsizetype size = chip.applicationFiles[0x0102].size();
    // One read for the 8-byte header, (32789 - 8) / 223 = 147 reads with B0, then the rest in
    // steps of 208, rounded up by the + 207. Counting back from the end skips the files read
    // earlier.
    std::vector<QByteArray> dg2Reads(reads.end() - (1 + (32789 - 8) / 223 + (size - 32789 + 207) / 208), reads.end());
    EXPECT_EQ(hexString(dg2Reads.at(0)), "00B0000008");
    EXPECT_EQ(hexString(dg2Reads.at(1)), "00B00008DF");
    // Read 147 starts at 8 + 146 * 223 = 32566, which is 7F36. The start still fits below 32768,
    // although the chunk ends beyond it.
    EXPECT_EQ(hexString(dg2Reads.at(147)), "00B07F36DF"); // offset 32566
    // The offset 8015 now travels as a data object, 54 02 8015. The expected length D3 is 211: 208
    // bytes of the file and three for the tag and length around them.
    EXPECT_EQ(hexString(dg2Reads.at(148)), "00B100000454028015D3"); // offset 32789
    EXPECT_EQ(static_cast<unsigned char>(dg2Reads.back()[1]), 0xB1);
}

TEST(IcaoReader, RefusesMalformedFilesWithoutReadingPastThem)
{
    struct Case
    {
        const char* name;
        // Returns a forged answer, or nullopt to let the simulated chip reply.
        std::function<std::optional<QByteArray>(const QByteArray&)> answer;
        QString message;
    };
    const auto readOf = [](const QByteArray& c, int ins) { return c.size() > 1 && static_cast<unsigned char>(c[1]) == ins; };
    const std::vector<Case> cases = {
        {"empty header", [&](const QByteArray& c) -> std::optional<QByteArray> {
             // Success without any data: not even a tag to read.
             if (readOf(c, 0xB0) && c == QByteArray::fromHex("00B0000008")) return QByteArray::fromHex("9000");
             return std::nullopt;
         }, QStringLiteral("FormatError: Unreadable file header")},
        {"huge file", [&](const QByteArray& c) -> std::optional<QByteArray> {
             // The header announces 200000 hex, 2,097,152 bytes. The read has to end on this
             // claim, before any content is fetched.
             if (c == QByteArray::fromHex("00B0000008")) return QByteArray::fromHex("7783200000") + QByteArray::fromHex("0000009000");
             return std::nullopt;
         }, QStringLiteral("FormatError: File too large")},
        {"indefinite length", [&](const QByteArray& c) -> std::optional<QByteArray> {
             if (c == QByteArray::fromHex("00B0000008")) return QByteArray::fromHex("778000000000009000");
             return std::nullopt;
         }, QStringLiteral("FormatError: Unsupported length in a file header")},
        {"cut short", [&](const QByteArray& c) -> std::optional<QByteArray> {
             // The genuine header passes and the following reads bring no bytes, so the announced
             // length is never reached.
             if (readOf(c, 0xB0) && c != QByteArray::fromHex("00B0000008")) return QByteArray::fromHex("9000");
             return std::nullopt;
         }, QStringLiteral("FormatError: The file is cut short")},
        {"one status byte", [&](const QByteArray& c) -> std::optional<QByteArray> {
             if (readOf(c, 0xB0) && c != QByteArray::fromHex("00B0000008")) return QByteArray::fromHex("90");
             return std::nullopt;
         }, QStringLiteral("FormatError: A response carries at least two status bytes")},
        {"refused read", [&](const QByteArray& c) -> std::optional<QByteArray> {
             if (c == QByteArray::fromHex("00B0000008")) return QByteArray::fromHex("6982");
             return std::nullopt;
         }, QStringLiteral("CardException: READ BINARY at 0 returned 6982, security status not satisfied")},
    };
    for (const Case& c : cases) {
        SimulatedChip chip = standardChip();
        // The application's files only: EF.CardAccess is absent either way.
        bool inApp = false;
        chip.intercept = [&](const QByteArray& command) -> std::optional<QByteArray> {
            // The flag is raised while the SELECT itself still goes to the chip, because the
            // forged answers match read commands only.
            if (command.size() > 2 && static_cast<unsigned char>(command[1]) == 0xA4 && static_cast<unsigned char>(command[2]) == 0x04) inApp = true;
            if (!inApp) return std::nullopt;
            return c.answer(command);
        };
        const ReaderRun run = readerRead(chip, readerMrzKey);
        EXPECT_EQ(eidErrorText(run.failure), c.message) << c.name;
        EXPECT_FALSE(run.document) << c.name;
    }
}

TEST(IcaoReader, KeepsNoMoreOfAnAnswerThanTheFileHolds)
{
    // A chip that pads the last chunk of every file with bytes of its own.
    class PaddingChip : public CardTransport
    {
    public:
        SimulatedChip chip = standardChip();
        QCoro::Task<QByteArray> transmit(QByteArray c) override
        {
            QByteArray answer = chip.answer(c);
            // A command of five bytes carries no data, and its last byte is the expected length.
            // Anything below 223 that is not the 8-byte header read is the remainder of a file.
            const bool lastChunk = c.size() == 5 && static_cast<unsigned char>(c[1]) == 0xB0 && c != QByteArray::fromHex("00B0000008")
                && static_cast<unsigned char>(c[4]) < 223;
            // Inserted in front of the two status bytes, so the answer still ends as a valid one.
            // Were the 40 bytes kept, the file would be longer than its header says.
            if (lastChunk) answer.insert(answer.size() - 2, QByteArray(40, 'X'));
            co_return answer;
        }
    } padding;
    IcaoReader reader(&padding, readerPlainAccess);
    const IcaoDocument d = eidAwait(reader.read(readerMrzKey, [](double) {}));
    EXPECT_EQ(d.sod(), padding.chip.applicationFiles[0x011D]);
    EXPECT_EQ(d.dataGroup(IcaoDataGroup::dg2), padding.chip.applicationFiles[0x0102]);
}

TEST(IcaoReader, ReportsAZoneThatDoesNotReadAndKeepsOtherGroupsAsProblems)
{
    SimulatedChip chip = standardChip();
    // The innermost element announces five bytes and holds three, so DG11 cannot be parsed.
    chip.applicationFiles[0x010B] = ::tlv(0x6B, ::tlv(0xA0, QByteArray::fromHex("5F0F05414243")));
    // With the broken file's own hash in the list, the hash check passes and the parser is what
    // meets the damage.
    readerSetSod(chip, {IcaoDataGroup::dg1, IcaoDataGroup::dg2, IcaoDataGroup::dg11});
    const ReaderRun bad11 = readerRead(chip, readerMrzKey);
    ASSERT_FALSE(bad11.failure) << eidErrorText(bad11.failure).toStdString();
    EXPECT_FALSE(bad11.document->personalDetails());
    // A group that does not parse is noted as a problem and the rest of the document is kept; an
    // unreadable zone, as below, ends the read.
    ASSERT_EQ(bad11.document->problems().size(), 1);
    EXPECT_EQ(bad11.document->problems()[0].first, IcaoDataGroup::dg11);

    SimulatedChip badZone = standardChip();
    badZone.applicationFiles[0x0101] = dg1(QStringLiteral("SHORT"));
    // The security object was not rebuilt, yet the message speaks of the zone: it is parsed before
    // its hash is compared.
    EXPECT_EQ(eidErrorText(readerRead(badZone, readerMrzKey).failure), "FormatError: No MRZ has 5 characters");
}

TEST(IcaoReader, RefusesGroupsThatDoNotMatchTheirHashes)
{
    SimulatedChip chip = standardChip();
    // Another holder's zone on a chip whose security object lists the first one.
    chip.applicationFiles[0x0101] = dg1(QString(specimenMrz()).replace(QStringLiteral("ANNA"), QStringLiteral("EMMA")));
    // ANNA and EMMA are equally long, so the zone still parses and the hash alone gives the change
    // away.
    EXPECT_EQ(eidErrorText(readerRead(chip, readerMrzKey).failure), "FormatError: DG1 does not match its hash in EF.SOD");

    SimulatedChip face = standardChip();
    // One byte more than the face that was hashed.
    face.applicationFiles[0x0102] = dg2(jpegLike(2001));
    EXPECT_EQ(eidErrorText(readerRead(face, readerMrzKey).failure), "FormatError: DG2 does not match its hash in EF.SOD");

    // A hash this reader cannot compute proves nothing: the read ends.
    SimulatedChip unknown = standardChip();
    // Only the last number of the algorithm identifier changes, from 1 to 9; the hashes themselves
    // stay right. The error names the identifier in dotted form.
    unknown.applicationFiles[0x011D].replace(QByteArray::fromHex("608648016503040201"), QByteArray::fromHex("608648016503040209"));
    EXPECT_EQ(eidErrorText(readerRead(unknown, readerMrzKey).failure), "FormatError: Unsupported SOD hash 2.16.840.1.101.3.4.2.9");
}

TEST(IcaoReader, RunsQueuedReadsOneAfterAnother)
{
    SimulatedChip chip = standardChip();
    IcaoReader reader(&chip, readerPlainAccess);
    std::vector<int> order;
    // The coroutine uses the captures of this lambda, so the lambda has to be a named object that
    // lives until eidAwait returns.
    auto both = [&]() -> QCoro::Task<int> {
        // Both reads are started before either is awaited, so the reader itself has to keep them
        // apart.
        auto first = reader.read(readerMrzKey, [&](double) { order.push_back(1); });
        auto second = reader.read(readerMrzKey, [&](double) { order.push_back(2); });
        co_await first;
        co_await second;
        co_return 0;
    };
    eidAwait(both());
    ASSERT_FALSE(order.empty());
    // Sorted means that every 1 comes before the first 2. Reads that mixed their commands would
    // leave a sequence such as 1, 2, 1.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order.back(), 2);
}
