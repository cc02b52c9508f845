/*
 * Checks the transport against a fake driver, with no reader involved. The fixture makes the fake
 * the shared driver, each test sets what it answers or throws, and then looks at what connect(),
 * transmit() and finish() returned, threw or passed on. Because the open transport is process-wide
 * state, the fixture ends it and restores the default driver after each test, which the last test
 * relies on.
 */
#include "eid_printers.h"
#include "eid_testing.h"
#include "nfc_transport.h"

#include <gtest/gtest.h>

namespace {

// A tag reader whose answers the test sets, counting what it was asked.
class NfcFakeDriver : public NfcTagDriver
{
public:
    // By default a poll finds a usable tag and an exchange succeeds, so a test replaces only the
    // answer it is about. A hook that throws stands for a failing reader.
    std::function<NfcTag()> onPoll = [] { return NfcTag{.isIso7816 = true}; };
    std::function<QByteArray(const QByteArray&)> onTransceive = [](const QByteArray&) { return eidHex("9000"); };
    bool failFinish = false;
    int polls = 0;
    // The error text is first and the message second, in the order of the finish() parameters.
    std::vector<std::pair<std::optional<QString>, std::optional<QString>>> finishes;
    std::chrono::milliseconds pollTimeout{}, pollDelay{}, exchangeTimeout{};
    QString alert;

    NfcAvailability availability() const override { return NfcAvailability::available; }
    QCoro::Task<NfcTag> poll(std::chrono::milliseconds delay, QString alertMessage, std::chrono::milliseconds timeout) override
    {
        ++polls;
        pollDelay = delay;
        alert = alertMessage;
        pollTimeout = timeout;
        // The settings are recorded before the hook runs, so they are there even when it throws.
        // The throw happens inside the coroutine and so reaches connect() at its co_await.
        co_return onPoll();
    }
    QCoro::Task<QByteArray> transceive(QByteArray command, std::chrono::milliseconds timeout) override
    {
        exchangeTimeout = timeout;
        co_return onTransceive(command);
    }
    QCoro::Task<> finish(std::optional<QString> error, std::optional<QString> message) override
    {
        // Recorded before the possible throw, so a failed attempt counts as well.
        finishes.emplace_back(error, message);
        if (failFinish) throw NfcPlatformError(QStringLiteral("500"), QStringLiteral("busy"));
        co_return;
    }
};

class NfcTransportTest : public ::testing::Test
{
protected:
    NfcFakeDriver driver;
    void SetUp() override { NfcTagDriver::setShared(&driver); }
    void TearDown() override
    {
        // The open transport refers to the driver in this fixture, which is destroyed after the
        // test; left in the slot, it would carry a dangling reference into the next one.
        if (auto open = NfcTransport::current()) eidAwait([&]() -> QCoro::Task<int> { co_await open->finish(); co_return 0; }());
        NfcTagDriver::setShared(nullptr);
    }

    // Gives back a copy of the transport exception so that its text and cause can be checked. No
    // error at all ends in the runtime_error below, and an error of another type passes through,
    // so both fail the test.
    CardTransportException transportFailure(std::exception_ptr error)
    {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const CardTransportException& e) {
            return e;
        }
        throw std::runtime_error("no transport failure");
    }
    void finishOf(NfcTransport& t) { eidAwait([&]() -> QCoro::Task<int> { co_await t.finish(); co_return 0; }()); }
};

} // namespace

TEST_F(NfcTransportTest, PollsWithTheSettingsAndExchangesWithTheTag)
{
    auto transport = eidAwait(NfcTransport::connect());
    EXPECT_EQ(driver.pollTimeout, std::chrono::milliseconds(20000));
    EXPECT_EQ(driver.pollDelay, std::chrono::milliseconds(1500));
    EXPECT_EQ(driver.alert, "Hold the identity card against the top of the iPhone");
    EXPECT_EQ(NfcTransport::current(), transport);
    EXPECT_EQ(eidAwait(transport->transmit(eidHex("00A4000C"))), eidHex("9000"));
    EXPECT_EQ(driver.exchangeTimeout, std::chrono::milliseconds(10000));
}

TEST_F(NfcTransportTest, ANewConnectionEndsTheOpenOne)
{
    auto first = eidAwait(NfcTransport::connect());
    // The second connect() finds the first transport in the slot and finishes it before it polls.
    auto second = eidAwait(NfcTransport::connect());
    EXPECT_TRUE(first->ended());
    EXPECT_FALSE(second->ended());
    EXPECT_EQ(driver.finishes.size(), 1u);
    // Refused by the transport's own ended check, before the driver is asked.
    EXPECT_EQ(transportFailure(eidFailure(first->transmit(eidHex("00B0000001")))).message(), "The NFC session has ended");
    EXPECT_EQ(NfcTransport::current(), second);
}

TEST_F(NfcTransportTest, FinishesTheSessionOnceWithItsTexts)
{
    auto transport = eidAwait(NfcTransport::connect());
    eidAwait([&]() -> QCoro::Task<int> {
        co_await transport->finish(std::nullopt, QStringLiteral("Card read"));
        // Returns at the ended check, so the driver sees only the first call and its texts.
        co_await transport->finish(QStringLiteral("again"), std::nullopt);
        co_return 0;
    }());
    ASSERT_EQ(driver.finishes.size(), 1u);
    EXPECT_EQ(driver.finishes[0].second, QStringLiteral("Card read"));
    EXPECT_FALSE(NfcTransport::current());
}

TEST_F(NfcTransportTest, MapsPollFailures)
{
    driver.onPoll = []() -> NfcTag { throw NfcPlatformError(QStringLiteral("409"), QStringLiteral("closed")); };
    // Only the type is checked here: a cancellation is not a CardTransportException.
    EXPECT_THROW(eidAwait(NfcTransport::connect()), NfcCancelledException);

    driver.onPoll = []() -> NfcTag { throw NfcPlatformError(QStringLiteral("408"), QStringLiteral("timeout")); };
    auto e = transportFailure(eidFailure(NfcTransport::connect()));
    EXPECT_EQ(e.message(), "No document came");
    // The outer text is followed by the cause in parentheses, which itself ends with its code:
    // "timeout" and 408 become "NfcPlatformError: timeout (408)".
    EXPECT_EQ(e.toString(), "CardTransportException: No document came (NfcPlatformError: timeout (408))");

    driver.onPoll = []() -> NfcTag { throw NfcPlatformError(QStringLiteral("500"), QStringLiteral("radio")); };
    EXPECT_EQ(transportFailure(eidFailure(NfcTransport::connect())).message(), "NFC failed");
    // Not a platform error, so it takes the catch-all in connect() and ends with the same text as
    // an unknown code.
    driver.onPoll = []() -> NfcTag { throw std::runtime_error("odd"); };
    EXPECT_EQ(transportFailure(eidFailure(NfcTransport::connect())).message(), "NFC failed");
    EXPECT_FALSE(NfcTransport::current());
}

TEST_F(NfcTransportTest, RefusesTagsThatTakeNoIsoCommands)
{
    driver.onPoll = [] { return NfcTag{.isIso7816 = false}; };
    EXPECT_EQ(transportFailure(eidFailure(NfcTransport::connect())).message(), "The tag takes no ISO 7816 command");
    // The refused tag's session was ended exactly once, though no transport was ever made for it.
    ASSERT_EQ(driver.finishes.size(), 1u);
    EXPECT_EQ(driver.finishes[0].first, QStringLiteral("Not an identity document"));
    EXPECT_FALSE(NfcTransport::current());
}

TEST_F(NfcTransportTest, ExplainsExchangeAndFinishFailures)
{
    auto transport = eidAwait(NfcTransport::connect());
    // A failed exchange does not end the transport, so the same one serves the next case and the
    // finish below.
    driver.onTransceive = [](const QByteArray&) -> QByteArray { throw NfcPlatformError(QStringLiteral("500"), QStringLiteral("Tag was lost")); };
    EXPECT_EQ(transportFailure(eidFailure(transport->transmit(eidHex("00")))).message(), "The document did not answer: Tag was lost");
    driver.onTransceive = [](const QByteArray&) -> QByteArray { throw std::runtime_error("odd"); };
    const auto e = transportFailure(eidFailure(transport->transmit(eidHex("00"))));
    EXPECT_EQ(e.message(), "The document did not answer");
    // The odd error adds nothing to the text, but it is kept as the cause.
    EXPECT_TRUE(e.cause());

    driver.failFinish = true;
    EXPECT_EQ(transportFailure(eidFailure([&]() -> QCoro::Task<int> { co_await transport->finish(); co_return 0; }())).message(),
              "Could not end the session");
    // The flag was set before the driver was asked and the slot is already empty, so TearDown does
    // not try to finish again.
    EXPECT_TRUE(transport->ended());
}

TEST(NfcTagDriver, HasNoReaderUnlessThePlatformSetsOne)
{
    // Runs without the fixture, so it sees the built-in driver only because no test leaves its own
    // one set.
    EXPECT_EQ(NfcTagDriver::shared().availability(), NfcAvailability::notSupported);
    EXPECT_EQ(toString(NfcAvailability::notSupported), "NfcAvailability.notSupported");
    EXPECT_EQ(NfcCancelledException().toString(), "NfcCancelledException: the NFC session was cancelled");
}
