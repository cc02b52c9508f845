// The paychecks section as an owner and a pay reviewer use it: a month signed and sent,
#include "model/lookups.h"
// reviewed, denied after all and sent again; the edit rights by status; a month reset to the
// roster and undone; the day editor's writes; the monthly statement's PDF; pay rates and
// service types.
#include "personnel/pay.h"
#include "services/app_services.h"
#include "services/secret_store.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/paychecks/pay_rates_screen.h"
#include "ui/paychecks/paycheck_actions.h"
#include "ui/paychecks/paycheck_day_screen.h"
#include "ui/paychecks/paycheck_folder_screen.h"
#include "ui/paychecks/paycheck_screen.h"
#include "ui/paychecks/paycheck_status_chip.h"
#include "ui/paychecks/paychecks_screen.h"
#include "ui/paychecks/person_pay_dialog.h"
#include "ui/paychecks/service_types_screen.h"
#include "ui/paychecks/statino_card.h"
#include "ui/paychecks/vehicles_screen.h"
#include "ui/shell/nav_table.h"
#include "ui/voting/voting_screen.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "ui_test_support.h"
#include "support/png_fixture.h"
#include "ui/widgets/status_chip.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The store behind these tests: a repository and a page stack from the two bases, with today set
// to 10 May 2024, 09:30. That date makes May 2024 the month the paychecks screen opens on, and the
// record helpers below default to the same month and to u-anna.
struct PayStore : TodayFixture, UiTest::ScreenHarness {
    PayStore() : TodayFixture(QDateTime(QDate(2024, 5, 10), QTime(9, 30)))
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QByteArray png = TestPng::encoded(image);
        // The small white picture stands for a drawn signature. Its blob reference goes on the
        // user record and is kept here, so that a sent month can be checked for carrying the same
        // reference.
        signature = repo.addBlob(png, "image/png");
        repo.patch("user", "u-anna", {{"signature", toJson(signature)}});
    }
    // Hides the harness's own show, hence the qualified call. The fixed size keeps the layout the
    // same from test to test.
    void show(QWidget* screen) { ScreenHarness::show(screen, 1000, 1400); }
    // Events are pumped first, so that a dialog opened by a queued call is there. Closed dialogs
    // can still be among the widgets, so visibility is checked as well as the name. When none is
    // found the failure is recorded but the test goes on with null, so callers assert on the
    // result before using it.
    static QDialog* dialog(const QString& name)
    {
        UiTest::pump();
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == name) return d;
        ADD_FAILURE() << "no open dialog " << name.toStdString();
        return nullptr;
    }
    // Presses the confirming or the cancelling button of the named dialog. The ASSERT leaves just
    // this helper and not the calling test, which then goes on to its own checks.
    static void answer(const QString& name, bool yes)
    {
        QDialog* d = dialog(name);
        ASSERT_NE(d, nullptr);
        click(d->findChild<QPushButton*>(yes ? "dialog-action" : "dialog-cancel"));
        UiTest::pump();
    }
    // Types as a user would: the old text is selected and deleted by a key press, then the new
    // text is keyed in and committed. An empty text therefore empties the field. Both kinds of
    // editor are handled, as they have no common base with selectAll.
    static void type(AutoField* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        QWidget* editor = field->editor();
        editor->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
        else if (auto* multi = qobject_cast<QPlainTextEdit*>(editor)) multi->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        if (!text.isEmpty()) QTest::keyClicks(editor, text);
        field->commit();
        UiTest::pump();
    }
    QString message() const
    {
        MessageBar* bar = MessageBar::of(stack);
        // A hidden bar counts as no message, so the text of an earlier one that has gone is not
        // taken for a new one.
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // Null means that no record exists. The tests call this again after a write instead of keeping
    // the pointer, so that they read what is stored now.
    const SyncRecord* paycheck(const QString& userId = "u-anna", const QString& month = "2024-05") const
    {
        return repo.get(Paycheck::idFor(userId, month));
    }
    // Empty both for a month without a record and for a record without a status; where the
    // difference matters, tests check paycheck() for null.
    QString status() const { return paycheck() ? paycheck()->str("status").value_or("") : QString(); }

    QString signature;
};

} // namespace

// Owner and office work on the same repository, and signIn only changes who is looking. Each
// change of user is followed by a new screen, so what one side wrote is read back from the record
// by the other.
TEST(PaychecksScreensTest, AMonthIsSignedSentReviewedDeniedAfterAllAndSentAgain)
{
    PayStore s;
    s.signIn("u-anna");
    s.show(new PaychecksScreen(s.repo));
    EXPECT_EQ(s.find<QLabel>("paycheck-month-label")->text(), "May 2024");
    EXPECT_EQ(s.find<StatusChip>("paycheck-status")->label(), "Not started");
    EXPECT_FALSE(s.has("paychecks-review")) << "a pilot reviews nobody";
    EXPECT_FALSE(s.has("paycheck-accept"));

    // Signing a month without a record counts the roster's service day and creates it as sent.
    s.click(s.find("paycheck-send"));
    QDialog* send = s.dialog("paycheck-send-dialog");
    ASSERT_NE(send, nullptr);
    // One day is counted although no record exists yet: it comes from the roster. Costs and
    // kilometres are zero because nothing has been written down.
    EXPECT_EQ(send->findChild<QLabel*>("paycheck-send-summary")->text(), "1 day with services · costs € 0.00 · 0 km driven.");
    s.answer("paycheck-send-dialog", true);
    EXPECT_EQ(s.status(), "sent");
    // The month keeps the blob reference of the owner's signature, and the owner's id is written
    // along with it, since this patch is the one that creates the record.
    EXPECT_EQ(s.paycheck()->str("sentSignature").value_or(""), s.signature);
    EXPECT_EQ(s.paycheck()->str("userId").value_or(""), "u-anna");
    EXPECT_EQ(s.message(), "Signed and sent. You will see here when it is accepted.");
    EXPECT_TRUE(s.has("paycheck-take-back"));
    EXPECT_FALSE(s.has("paycheck-send"));
    EXPECT_FALSE(s.has("paycheck-reset")) << "a sent month is locked for its owner";

    // The office reviews it from the review list.
    s.signIn("u-olga");
    s.show(new PaychecksScreen(s.repo));
    EXPECT_EQ(s.find<QPushButton>("paychecks-review")->text(), "Review (1)");
    s.click(s.find("paychecks-review"));
    s.click(s.find(QStringLiteral("paycheck-review-") + Paycheck::idFor("u-anna", "2024-05")));
    // Two clicks, but the stack holds just the root and the month: the review list leaves no page
    // of its own between them.
    ASSERT_EQ(s.stack->depth(), 2);
    EXPECT_TRUE(s.has("paycheck-reset")) << "a reviewer may still correct a sent month";
    s.click(s.find("paycheck-accept"));
    EXPECT_EQ(s.status(), "accepted");
    EXPECT_FALSE(s.paycheck()->str("reviewNote").has_value());
    EXPECT_EQ(s.message(), "Accepted. The PDF goes to the Paychecks folder of Anna Rossi.");
    EXPECT_FALSE(s.has("paycheck-reset")) << "nobody changes an accepted month";

    // Denied after all: the dialog says the PDF goes, the reason is stored trimmed.
    s.click(s.find("paycheck-deny-again"));
    QDialog* deny = s.dialog("paycheck-deny-dialog");
    ASSERT_NE(deny, nullptr);
    EXPECT_NE(deny->findChild<QLabel*>("paycheck-deny-accepted"), nullptr);
    // Set with blanks at both ends to show the trimming: the record and the owner's card further
    // down read "Two days missing".
    deny->findChild<QPlainTextEdit*>("paycheck-deny-reason")->setPlainText("  Two days missing  ");
    s.answer("paycheck-deny-dialog", true);
    EXPECT_EQ(s.status(), "denied");
    EXPECT_EQ(s.paycheck()->str("reviewNote").value_or(""), "Two days missing");
    EXPECT_EQ(s.message(), "Sent back to Anna Rossi");

    // The owner reads the reason and sends again.
    s.signIn("u-anna");
    s.show(new PaychecksScreen(s.repo));
    EXPECT_EQ(s.find<ListEntry>("paycheck-status-card")->subtitleLabel()->text(), "Reason: Two days missing");
    // The button's words follow the status: after a denial it offers to sign again, and the send
    // dialog is the same one as for the first time.
    EXPECT_EQ(s.find<QPushButton>("paycheck-send")->text(), "Sign and send again");
    s.click(s.find("paycheck-send"));
    s.answer("paycheck-send-dialog", true);
    EXPECT_EQ(s.status(), "sent");
}

// Covers what must not be left behind: a record after a cancelled dialog, and an old reason after
// a new decision.
TEST(PaychecksScreensTest, CancelledDialogsAndADenyWithABlankReasonWriteWhatTheySay)
{
    PayStore s;
    s.signIn("u-anna");
    s.show(new PaychecksScreen(s.repo));
    s.click(s.find("paycheck-send"));
    s.answer("paycheck-send-dialog", false);
    // Null and not a draft: opening the month and its dialog must not create a record by
    // themselves.
    EXPECT_EQ(s.paycheck(), nullptr) << "cancelled: nothing written";

    // Written straight to the repository, with a reason left from before. Without that old value
    // the test could not tell a cleared note from one that was never there.
    PaycheckActions::patch(s.repo, "u-anna", "2024-05", {{"status", "sent"}, {"reviewNote", "old"}});
    s.signIn("u-olga");
    s.show(new PaycheckScreen(s.repo, "u-anna", "2024-05"));
    s.click(s.find("paycheck-deny"));
    EXPECT_EQ(s.dialog("paycheck-deny-dialog")->findChild<QLabel*>("paycheck-deny-accepted"), nullptr)
        << "only an accepted month's deny warns of the PDF";
    // Confirmed with the reason left blank. The month is still denied, and "old" must not survive
    // as if it were the reason for this denial.
    s.answer("paycheck-deny-dialog", true);
    EXPECT_EQ(s.status(), "denied");
    EXPECT_FALSE(s.paycheck()->str("reviewNote").has_value());

    // Accepting clears an earlier reason too.
    PaycheckActions::patch(s.repo, "u-anna", "2024-05", {{"status", "sent"}, {"reviewNote", "old"}});
    // The screen is still the one opened above. The patch back to sent must bring the accept
    // button back on it, without the page being built anew.
    s.click(s.find("paycheck-accept"));
    EXPECT_EQ(s.status(), "accepted");
    EXPECT_FALSE(s.paycheck()->str("reviewNote").has_value());
}

// Checks the rule itself without a screen, against four viewers: the owner, a reviewer, another
// pilot and nobody signed in.
TEST(PaychecksScreensTest, EditRightsFollowTheOwnerTheReviewerAndTheStatus)
{
    PayStore s;
    const std::optional<Person> anna = Lookups::person(s.repo, QStringLiteral("u-anna"));
    const std::optional<Person> ben = Lookups::person(s.repo, QStringLiteral("u-ben"));
    const std::optional<Person> olga = Lookups::person(s.repo, QStringLiteral("u-olga"));
    struct Case {
        const char* status; // "" for no record
        bool owner, reviewer, other;
    };
    // The cases run in order on one record: the empty status has to come first, while there is no
    // record, and each later one overwrites the status before it. For example, at "sent" the owner
    // is locked out while the reviewer may still correct, and at "accepted" both are locked out.
    for (const Case& c : {Case{"", true, true, false}, Case{"draft", true, true, false}, Case{"sent", false, true, false},
                          Case{"denied", true, true, false}, Case{"accepted", false, false, false}}) {
        SCOPED_TRACE(c.status);
        if (*c.status) PaycheckActions::patch(s.repo, "u-anna", "2024-05", {{"status", c.status}});
        const std::optional<Paycheck> p = PaycheckLookups::paycheck(s.repo, "u-anna", "2024-05");
        EXPECT_EQ(PaycheckActions::canEdit(anna, "u-anna", p), c.owner);
        EXPECT_EQ(PaycheckActions::canEdit(olga, "u-anna", p), c.reviewer);
        EXPECT_EQ(PaycheckActions::canEdit(ben, "u-anna", p), c.other);
        EXPECT_FALSE(PaycheckActions::canEdit(std::nullopt, "u-anna", p));
    }
    // A reviewer's own accepted month is closed to them too.
    PaycheckActions::patch(s.repo, "u-olga", "2024-05", {{"status", "accepted"}});
    // Here owner and reviewer are the same person, so neither of the two roles may open an
    // accepted month again.
    EXPECT_FALSE(PaycheckActions::canEdit(olga, "u-olga", PaycheckLookups::paycheck(s.repo, "u-olga", "2024-05")));
}

TEST(PaychecksScreensTest, ResetToTheRosterClearsTheWrittenDaysAndCostsAndUndoBringsThemBack)
{
    PayStore s;
    s.signIn("u-anna");
    s.show(new PaychecksScreen(s.repo));
    // Nothing written: a message, no question.
    s.click(s.find("paycheck-reset"));
    EXPECT_EQ(s.message(), "Nothing written down in May 2024 - it already follows the roster.");

    // Three kinds of entry go into three fields of the month's record: the day into
    // "d.2024-05-03", the costs into "extraCosts" and the day's pay into "rate.2024-05-03". The
    // reset must clear the first two and leave the third.
    PaycheckDay day{.key = "2024-05-03", .notes = "Hangar"};
    PaycheckActions::saveDay(s.repo, "u-anna", day);
    PaycheckActions::saveExtraCosts(s.repo, "u-anna", "2024-05", {PaycheckCost{.id = "c1", .what = "Boots", .amount = Number(40)}});
    PaycheckActions::savePayDay(s.repo, "u-anna", "2024-05-03", {{PayItem::service, 90}});
    s.click(s.find("paycheck-reset"));
    ASSERT_NE(s.dialog("ask-dialog"), nullptr);
    EXPECT_TRUE(s.dialog("ask-dialog")->findChild<QLabel*>("dialog-title")->text().startsWith("Reset May 2024"));
    // Two questions follow each other under the same object name, and both have to be confirmed
    // before anything is cleared. One answer alone would leave the second dialog open.
    s.answer("ask-dialog", true);
    s.answer("ask-dialog", true);
    // A cleared field reads as null while the record itself stays, so s.paycheck() can be
    // dereferenced here.
    EXPECT_TRUE((*s.paycheck())["d.2024-05-03"].is_null());
    EXPECT_TRUE((*s.paycheck())["extraCosts"].is_null());
    EXPECT_TRUE((*s.paycheck())["rate.2024-05-03"].is_object()) << "the day's pay stays";
    EXPECT_EQ(s.message(), "May 2024 is back to the roster.");

    // Undo writes both back.
    MessageBar* bar = MessageBar::of(s.stack);
    ASSERT_NE(bar, nullptr);
    // The bar's first push button is taken as the undo. It has to be pressed while this message is
    // still the one in the bar.
    s.click(bar->findChild<QPushButton*>());
    const Paycheck back(*s.paycheck());
    EXPECT_EQ(back.day("2024-05-03").notes, "Hangar");
    ASSERT_EQ(back.extraCosts().size(), 1);
    EXPECT_EQ(back.extraCosts().first().what, "Boots");
}

// Walks through one day page, from 1 May to 2 May, and reads the record after each step. Every
// edit is saved when it is made; there is no save button to press.
TEST(PaychecksScreensTest, TheDayEditorWritesServicesCostsAndNotesAndClearsAnEmptyDay)
{
    PayStore s;
    s.signIn("u-anna");
    s.show(new PaychecksScreen(s.repo));
    s.click(s.find("paycheck-day-2024-05-01"));
    ASSERT_EQ(s.stack->depth(), 2);
    EXPECT_FALSE(s.find<QToolButton>("paycheck-prev-day")->isEnabled()) << "the 1st of the month";
    EXPECT_FALSE(s.has("paycheck-day-lock"));
    EXPECT_FALSE(s.has("paycheck-day-pay")) << "only a reviewer sees the day's pay";

    // The planned service unticked and ticked again: the day is empty and its field cleared.
    auto boxes = s.stack->top()->findChildren<QCheckBox*>();
    // The one box is the service planned in the roster. It starts ticked although nothing is
    // stored, so unticking it has to be written down as a skipped service.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first()->isChecked());
    boxes.first()->click();
    UiTest::pump();
    ASSERT_NE(s.paycheck(), nullptr);
    EXPECT_EQ(Paycheck(*s.paycheck()).day("2024-05-01").skipped.size(), 1);
    // The boxes are looked up again and not taken from the list above, as a write can rebuild the
    // page. Ticking removes the only entry of the day, and a day with nothing in it is stored as
    // null and not as an empty object.
    s.stack->top()->findChildren<QCheckBox*>().first()->click();
    UiTest::pump();
    EXPECT_TRUE((*s.paycheck())["d.2024-05-01"].is_null());

    // A cost: the amount with a decimal comma, then letters remove it.
    s.click(s.find("paycheck-add-cost"));
    auto* amount = s.find<AutoField>("paycheck-cost-amount");
    ASSERT_NE(amount, nullptr);
    // The comma is read as a decimal point, so "12,5" is stored as 12.5 and shown again as
    // "12.50". Text that is no number removes the amount but not the cost row, which is still
    // first in the list.
    s.type(amount, "12,5");
    ASSERT_NE(s.paycheck(), nullptr);
    ASSERT_EQ(Paycheck(*s.paycheck()).day("2024-05-01").costs.size(), 1);
    EXPECT_EQ(Paycheck(*s.paycheck()).day("2024-05-01").costs.first().amount->toDouble(), 12.5);
    EXPECT_EQ(qobject_cast<QLineEdit*>(s.find<AutoField>("paycheck-cost-amount")->editor())->text(), "12.50");
    s.type(s.find<AutoField>("paycheck-cost-amount"), "abc");
    EXPECT_FALSE(Paycheck(*s.paycheck()).day("2024-05-01").costs.first().amount.has_value());

    // A note typed and the day stepped before it was committed stays on its own day.
    auto* notes = s.find<AutoField>("paycheck-day-notes");
    // Keys are sent directly here because type() would commit the field. The note is still
    // uncommitted when the next day is pressed, and it must be saved under 1 May before the page
    // moves on, not under 2 May.
    notes->editor()->setFocus();
    QTest::keyClicks(notes->editor(), "Late landing");
    s.click(s.find("paycheck-next-day"));
    EXPECT_EQ(Paycheck(*s.paycheck()).day("2024-05-01").notes, "Late landing");
    EXPECT_TRUE(Paycheck(*s.paycheck()).day("2024-05-02").notes.isEmpty());
    // findChild looks at descendants and not at the widget itself, so both arrangements are
    // covered: a page that holds the day screen, and a day screen that is the page.
    EXPECT_EQ(s.stack->top()->findChild<PaycheckDayScreen*>() ? s.stack->top()->findChild<PaycheckDayScreen*>()->date()
                                                               : qobject_cast<PaycheckDayScreen*>(s.stack->top())->date(),
              "2024-05-02");

    // Without vehicles the owner is sent to add one.
    EXPECT_FALSE(s.find<QToolButton>("paycheck-add-trip")->isEnabled());
    EXPECT_TRUE(s.has("paycheck-vehicles"));
}

TEST(PaychecksScreensTest, AReviewerSetsTheDaysPayAndEmptyingItClearsTheField)
{
    PayStore s;
    s.signIn("u-olga");
    s.show(new PaycheckDayScreen(s.repo, "u-anna", "2024-05-01"));
    auto* service = s.find<AutoField>("day-pay-service-2024-05-01");
    ASSERT_NE(service, nullptr);
    s.type(service, "90");
    // A reference into the stored record, read before the next edit replaces it. The single entry
    // shows that empty fields are left out, not stored as zero.
    const Json& rate = (*s.paycheck())["rate.2024-05-01"];
    ASSERT_TRUE(rate.is_object());
    EXPECT_EQ(rate.as_object().size(), 1u) << "duty and travel left empty are not stored";
    EXPECT_EQ(rate.as_object().at("service").to_number<double>(), 90);
    // The amount written for the day must also be what the pay calculation returns; no pay
    // settings have been made in this store.
    EXPECT_EQ(PayLookups::payFor(s.repo, Lookups::person(s.repo, QStringLiteral("u-anna")), PaycheckLookups::paycheck(s.repo, "u-anna", "2024-05"),
                                 "2024-05-01", PayItem::service),
              90);
    // Emptying the last amount clears the whole field, so the day has no pay of its own left,
    // which is different from a pay of zero.
    s.type(s.find<AutoField>("day-pay-service-2024-05-01"), "");
    EXPECT_TRUE((*s.paycheck())["rate.2024-05-01"].is_null());
}

TEST(PaychecksScreensTest, TheMonthlyStatementOpensAsAPdfNamedAfterThePilot)
{
    PayStore s;
    s.signIn("u-anna");
    s.show(new PaychecksScreen(s.repo));
    auto* menuButton = s.find<QToolButton>("statino-pdf");
    ASSERT_NE(menuButton, nullptr);
    // Both layouts open from the same menu and must give the same file name, built from the month
    // and the person's name.
    for (const char* layout : {"statino-pdf-modern", "statino-pdf-classic"}) {
        SCOPED_TRACE(layout);
        QAction* action = menuButton->menu()->findChild<QAction*>(layout);
        ASSERT_NE(action, nullptr);
        action->trigger();
        // The page does not have to be there when trigger() returns, so its arrival is awaited.
        // The pop at the end of the round takes the depth back to 1; without it the next round
        // would find 2 at once and check the old page.
        ASSERT_TRUE(UiTest::waitUntil([&] { return s.stack->depth() == 2; }));
        auto* viewer = qobject_cast<PdfViewScreen*>(s.stack->top());
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->fileName(), "2024-05_Statino_Anna-Rossi.pdf");
        EXPECT_TRUE(viewer->bytes().startsWith("%PDF"));
        s.stack->pop();
        UiTest::pump();
    }
}

TEST(PaychecksScreensTest, TrainingRowsAreAddedWithTheirDurationAndRemoved)
{
    PayStore s;
    s.signIn("u-anna");
    s.show(new PaychecksScreen(s.repo));
    EXPECT_TRUE(s.has("tng-none"));
    s.click(s.find("tng-add"));
    QDialog* d = s.dialog("tng-dialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QComboBox*>("tng-date")->currentData().toString(), "2024-05-10") << "today lies in the month";
    // The type is trimmed when saved, and the comma is read as a decimal point: "1,5" hours give
    // 1.5 × 60 = 90 minutes. The category is not set by the test, yet the row comes out with one.
    d->findChild<QLineEdit*>("tng-type")->setText(" TRPC - AW169 ");
    d->findChild<QLineEdit*>("tng-hours")->setText("1,5");
    s.click(d->findChild<QPushButton*>("tng-save"));
    const QList<TngRow> rows = StatinoPaycheck::tngRows(*s.paycheck());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().type, "TRPC - AW169");
    EXPECT_EQ(rows.first().minutes, 90);
    EXPECT_EQ(rows.first().category, TngCategory::tri);
    // The button's name carries the row's key, which is made on saving and so has to be read from
    // the stored row first.
    s.click(s.find(QStringLiteral("tng-remove-") + rows.first().key));
    s.answer("ask-dialog", true);
    EXPECT_TRUE(StatinoPaycheck::tngRows(*s.paycheck()).isEmpty());
}

TEST(PaychecksScreensTest, TypedHoursReadAsMinutes)
{
    // With a colon the parts are hours and plain minutes: "2:5" is 2 × 60 + 5 = 125 and not two
    // and a half hours, and "0:99" is accepted as 99. Without one the number is decimal hours. A
    // part missing after the colon or letters behind it give no value, which is not the same as
    // zero minutes.
    const std::vector<std::pair<const char*, std::optional<qint64>>> cases{
        {"4:00", 240}, {"1:30", 90}, {"1,5", 90}, {"1.5", 90}, {"2:5", 125}, {" 0:99 ", 99}, {"", std::nullopt}, {"abc", std::nullopt}, {"1:", std::nullopt},
        // Nothing that would overflow the minutes: none, never a wrapped count.
        {"1e300", std::nullopt}, {"99999999999999999999", std::nullopt}, {"99999999999999999999:00", std::nullopt},
        {"nan", std::nullopt}, {"1:30h", std::nullopt}};
    for (const auto& [text, minutes] : cases) EXPECT_EQ(StatinoMonths::minutesOf(text), minutes) << text;
}

// First the rates of the roles, saved from the settings page, then the change for one person,
// which is worked out on top of the role's rate saved before.
TEST(PaychecksScreensTest, PayRatesAreSavedPerRoleAndPerPerson)
{
    PayStore s;
    s.signIn("u-olga");
    s.show(new PaychecksScreen(s.repo));
    s.click(s.find("paychecks-rates"));
    ASSERT_EQ(s.stack->depth(), 2);
    // No settings yet: the travel presets of captain and co-pilot.
    EXPECT_EQ(s.find<QLineEdit>("pay-pilot-travel")->text(), "150");
    EXPECT_EQ(s.find<QLineEdit>("pay-copilot-travel")->text(), "125");
    EXPECT_TRUE(s.find<QLineEdit>("pay-pilot-service")->text().isEmpty());
    // Three edits with three outcomes: "92,5" is saved as 92.5, "abc" is no amount, so the
    // technician is left out, and the cleared travel preset of the co-pilot is not saved. The
    // pilot's 150 was never touched but is stored, because saving writes what the fields show.
    s.find<QLineEdit>("pay-pilot-service")->setText("92,5");
    s.find<QLineEdit>("pay-technician-duty")->setText("abc");
    s.find<QLineEdit>("pay-copilot-travel")->clear();
    s.click(s.find("pay-save"));
    const SyncRecord* settings = s.repo.get("settings");
    const JsonObject& pay = settings->map("payRates");
    EXPECT_EQ(pay.size(), 1u) << "a role without amounts is left out";
    EXPECT_EQ(pay.at("pilot").as_object().at("service").to_number<double>(), 92.5);
    const JsonObject& travel = settings->map("travelAllowances");
    EXPECT_EQ(travel.size(), 1u);
    EXPECT_EQ(travel.at("pilot").to_number<double>(), 150);

    // A personal change: only a percentage; then everything emptied clears the field.
    Person anna(*s.repo.get("u-anna"));
    // The dialog is never shown; its fields are filled and save() is called directly. It stays
    // usable after the first save, so the second one can take the change back from the same
    // object.
    auto* dialog = new PersonPayDialog(s.stack, s.repo, anna);
    dialog->findChild<QLineEdit*>("person-pay-pct-service")->setText("10");
    dialog->save();
    EXPECT_EQ(payRatesPersonalLine(Person(*s.repo.get("u-anna"))), "Service day: +10%");
    // 10 % on the service rate of 92.5 saved above gives 101.75. No paycheck is passed, so no pay
    // set for a single day can take its place. The small tolerance is for floating-point rounding.
    EXPECT_NEAR(PayLookups::payFor(s.repo, Person(*s.repo.get("u-anna")), std::nullopt, "2024-05-01", PayItem::service), 92.5 * 1.1, 1e-9);
    dialog->findChild<QLineEdit*>("person-pay-pct-service")->clear();
    dialog->save();
    EXPECT_TRUE((*s.repo.get("u-anna"))["payRates"].is_null());
    dialog->close();
}

TEST(PaychecksScreensTest, ServiceTypesTakeTheNextOrderAndTickedOnesSurviveRemoval)
{
    PayStore s;
    EXPECT_EQ(ServiceTypesScreen::nextOrder(s.repo), 0);
    // With -3 as the highest order the next would be -2, yet 0 is expected: the next order never
    // starts below zero. With 5 present it is 5 + 1 = 6.
    s.repo.patch("serviceType", "serviceType:a", {{"name", "Training"}, {"order", -3}});
    EXPECT_EQ(ServiceTypesScreen::nextOrder(s.repo), 0);
    s.repo.patch("serviceType", "serviceType:b", {{"name", "Office"}, {"order", 5}});
    EXPECT_EQ(ServiceTypesScreen::nextOrder(s.repo), 6);

    s.signIn("u-anna");
    s.show(new PaycheckDayScreen(s.repo, "u-anna", "2024-05-02"));
    s.click(s.find("paycheck-type-serviceType:b"));
    EXPECT_EQ(Paycheck(*s.paycheck()).day("2024-05-02").services, QStringList{"serviceType:b"});
    // The day still holds the id of the removed type. Were its button to vanish, the owner could
    // neither see the tick nor take it off.
    s.repo.remove("serviceType", "serviceType:b");
    auto* kept = s.find<QPushButton>("paycheck-type-serviceType:b");
    ASSERT_NE(kept, nullptr) << "a removed type that was ticked still shows";
    EXPECT_EQ(kept->text(), "Office");
    EXPECT_TRUE(kept->isChecked());
    // Taking off the only tick empties the day, so its field is cleared just as in the day
    // editor's test.
    s.click(kept);
    EXPECT_TRUE((*s.paycheck())["d.2024-05-02"].is_null());
}

// The month is accepted, so the button is offered, but this store has no server. The press must
// end in a message, and the depth of 1 shows that no empty viewer was opened.
TEST(PaychecksScreensTest, OpeningTheServersPdfWithoutAServerSaysSo)
{
    PayStore s;
    PaycheckActions::patch(s.repo, "u-anna", "2024-05", {{"status", "accepted"}});
    s.signIn("u-anna");
    s.show(new PaychecksScreen(s.repo));
    s.click(s.find("paycheck-open-pdf"));
    EXPECT_EQ(s.message(), "Connect to the server to open the PDF.");
    EXPECT_EQ(s.stack->depth(), 1);
}

TEST(PaychecksScreensTest, TheShellOpensThePaychecksVotingAndNoticeSections)
{
    using namespace Shell;
    PayStore s;
    s.signIn("u-anna");
    // Just the repository and the person are given; the pages must be buildable with the rest of
    // the context at its defaults.
    const ShellContext context{.repo = &s.repo, .person = s.repo.me()};
    for (const char* id : {"paychecks", "voting", "ntc"}) {
        SCOPED_TRACE(id);
        const auto& table = navigationTable();
        // The sections are found by id and not by position, so their order in the table may
        // change. The assertion on the factory comes first, because calling an empty std::function
        // throws.
        const auto spec = std::find_if(table.begin(), table.end(), [id](const SectionSpec& x) { return x.id == QLatin1String(id); });
        ASSERT_NE(spec, table.end());
        ASSERT_TRUE(spec->page);
        std::unique_ptr<QWidget> page(spec->page(context));
        EXPECT_NE(page, nullptr);
    }
}

TEST(PaychecksScreensTest, VehiclesAreKeptInCapitalsAndAnUnknownKindShowsAsOther)
{
    PayStore s;
    s.signIn("u-anna");
    s.show(new VehiclesScreen(s.repo));
    // Asks for a label on the top page with exactly this text, after pumping events so that the
    // page has caught up with the last write.
    const auto hasText = [&s](const QString& text) {
        UiTest::pump();
        for (QLabel* l : s.stack->top()->findChildren<QLabel*>())
            if (l->text() == text) return true;
        return false;
    };
    EXPECT_TRUE(hasText("No vehicles yet. Tap + to add your car."));
    s.click(s.find("vehicle-add"));
    EXPECT_FALSE(hasText("No vehicles yet. Tap + to add your car."));
    std::optional<Person> anna = Lookups::person(s.repo, QStringLiteral("u-anna"));
    ASSERT_EQ(PersonVehicles::vehicles(*anna).size(), 1);
    const QString id = PersonVehicles::vehicles(*anna).first().id;
    EXPECT_EQ(PersonVehicles::vehicles(*anna).first().type, "Car");
    // Trimmed at the ends and put in capitals, while the blanks inside stay: " ab 123 cd " becomes
    // "AB 123 CD".
    s.type(s.find<AutoField>("vehicle-plate"), " ab 123 cd ");
    s.type(s.find<AutoField>("vehicle-model"), "Panda");
    s.type(s.find<AutoField>("vehicle-model"), "");
    // Plate and model lie in one object under the vehicle's key, so committing one field rewrites
    // what the other has stored. The model is typed and emptied after the plate to show that the
    // plate survives both commits.
    const JsonObject& stored = s.repo.get("u-anna")->map(Vehicle::key(id));
    EXPECT_EQ(stored.at("plate").as_string(), "AB 123 CD") << "the model's commit kept the plate";
    EXPECT_FALSE(stored.contains("model")) << "an emptied model is left out";

    // Writes a kind the list does not offer while the page is open. The box must follow the change
    // and fall back to "Other".
    s.repo.patch("user", "u-anna", {{Vehicle::key(id), JsonObject{{"plate", "AB 123 CD"}, {"type", "Truck"}}}});
    EXPECT_EQ(s.find<QComboBox>("vehicle-kind")->currentText(), "Other");

    // The day editor now offers trips with that vehicle.
    s.show(new PaycheckDayScreen(s.repo, "u-anna", "2024-05-02"));
    ASSERT_TRUE(s.find<QToolButton>("paycheck-add-trip")->isEnabled());
    s.click(s.find("paycheck-add-trip"));
    // The new trip already carries the id of the only vehicle, without one having been chosen.
    const QList<PaycheckTrip> trips = Paycheck(*s.paycheck()).day("2024-05-02").trips;
    ASSERT_EQ(trips.size(), 1);
    EXPECT_EQ(trips.first().vehicleId, id);
}

// The folder page and its tile treat months differently, so the records cover a draft, a denied
// and an accepted month, all before the current one.
TEST(PaychecksScreensTest, TheFolderListsEveryMonthAndItsTileOnlyTheSignedOnes)
{
    PayStore s;
    PaycheckActions::patch(s.repo, "u-anna", "2024-04", {{"status", "draft"}});
    s.signIn("u-anna");
    // The tile is built without a parent, so the unique_ptr owns it. It is built anew after the
    // later writes, and those checks do not rely on an existing tile updating itself.
    std::unique_ptr<QWidget> tile(paycheckFolderTile(s.repo, *s.repo.get("u-anna")));
    auto* entry = qobject_cast<ListEntry*>(tile.get());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->subtitleLabel()->text(), "Signed months and their PDFs") << "drafts are not signed months";
    PaycheckActions::patch(s.repo, "u-anna", "2024-03", {{"status", "denied"}, {"reviewNote", "Missing receipt"}});
    PaycheckActions::patch(s.repo, "u-anna", "2024-02", {{"status", "accepted"}});
    tile.reset(paycheckFolderTile(s.repo, *s.repo.get("u-anna")));
    // February is counted as accepted, March is named with its status because it was denied, and
    // the draft of April is not mentioned.
    EXPECT_EQ(qobject_cast<ListEntry*>(tile.get())->subtitleLabel()->text(), "1 accepted · March 2024: Denied");

    // Another pilot sees no tile on Anna's page.
    s.signIn("u-ben");
    tile.reset(paycheckFolderTile(s.repo, *s.repo.get("u-anna")));
    // The cast gives null both when no widget is returned and when it is some other widget than a
    // list entry, so the test leaves open which of the two it is.
    EXPECT_EQ(qobject_cast<ListEntry*>(tile.get()), nullptr);

    s.signIn("u-anna");
    s.show(new PaycheckFolderScreen(s.repo, "u-anna"));
    EXPECT_NE(s.find("paycheck-folder-2024-04"), nullptr) << "the folder lists drafts";
    EXPECT_EQ(s.find<ListEntry>("paycheck-folder-2024-03")->subtitleLabel()->text(), "Reason: Missing receipt · Tap to correct it");
    s.click(s.find("paycheck-folder-2024-03"));
    ASSERT_EQ(s.stack->depth(), 2);
    EXPECT_EQ(s.find<QLabel>("paycheck-month-label")->text(), "March 2024");
}

namespace {

// The texts of every label under the widget, in child order.
QStringList paychecksTestTexts(const QWidget* w)
{
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>()) out << l->text();
    return out;
}

} // namespace

TEST(PaychecksScreensTest, TheTravelCardListsTheMonthsCountedTripsAndOpensOne)
{
    PayStore s;
    // One trip for each case: accepted but without an allowance, proposed with 90, and denied in
    // June with 70. The amounts on the last two would show up in the sum if a trip that does not
    // count were included.
    s.repo.patch("trip", "trip-a", {{"userId", "u-anna"}, {"date", "2024-05-20"}, {"status", "accepted"}, {"fromPlace", "Milano"}, {"toPlace", "Roma"}});
    s.repo.patch("trip", "trip-p", {{"userId", "u-anna"}, {"date", "2024-05-22"}, {"status", "proposed"}, {"allowance", 90}});
    s.repo.patch("trip", "trip-j", {{"userId", "u-anna"}, {"date", "2024-06-02"}, {"status", "denied"}, {"allowance", 70}});
    s.signIn("u-anna");
    s.show(new PaychecksScreen(s.repo));
    auto* card = s.find("paycheck-travel");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    const QStringList texts = paychecksTestTexts(card);
    EXPECT_TRUE(texts.contains("Travel allowance € 0.00 · 1 trip")) << texts.join(" | ").toStdString();
    EXPECT_FALSE(s.has("paycheck-travel-trip-p")) << "a proposal is not paid";
    ASSERT_TRUE(s.has("paycheck-travel-trip-a"));
    // A trip without an allowance shows a dash on its own row but still counts as a trip, adding
    // nothing to the sum.
    EXPECT_EQ(s.find<QLabel>("paycheck-travel-amount")->text(), "-");

    // With an allowance on a second counted trip the sum and the plural follow.
    s.repo.patch("trip", "trip-b", {{"userId", "u-anna"}, {"date", "2024-05-28"}, {"status", "accepted"}, {"allowance", "150,5"}});
    UiTest::pump();
    EXPECT_TRUE(paychecksTestTexts(s.find("paycheck-travel")).contains("Travel allowance € 150.50 · 2 trips"));

    s.click(s.find("paycheck-travel-trip-a"));
    EXPECT_EQ(s.stack->depth(), 2) << "the trip's page";
    s.stack->pop();
    UiTest::pump();

    // June holds only a denied trip: no card at all.
    s.click(s.find("paycheck-next-month"));
    auto* june = s.find("paycheck-travel");
    ASSERT_NE(june, nullptr);
    // The card is still found on the page, so its absence is checked through its visibility and
    // not through the lookup.
    EXPECT_FALSE(june->isVisible());
}

TEST(PaychecksScreensTest, TrainingGivenOnTheMonthsMissionsIsOfferedAndTakenOverOnce)
{
    PayStore s;
    // The roles are single fields named after the user. This duty is offered to u-anna as
    // examiner, and the line shown is put together from three records: the kind from the duty, the
    // model from the helicopter and the name from the trainee.
    s.repo.patch("duty", "duty:act-training:2024-05-07:training-x",
                 {{"activityId", "act-training"}, {"date", "2024-05-07"}, {"createdAt", "2024-05-07T08:00:00Z"},
                  {"training.kind", "OPC"}, {"helicopterId", "h-1"}, {"training.role.u-anna", "examiner"}, {"training.role.u-ben", "trainee"}});
    s.repo.patch("helicopter", "h-1", {{"model", "AW169"}});
    const QString offer = "tng-offer-duty:act-training:2024-05-07:training-x";
    s.signIn("u-anna");
    s.show(new PaychecksScreen(s.repo));
    ASSERT_TRUE(s.has(offer));
    EXPECT_FALSE(s.has("tng-none")) << "an offer is something to show";
    EXPECT_TRUE(paychecksTestTexts(s.find(offer)).contains("OPC - AW169 · Ben Verdi"));
    s.click(s.find("tng-offer-add-duty:act-training:2024-05-07:training-x"));
    const QList<TngRow> rows = StatinoPaycheck::tngRows(*s.paycheck());
    ASSERT_EQ(rows.size(), 1);
    // The row remembers the duty it came from. That link is what tells a training already taken
    // over from one still to be offered.
    EXPECT_EQ(rows.first().dutyId, "duty:act-training:2024-05-07:training-x");
    EXPECT_EQ(rows.first().date, "2024-05-07");
    EXPECT_EQ(rows.first().category, TngCategory::tri);
    EXPECT_FALSE(s.has(offer)) << "taken over, not offered again";

    // A reviewer looking at an accepted month gets no offers.
    s.repo.patch("duty", "duty:act-training:2024-05-08:training-y",
                 {{"activityId", "act-training"}, {"date", "2024-05-08"}, {"training.role.u-anna", "instructor"}});
    PaycheckActions::patch(s.repo, "u-anna", "2024-05", {{"status", "accepted"}});
    s.signIn("u-olga");
    s.show(new PaycheckScreen(s.repo, "u-anna", "2024-05"));
    EXPECT_FALSE(s.has("tng-offer-duty:act-training:2024-05-08:training-y"));
    EXPECT_FALSE(s.has("tng-add"));
}

// Uses real services on a temporary folder. The objects are declared so that each outlives its
// users: the folder and the secret store before the services, and the window inside the loop, so
// that it goes before the services do.
TEST(PaychecksScreensTest, PaychecksAndVotingShowTheSyncBadgeOnlyOnNarrowWindows)
{
    const auto dir = makeTestDir();
    MemorySecretStore secrets;
    AppServices services(AppServicesOptions{.databasePath = dir->filePath("a.db"),
                                            .cacheFolder = dir->filePath("offline"),
                                            .secrets = &secrets,
                                            .watchPlatform = false});
    for (const bool voting : {false, true}) {
        auto window = UiTest::shownWindow(1280, 900);
        // Installed on the window before the page is created, so that the page can find the
        // services through its window from the start.
        AppScope::install(window.get(), &services);
        auto* layout = new QVBoxLayout(window.get());
        QWidget* page = voting ? static_cast<QWidget*>(new VotingScreen(services.repo())) : new PaychecksScreen(services.repo());
        layout->addWidget(page);
        UiTest::pump();
        // The widget is on the page at both widths; what changes between 1280 and 700 pixels is
        // whether it shows its badge. The resize must be enough for that, without a new page.
        auto* narrow = page->findChild<NarrowSyncBadge*>();
        ASSERT_NE(narrow, nullptr) << voting;
        EXPECT_FALSE(narrow->badgeShown()) << "the navigation rail shows it " << voting;
        window->resize(700, 900);
        UiTest::pump();
        EXPECT_TRUE(narrow->badgeShown()) << voting;
    }
}
