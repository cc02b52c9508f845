// Feedback to the app's maintainers: a pilot reports a bug from her Feedback tab, the creator
// finds it among the open reports, marks it seen and answers, and the pilot reads the answer
// on a report she can no longer withdraw.
#include "journey_harness.h"

#include <QLineEdit>
#include <QSet>
#include <QPlainTextEdit>

using namespace Journey;

namespace {

class FeedbackJourney : public JourneyTest {
protected:
    static DevServer::DemoUser demoUser(const std::string& username)
    {
        for (const DevServer::DemoUser& u : seededCompany().users)
            if (u.username == username) return u;
        ADD_FAILURE() << "no demo user " << username;
        return {};
    }
    // Goes to a section of the other person's program as the person does: its entry on the side
    // bar, or in the flyout of its group, looked up again for each click.
    void goOn(OtherProgram& program, const QString& group, const QString& section)
    {
        // Not the journey's own window: the flyout is the other program's.
        const auto shown = [&](const QString& name) -> QWidget* {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top == window() || !top->isVisible()) continue;
                for (QWidget* w : top->findChildren<QWidget*>(name))
                    if (w->isVisible()) return w;
            }
            return nullptr;
        };
        QWidget* entry = shown(QStringLiteral("rail-") + section);
        for (int round = 0; round < 3 && !entry; ++round) {
            if (QWidget* g = shown(QStringLiteral("group-") + group)) click(g);
            entry = shown(QStringLiteral("fly-") + section);
        }
        ASSERT_NE(entry, nullptr) << "the navigation offers no " << section.toStdString();
        click(entry);
        ASSERT_TRUE(waitFor([&] { return program.shell() && program.shell()->currentId() == section; })) << "not on " << section.toStdString();
    }
};

} // namespace

TEST_P(FeedbackJourney, ABugReportedAnsweredAndRead)
{
    const DevServer::DemoUser anna = company("anna.pilot");
    openProgram(anna);
    ASSERT_FALSE(HasFatalFailure());

    // Her Feedback tab: her earlier request, planned, and nobody else's.
    go(QStringLiteral("feedback"));
    ASSERT_NE(find(QStringLiteral("feedback-screen")), nullptr);
    ASSERT_TRUE(waitForText(QStringLiteral("Fuel in kilograms on the loadsheet"))) << "her own report is not listed";
    EXPECT_FALSE(seesText(QStringLiteral("Photo of a defect is rotated"))) << "another person's report is listed";
    screenshot(QStringLiteral("feedback-own"));
    afterFirstStep();

    // A bug: the send button waits for a title or a text.
    click(QStringLiteral("feedback-new"));
    ASSERT_NE(find(QStringLiteral("new-feedback-page")), nullptr);
    click(QStringLiteral("feedback-kind-bug"));
    auto* send = find<QAbstractButton>(QStringLiteral("feedback-send"));
    ASSERT_NE(send, nullptr);
    EXPECT_FALSE(send->isEnabled()) << "an empty report can be sent";
    UiTest::typeInto(find<QLineEdit>(QStringLiteral("feedback-title")), QStringLiteral("Duty card shows yesterday's weather"));
    auto* body = find<QPlainTextEdit>(QStringLiteral("feedback-body"));
    ASSERT_NE(body, nullptr);
    body->setFocus();
    QTest::keyClicks(body, QStringLiteral("After midnight the weather card still shows the day before."));
    UiTest::typeInto(find<QLineEdit>(QStringLiteral("feedback-where")), QStringLiteral("Duty > Weather"));
    ASSERT_TRUE(send->isEnabled());
    QSet<QString> before;
    for (const SyncRecord* r : records(QStringLiteral("feedback"))) before.insert(r->id);
    click(send);
    ASSERT_TRUE(waitForMessage(QStringLiteral(". Thank you!"))) << "sending says nothing";
    const SyncRecord* sent = nullptr;
    for (const SyncRecord* r : records(QStringLiteral("feedback")))
        if (!before.contains(r->id)) sent = r;
    ASSERT_NE(sent, nullptr) << "the report is not kept";
    const QString reportId = sent->id;
    EXPECT_EQ(sent->str(QStringLiteral("kind")), QStringLiteral("bug"));
    EXPECT_EQ(sent->str(QStringLiteral("status")), QStringLiteral("sent"));
    EXPECT_EQ(sent->str(QStringLiteral("where")), QStringLiteral("Duty > Weather"));
    EXPECT_EQ(sent->str(QStringLiteral("authorId")), QString::fromStdString(anna.userId));
    ASSERT_NE(find(QStringLiteral("feedback-") + reportId), nullptr) << "the report is not among her open reports";
    midway();

    // While it is only sent she may still withdraw it.
    go(QStringLiteral("feedback"));
    click(QStringLiteral("feedback-") + reportId);
    ASSERT_NE(find(QStringLiteral("feedback-page")), nullptr);
    EXPECT_EQ(text(QStringLiteral("feedback-status")), QStringLiteral("Sent"));
    EXPECT_EQ(text(QStringLiteral("feedback-answer-text")), QStringLiteral("No answer yet."));
    EXPECT_NE(visible(QStringLiteral("feedback-remove")), nullptr) << "a report still sent cannot be withdrawn";
    screenshot(QStringLiteral("feedback-sent"));
    click(QStringLiteral("page-back"));
    beforeLastStep();

    // The creator's program: the report waits among the open ones; she marks it seen and answers.
    const DevServer::DemoUser ada = demoUser("ada.creator");
    auto creator = std::make_unique<OtherProgram>(clock, server->signInLink(ada.userId));
    ASSERT_TRUE(waitFor([&] { return creator->signedIn(); }, 15'000)) << "the creator's program did not sign in";
    ASSERT_TRUE(waitFor([&] { return creator->repo().get(reportId) != nullptr; }, 30'000)) << "the report does not reach the creator";
    goOn(*creator, QStringLiteral("system"), QStringLiteral("feedback"));
    ASSERT_FALSE(HasFatalFailure());
    click(QStringLiteral("feedback-") + reportId);
    ASSERT_NE(find(QStringLiteral("feedback-page")), nullptr);
    EXPECT_TRUE(seesText(QStringLiteral("Duty card shows yesterday's weather")));
    click(QStringLiteral("feedback-status-seen"));
    ASSERT_TRUE(waitFor([&] { return creator->repo().get(reportId)->str(QStringLiteral("status")) == QStringLiteral("seen"); }))
        << "the status is not kept";
    type(QStringLiteral("feedback-answer"), QStringLiteral("Thanks: the card follows the local day from the next version."));
    ASSERT_TRUE(waitFor([&] { return creator->repo().get(reportId)->str(QStringLiteral("answer")).has_value(); })) << "the answer is not kept";
    creator->window()->grab().save(UiTest::screenshotDir() + QStringLiteral("/journey-feedback-creator.png"));
    creator->putAway();

    // Back with the pilot: the answer on her report, which she can no longer withdraw.
    ASSERT_TRUE(waitFor([&] {
        const SyncRecord* r = repo().get(reportId);
        return r && r->str(QStringLiteral("status")) == QStringLiteral("seen") && r->str(QStringLiteral("answer")).has_value();
    }, 60'000)) << "the answer does not reach the pilot";
    go(QStringLiteral("feedback"));
    click(QStringLiteral("feedback-") + reportId);
    ASSERT_NE(find(QStringLiteral("feedback-page")), nullptr);
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("feedback-status")) == QStringLiteral("Seen"); })) << text(QStringLiteral("feedback-status")).toStdString();
    EXPECT_EQ(text(QStringLiteral("feedback-answer-text")), QStringLiteral("Thanks: the card follows the local day from the next version."));
    EXPECT_EQ(visible(QStringLiteral("feedback-remove")), nullptr) << "a report the creator moved on can still be withdrawn";
    screenshot(QStringLiteral("feedback-answered"));
    click(QStringLiteral("page-back"));
    creator.reset();

    finish();
}

INSTANTIATE_TEST_SUITE_P(Journeys, FeedbackJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);
