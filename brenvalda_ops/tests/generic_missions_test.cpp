#include "today_fixture.h"

#include "model/lookups.h"
#include "ui/today/generic_missions.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(GenericMissions, EachStartMakesANewMissionOfTheDayAndAMissingKindIsRefused)
{
    TodayFixture f;
    f.signIn("u-anna");
    auto window = UiTest::shownWindow(900, 900);
    auto* l = new QVBoxLayout(window.get());
    auto* stack = new PageStack;
    auto* root = new QWidget;
    auto* rl = new QVBoxLayout(root);
    stack->addWidget(root);
    l->addWidget(stack);
    const TodayContext ctx{.repo = &f.repo, .prefs = &f.prefs, .clock = f.clock()};
    EXPECT_FALSE(GenericMissions::start(root, ctx, GenericMission::freeFlight, "2024-05-01"));
    ASSERT_TRUE(MessageBar::of(root));
    EXPECT_EQ(MessageBar::of(root)->text(), "Free flight missions are not set up on the server yet. Please sync and try again.");
    EXPECT_TRUE(GenericMissionLookups::genericMissions(f.repo).isEmpty());

    f.repo.patch("activity", "act-free-flight", {{"name", "Free flight"}, {"active", true}});
    const std::optional<QString> first = GenericMissions::start(root, ctx, GenericMission::freeFlight, "2024-05-01");
    f.now = f.now.addSecs(60);
    const std::optional<QString> second = GenericMissions::start(root, ctx, GenericMission::freeFlight, "2024-05-01");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(first->startsWith("duty:act-free-flight:2024-05-01:freeflight-"));
    QWidget* panel = genericMissionPanel(ctx, GenericMission::freeFlight, "2024-05-01");
    rl->addWidget(panel);
    UiTest::pump();
    EXPECT_TRUE(panel->findChild<QWidget*>("generic-mission-" + *first));
    EXPECT_TRUE(panel->findChild<QWidget*>("generic-mission-" + *second));
    EXPECT_EQ(panel->findChild<QPushButton*>("generic-freeFlight")->text(), "Start Free Flight Mission");
    EXPECT_EQ(GenericMissions::startLabel(GenericMission::ferryFlight), "Start ferry flight mission");
    EXPECT_EQ(GenericMissions::title(f.repo, *Lookups::duty(f.repo, *first)), "Free flight") << "no helicopter, no commander";
    f.repo.patch("duty", *first, {{"helicopterId", "h-1"}, {"crew.commander", JsonObject{{"userId", "u-anna"}}}});
    EXPECT_EQ(GenericMissions::title(f.repo, *Lookups::duty(f.repo, *first)), "Free flight · I-ABCD · Rossi");

    // With a flight the mission is not deleted.
    f.repo.patch("form", "form:ofp:" + *first + ":1", {{"formType", "ofp"}, {"dutyId", toJson(*first)}, {"createdAt", "2024-05-01T08:00:00.000Z"}});
    auto* screen = new GenericMissionScreen(ctx, *first);
    stack->push(screen);
    UiTest::pump();
    ASSERT_EQ(Lookups::flightsOf(f.repo, *first).size(), 1);
    screen->findChild<QToolButton*>("generic-delete")->click();
    UiTest::pump();
    EXPECT_EQ(MessageBar::of(screen)->text(), "Delete its flights first, the logbooks use them.");
    EXPECT_FALSE(f.repo.get(*first)->isDeleted());
    f.repo.patch("duty", *first, {{"_deleted", true}});
    UiTest::pump();
    bool gone = false;
    for (QLabel* label : screen->findChildren<QLabel*>()) gone |= label->text() == "This mission was deleted.";
    EXPECT_TRUE(gone);
}
