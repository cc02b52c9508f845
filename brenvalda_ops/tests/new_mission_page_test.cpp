// Raising a mission as the operation centre does: the "New mission" entry of the New chat page,
// the bases a centre may send to, the mission message written into the chat of the base's
// region for the crew on duty there, acting for a centre, and the refusals that write nothing.
#include "store_test_support.h"
#include "comms/comms.h"
#include "comms/comms_lookups.h"
#include "services/repo.h"
#include "ui/comms/new_chat_page.h"
#include "ui/comms/mission_here.h"
#include "ui/comms/oc_view.h"
#include "ui/mission/new_mission_page.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "support/screen_harness.h"
#include "util/dates.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// Bari and Lecce in the region North, Trento in none; a crew with a helicopter on duty at Bari.
class NewMissionTest : public ::testing::Test {
protected:
    // Fills a fresh store before every test. The cases differ in who may send where: Olga is the
    // centre of one region, Alba of all, Sara is a secretary and Pia a pilot. Carlo is the one
    // person on duty.
    void SetUp() override
    {
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath(QStringLiteral("m.db")), .wall = [this] { return now; }});
        // No point from the map is waiting, so a page starts without a position unless the test
        // sets one.
        MissionHere::of(*repo).setPosition(std::nullopt);
        person("u-oc", "Olga", {"coc"}, FieldChanges{}.set("cocRegion", QStringLiteral("region:n")));
        person("u-all", "Alba", {"coc"}, FieldChanges{}.set("cocRegion", QStringLiteral("all")));
        person("u-sec", "Sara", {"secretary"});
        person("u-pia", "Pia", {"pilot"});
        person("u-crew", "Carlo", {"pilot"});
        repo->patch("base", "b-1", FieldChanges{}.set("name", QStringLiteral("Bari")));
        repo->patch("base", "b-2", FieldChanges{}.set("name", QStringLiteral("Lecce")));
        repo->patch("base", "b-3", FieldChanges{}.set("name", QStringLiteral("Trento")));
        repo->patch("region", "region:n",
                    FieldChanges{}.set("name", QStringLiteral("North")).set("baseIds", toJson(QStringList{"b-1", "b-2"})).set("order", Json(1)));
        repo->patch("activity", "a-1", FieldChanges{}.set("baseId", QStringLiteral("b-1")));
        // The date and the day shift match the fixed clock, 10:00 on 2 May 2024. The duty leads to
        // Bari through its base, so a mission for b-1 finds a crew and a helicopter; Lecce has no
        // duty at all.
        repo->patch("duty", "d-1",
                    FieldChanges{}
                        .set("activityId", QStringLiteral("a-1"))
                        .set("date", QStringLiteral("2024-05-02"))
                        .set("shift", QStringLiteral("day"))
                        .set("baseId", QStringLiteral("b-1"))
                        .set("helicopterId", QStringLiteral("h-1"))
                        .set("crew.commander", Json(JsonObject{{"userId", "u-crew"}})));
    }
    // Takes down the view and the window while the store they use still exists, then lets the
    // event loop finish what the widgets left behind.
    void TearDown() override
    {
        OcViewHolder::of(*repo).setCentre(std::nullopt);
        window.reset();
        pump();
    }

    // Takes the extra fields by value and adds the common ones to that copy, so a caller passes in
    // just what is special about the person.
    void person(const QString& id, const QString& first, const QStringList& roles, FieldChanges more = {})
    {
        more.set("firstName", first).set("lastName", QStringLiteral("Rossi")).set("roles", toJson(roles));
        repo->patch("user", id, more);
    }
    // The window owns the stack through Qt's parent relation; the member is a plain pointer to it.
    // The root page stays at index 0 and is the place from which the tests open the others.
    PageStack* showStack()
    {
        window = UiTest::shownWindow(800, 900);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack = new PageStack(window.get());
        auto* root = new QWidget;
        root->setObjectName(QStringLiteral("root"));
        stack->setRoot(root);
        layout->addWidget(stack);
        pump();
        return stack;
    }
    NewMissionPage* openPage(std::optional<QString> onBehalfOf = std::nullopt)
    {
        // The stack is built once, so a second call in the same test puts its page on top of the
        // first.
        if (!stack) showStack();
        NewMissionPage* page = NewMissionPage::open(stack->widget(0), *repo, std::move(onBehalfOf));
        pump();
        return page;
    }
    QStringList baseTiles(const NewMissionPage* page) const
    {
        QStringList out;
        // Reads the offered bases from the names of their widgets. The prefix has 17 characters,
        // so "new-mission-base-b-1" gives "b-1".
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->objectName().startsWith(QLatin1String("new-mission-base-"))) out << w->objectName().mid(17);
        return out;
    }
    QList<ChatMessage> missions() const { return CommsLookups::missions(*repo); }
    // Reads the bar that belongs to the stack; empty before a stack exists.
    QString shownMessage() const { return stack ? MessageBar::of(stack)->text() : QString(); }

    // Declared before the store, so the directory is removed after the store that keeps its file
    // in it. The window comes later still and goes first.
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    // Local time, because duties are found by a calendar date. The store reads this member on
    // every call, so changing it would move the store's time.
    qint64 now = QDateTime(QDate(2024, 5, 2), QTime(10, 0), localZone()).toMSecsSinceEpoch();
    std::unique_ptr<Repo> repo;
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
};

} // namespace

// Walks the whole way by clicks: the entry is missing for a pilot, present for a centre, and leads
// to the mission page, whose result travels back to the caller of the New chat page.
TEST_F(NewMissionTest, TheNewChatPageRaisesAMissionForTheCrewOnDutyAndOpensItsRegionChat)
{
    repo->setUser(QStringLiteral("u-pia"));
    showStack();
    // The task is kept and not awaited here, since it ends when the page does and the test has to
    // operate the page first.
    auto choosing = NewChatPage::choose(stack->widget(0), *repo, std::nullopt);
    pump();
    auto* chat = stack->findChild<NewChatPage*>();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->findChild<QWidget*>(QStringLiteral("new-chat-mission")), nullptr) << "a pilot sends no missions";
    popPage(chat);
    pump();
    // Popping the page without a choice ends the task with an empty answer.
    EXPECT_FALSE(UiTest::awaitTask(choosing));

    repo->setUser(QStringLiteral("u-oc"));
    auto chosen = NewChatPage::choose(stack->widget(0), *repo, std::nullopt);
    pump();
    chat = stack->findChild<NewChatPage*>();
    ASSERT_NE(chat, nullptr);
    EXPECT_NE(chat->findChild<QWidget*>(QStringLiteral("new-chat-mission")), nullptr);
    // Part of the name is enough. "Lecce" below is the name of a base and does not find the entry.
    chat->search()->setText(QStringLiteral("Missi"));
    pump();
    EXPECT_NE(chat->findChild<QWidget*>(QStringLiteral("new-chat-mission")), nullptr) << "found by its name";
    chat->search()->setText(QStringLiteral("Lecce"));
    pump();
    EXPECT_EQ(chat->findChild<QWidget*>(QStringLiteral("new-chat-mission")), nullptr);
    // An empty search brings the entry back, which the click below needs.
    chat->search()->clear();
    pump();

    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + QStringLiteral("/new_chat_mission_entry.png")));
    UiTest::clickOn(chat->findChild<QWidget*>(QStringLiteral("new-chat-mission")));
    // Null if anything other than the mission page lies on top.
    auto* page = qobject_cast<NewMissionPage*>(stack->top());
    ASSERT_NE(page, nullptr);
    // While the page is open the store's shared state says so, which other views can ask.
    EXPECT_TRUE(MissionHere::of(*repo).beingWritten());
    EXPECT_EQ(baseTiles(page), (QStringList{"b-1", "b-2"})) << "the bases of the centre's region";
    EXPECT_FALSE(page->baseId()) << "with two bases none is chosen for the centre";

    // Without a base nothing goes out and the page stays.
    UiTest::clickOn(page->findChild<QPushButton*>(QStringLiteral("new-mission-send")));
    EXPECT_EQ(stack->top(), page);
    EXPECT_EQ(shownMessage(), QStringLiteral("Choose the base whose crew takes the mission"));
    EXPECT_TRUE(missions().isEmpty());

    UiTest::clickOn(page->findChild<QWidget*>(QStringLiteral("new-mission-base-b-1")));
    EXPECT_EQ(page->baseId(), QStringLiteral("b-1"));
    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + QStringLiteral("/new_mission.png")));
    UiTest::clickOn(page->findChild<QPushButton*>(QStringLiteral("new-mission-send")));
    // b-1 is listed in the baseIds of the region North, so its chat is the one that receives the
    // mission. Sending closes both pages and hands this id to the waiting task.
    EXPECT_EQ(UiTest::awaitTask(chosen), QStringLiteral("region:n")) << "the New chat page opens the region chat";
    EXPECT_EQ(shownMessage(), QStringLiteral("Mission sent to the crew of Bari"));
    EXPECT_FALSE(MissionHere::of(*repo).beingWritten()) << "the page is gone";
    const QList<ChatMessage> sent = missions();
    ASSERT_EQ(sent.size(), 1);
    const ChatMessage& m = sent.front();
    EXPECT_EQ(m.chatId(), QStringLiteral("region:n"));
    EXPECT_EQ(m.from(), QStringLiteral("u-oc"));
    EXPECT_FALSE(m.onBehalfOf());
    // Crew, duty and helicopter were not entered on the page. They come from the duty that covers
    // Bari at the time of sending.
    EXPECT_EQ(m.record().strings("recipients"), QStringList{"u-crew"});
    EXPECT_EQ(m.dutyId(), QStringLiteral("d-1"));
    EXPECT_EQ(m.helicopterId(), QStringLiteral("h-1"));
    ASSERT_TRUE(m.mission());
    EXPECT_EQ(m.mission()->baseId, QStringLiteral("b-1"));
    EXPECT_EQ(m.mission()->type, QStringLiteral("Mission"));
}

// Two users are involved: the one signed in and the centre acted for. The rights and the bases
// follow the centre, and the message names both.
TEST_F(NewMissionTest, APeopleManagerRaisesItForTheCentreWhoseViewHeTook)
{
    repo->setUser(QStringLiteral("u-sec"));
    NewMissionPage* page = openPage(QStringLiteral("u-oc"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(baseTiles(page), (QStringList{"b-1", "b-2"})) << "the centre's bases, not all a manager may reach";
    // Chosen directly, without a click on the tile, as the offered tiles have just been checked.
    page->chooseBase(QStringLiteral("b-2"));
    ASSERT_TRUE(page->send());
    pump();
    const QList<ChatMessage> sent = missions();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.front().from(), QStringLiteral("u-sec"));
    EXPECT_EQ(sent.front().onBehalfOf(), QStringLiteral("u-oc"));
    // An unmanned base does not stop the mission: it goes out with no recipients and without a
    // duty.
    EXPECT_TRUE(sent.front().record().strings("recipients").isEmpty()) << "nobody is on duty at Lecce";
    EXPECT_FALSE(sent.front().record().has("dutyId"));
}

// Each refusal has to leave the store untouched, show its own text and keep the page open.
TEST_F(NewMissionTest, WhatCannotBeSentWritesNothing)
{
    struct Case {
        const char* what;
        const char* user;
        std::optional<QString> onBehalfOf;
        const char* base;
        const char* message;
    };
    // The first fails on the person, since Pia is a pilot and no centre. The second fails on the
    // region, as b-3 is not among the bases of North. The third passes both, because Alba may
    // reach every region, but Trento belongs to none and so there is no region chat to write to.
    const Case cases[] = {
        {"for somebody who is no centre", "u-sec", QStringLiteral("u-pia"), "b-1",
         "You may not send missions for this operation center"},
        {"a base of another region", "u-oc", std::nullopt, "b-3", "You may not send missions to this base"},
        {"a base in no region", "u-all", std::nullopt, "b-3", "The base belongs to no operation center region yet"},
    };
    for (const Case& c : cases) {
        repo->setUser(QString::fromLatin1(c.user));
        NewMissionPage* page = openPage(c.onBehalfOf);
        ASSERT_NE(page, nullptr) << c.what;
        // b-3 has no tile for Olga, but it can still be set this way; the check therefore has to
        // sit in send() and not just in the list of tiles.
        page->chooseBase(QString::fromLatin1(c.base));
        EXPECT_FALSE(page->send()) << c.what;
        EXPECT_EQ(shownMessage(), QString::fromLatin1(c.message)) << c.what;
        EXPECT_EQ(stack->top(), page) << c.what;
        EXPECT_TRUE(missions().isEmpty()) << c.what;
        // Removes the page, so that the next case starts from the root again and checks its own
        // page on top.
        popPage(page);
        pump();
    }
    EXPECT_FALSE(MissionHere::of(*repo).beingWritten());
}

// Whether a mission is being written must hold for all open pages together; a simple flag would be
// cleared by the first page to close.
TEST_F(NewMissionTest, TwoOpenPagesHoldMissionHereBackUntilBothAreGone)
{
    repo->setUser(QStringLiteral("u-oc"));
    MissionHere::of(*repo).setPosition(ChatPosition{.lat = 41.1, .lon = 16.8});
    NewMissionPage* first = openPage();
    ASSERT_NE(first, nullptr);
    // The first page takes the waiting point over as it opens. It must be there before its
    // latitude is read.
    ASSERT_TRUE(first->fields()->value().position);
    EXPECT_DOUBLE_EQ(first->fields()->value().position->lat, 41.1) << "it starts where the map asked";
    NewMissionPage* second = openPage();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->fields()->value().position) << "the first page took the point";
    // The newer page goes first, while the older one is still open and keeps the state true.
    popPage(second);
    pump();
    EXPECT_TRUE(MissionHere::of(*repo).beingWritten());
    popPage(first);
    pump();
    EXPECT_FALSE(MissionHere::of(*repo).beingWritten());
}
