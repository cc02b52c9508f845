// Identity documents read through the computer's reader service as through a real desktop
// reader: the service's virtual reader carries our simulated chip, so the whole road runs
// (waiting for the card, PACE, secure messaging, the files) through PC/SC.
#include "pcsc_reader.h"
#include "virtual_reader.h"

#include "eid_testing.h"
#include "icao_access_key.h"
#include "icao_reader.h"
#include "simulated_secure_chip.h"
#include "tlv.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace SimulatedChipFiles;

namespace {

// ISO 14443-4 as a contactless reader announces it, and a memory card (MIFARE Classic 1K).
const QByteArray pcscContactlessAtr = QByteArray::fromHex("3B80800101");
const QByteArray pcscMemoryCardAtr = QByteArray::fromHex("3B8F8001804F0CA000000306030001000000006A");

SimulatedSecureChip pcscPaceChip()
{
    SimulatedChip files = standardChip();
    // PACE with ECDH on brainpoolP256r1 and AES-128.
    files.masterFiles[0x011C] = tlv(0x31, tlv(0x30, derObjectIdentifier(QStringLiteral("0.4.0.127.0.7.2.2.4.2.2")) + tlv(0x02, "\x02")
                                                        + tlv(0x02, QByteArray(1, char(13)))));
    return SimulatedSecureChip(std::move(files), QStringLiteral("D23145890"), PartialDate(1974, 8, 12), QDate(2012, 4, 15),
                               QStringLiteral("123456"));
}

class PcscReaderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        reader = new VirtualReader;
        why = new QString(reader->start());
    }
    static void TearDownTestSuite()
    {
        delete reader;
        delete why;
        reader = nullptr;
    }
    void SetUp() override
    {
        if (!why->isEmpty()) GTEST_SKIP() << "no virtual reader: " << why->toStdString();
        NfcTagDriver::setShared(&driver);
    }
    void TearDown() override
    {
        if (reader) reader->remove();
        if (const auto open = NfcTransport::current()) eidAwait(open->finish());
        NfcTagDriver::setShared(nullptr);
    }

    // The chip answers on the card's thread; the test reads it once the card is gone.
    SimulatedSecureChip& insertChip()
    {
        reader->remove();
        chip.emplace(pcscPaceChip());
        EXPECT_TRUE(reader->insert(pcscContactlessAtr, [this](const QByteArray& command) { return chip->answer(command); }));
        return *chip;
    }

    static VirtualReader* reader;
    static QString* why;
    PcscTagDriver driver;
    std::optional<SimulatedSecureChip> chip;
};

VirtualReader* PcscReaderTest::reader = nullptr;
QString* PcscReaderTest::why = nullptr;

} // namespace

TEST_F(PcscReaderTest, ReadsADocumentWithPaceAndSecureMessaging)
{
    EXPECT_EQ(driver.availability(), NfcAvailability::available) << "the reader is there before any card";
    const SimulatedSecureChip& card = insertChip();

    const std::shared_ptr<NfcTransport> transport = eidAwait(NfcTransport::connect());
    std::vector<double> progress;
    IcaoReader icao(transport.get());
    const IcaoDocument document = eidAwait(icao.read(IcaoCanKey(QStringLiteral("123456")), [&](double f) { progress.push_back(f); }));
    eidAwait(transport->finish(std::nullopt, QStringLiteral("Card read")));
    reader->remove();

    EXPECT_EQ(document.accessProtocol(), IcaoAccessProtocol::pace);
    EXPECT_EQ(document.mrz().documentNumber(), "D23145890");
    ASSERT_TRUE(document.face());
    EXPECT_EQ(document.face()->bytes(), jpegLike(2000)) << "a file of many answers arrived whole";
    ASSERT_TRUE(document.personalDetails());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    // Everything after the key agreement went protected, and all of it through the reader.
    EXPECT_EQ(reader->commandsAnswered(), int(card.sent.size()));
    ASSERT_GT(card.sent.size(), 10u);
    EXPECT_EQ(static_cast<unsigned char>(card.sent.back()[0]) & 0x0C, 0x0C);
    EXPECT_TRUE(transport->ended());
}

TEST_F(PcscReaderTest, AMemoryCardIsRefusedAndACardTakenAwayEndsTheExchange)
{
    ASSERT_TRUE(reader->insert(pcscMemoryCardAtr, [](const QByteArray&) { return QByteArray::fromHex("6D00"); }));
    EXPECT_EQ(eidErrorText(eidFailure(NfcTransport::connect())),
              QStringLiteral("CardTransportException: The tag takes no ISO 7816 command"));

    // Nothing in the reader: the wait ends at its limit with the code the transport reads as
    // "no document came".
    reader->remove();
    try {
        eidAwait(driver.poll(NfcTransport::presenceCheckDelay, QString(), std::chrono::milliseconds(600)));
        ADD_FAILURE() << "a card came";
    } catch (const NfcPlatformError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("408"));
    }

    insertChip();
    const std::shared_ptr<NfcTransport> transport = eidAwait(NfcTransport::connect());
    EXPECT_EQ(eidAwait(transport->transmit(QByteArray::fromHex("00A4000C023F00"))).toHex(), "9000");
    reader->remove();
    const QString failure = eidErrorText(eidFailure(transport->transmit(QByteArray::fromHex("00A4000C023F00"))));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("CardTransportException: The document did not answer: "))) << failure.toStdString();
}
