// Feedback as a pilot and a creator use it: a report sent from the form, found by the creator
// with the badge, moved on and answered, the answer read by its sender; the send button
// following the input, and the author's withdrawal only while nobody moved the report on.
#include "today_fixture.h"
#include "ui/feedback/feedback_screen.h"
#include "ui/gear/gear_widgets.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct FeedbackStore : TodayFixture {
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;

    void show(QWidget* screen)
    {
        window = UiTest::shownWindow(900, 1000);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack = new PageStack;
        stack->setRoot(screen);
        layout->addWidget(stack);
        UiTest::pump();
    }
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        UiTest::pump();
        T* found = stack->top()->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static void click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        UiTest::pump();
    }
    std::optional<FeedbackReport> only() const
    {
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
    f.show(new FeedbackScreen(&f.repo));
    EXPECT_EQ(f.find<QLabel>("feedback-none")->text(), "You have not sent a report yet.");
    f.click(f.find("feedback-new"));
    ASSERT_EQ(f.stack->depth(), 2);
    auto* send = f.find<QPushButton>("feedback-send");
    EXPECT_FALSE(send->isEnabled()) << "nothing typed yet";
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
    EXPECT_EQ(FeedbackScreen::attention(f.repo), 1);
    f.show(new FeedbackScreen(&f.repo));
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
    f.show(new FeedbackScreen(&f.repo));
    f.click(f.find(QStringLiteral("feedback-") + sent->id()));
    EXPECT_EQ(f.find<QLabel>("feedback-status")->text(), "Done");
    EXPECT_EQ(f.find<QLabel>("feedback-answer-text")->text(), "Fixed in the next version");
    EXPECT_EQ(f.stack->top()->findChild<QPushButton*>("feedback-remove"), nullptr);
}
