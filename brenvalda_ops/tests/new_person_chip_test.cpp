// The chip screens of a new person: the card's text for each state of the phone's NFC, the key
// dialog's checks, the problem dialog's ways on, and a read the user cancels.
#include "eid_errors.h"
#include "icao_access_key.h"
#include "icao_types.h"
#include "services/id_chip.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/people/card_scanner.h"
#include "ui/people/chip_key_dialog.h"
#include "ui/people/chip_problem_dialog.h"
#include "ui/people/new_person_card.h"
#include "ui/widgets/page_stack.h"
#include "support/screen_harness.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class NewPersonChipReader : public NfcTagDriver {
public:
    NfcAvailability state = NfcAvailability::available;
    bool cancel = false;
    int polls = 0;
    NfcAvailability availability() const override { return state; }
    QCoro::Task<NfcTag> poll(std::chrono::milliseconds, QString, std::chrono::milliseconds) override
    {
        ++polls;
        if (cancel) throw NfcPlatformError(QStringLiteral("409"), QStringLiteral("Session invalidated by user"));
        co_return NfcTag{.isIso7816 = true};
    }
    QCoro::Task<QByteArray> transceive(QByteArray, std::chrono::milliseconds) override { co_return QByteArray::fromHex("6A82"); }
    QCoro::Task<> finish(std::optional<QString>, std::optional<QString>) override { co_return; }
};

void newPersonChipSettle()
{
    for (int i = 0; i < 10; ++i) UiTest::pump(1);
}

} // namespace

TEST(NewPersonChip, TheCardSaysWhatTheNfcOfThisDeviceAllows)
{
    NewPersonChipReader reader;
    NfcTagDriver::setShared(&reader);
    const auto restore = qScopeGuard([] { NfcTagDriver::setShared(nullptr); });
    const QString photo = QStringLiteral("Photograph the identity card: name and birth date are read from it and the login is created. Then give the roles.");
    struct Case {
        NfcAvailability state;
        QString text;
        bool button, note;
    } cases[] = {
        {NfcAvailability::available,
         "Scan the identity card with the phone (NFC) or photograph it: name and birth date are read from it and the login is created. "
         "Then give the roles.",
         true, false},
        {NfcAvailability::disabled, photo + " Turn on NFC in the phone settings to scan identity cards.", false, false},
        // Without a reader: the photograph alone (this build reads chips where a reader exists).
        {NfcAvailability::notSupported, photo, false, false},
    };
    for (const Case& c : cases) {
        reader.state = c.state;
        NewPersonCard card(PeopleServices{});
        card.show();
        newPersonChipSettle();
        EXPECT_EQ(card.nfcAvailability(), c.state);
        EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("new-person-explanation"))->text(), c.text) << toString(c.state).toStdString();
        EXPECT_EQ(card.findChild<QPushButton*>(QStringLiteral("new-person-chip"))->isVisible(), c.button);
        auto* note = card.findChild<QLabel*>(QStringLiteral("new-person-nfc-note"));
        EXPECT_EQ(note->isVisible(), c.note);
        if (c.note) {
            EXPECT_EQ(note->text(), "This version of the app was built without NFC, so the card chip cannot be read: photograph the card instead.");
        }
    }
}

TEST(NewPersonChip, TheKeyDialogChecksTheNumberAndTheDates)
{
    IdCardData camera;
    camera.can = QStringLiteral("12345");
    camera.documentNumber = QStringLiteral("CA12345AB");
    camera.birthDate = QStringLiteral("1980-03-05");
    ChipKeyDialog dialog(camera, QStringLiteral("Not everything was read. Type what is missing."), ChipKeyMode::can);
    dialog.show();
    UiTest::pump();
    auto* can = dialog.findChild<QLineEdit*>(QStringLiteral("chip-key-can"));
    auto* scan = dialog.findChild<QPushButton*>(QStringLiteral("chip-key-scan"));
    EXPECT_EQ(can->text(), "12345") << "the camera's values first";
    EXPECT_EQ(dialog.message(), "Not everything was read. Type what is missing.");
    QTest::mouseClick(scan, Qt::LeftButton);
    EXPECT_EQ(dialog.message(), "The CAN has 6 digits.");
    EXPECT_EQ(dialog.result(), 0) << "still open";
    QTest::keyClicks(can, QStringLiteral("6x7"));
    EXPECT_EQ(can->text(), "123456") << "digits only, six at most";

    // Switching clears the message; the dates start from the camera's.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("chip-key-mode-dates")), Qt::LeftButton);
    EXPECT_EQ(dialog.mode(), ChipKeyMode::dates);
    EXPECT_TRUE(dialog.message().isEmpty());
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("chip-key-birth"))->text(), "05/03/1980");
    auto* expiry = dialog.findChild<QLineEdit*>(QStringLiteral("chip-key-expiry"));
    EXPECT_TRUE(expiry->text().isEmpty());
    struct Case {
        const char* number;
        const char* expiry;
        const char* message; // empty: a key
    } cases[] = {
        {"CA12", "01/01/2030", "Type the card number as printed, for example CA12345AB."},
        {"CA12345AB", "2030-01-01", "Type the expiry date as dd/mm/yyyy."},
        {"CA12345AB", "31/01/2030", ""},
    };
    auto* number = dialog.findChild<QLineEdit*>(QStringLiteral("chip-key-number"));
    for (const Case& c : cases) {
        number->setText(QString::fromLatin1(c.number));
        expiry->setText(QString::fromLatin1(c.expiry));
        QTest::keyClick(expiry, Qt::Key_Return);
        EXPECT_EQ(dialog.message(), QString::fromLatin1(c.message)) << c.number << " " << c.expiry;
    }
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto key = std::dynamic_pointer_cast<const IcaoMrzKey>(dialog.key());
    ASSERT_TRUE(key);
    EXPECT_EQ(key->dateOfExpiry(), QDate(2030, 1, 31));
}

TEST(NewPersonChip, TheProblemDialogOffersTheDatesOnlyAfterARefusedAccessNumber)
{
    const auto refused = std::make_exception_ptr(ChipReadException(
        std::make_exception_ptr(IcaoAccessException(IcaoAccessFailure::wrongKey, QStringLiteral("The chip refused the CAN"), 0x6300)),
        {QStringLiteral("00A4000C +3 -> 9000"), QStringLiteral("0022C1A4 +15 -> 9000")}));
    const auto lost = std::make_exception_ptr(ChipReadException(
        std::make_exception_ptr(CardTransportException(QStringLiteral("The document did not answer"))), {}));
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool usedDates;
        bool offersDates;
    } cases[] = {
        {"refused after a CAN", refused, false, true},
        {"refused after the dates", refused, true, false},
        {"a bare refusal after a CAN", std::make_exception_ptr(IcaoAccessException(IcaoAccessFailure::unsupported, QStringLiteral("x"))), false, true},
        {"the card moved away", lost, false, false},
    };
    for (const Case& c : cases) {
        ChipProblemDialog dialog(c.error, c.usedDates);
        EXPECT_EQ(bool(dialog.findChild<QPushButton*>(QStringLiteral("chip-problem-dates"))), c.offersDates) << c.name;
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("chip-problem-text"))->text(), IdChip::explain(c.error)) << c.name;
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("chip-problem-again")), Qt::LeftButton);
        EXPECT_EQ(dialog.answer(), c.usedDates ? ChipKeyMode::dates : ChipKeyMode::can) << c.name << ": the failed attempt's mode";
    }
    ChipProblemDialog dialog(refused, false);
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("chip-problem-copy")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "IcaoAccessException: The chip refused the CAN (6300)\n00A4000C +3 -> 9000\n0022C1A4 +15 -> 9000");
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("chip-problem-close")), Qt::LeftButton);
    EXPECT_FALSE(dialog.answer());
}

TEST(NewPersonChip, ACancelledReadEndsWithoutAMessage)
{
    NewPersonChipReader reader;
    reader.cancel = true;
    NfcTagDriver::setShared(&reader);
    const auto restore = qScopeGuard([] { NfcTagDriver::setShared(nullptr); });
    // The scanner's camera (none here) is the store's.
    const std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    Repo store(RepoOptions{.path = dir->filePath("people.db")});
    auto window = UiTest::shownWindow(600, 800);
    auto* stack = new PageStack(window.get());
    stack->resize(window->size());
    stack->show();
    auto* card = new NewPersonCard(PeopleServices{.repo = &store});
    stack->setRoot(card);
    newPersonChipSettle();
    QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("new-person-chip")), Qt::LeftButton);
    newPersonChipSettle();
    // This computer has no camera: the scanner says so and is left with "Type instead".
    auto* scanner = qobject_cast<CardScanner*>(stack->top());
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(UiTest::waitUntil([&] { return !scanner->cameraError().isEmpty(); }));
    QTest::mouseClick(scanner->findChild<QPushButton*>(QStringLiteral("card-scanner-type")), Qt::LeftButton);
    newPersonChipSettle();
    auto* ask = qobject_cast<ChipKeyDialog*>(UiTest::shownTop(QStringLiteral("chip-key")));
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->mode(), ChipKeyMode::can) << "nothing was read";
    EXPECT_TRUE(ask->message().isEmpty()) << "and there is no hint";
    QTest::keyClicks(ask->findChild<QLineEdit*>(QStringLiteral("chip-key-can")), QStringLiteral("123456"));
    QTest::keyClick(ask->findChild<QLineEdit*>(QStringLiteral("chip-key-can")), Qt::Key_Return);
    newPersonChipSettle();
    EXPECT_EQ(reader.polls, 1);
    EXPECT_FALSE(UiTest::shownTop(QStringLiteral("chip-reading")));
    EXPECT_FALSE(UiTest::shownTop(QStringLiteral("chip-problem")));
    EXPECT_FALSE(UiTest::shownTop(QStringLiteral("chip-key")));
    EXPECT_FALSE(UiTest::shownTop(QStringLiteral("new-person-form")));
}
