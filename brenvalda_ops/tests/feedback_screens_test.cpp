// Feedback as a pilot and a creator use it: a report sent from the form, found by the creator
// with the badge, moved on and answered, the answer read by its sender; the send button
// following the input, and the author's withdrawal only while nobody moved the report on.
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/feedback/feedback_page.h"
#include "ui/feedback/feedback_screen.h"
#include "ui/feedback/new_feedback_page.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/photo_pick.h"
#include "ui_test_support.h"
#include "support/png_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Joins the repo and sign-in of the fixture with the harness that puts a screen up. Its own show()
// hides the harness's and fixes the size, so each test lays out at 900 by 1000.
struct FeedbackStore : TodayFixture, UiTest::ScreenHarness {
    void show(QWidget* screen) { ScreenHarness::show(screen, 900, 1000); }
    std::optional<FeedbackReport> only() const
    {
        // EXPECT and not ASSERT, which returns without a value and so does not compile here. An
        // empty repo gives nullopt; with two or more reports the failure is recorded and the first
        // is still returned.
        const auto all = repo.ofType(FeedbackReport::recordType);
        EXPECT_EQ(all.size(), 1);
        return all.isEmpty() ? std::nullopt : std::optional(FeedbackReport(*all.first()));
    }
};

} // namespace

TEST(FeedbackScreensTest, AReportIsSentAnsweredByACreatorAndTheAnswerReadByItsSender)
{
    FeedbackStore f;
    f.signIn("u-anna");
    f.show(new FeedbackScreen(f.repo));
    EXPECT_EQ(f.find<QLabel>("feedback-none")->text(), "You have not sent a report yet.");
    f.click(f.find("feedback-new"));
    ASSERT_EQ(f.stack->depth(), 2);
    auto* send = f.find<QPushButton>("feedback-send");
    EXPECT_FALSE(send->isEnabled()) << "nothing typed yet";
    // The spaces around the text must not reach the record: the body read back below is trimmed.
    QTest::keyClicks(f.find<QPlainTextEdit>("feedback-body"), "  The map freezes  ");
    EXPECT_TRUE(send->isEnabled()) << "the text alone is enough";
    f.click(f.find("feedback-kind-change"));
    f.click(send);
    const std::optional<FeedbackReport> sent = f.only();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->kind(), FeedbackKind::change);
    EXPECT_EQ(sent->body(), "The map freezes");
    EXPECT_EQ(sent->title(), "Untitled");
    EXPECT_EQ(sent->status(), FeedbackStatus::sent);
    EXPECT_EQ(sent->authorId(), "u-anna");
    EXPECT_FALSE(sent->record().has("where")) << "a blank place is not written";
    EXPECT_EQ(f.stack->depth(), 1);
    EXPECT_EQ(FeedbackScreen::attention(f.repo), 0) << "only creators count new reports";

    // The creator sees it waiting, marks it done and answers.
    f.signIn("u-cora");
    // The same report counts 0 for Anna and 1 for Cora, and 0 again for Cora once its status is
    // done.
    EXPECT_EQ(FeedbackScreen::attention(f.repo), 1);
    f.show(new FeedbackScreen(f.repo));
    f.click(f.find(QStringLiteral("feedback-") + sent->id()));
    f.click(f.find("feedback-status-done"));
    auto* answer = f.find<AutoField>("feedback-answer");
    answer->editor()->setFocus();
    QTest::keyClicks(answer->editor(), "Fixed in the next version ");
    answer->commit();
    UiTest::pump();
    EXPECT_EQ(f.only()->status(), FeedbackStatus::done);
    EXPECT_EQ(f.only()->answer(), "Fixed in the next version");
    EXPECT_EQ(FeedbackScreen::attention(f.repo), 0);

    // The sender reads it; a report moved on can no longer be withdrawn.
    f.signIn("u-anna");
    f.show(new FeedbackScreen(f.repo));
    f.click(f.find(QStringLiteral("feedback-") + sent->id()));
    EXPECT_EQ(f.find<QLabel>("feedback-status")->text(), "Done");
    EXPECT_EQ(f.find<QLabel>("feedback-answer-text")->text(), "Fixed in the next version");
    // findChild gives null for a missing button, so the absence can be asserted. Only the top page
    // is searched.
    EXPECT_EQ(f.stack->top()->findChild<QPushButton*>("feedback-remove"), nullptr);
}

namespace {

QByteArray feedbackTestPng()
{
    return TestPng::filled(QSize(30, 20), Qt::darkCyan);
}

// Presses a choice of the open bottom sheet.
void feedbackTestSheetChoice(const QString& name)
{
    UiTest::pump();
    // All widgets of the application are searched, so the sheet need not sit inside the harness's
    // stack. The visibility test passes over a button of the same name in a closed sheet that
    // still exists.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* b = qobject_cast<QPushButton*>(w); b && b->isVisible() && b->objectName() == name) {
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            UiTest::pump();
            return;
        }
    ADD_FAILURE() << "no sheet choice " << name.toStdString();
}

} // namespace

TEST(FeedbackScreensTest, TheFormsAttachmentsAreAddedRemovedSentAndOpenOnTheReport)
{
    FeedbackStore f;
    const QByteArray png = feedbackTestPng();
    // Each choice of a photo gets the same picture without a system dialog. The bytes are captured
    // by value, so they live as long as the stored chooser.
    PhotoSources::setChooser(f.repo, [png](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return png; });
    f.signIn("u-anna");
    f.show(new NewFeedbackPage(f.repo));
    // Only the title is filled in, the opposite of the test above: either text alone is enough to
    // send.
    QTest::keyClicks(f.find<QLineEdit>("feedback-title"), "Map freezes");
    // The photo is prepared on a worker: wait for its row.
    const auto await = [&f](const QString& name) {
        // At most 250 rounds with 20 ms between them, about five seconds; a row that is already
        // there returns in the first round.
        for (int i = 0; i < 250; ++i) {
            UiTest::pump();
            if (f.stack->top()->findChild<QWidget*>(name)) return true;
            QTest::qWait(20);
        }
        return false;
    };
    // Waiting for each row before the next click keeps the numbering certain: the first photo is
    // row 0, the second row 1.
    for (int i = 0; i < 2; ++i) {
        f.click(f.find("sms-add-file"));
        feedbackTestSheetChoice("sms-file-photo");
        ASSERT_TRUE(await(QStringLiteral("sms-file-%1").arg(i))) << "photo " << i << " listed";
    }
    f.click(f.find("sms-file-remove-0"));
    UiTest::pump();
    QDialog* ask = nullptr;
    // The removal is confirmed in a dialog, looked up by visibility since closed ones may still
    // exist.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) ask = d;
    ASSERT_NE(ask, nullptr);
    f.click(ask->findChild<QPushButton*>("dialog-action"));
    UiTest::pump();
    // Rows are numbered by position: with row 0 gone the second photo moves up to 0, so row 1 is
    // the one that disappears.
    EXPECT_EQ(f.stack->top()->findChild<QWidget*>("sms-file-1"), nullptr) << "one removed";
    f.click(f.find("feedback-send"));
    // Taken out before the assertions below, which can end the test early and would leave the
    // chooser set.
    PhotoSources::setChooser(f.repo, {});
    const std::optional<FeedbackReport> sent = f.only();
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->files().size(), 1);
    EXPECT_FALSE(sent->files().first().blob.isEmpty());
    EXPECT_TRUE(sent->files().first().name.startsWith("Photo "));

    // The report lists the file read-only; a report without files says "None".
    f.show(new FeedbackPage(f.repo, sent->id()));
    EXPECT_NE(f.find("sms-file-0"), nullptr);
    EXPECT_EQ(f.stack->top()->findChild<QWidget*>("sms-add-file"), nullptr);
    EXPECT_EQ(f.stack->top()->findChild<QWidget*>("sms-file-remove-0"), nullptr);
}
