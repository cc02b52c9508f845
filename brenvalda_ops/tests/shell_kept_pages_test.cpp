// Switching sections leaves each section's page as the person left it: an open chat and a
// typed draft are there on the way back, also after records arrived meanwhile.
#include "comms/comms.h"
#include "shell_test_support.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/chat_view.h"
#include "ui/comms/comms_screen.h"
#include "ui/shell/shell_view.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Shell;
using UiTest::pump;

namespace {

// Holds one shell over a store with two pilots, where Comms is the real CommsScreen and the other
// sections keep the pages of ShellTest::table(). The window is declared after the store, so it is
// destroyed first and takes the shell, its child, with it while the repo the shell refers to still
// exists.
class ShellKeptPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.addPerson(QStringLiteral("u-me"), {QStringLiteral("pilot")}, QStringLiteral("Mara"));
        store.addPerson(QStringLiteral("u-pia"), {QStringLiteral("pilot")}, QStringLiteral("Pia"));
        store.repo->setUser(QStringLiteral("u-me"));
        message(QStringLiteral("u-pia"), QStringLiteral("Hello"));
        std::vector<SectionSpec> table = ShellTest::table();
        for (SectionSpec& s : table)
            if (s.id == u"comms") {
                // The screen is made without the context's host as parent. The shows function
                // beside it captures the fixture and reads commsShown on each call, so a test can
                // take the section away later without a new table.
                s.page = [](const ShellContext& c) -> QWidget* { return new CommsScreen(*c.repo); };
                s.shows = [this](const ShellContext&) { return commsShown; };
            }
        // At 1400 wide the shell has its side bar, which is why the tests tap names that begin
        // with "rail-".
        window = UiTest::shownWindow(1400, 800);
        shell = new ShellView(*store.repo, {.table = table}, window.get());
        shell->resize(1400, 800);
        shell->show();
        // QApplication::focusWidget() answers only for an active window, and the tests check where
        // the focus lies.
        window->activateWindow();
        pump();
    }

    void message(const QString& from, const QString& text)
    {
        FieldChanges fields;
        fields.set(QStringLiteral("chatId"), chat);
        fields.set(QStringLiteral("kind"), QStringLiteral("text"));
        fields.set(QStringLiteral("from"), from);
        // Both the time and the id come from the counter: the first message is dated 60 seconds
        // ago with id chatMessage:1, the second 59 seconds ago with id chatMessage:2. Later
        // messages therefore sort after earlier ones and none overwrites another.
        fields.set(QStringLiteral("at"), commsTimeText(QDateTime::currentDateTimeUtc().addSecs(messages - 60)));
        fields.set(QStringLiteral("text"), text);
        store.repo->patch(ChatMessage::recordType, QStringLiteral("chatMessage:") + QString::number(++messages), fields);
    }

    void tap(const QString& name)
    {
        auto* area = shell->findChild<QWidget*>(name);
        ASSERT_NE(area, nullptr) << name.toStdString();
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
        pump();
    }

    // The comms page with the chat open and a draft typed in its message field.
    CommsScreen* openChatWithDraft(const QString& draft)
    {
        shell->select(QStringLiteral("comms"));
        pump();
        // A page of another class, or no page, gives null here and is handed back as null, so
        // callers assert the result before they use it.
        auto* screen = qobject_cast<CommsScreen*>(shell->page());
        if (!screen) return nullptr;
        screen->openChat(chat);
        pump();
        auto* text = screen->findChild<QPlainTextEdit*>(QStringLiteral("chat-text"));
        if (!text) return nullptr;
        text->setFocus();
        QTest::keyClicks(text, draft);
        return screen;
    }

    // Gives a fixed text when the field is missing, so that a screen with no chat open is told
    // apart from one with an empty draft.
    static QString draftOf(QWidget* screen)
    {
        auto* text = screen->findChild<QPlainTextEdit*>(QStringLiteral("chat-text"));
        return text ? text->toPlainText() : QStringLiteral("(no message field)");
    }

    ShellTest::Store store;
    const QString chat = ChatIds::direct(QStringLiteral("u-me"), QStringLiteral("u-pia"));
    int messages = 0;
    // Changing the flag alone does nothing to a shell already built; its sections must be made
    // again before they ask for it.
    bool commsShown = true;
    std::unique_ptr<QWidget> window;
    ShellView* shell = nullptr;
};

} // namespace

TEST_F(ShellKeptPagesTest, BackToASectionItsPageIsAsItWasLeftAlsoAfterRecordsArrived)
{
    // QPointer turns null when the screen is destroyed, so checking the pointer later tells
    // whether the page is still alive.
    const QPointer<CommsScreen> screen = openChatWithDraft(QStringLiteral("See you at"));
    ASSERT_TRUE(screen);
    tap(QStringLiteral("rail-today"));
    ASSERT_EQ(shell->currentId(), QStringLiteral("today"));
    ASSERT_TRUE(screen) << "the page left is kept";
    EXPECT_FALSE(screen->isVisible());

    // Records arrive while the person is away: a message in the open chat, and a change of the
    // person's own record, which makes the shell's sections again.
    message(QStringLiteral("u-pia"), QStringLiteral("Landing in ten"));
    store.repo->patch(QStringLiteral("user"), QStringLiteral("u-me"), {{"phone", toJson(QStringLiteral("+39 333 1"))}});
    pump(10);

    tap(QStringLiteral("rail-comms"));
    ASSERT_EQ(shell->page(), screen.data()) << "the same page, not a new one";
    EXPECT_EQ(screen->selectedChatId(), chat) << "the chat is still open";
    EXPECT_EQ(draftOf(screen), QStringLiteral("See you at"));
    auto* text = screen->findChild<QPlainTextEdit*>(QStringLiteral("chat-text"));
    EXPECT_EQ(QApplication::focusWidget(), text) << "the typing goes on in the draft";
    QTest::keyClicks(text, QStringLiteral(" five"));
    // The keys land where the cursor is. The full sentence comes out only if the cursor too stayed
    // at the end of the draft.
    EXPECT_EQ(draftOf(screen), QStringLiteral("See you at five"));
    pump(10);
    const QList<QLabel*> labels = screen->findChild<ChatView*>()->findChildren<QLabel*>();
    // Existing is not enough: the label must be visible, so a message added to a part that stays
    // hidden would fail.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->isVisible() && l->text() == u"Landing in ten"; }))
        << "what arrived meanwhile is shown";
}

TEST_F(ShellKeptPagesTest, AFewPagesAreKeptAndARoleChangeMakesThemAnew)
{
    QPointer<CommsScreen> screen = openChatWithDraft(QStringLiteral("Draft"));
    ASSERT_TRUE(screen);

    // The pages of more sections than are kept push out the oldest.
    for (const char* id : {"today", "map", "flight", "places", "documents"}) shell->select(QString::fromLatin1(id));
    pump();
    EXPECT_FALSE(screen) << "the oldest page went";
    shell->select(QStringLiteral("map"));
    const QPointer<QWidget> map = shell->page();
    shell->select(QStringLiteral("documents"));
    pump();
    // Only Documents was shown in between, so the Map page must still be alive before its identity
    // is compared.
    ASSERT_TRUE(map);
    shell->select(QStringLiteral("map"));
    EXPECT_EQ(shell->page(), map.data()) << "a page seen lately is kept";

    screen = openChatWithDraft(QStringLiteral("Draft"));
    ASSERT_TRUE(screen);
    shell->select(QStringLiteral("today"));
    pump();
    ASSERT_TRUE(screen);
    // New roles give other rights: the pages are built for them.
    store.repo->patch(QStringLiteral("user"), QStringLiteral("u-me"), {{"roles", JsonArray{"pilot", "secretary"}}});
    pump(10);
    EXPECT_FALSE(screen) << "a page built for the roles before goes";
    shell->select(QStringLiteral("comms"));
    pump();
    auto* fresh = qobject_cast<CommsScreen*>(shell->page());
    ASSERT_NE(fresh, nullptr);
    // What the person left there is in the page made anew.
    EXPECT_EQ(fresh->selectedChatId(), chat);
    // The old screen is already destroyed, so chat and draft were carried over outside it and put
    // into the new one.
    EXPECT_EQ(draftOf(fresh), QStringLiteral("Draft"));
    auto* text = fresh->findChild<QPlainTextEdit*>(QStringLiteral("chat-text"));
    EXPECT_EQ(QApplication::focusWidget(), text);
    QTest::keyClicks(text, QStringLiteral(" two"));
    EXPECT_EQ(draftOf(fresh), QStringLiteral("Draft two"));
}

// Keeping state has two limits: a change of person, and a section that disappears for a while. In
// both, the hidden page is destroyed and, unlike after a role change, its chat and draft are not
// carried over.
TEST_F(ShellKeptPagesTest, NothingOfAPageStaysForAnotherPersonOrOnceItsSectionWent)
{
    // Another person signs in on this device: the pages were built for the one before.
    QPointer<CommsScreen> screen = openChatWithDraft(QStringLiteral("Private"));
    ASSERT_TRUE(screen);
    shell->select(QStringLiteral("today"));
    pump();
    store.repo->setUser(QStringLiteral("u-pia"));
    pump(10);
    EXPECT_FALSE(screen);
    shell->select(QStringLiteral("comms"));
    pump();
    auto* theirs = qobject_cast<CommsScreen*>(shell->page());
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->selectedChatId(), std::nullopt);
    // With no chat open there is no message field at all, so the first person's draft has nowhere
    // to show.
    EXPECT_EQ(draftOf(theirs), QStringLiteral("(no message field)"));

    // The section goes (the rights to it went), and comes back later: its page is a new one.
    store.repo->setUser(QStringLiteral("u-me"));
    pump(10);
    screen = openChatWithDraft(QStringLiteral("Gone"));
    ASSERT_TRUE(screen);
    shell->select(QStringLiteral("today"));
    pump();
    commsShown = false;
    // The phone number itself is of no interest: a change of the person's own record makes the
    // shell build its sections again and so notice the flag.
    store.repo->patch(QStringLiteral("user"), QStringLiteral("u-me"), {{"phone", toJson(QStringLiteral("+39 333 2"))}});
    pump(10);
    EXPECT_FALSE(screen);
    commsShown = true;
    store.repo->patch(QStringLiteral("user"), QStringLiteral("u-me"), {{"phone", toJson(QStringLiteral("+39 333 3"))}});
    pump(10);
    shell->select(QStringLiteral("comms"));
    pump();
    ASSERT_NE(qobject_cast<CommsScreen*>(shell->page()), nullptr);
    // The same person is signed in, yet the new page has no open chat: what was left went with the
    // section.
    EXPECT_EQ(draftOf(shell->page()), QStringLiteral("(no message field)"));
}
