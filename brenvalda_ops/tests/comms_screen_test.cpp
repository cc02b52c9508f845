// The chat screens as a person uses them, against a store with fixture records: the chat list
// and its groups, wide and narrow layouts, the chat view's composer and read marks, bubbles and
// read state, the phone fallback, frequencies, the new-chat page and forwarding; and the comms
// screen in every look.
#include "comms/comms_lookups.h"
#include "comms/fallback.h"
#include "model/lookups.h"
#include "planning/frequencies.h"
#include "services/chat_sound.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "store_test_support.h"
#include "ui/comms/chat_bubble.h"
#include "ui/comms/chat_forward.h"
#include "ui/comms/chat_message_list.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/chat_view.h"
#include "ui/comms/comms_screen.h"
#include "ui/comms/fallback_editor.h"
#include "ui/comms/fallback_page.h"
#include "ui/comms/fallback_signal.h"
#include "ui/comms/frequencies_view.h"
#include "util/dates.h"
#include "ui/comms/new_chat_page.h"
#include "ui/comms/oc_view.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/nvis_filter.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/link_opener.h"
#include "support/screen_harness.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// 10:00 local on a weekday of the fixture; the store's clock stands still there.
const QDateTime kCommsNow = QDateTime(QDate(2024, 5, 2), QTime(10, 0));

// Counts from the fixed start time, not from the store's clock, so at(5) stands for 09:55 and
// at(-1) for 10:01 even after a test has moved the clock. A test that advances the clock by a
// minute passes -1 to get a message sent at the new present.
QString at(qint64 minutesBefore)
{
    return commsTimeText(kCommsNow.addSecs(-60 * minutesBefore));
}

// One test's store with a clock the test moves by hand. The directory is declared before the repo,
// so it is destroyed after it and the database file's folder outlives the open store. The clock
// lambda holds this object's address, so the object has to stay where it was built.
struct CommsStore {
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    // Milliseconds since the epoch. Tests add to it to let time pass; the change of this plain
    // number notifies nobody, so a screen learns of it when some record changes afterwards.
    qint64 now = kCommsNow.toMSecsSinceEpoch();
    std::unique_ptr<Repo> repo;

    CommsStore()
    {
        // The lambda reads the member at each call instead of copying its value, which is what
        // makes a later change of the clock reach the repo.
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath(QStringLiteral("comms.db")), .wall = [this] { return now; }});
    }

    // Writes through patch, so a second call with the same id changes the existing person: the
    // long-chat test renames Ugo to Hugo that way. The last name is fixed, hence the expected
    // titles such as "Pia Rossi" and "Centre Rossi". Other fields, such as a centre's region, come
    // in through the last argument.
    void person(const QString& id, const QString& first, const QStringList& roles, FieldChanges more = {})
    {
        JsonArray list;
        for (const QString& r : roles) list.push_back(toJson(r));
        more.set(QStringLiteral("firstName"), first);
        more.set(QStringLiteral("lastName"), QStringLiteral("Rossi"));
        more.set(QStringLiteral("roles"), Json(list));
        repo->patch(QStringLiteral("user"), id, more);
    }
    // The message is a local change and waits in the outbox until acknowledgeAll or a sync answer
    // takes it. The sender is whatever the caller names, while the write itself is made as the
    // signed-in user; the sender-line test depends on the two being able to differ.
    QString message(const QString& chatId, const QString& from, const QString& text, qint64 minutesBefore, FieldChanges more = {})
    {
        const QString id = QStringLiteral("chatMessage:") + QString::number(++count);
        more.set(QStringLiteral("chatId"), chatId);
        // A kind passed in by the caller is kept and "text" is the default, so that calls, photos,
        // voice messages and missions can go through the same helper.
        more.set(QStringLiteral("kind"), more.find(u"kind") ? *more.find(u"kind") : toJson(QStringLiteral("text")));
        more.set(QStringLiteral("from"), from);
        more.set(QStringLiteral("at"), at(minutesBefore));
        more.set(QStringLiteral("text"), text);
        repo->patch(ChatMessage::recordType, id, more);
        return id;
    }
    // The server took every change so far.
    void acknowledgeAll() { repo->acknowledge(repo->pendingPatches()); }
    // Raised before use, so the first message is chatMessage:1. It belongs to the store, and a
    // test that writes several messages gets a distinct id for each instead of patching one record
    // over and over.
    int count = 0;
};

// The headings and rows of the chat list, top to bottom.
QStringList listOrder(const QWidget* screen)
{
    // Turns the laid-out list into plain strings for one comparison: a heading gives its text, a
    // row the chat id taken from its object name. The order comes from positions on screen, so the
    // list has to be shown and laid out before this is called.
    QStringList out;
    QWidget* list = screen->findChild<QWidget*>(QStringLiteral("comms-chat-list"));
    QList<QWidget*> items;
    // The labels inside a row are named chat-row-title, chat-row-subtitle and chat-row-unread and
    // share the rows' prefix. Shutting out the letters t, s and u after the prefix leaves the
    // rows, which holds as long as no chat id begins with one of these letters.
    for (QWidget* w : list->findChildren<QWidget*>())
        if (w->objectName().startsWith(QStringLiteral("chat-row-")) && !w->objectName().startsWith(QStringLiteral("chat-row-t")) &&
            !w->objectName().startsWith(QStringLiteral("chat-row-s")) && !w->objectName().startsWith(QStringLiteral("chat-row-u")))
            items << w;
    // A heading is recognised by its text alone: at least one character, and nothing but capital
    // letters and spaces. A label with a digit, a colon or a small letter is passed over, and so
    // is an empty one.
    for (QLabel* l : list->findChildren<QLabel*>())
        if (l->text() == l->text().toUpper() && l->text().contains(QRegularExpression(QStringLiteral("^[A-Z ]+$")))) items << l;
    // findChildren follows the object tree, which need not match the order on screen. Mapping to
    // the shared list widget makes the heights of widgets with different parents comparable.
    std::sort(items.begin(), items.end(), [list](QWidget* a, QWidget* b) { return a->mapTo(list, QPoint()).y() < b->mapTo(list, QPoint()).y(); });
    // Nine is the length of "chat-row-", so the row named chat-row-base:b-2 gives base:b-2.
    for (QWidget* w : items) out << (qobject_cast<QLabel*>(w) ? static_cast<QLabel*>(w)->text() : w->objectName().mid(9));
    return out;
}

// The harness base class holds the window and the page stack, this class the store the widgets
// read. Derived members are destroyed before base classes, so without the TearDown below the store
// would go while the window still had widgets referring to it.
class CommsScreenTest : public ::testing::Test, public UiTest::ScreenHarness {
protected:
    void TearDown() override
    {
        // A centre's view taken by a test is given up first, while the repo that the holder is
        // looked up by still exists.
        OcViewHolder::of(*s.repo).setCentre(std::nullopt);
        window.reset();
        // Events still queued by the closed window run here, with the repo alive, and not in the
        // middle of the next test.
        UiTest::pump();
    }

    // The width chooses the layout: 700 gives the narrow one, where a chat is a page of its own,
    // and 900 or more the wide one with the chat beside the list.
    CommsScreen* open(int width) { return show(new CommsScreen(*s.repo), width, 700); }

    CommsStore s;
};

} // namespace

// The bases are named b, A and a under the ids b-1, b-2 and b-3 and are expected as A, a, b, so
// the order follows the names and not the ids. The company chat stands above the base chats
// although its name would sort elsewhere, and the direct chat written in 5 minutes ago stands
// above the one of 50 minutes ago.
TEST_F(CommsScreenTest, ListsTheCentreCompanyAndDirectChatsInTheirGroups)
{
    // An operation-centre user of every region is in every region and base chat.
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("coc")}, FieldChanges{}.set(QStringLiteral("cocRegion"), QStringLiteral("all")));
    s.person(QStringLiteral("u-pia"), QStringLiteral("Pia"), {QStringLiteral("pilot")});
    s.repo->setUser(QStringLiteral("u-me"));
    for (const auto& [id, name] : {std::pair{"b-1", "b"}, std::pair{"b-2", "A"}, std::pair{"b-3", "a"}})
        s.repo->patch(QStringLiteral("base"), QString::fromLatin1(id), {{"name", toJson(QString::fromLatin1(name))}});
    s.repo->patch(QStringLiteral("region"), QStringLiteral("region:n"), {{"name", toJson(QStringLiteral("North"))}, {"baseIds", JsonArray{"b-1"}}});
    s.message(ChatIds::direct(QStringLiteral("u-me"), QStringLiteral("u-pia")), QStringLiteral("u-pia"), QStringLiteral("Hi Mara"), 5);
    // No user record is written for u-gone. The chat has to stay in the list all the same, under a
    // stand-by title instead of a name.
    s.message(ChatIds::direct(QStringLiteral("u-gone"), QStringLiteral("u-me")), QStringLiteral("u-gone"), QStringLiteral("Bye"), 50);
    s.message(ChatIds::company, QStringLiteral("u-me"), QStringLiteral("Briefing at 9"), 10);

    CommsScreen* screen = open(700);
    EXPECT_EQ(listOrder(screen),
              (QStringList{"EMERGENCY GROUP CHATS", "alpine:region:n", "region:n", "COMPANY GROUP CHATS", "company:brenvalda", "base:b-2",
                           "base:b-3", "base:b-1", "DIRECT CHATS", ChatIds::direct("u-me", "u-pia"), ChatIds::direct("u-gone", "u-me")}));
    const QWidget* former = maybe(QStringLiteral("chat-row-") + ChatIds::direct("u-gone", "u-me"), screen);
    EXPECT_EQ(maybe<QLabel>(QStringLiteral("chat-row-title"), former)->text(), QStringLiteral("Former colleague"));
    // The last message is the user's own, so the subtitle puts "You: " before it.
    const QWidget* company = maybe(QStringLiteral("chat-row-company:brenvalda"), screen);
    EXPECT_EQ(maybe<QLabel>(QStringLiteral("chat-row-subtitle"), company)->text(), QStringLiteral("You: Briefing at 9"));
    const QWidget* pia = maybe(QStringLiteral("chat-row-") + ChatIds::direct("u-me", "u-pia"), screen);
    // Nothing has been opened yet, so there is no read mark and Pia's one message counts as
    // unread.
    EXPECT_EQ(maybe<QLabel>(QStringLiteral("chat-row-unread"), pia)->text(), QStringLiteral("1"));
    // A chat without messages has no last text to show; the subtitle then describes the chat.
    EXPECT_EQ(maybe<QLabel>(QStringLiteral("chat-row-subtitle"), maybe(QStringLiteral("chat-row-alpine:region:n"), screen))->text(),
              QStringLiteral("Alpine rescue centre chat"));
    EXPECT_EQ(maybe(QStringLiteral("comms-no-direct"), screen), nullptr);
}

// The role alone would give a pilot group chats. Setting the person inactive takes them away,
// headings included, while the heading of the direct chats stays to carry the hint.
TEST_F(CommsScreenTest, APersonWithoutChatsSeesOnlyTheDirectChatsHint)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("pilot")}, FieldChanges{}.set(QStringLiteral("active"), Json(false)));
    s.repo->setUser(QStringLiteral("u-me"));
    CommsScreen* screen = open(700);
    EXPECT_EQ(listOrder(screen), QStringList{"DIRECT CHATS"});
    EXPECT_EQ(maybe<QLabel>(QStringLiteral("comms-no-direct"), screen)->text(),
              QStringLiteral("No direct chats yet. Start one with \"New chat\"."));
}

// Follows one chat through both layouts: beside the list at 900, closed when the centre's view is
// taken, then as a pushed page at 700. The width of 900 is the boundary itself and still counts as
// wide.
TEST_F(CommsScreenTest, AtNineHundredAChatOpensBesideTheListAndTakingACentresViewClosesIt)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("secretary")});
    s.person(QStringLiteral("u-pia"), QStringLiteral("Pia"), {QStringLiteral("pilot")});
    s.person(QStringLiteral("u-oc"), QStringLiteral("Centre"), {QStringLiteral("coc")}, FieldChanges{}.set(QStringLiteral("cocRegion"), QStringLiteral("all")));
    s.repo->setUser(QStringLiteral("u-me"));
    const QString chat = ChatIds::direct(QStringLiteral("u-me"), QStringLiteral("u-pia"));
    s.message(chat, QStringLiteral("u-pia"), QStringLiteral("Hello"), 5);

    CommsScreen* screen = open(900);
    // Qt reports a focus widget just for the active window; without this the focus checks below
    // would see none.
    window->activateWindow();
    ASSERT_TRUE(screen->isWide());
    EXPECT_TRUE(maybe(QStringLiteral("comms-list-column"), screen)->isVisible());
    click(maybe(QStringLiteral("chat-row-") + chat, screen));
    EXPECT_EQ(screen->selectedChatId(), chat);
    // The depth counts the comms screen itself, so 1 means that the chat opened inside it.
    EXPECT_EQ(stack->depth(), 1) << "no page pushed";
    auto* view = screen->findChild<ChatView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->chatId(), chat);
    // Queued events run before the focus is read, so that a focus change made through the event
    // loop has taken effect.
    UiTest::pump();
    EXPECT_EQ(QApplication::focusWidget(), view->findChild<QWidget*>(QStringLiteral("chat-text")))
        << "the keyboard goes to the message field";
    QWidget* row = maybe(QStringLiteral("chat-row-") + chat, screen);
    EXPECT_TRUE(row->property("selected").toBool());
    // The fill is the row's alone: under the pointer, beside its title, the row's tint shows, not a
    // box of the label's.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // The enter event is sent by hand, since no real pointer moves over the window. It puts the
    // row in its hovered look before the picture is taken.
    QApplication::sendEvent(row, &enter);
    const QImage shot = row->grab().toImage();
    auto* title = maybe<QLabel>(QStringLiteral("chat-row-title"), row);
    // The point lies 2 pixels inside the label's right edge at half its height, so it falls on the
    // label's ground. It is compared with a point 3 pixels below the row's top edge, where the
    // row's own fill shows.
    const QPoint besideTitle = title->mapTo(row, QPoint(title->width() - 2, title->height() / 2));
    EXPECT_EQ(shot.pixelColor(besideTitle), shot.pixelColor(row->width() / 2, 3));

    // The centre has chats of its own, so the chat selected for Mara cannot stay open; the title
    // then names the person whose chats are listed.
    OcViewHolder::of(*s.repo).setCentre(QStringLiteral("u-oc"));
    UiTest::pump();
    EXPECT_FALSE(screen->selectedChatId());
    EXPECT_EQ(maybe<QLabel>(QStringLiteral("comms-title"), screen)->text(), QStringLiteral("Comms · Centre Rossi"));

    // Narrow: a page of its own, which the chat menu's "Delete chat" closes.
    OcViewHolder::of(*s.repo).setCentre(std::nullopt);
    // Below the wide limit the same click pushes a page: the depth becomes 2 and no chat counts as
    // selected in the screen.
    window->resize(700, 700);
    UiTest::pump();
    click(maybe(QStringLiteral("chat-row-") + chat, screen));
    ASSERT_EQ(stack->depth(), 2);
    EXPECT_FALSE(screen->selectedChatId());
    UiTest::pump();
    EXPECT_EQ(QApplication::focusWidget(), stack->top()->findChild<QWidget*>(QStringLiteral("chat-text")));
}

// Saves one picture for each look and then checks the own bubble by place and by colour, since a
// saved picture by itself would fail for nothing but a file error.
TEST_F(CommsScreenTest, TheChatScreenInEveryLook)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("pilot")});
    s.person(QStringLiteral("u-pia"), QStringLiteral("Pia"), {QStringLiteral("pilot")});
    s.repo->setUser(QStringLiteral("u-me"));
    const QString chat = ChatIds::direct(QStringLiteral("u-me"), QStringLiteral("u-pia"));
    s.message(chat, QStringLiteral("u-pia"), QStringLiteral("Weather at the pass?"), 30);
    s.message(chat, QStringLiteral("u-me"), QStringLiteral("Clouds at 2000 ft, clearing from the west. We go at 11."), 20);
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        applyDisplayTheme(look);
        // At 1100 the chat opens beside the list, so one picture holds both.
        CommsScreen* screen = open(1100);
        click(maybe(QStringLiteral("chat-row-") + chat, screen));
        const QImage picture = window->grab().toImage();
        const QString path = UiTest::screenshotDir() + QStringLiteral("/comms-%1.png").arg(key(look));
        EXPECT_TRUE(picture.save(path)) << path.toStdString();

        // The own bubble sits on the right in the look's primary container colour.
        QWidget* own = nullptr;
        // Just one of the two messages is the user's, so the last match is the one wanted.
        for (ChatBubble* b : screen->findChildren<ChatBubble*>())
            if (b->isMine()) own = b;
        ASSERT_NE(own, nullptr);
        // The bubble's rectangle is moved into window coordinates, because the picture is of the
        // whole window.
        const QRect area(own->mapTo(window.get(), QPoint(0, 0)), own->size());
        EXPECT_GT(area.center().x(), window->width() / 2) << key(look).toStdString();
        QColor expected = displayThemeOf(screen).scheme.primaryContainer;
        // With the filter layer present, the window shows each channel at 0.55 of its strength: a
        // channel of 200 is expected as 110. The colour must be scaled before comparing or no
        // pixel would match.
        if (NvisFilter::layerOf(window.get()))
            expected = QColor::fromRgbF(expected.redF() * 0.55f, expected.greenF() * 0.55f, expected.blueF() * 0.55f);
        int matching = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                // The coordinates are held inside the picture, so a bubble that reaches past the
                // window's edge does not ask for a pixel outside it.
                const QRgb p = picture.pixel(std::min(x, picture.width() - 1), std::min(y, picture.height() - 1));
                if (std::abs(qRed(p) - expected.red()) <= 10 && std::abs(qGreen(p) - expected.green()) <= 10 &&
                    std::abs(qBlue(p) - expected.blue()) <= 10)
                    ++matching;
            }
        // A third of the area is enough, as text and tick cover part of the fill. A bubble of 300
        // by 60 pixels has 18,000 and needs more than 6,000 in the right colour.
        EXPECT_GT(matching, area.width() * area.height() / 3) << key(look).toStdString();
        // The window goes before the next look is applied, so that each pass builds its screen
        // from the start under its own theme.
        window.reset();
    }
    // The theme belongs to the application, not to this fixture; it is put back so that later
    // tests do not run in the last look of the loop.
    applyDisplayTheme(ResolvedDisplay::night);
}

// The read mark is followed by its stamp through four events: opening the chat sets it, a blank
// text and an own message leave it, and a message from someone else renews it.
TEST_F(CommsScreenTest, TheComposerCutsLongTextsSendsNothingBlankAndMarksReadOncePerNewMessage)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("pilot")});
    s.person(QStringLiteral("u-pia"), QStringLiteral("Pia"), {QStringLiteral("pilot")});
    s.repo->setUser(QStringLiteral("u-me"));
    const QString chat = ChatIds::direct(QStringLiteral("u-me"), QStringLiteral("u-pia"));
    const QString mine = ChatIds::direct(QStringLiteral("u-me"), QStringLiteral("u-zoe"));
    s.message(mine, QStringLiteral("u-me"), QStringLiteral("Only me"), 40);
    s.message(chat, QStringLiteral("u-pia"), QStringLiteral("Hello"), 30);
    // The chat view stands alone in a plain window here, without the list and its screen, so the
    // marks can come from this view and nothing else.
    window = UiTest::shownWindow(600, 600);
    auto* layout = new QVBoxLayout(window.get());
    auto* own = new ChatView(*s.repo, mine, std::nullopt);
    layout->addWidget(own);
    UiTest::pump();
    EXPECT_FALSE(CommsLookups::chatReadAt(*s.repo, QStringLiteral("u-me"), mine)) << "only own messages: nothing to mark";
    // Deleted before the second view is made, so that a single chat view listens to the store
    // during the rest of the test.
    delete own;

    auto* view = new ChatView(*s.repo, chat, std::nullopt);
    layout->addWidget(view);
    UiTest::pump();
    ASSERT_TRUE(CommsLookups::chatReadAt(*s.repo, QStringLiteral("u-me"), chat));
    // The field's stamp is kept, not its value: the stamp tells whether the mark was written
    // again, which is the point of "once per new message".
    const QString firstStamp = s.repo->get(ChatRead::idFor(QStringLiteral("u-me")))->field(ChatRead::key(chat))->t;

    view->composer()->setPlainText(QStringLiteral("   "));
    view->send();
    EXPECT_EQ(view->composer()->toPlainText(), QStringLiteral("   ")) << "nothing sent, the composer as it was";
    // One message is expected, Pia's "Hello"; the three blanks added none.
    EXPECT_EQ(CommsLookups::messagesOf(*s.repo, chat, QStringLiteral("u-me")).size(), 2 - 1);

    // One character more than the limit of 4000. The surplus is cut off and the rest is sent,
    // instead of the whole text being refused.
    view->composer()->setPlainText(QString(4001, u'x'));
    view->send();
    UiTest::pump();
    const QList<ChatMessage> messages = CommsLookups::messagesOf(*s.repo, chat, QStringLiteral("u-me"));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.back().text().size(), 4000);
    EXPECT_EQ(s.repo->get(ChatRead::idFor(QStringLiteral("u-me")))->field(ChatRead::key(chat))->t, firstStamp)
        << "an own message marks nothing";

    // A pair of UTF-16 units is never split.
    const QString longWithEmoji = QString(3999, u'y') + QString::fromUtf8("\xF0\x9F\x9A\x81");
    // The last character takes two UTF-16 units, so the text has 3999 + 2 = 4001. A cut at 4000
    // would leave half of the pair behind, so the whole character goes and 3999 remain.
    EXPECT_EQ(ChatView::cutText(longWithEmoji).size(), 3999);

    // The clock and the message move together: the store stands at 10:01, and at(-1) is 10:01 as
    // well.
    s.now += 60'000;
    s.message(chat, QStringLiteral("u-pia"), QStringLiteral("And now?"), -1);
    UiTest::pump();
    EXPECT_NE(s.repo->get(ChatRead::idFor(QStringLiteral("u-me")))->field(ChatRead::key(chat))->t, firstStamp)
        << "a new message from someone else: a new mark";
}

// One own message in the company chat and one in a direct chat are taken from waiting, to
// acknowledged, to read. Then come the states without a tick: refused, removed, a call and a voice
// message.
TEST_F(CommsScreenTest, OwnBubblesShowSendingDeliveredAndReadByTheReaders)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("secretary")});
    for (const char* id : {"u-a", "u-b", "u-c"}) s.person(QString::fromLatin1(id), QString::fromLatin1(id), {QStringLiteral("pilot")});
    s.repo->setUser(QStringLiteral("u-me"));
    const QString group = ChatIds::company;
    const QString direct = ChatIds::direct(QStringLiteral("u-a"), QStringLiteral("u-me"));
    const QString inGroup = s.message(group, QStringLiteral("u-me"), QStringLiteral("To all"), 30);
    const QString inDirect = s.message(direct, QStringLiteral("u-me"), QStringLiteral("To you"), 30);

    // Builds a new bubble for each question, so the answer comes from the store as it is at that
    // moment and not from a bubble that would first have to notice the change. An absent count
    // label is returned as an empty string.
    const auto tickOf = [&](const QString& id) {
        ChatBubble bubble(*s.repo, *CommsLookups::chatMessage(*s.repo, id), true, false, std::nullopt, kCommsNow);
        auto* tick = maybe<QToolButton>(QStringLiteral("bubble-read"), &bubble);
        auto* count = maybe<QLabel>(QStringLiteral("bubble-read-count"), &bubble);
        return std::pair(tick->accessibleName(), count ? count->text() : QString());
    };
    EXPECT_EQ(tickOf(inGroup), std::pair(QStringLiteral("Sending"), QString()));
    s.acknowledgeAll();
    EXPECT_EQ(tickOf(inGroup), std::pair(QStringLiteral("Delivered"), QString()));
    // The marks say 09:59 and the messages 09:30, so both count as read. The same three people
    // mark both chats, yet the number shows in the group alone.
    for (const char* id : {"u-a", "u-b", "u-c"})
        s.repo->patch(ChatRead::recordType, ChatRead::idFor(QString::fromLatin1(id)),
                      FieldChanges{}.set(ChatRead::key(group), at(1)).set(ChatRead::key(direct), at(1)));
    s.acknowledgeAll();
    EXPECT_EQ(tickOf(inGroup), std::pair(QStringLiteral("Read"), QStringLiteral("Read by 3")));
    EXPECT_EQ(tickOf(inDirect), std::pair(QStringLiteral("Read"), QString())) << "a direct chat counts no readers";

    // A message the server refused never shows a tick: it says so, with the server's reason.
    const QString refused = s.message(direct, QStringLiteral("u-me"), QStringLiteral("Sent under another sign-in"), 20);
    SyncApplication answer;
    // The outbox was emptied just before this message was written, so its first entry is this
    // message's patch. The answer pairs that patch with the server's reason.
    answer.refused = {{s.repo->pendingPatches().front(), QStringLiteral("chatId is not authored by the signed-in user")}};
    s.repo->applySync(std::move(answer));
    // A refusal also takes the patch out of the outbox. The bubble therefore cannot tell a refused
    // message from a delivered one by the outbox alone and has to know of the refusal itself.
    ASSERT_FALSE(s.repo->hasPending(refused));
    ChatBubble refusedBubble(*s.repo, *CommsLookups::chatMessage(*s.repo, refused), true, false, std::nullopt, kCommsNow);
    EXPECT_EQ(maybe(QStringLiteral("bubble-read"), &refusedBubble), nullptr) << "neither sending nor delivered";
    auto* mark = maybe<QToolButton>(QStringLiteral("bubble-refused"), &refusedBubble);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->accessibleName(), QStringLiteral("Not delivered"));
    EXPECT_EQ(mark->toolTip(), QStringLiteral("Not delivered: chatId is not authored by the signed-in user"));

    // Removed messages and calls have no options; a removed one shows no read state.
    const QString call = s.message(group, QStringLiteral("u-a"), QString(), 5, FieldChanges{}.set(QStringLiteral("kind"), QStringLiteral("call")));
    // Removing a message sets a flag on its record. The record stays, which is why the bubble can
    // still be built and shows "Message removed" in place of the text.
    s.repo->patch(ChatMessage::recordType, inGroup, {{"_deleted", true}});
    ChatBubble removed(*s.repo, *CommsLookups::chatMessage(*s.repo, inGroup), true, false, std::nullopt, kCommsNow);
    EXPECT_EQ(maybe(QStringLiteral("bubble-options"), &removed), nullptr);
    EXPECT_EQ(maybe(QStringLiteral("bubble-read"), &removed), nullptr);
    EXPECT_EQ(maybe<QLabel>(QStringLiteral("bubble-content"), &removed)->text(), QStringLiteral("Message removed"));
    ChatBubble callBubble(*s.repo, *CommsLookups::chatMessage(*s.repo, call), false, true, std::nullopt, kCommsNow);
    EXPECT_EQ(maybe(QStringLiteral("bubble-options"), &callBubble), nullptr);
    // Without the player hook a voice message is a line of text.
    const QString voice = s.message(group, QStringLiteral("u-a"), QString(), 4,
                                    FieldChanges{}.set(QStringLiteral("kind"), QStringLiteral("voice")).set(QStringLiteral("voiceMs"), Json(7000)));
    // The 7000 ms of the message are shown as minutes and seconds, 0:07.
    ChatBubble voiceBubble(*s.repo, *CommsLookups::chatMessage(*s.repo, voice), false, true, std::nullopt, kCommsNow);
    EXPECT_EQ(maybe<QLabel>(QStringLiteral("bubble-content"), &voiceBubble)->text(), QStringLiteral("Voice message 0:07"));
}

// Each message claims to be written for the centre. The claim shows in the first case alone, where
// the signed-in author is the person in "from" and holds a role that may act for a centre;
// otherwise the line falls back to the plain name and that person's own badge.
TEST_F(CommsScreenTest, TheSenderLineTrustsOnlyAStampedAuthorWhoMayActForTheCentre)
{
    s.person(QStringLiteral("u-boss"), QStringLiteral("Bruno"), {QStringLiteral("secretary")});
    s.person(QStringLiteral("u-pia"), QStringLiteral("Pia"), {QStringLiteral("pilot")});
    s.person(QStringLiteral("u-oc"), QStringLiteral("Centre"), {QStringLiteral("coc")}, FieldChanges{}.set(QStringLiteral("cocRegion"), QStringLiteral("all")));
    struct Case {
        const char* name;
        const char* signedIn;
        const char* from;
        QString text;
        std::optional<QString> badge;
    } cases[] = {
        {"a manager for the centre", "u-boss", "u-boss", "Bruno Rossi for Centre Rossi", QStringLiteral("Operation Center")},
        {"a pilot claiming the centre", "u-pia", "u-pia", "Pia Rossi", QStringLiteral("Captain")},
        {"a \"from\" not written by its author", "u-pia", "u-boss", "Bruno Rossi", QStringLiteral("Operations office")},
    };
    for (const Case& c : cases) {
        // The sign-in must change before the message is written, since the fields are stamped with
        // the author signed in at that time. In the third case Pia writes "from: Bruno": the name
        // shown is still Bruno's, but his right to act for the centre does not pass to her text.
        s.repo->setUser(QString::fromLatin1(c.signedIn));
        const QString id = s.message(ChatIds::company, QString::fromLatin1(c.from), QStringLiteral("Go"), 1,
                                     FieldChanges{}.set(QStringLiteral("onBehalfOf"), QStringLiteral("u-oc")));
        const ChatBubbles::SenderLine line =
            ChatBubbles::senderLine(*s.repo, *CommsLookups::chatMessage(*s.repo, id), std::nullopt, kCommsNow);
        EXPECT_EQ(line.text, c.text) << c.name;
        EXPECT_EQ(line.badge, c.badge) << c.name;
    }
}

// The first argument says whether a server answered. With true or false it decides about the
// server; without a value the sync state does, and offline and error both count as no server.
TEST_F(CommsScreenTest, TheFallbackReasonsAndTheirThresholds)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("coc")}, FieldChanges{}.set(QStringLiteral("cocRegion"), QStringLiteral("all")));
    s.person(QStringLiteral("u-oc"), QStringLiteral("Centre"), {QStringLiteral("coc")});
    s.repo->setUser(QStringLiteral("u-me"));
    // Empties the outbox of the fixture's own records, so that the messages written later are the
    // ones waiting.
    s.acknowledgeAll();
    using FallbackSignal::reasonOf;
    EXPECT_EQ(reasonOf(std::nullopt, SyncState::offline, *s.repo, {}), FallbackSignal::serverReason);
    EXPECT_EQ(reasonOf(std::nullopt, SyncState::error, *s.repo, {}), FallbackSignal::serverReason);
    EXPECT_EQ(reasonOf(std::nullopt, SyncState::idle, *s.repo, {}), std::nullopt);
    EXPECT_EQ(reasonOf(false, SyncState::idle, *s.repo, {}), FallbackSignal::serverReason);
    EXPECT_EQ(reasonOf(true, SyncState::error, *s.repo, {}), std::nullopt) << "a server answered: the state is not asked";

    // An own message waiting in the outbox: more than 60 s gives the reason.
    s.message(ChatIds::company, QStringLiteral("u-me"), QStringLiteral("Anyone?"), 0);
    // A second message waits too and is ten minutes old, but it is from somebody else. If it
    // counted, the check at 60 s would already give a reason.
    s.message(ChatIds::company, QStringLiteral("u-other"), QStringLiteral("Not mine"), 10);
    s.now += 60'000;
    // Exactly 60,000 ms is still within the limit; the next millisecond passes it.
    EXPECT_EQ(reasonOf(true, SyncState::idle, *s.repo, {}), std::nullopt);
    s.now += 1;
    EXPECT_EQ(reasonOf(true, SyncState::idle, *s.repo, {}), FallbackSignal::messageReason);
    s.acknowledgeAll();
    EXPECT_EQ(reasonOf(true, SyncState::idle, *s.repo, {}), std::nullopt);

    // A mission sent for the centre the user acts for, unread for more than 180 s.
    const JsonObject sheet{{"baseId", "b-1"}, {"type", "Mission"}};
    // The mission was sent at 09:56 and the clock now stands just past 10:01, about five minutes
    // later and well over the 180 s. None of its recipients has read it.
    const QString mission = s.message(QStringLiteral("region:n"), QStringLiteral("u-boss"), QString(), 4,
                                      FieldChanges{}
                                          .set(QStringLiteral("kind"), QStringLiteral("mission"))
                                          .set(QStringLiteral("mission"), Json(sheet))
                                          .set(QStringLiteral("onBehalfOf"), QStringLiteral("u-oc"))
                                          .set(QStringLiteral("recipients"), Json(JsonArray{"u-pia"})));
    // With nothing left in the outbox, the message reason cannot arise and the mission alone
    // decides.
    s.acknowledgeAll();
    EXPECT_EQ(reasonOf(true, SyncState::idle, *s.repo, {}), std::nullopt) << "not the user's own";
    // The same store gives another answer once the centre is named, because the mission was
    // written on that centre's behalf and not by the signed-in user.
    EXPECT_EQ(reasonOf(true, SyncState::idle, *s.repo, QStringLiteral("u-oc")), FallbackSignal::missionReason);
    // Each reader has a field of his own in the mission, named after his id. One recipient's mark
    // is enough to end the reason.
    s.repo->patch(ChatMessage::recordType, mission, {{"read.u-pia", toJson(at(0))}});
    s.acknowledgeAll();
    EXPECT_EQ(reasonOf(true, SyncState::idle, *s.repo, QStringLiteral("u-oc")), std::nullopt) << "read by a recipient";
}

// Walks one run from the open page to its finished record, then edits the list of steps that later
// runs begin with. Both halves use the same store and window.
TEST_F(CommsScreenTest, AFallbackRunRecordsTheStepsTicksAndOutcomeAndTheEditorSavesTheSteps)
{
    // An operation-centre user who also manages people: he runs the fallback and edits its steps.
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("coc"), QStringLiteral("secretary")},
             FieldChanges{}.set(QStringLiteral("cocRegion"), QStringLiteral("all")));
    s.repo->setUser(QStringLiteral("u-me"));
    s.repo->patch(QStringLiteral("base"), QStringLiteral("b-1"), {{"name", toJson(QStringLiteral("Bari"))}, {"phone", toJson(QStringLiteral("+39 080 123"))}});
    QList<QUrl> launched;
    // Takes the place of the system's link handling: the links are collected and reported as
    // opened, so no dialler starts. The lambda refers to a local list and is therefore taken out
    // again before the test ends.
    LinkOpener::set(*s.repo, [&](const QUrl& url) {
        launched << url;
        return true;
    });
    window = UiTest::shownWindow(700, 900);
    auto* layout = new QVBoxLayout(window.get());
    auto* page = new FallbackPage(*s.repo, std::nullopt, FallbackSignal::serverReason);
    layout->addWidget(page);
    UiTest::pump();
    EXPECT_EQ(page->chosenBase(), QStringLiteral("b-1")) << "the only mission base is chosen";
    // The run record comes into being with the first tick, so a page that was merely looked at
    // leaves nothing in the store.
    EXPECT_FALSE(page->runId()) << "nothing written before the first tick";
    click(maybe(QStringLiteral("fallback-dial"), page));
    click(maybe(QStringLiteral("fallback-sms"), page));
    // The number is stored as "+39 080 123"; the spaces are dropped for the link and the plus sign
    // stays.
    EXPECT_EQ(launched, (QList<QUrl>{QUrl(QStringLiteral("tel:+39080123")), QUrl(QStringLiteral("sms:+39080123"))}));

    // The first tick creates the run and fixes its base and steps. From here on the base can no
    // longer be changed, since the record already names it.
    maybe<QCheckBox>(QStringLiteral("fallback-step-base"), page)->click();
    UiTest::pump();
    ASSERT_TRUE(page->runId());
    const SyncRecord* run = s.repo->get(*page->runId());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->str("baseId"), QStringLiteral("b-1"));
    EXPECT_EQ(run->str("startedBy"), QStringLiteral("u-me"));
    EXPECT_EQ(FallbackRun(*run).steps().size(), 8) << "the built-in steps, frozen in the run";
    EXPECT_TRUE(FallbackRun(*run).tickedAt(QStringLiteral("base")));
    EXPECT_FALSE(maybe<QComboBox>(QStringLiteral("fallback-base"), page)->isEnabled()) << "the base is locked from the first tick";
    maybe<QCheckBox>(QStringLiteral("fallback-step-base"), page)->click();
    UiTest::pump();
    // Taking a tick back writes null into the step's field. The field itself remains, so the
    // change can travel to other devices like any other.
    EXPECT_TRUE(s.repo->get(*page->runId())->field(FallbackRun::tickKey(QStringLiteral("base")))->v.is_null());

    maybe<QPlainTextEdit>(QStringLiteral("fallback-outcome"), page)->setPlainText(QStringLiteral("  Captain reached at 10:02  "));
    click(maybe(QStringLiteral("fallback-finish"), page));
    // Read from the store again, so that the checks see the record as it is after the run was
    // finished and not as it was at the first tick.
    run = s.repo->get(*page->runId());
    EXPECT_EQ(run->str("outcome"), QStringLiteral("Captain reached at 10:02"));
    EXPECT_TRUE(FallbackRun(*run).finishedAt());
    // Nothing has been acknowledged, so the line has to say that the run is kept on this device
    // for now.
    EXPECT_TRUE(maybe<QLabel>(QStringLiteral("fallback-finished"), page)->text().endsWith(QStringLiteral(" on this device, sent when the server is back")));
    EXPECT_FALSE(maybe<QCheckBox>(QStringLiteral("fallback-step-base"), page)->isEnabled());
    LinkOpener::set(*s.repo, {});

    // The editor: a blank step is dropped, an added one keeps its eight-digit id; draft off.
    auto* editor = new FallbackEditor(*s.repo);
    layout->addWidget(editor);
    UiTest::pump();
    // Three blanks make the step blank without making its text empty, and the search below depends
    // on that difference.
    maybe<QPlainTextEdit>(QStringLiteral("fallback-text-note"), editor)->setPlainText(QStringLiteral("   "));
    editor->addStep();
    QPlainTextEdit* added = nullptr;
    // The added step is the one field with no characters at all; the blanked note still holds its
    // three spaces and is not mistaken for it.
    for (QPlainTextEdit* t : editor->findChildren<QPlainTextEdit*>())
        if (t->toPlainText().isEmpty()) added = t;
    ASSERT_NE(added, nullptr);
    added->setPlainText(QStringLiteral("Tell the duty manager"));
    maybe<QAbstractButton>(QStringLiteral("fallback-draft-switch"), editor)->setChecked(false);
    editor->save();
    const FallbackChecklist saved = FallbackLookups::fallbackChecklist(*s.repo);
    // Eight built-in steps, less the blank one, plus the added one: 8 - 1 + 1 = 8. The count alone
    // would not show the exchange, so the first and the last step are checked as well.
    ASSERT_EQ(saved.steps().size(), 8);
    EXPECT_EQ(saved.steps().front().id, QStringLiteral("base"));
    EXPECT_EQ(saved.steps().back().text, QStringLiteral("Tell the duty manager"));
    EXPECT_EQ(saved.steps().back().id.size(), 8);
    EXPECT_FALSE(saved.draft());
}

// Covers two uses of frequencies: those grouped around a position, from bases and aerodromes, and
// the company's own ordered list with its dialog.
TEST_F(CommsScreenTest, FrequencyClustersDistancesAndTheCompanyList)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("secretary")});
    s.repo->setUser(QStringLiteral("u-me"));
    const GeoPoint centre{46.0, 11.0};
    // Gives a point a chosen number of metres north of the centre: the distance divided by the
    // Earth's radius is an angle, turned into degrees. 1000 m is about 0.009 degrees. With the
    // longitude unchanged, the distance back to the centre is the same number of metres.
    const auto north = [&](double m) { return GeoPoint{centre.lat + m / 6371008.8 * 180.0 / M_PI, centre.lon}; };
    s.repo->patch(QStringLiteral("base"), QStringLiteral("b-1"), {{"name", toJson(QStringLiteral("Trento"))}, {"icaos", JsonArray{"LIDT"}},
                                                                 {"lat", north(999).lat}, {"lon", centre.lon}});
    // A tenth of a metre inside the 50 km limit, and without an ICAO code, so it cannot join an
    // aerodrome and must form a cluster of its own.
    s.repo->patch(QStringLiteral("base"), QStringLiteral("b-2"), {{"name", toJson(QStringLiteral("Edge"))}, {"lat", north(49'999.9).lat}, {"lon", centre.lon}});
    s.repo->patch(QStringLiteral("base"), QStringLiteral("b-3"), {{"name", toJson(QStringLiteral("Far"))}, {"icaos", JsonArray{"LIPB"}},
                                                                 {"lat", north(50'200).lat}, {"lon", centre.lon}});
    // The three frequencies have the same name and figure and differ in their base, so what
    // appears in the result depends on the base's place alone.
    for (const auto& [id, base] : {std::pair{"frequency:1", "b-1"}, std::pair{"frequency:2", "b-2"}, std::pair{"frequency:3", "b-3"}})
        s.repo->patch(QStringLiteral("frequency"), QString::fromLatin1(id),
                      {{"name", toJson(QStringLiteral("Base ops"))}, {"mhz", toJson(QStringLiteral("130.000"))}, {"baseId", toJson(QString::fromLatin1(base))}});
    JsonArray airports;
    // The figure is a number here and text in the store's own records. The clusters show both with
    // three decimals, 122.1 as "122.100".
    airports.push_back(JsonObject{{"ident", "LIDT"}, {"icao", "LIDT"}, {"name", "Trento Mattarello"}, {"lat", north(1500).lat}, {"lon", centre.lon},
                                  {"freqs", JsonArray{JsonObject{{"type", "TWR"}, {"description", "Tower"}, {"mhz", 122.1}}}}});
    const AeroData aero = AeroData::fromJson(JsonObject{{"airports", airports}});
    const QList<FrequencyCluster> clusters = FrequencyClusters::around(*s.repo, aero, centre);
    ASSERT_EQ(clusters.size(), 2) << "the base beyond 50 km is out even with a matching ICAO code";
    EXPECT_EQ(clusters[0].code, QStringLiteral("LIDT"));
    EXPECT_EQ(clusters[0].name, QStringLiteral("Trento Mattarello")) << "the base joins the aerodrome's card";
    // The aerodrome's tower comes first and the base's frequency after it, in one card, because
    // base and aerodrome share the code LIDT.
    ASSERT_EQ(clusters[0].rows.size(), 2);
    EXPECT_EQ(clusters[0].rows[0].mhz, QStringLiteral("122.100"));
    EXPECT_EQ(clusters[0].rows[1].label, QStringLiteral("Base ops"));
    EXPECT_EQ(clusters[1].code, QStringLiteral("Base"));
    // Below a kilometre no figure is given; above it the distance is rounded to whole kilometres,
    // so 1500 m reads "2 km" and 49,999.9 m "50 km".
    const std::pair<double, const char*> distances[] = {{999, "<1 km"}, {1500, "2 km"}, {49'999.9, "50 km"}};
    for (const auto& [m, text] : distances) EXPECT_EQ(FrequencyClusters::distanceText(m), QString::fromLatin1(text)) << m;

    // A new company-wide frequency goes last; moving the first to the end renumbers them.
    for (const char* name : {"A", "B", "C"})
        s.repo->patch(QStringLiteral("frequency"), QStringLiteral("frequency:") + QString::fromLatin1(name),
                      {{"name", toJson(QString::fromLatin1(name))}, {"mhz", toJson(QStringLiteral("122.825"))},
                       {"order", static_cast<std::int64_t>(name[0] - 'A')}});
    auto* view = show(new FrequenciesView(*s.repo), 700, 900);
    // The second number is the place after the move: the first of three entries goes to index 2,
    // which turns A, B, C into B, C, A. The frequencies tied to a base are not part of this list.
    view->move(0, 2);
    QStringList order;
    for (const CompanyFrequency& f : FrequencyLookups::frequencies(*s.repo)) order << f.name();
    EXPECT_EQ(order, (QStringList{"B", "C", "A"}));
    // Starts the dialog's coroutine, which waits for the person's answer while the test goes on.
    // No frequency is passed, so it makes a new one, and the click on the action button below lets
    // it finish.
    auto task = editFrequency(window.get(), *s.repo, std::nullopt);
    UiTest::pump();
    auto* dialog = window->findChild<AskDialog*>(QStringLiteral("frequency-dialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("frequency-name"))->setText(QStringLiteral(" Company VHF "));
    // Two figures out of range and one with four decimals. Each has to block the button and show
    // the error, so nothing can be saved that the list could not display.
    for (const char* bad : {"0.5", "1000", "121.5000"}) {
        dialog->findChild<QLineEdit*>(QStringLiteral("frequency-mhz"))->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(dialog->actionButton()->isEnabled()) << bad;
        EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("frequency-error"))->isHidden()) << bad;
    }
    // A decimal comma and a written unit are accepted, and the stored form is the normal one,
    // "121.500".
    dialog->findChild<QLineEdit*>(QStringLiteral("frequency-mhz"))->setText(QStringLiteral("121,5 MHz"));
    ASSERT_TRUE(dialog->actionButton()->isEnabled());
    dialog->actionButton()->click();
    UiTest::pump();
    const QList<CompanyFrequency> company = FrequencyLookups::frequencies(*s.repo);
    ASSERT_EQ(company.size(), 4);
    EXPECT_EQ(company.back().name(), QStringLiteral("Company VHF"));
    EXPECT_EQ(company.back().mhz(), QStringLiteral("121.500"));
    // The three existing entries are numbered 0 to 2, so the new one gets 3 and stands last.
    EXPECT_EQ(company.back().order(), 3);
    EXPECT_TRUE(company.back().baseId().isEmpty());
}

// Uses the page apart from the comms screen, so the chosen chat is seen through its signal and the
// join through the record it writes.
TEST_F(CommsScreenTest, TheNewChatPageJoinsABaseChatForADayAndNeverListsCentresAmongPeople)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("pilot")});
    s.person(QStringLiteral("u-pia"), QStringLiteral("Pia"), {QStringLiteral("pilot")});
    // The centre is a pilot too, and its region has no record. The first would place it among the
    // people if roles alone decided; the second is why its tile says "Region -".
    s.person(QStringLiteral("u-oc"), QStringLiteral("Centre"), {QStringLiteral("coc"), QStringLiteral("pilot")},
             FieldChanges{}.set(QStringLiteral("cocRegion"), QStringLiteral("region:none")));
    s.repo->patch(QStringLiteral("base"), QStringLiteral("b-1"), {{"name", toJson(QStringLiteral("Bari"))}});
    s.repo->setUser(QStringLiteral("u-me"));
    auto* page = show(new NewChatPage(*s.repo, std::nullopt), 700, 900);
    EXPECT_EQ(maybe(QStringLiteral("new-chat-person-u-me"), page), nullptr) << "the page's person is never listed";
    EXPECT_EQ(maybe(QStringLiteral("new-chat-person-u-oc"), page), nullptr) << "a centre is no person of the groups";
    EXPECT_NE(maybe(QStringLiteral("new-chat-centre-u-oc"), page), nullptr);
    EXPECT_EQ(maybe<QLabel>(QStringLiteral("tile-subtitle"), maybe(QStringLiteral("new-chat-centre-u-oc"), page))->text(), QStringLiteral("Region -"));
    // The blanks around the text and the small first letter must not matter: "capt" is found in
    // "Captain", the label of Pia's role. Her name contains no part of it.
    page->search()->setText(QStringLiteral("  capt "));
    UiTest::pump();
    EXPECT_NE(maybe(QStringLiteral("new-chat-person-u-pia"), page), nullptr) << "part of a role's label finds its holders";
    EXPECT_EQ(maybe(QStringLiteral("new-chat-person-u-oc"), page), nullptr);
    // The search is cleared before the next step, so that the full page with its join buttons is
    // back.
    page->search()->setText(QString());
    UiTest::pump();

    std::optional<QString> chosen;
    QObject::connect(page, &NewChatPage::chosen, [&](const QString& id) { chosen = id; });
    // One click does two things: it writes the join into the store and reports the chat to whoever
    // opened the page.
    click(maybe(QStringLiteral("new-chat-join-b-1"), page));
    EXPECT_EQ(chosen, QStringLiteral("base:b-1"));
    // The join is kept in the user's own read record as the time it ends, 24 hours after the
    // store's clock: 10:00 on the next day.
    EXPECT_EQ(s.repo->get(ChatRead::idFor(QStringLiteral("u-me")))->str(ChatRead::joinKey(QStringLiteral("base:b-1"))),
              commsTimeText(kCommsNow.addSecs(24 * 3600)));

    // On a wide window the search field keeps to the lists' 900 column, centred.
    auto* wide = show(new NewChatPage(*s.repo, std::nullopt), 1400, 900);
    // Measured in a window wider than the column, since in a narrower one the field could not
    // reach 900.
    const QLineEdit* field = wide->search();
    EXPECT_EQ(field->width(), 900);
    // One pixel of difference is allowed, as the centre of a width in whole pixels can be rounded
    // either way.
    EXPECT_LE(std::abs(field->mapTo(wide, field->rect().center()).x() - wide->width() / 2), 1);
}

// The centre's region holds the base b-1 alone, so b-2 is a chat it has no standing place in. The
// test follows the join from the new-chat page through the list and the composer until it runs
// out.
TEST_F(CommsScreenTest, ARegionalCentreThatJoinsABaseChatFindsItInTheListAndWritesToTheCrew)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("coc")},
             FieldChanges{}.set(QStringLiteral("cocRegion"), QStringLiteral("region:n")));
    s.repo->patch(QStringLiteral("base"), QStringLiteral("b-1"), {{"name", toJson(QStringLiteral("North"))}});
    s.repo->patch(QStringLiteral("base"), QStringLiteral("b-2"), {{"name", toJson(QStringLiteral("South"))}});
    s.repo->patch(QStringLiteral("region"), QStringLiteral("region:n"), {{"name", toJson(QStringLiteral("North"))}, {"baseIds", JsonArray{"b-1"}}});
    s.repo->setUser(QStringLiteral("u-me"));
    CommsScreen* screen = open(900);
    EXPECT_FALSE(listOrder(screen).contains(QStringLiteral("base:b-2")));

    click(maybe(QStringLiteral("comms-new-chat"), screen));
    ASSERT_EQ(stack->depth(), 2);
    click(maybe(QStringLiteral("new-chat-join-b-2"), stack->top()));
    // Choosing a chat takes the new-chat page off the stack. The window is wide, so the chat then
    // opens beside the list and no second page follows.
    ASSERT_EQ(stack->depth(), 1);
    EXPECT_EQ(screen->selectedChatId(), QStringLiteral("base:b-2"));
    EXPECT_TRUE(listOrder(screen).contains(QStringLiteral("base:b-2"))) << "a joined base chat is among the chats";
    auto* view = screen->findChild<ChatView*>();
    ASSERT_NE(view, nullptr);
    // The end of the join is shown in local time to the minute, one day after the clock of the
    // test.
    EXPECT_TRUE(maybe<QLabel>(QStringLiteral("chat-subtitle"), view)->text().endsWith(
        QStringLiteral(". You joined until ") + toLocal(kCommsNow.addSecs(24 * 3600)).toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    ASSERT_TRUE(maybe(QStringLiteral("chat-composer"), view)->isVisible()) << "the centre can write to the crew";
    view->composer()->setPlainText(QStringLiteral("Call the centre"));
    view->send();
    const QList<ChatMessage> sent = CommsLookups::messagesOf(*s.repo, QStringLiteral("base:b-2"), QStringLiteral("u-me"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.front().text(), QStringLiteral("Call the centre"));

    // The join ends by itself a day later: the chat leaves the list and the composer goes.
    s.now += 24 * 3600 * 1000;
    // Moving the clock notifies nobody, so a message in another chat gives the screen a change to
    // build its list on. It is dated 24 hours on, like the clock. The join ends at exactly that
    // time, so the chat is gone without a further second passing.
    s.message(ChatIds::company, QStringLiteral("u-pia"), QStringLiteral("A day later"), -24 * 60);
    UiTest::pump();
    EXPECT_FALSE(listOrder(screen).contains(QStringLiteral("base:b-2")));
}

// A centre's comms screen lists the open pre-alerts of the bases it sends missions to, newest
// first, each with its base; one ends by itself when a mission for its base is sent.
TEST_F(CommsScreenTest, ACentreListsTheOpenPreAlertsOfItsBasesUntilTheirMissionsAreSent)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("coc")},
             FieldChanges{}.set(QStringLiteral("cocRegion"), QStringLiteral("region:n")));
    s.repo->patch(QStringLiteral("base"), QStringLiteral("b-1"), {{"name", toJson(QStringLiteral("North"))}});
    s.repo->patch(QStringLiteral("base"), QStringLiteral("b-2"), {{"name", toJson(QStringLiteral("South"))}});
    s.repo->patch(QStringLiteral("region"), QStringLiteral("region:n"), {{"name", toJson(QStringLiteral("North"))}, {"baseIds", JsonArray{"b-1"}}});
    // Writes a pre-alert with its base, a place named after the id and its time. The place makes
    // the tile's text tell which record it shows.
    const auto preAlert = [&](const char* id, const char* base, qint64 minutesBefore, FieldChanges more = {}) {
        more.set(QStringLiteral("baseId"), QString::fromLatin1(base));
        more.set(QStringLiteral("place"), QStringLiteral("Hut ") + QString::fromLatin1(id));
        more.set(QStringLiteral("createdAt"), at(minutesBefore));
        more.set(QStringLiteral("createdBy"), QStringLiteral("u-me"));
        s.repo->patch(QStringLiteral("preMission"), QStringLiteral("preMission:") + QString::fromLatin1(id), more);
    };
    // Two of the four belong on the card. "elsewhere" is for a base outside the centre's region,
    // and "closed" carries a closing time; each of them differs from the listed ones in that
    // single respect.
    preAlert("older", "b-1", 30);
    preAlert("newer", "b-1", 5);
    preAlert("elsewhere", "b-2", 10);
    preAlert("closed", "b-1", 8, FieldChanges{}.set(QStringLiteral("closedAt"), at(2)));
    s.repo->setUser(QStringLiteral("u-me"));
    CommsScreen* screen = open(900);
    QWidget* card = maybe(QStringLiteral("oc-pre-missions"), screen);
    ASSERT_NE(card, nullptr) << "the open pre-alerts are on none of the centre's screens";
    QStringList listed;
    QList<QWidget*> tiles;
    for (QWidget* w : card->findChildren<QWidget*>())
        if (w->objectName().startsWith(QStringLiteral("pre-mission-preMission:"))) tiles << w;
    // Sorted by height on the card, for the object tree says nothing certain about the order on
    // screen.
    std::sort(tiles.begin(), tiles.end(), [card](QWidget* a, QWidget* b) { return a->mapTo(card, QPoint()).y() < b->mapTo(card, QPoint()).y(); });
    for (QWidget* w : tiles) listed << w->objectName().mid(int(qstrlen("pre-mission-preMission:")));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("newer"), QStringLiteral("older")}));
    // The search returns the first label of that name, which is the newest pre-alert's; its first
    // line is the base, the second the place.
    EXPECT_TRUE(maybe<QLabel>(QStringLiteral("pre-mission-lines"), card)->text().startsWith(QStringLiteral("Base North\nHut newer")));

    // The mission for the base arrives: both end without a record changing; the card goes.
    s.message(QStringLiteral("region:n"), QStringLiteral("u-me"), QString(), 1,
              FieldChanges{}.set(QStringLiteral("kind"), QStringLiteral("mission"))
                  .set(QStringLiteral("mission"), JsonObject{{"baseId", "b-1"}, {"type", "Cardiac"}}));
    // The mission is dated 09:59, after both pre-alerts of 09:30 and 09:55, so it ends both at
    // once. With none left, the card is absent and not merely empty.
    UiTest::pump();
    EXPECT_EQ(maybe(QStringLiteral("oc-pre-missions"), screen), nullptr);
}

// Sends three kinds of message through the same call and checks two results each time: the
// sentence for the person and what the target chat then holds.
TEST_F(CommsScreenTest, ForwardingCopiesByKindAndSaysWhatHappened)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("pilot")});
    s.person(QStringLiteral("u-pia"), QStringLiteral("Pia"), {QStringLiteral("pilot")});
    s.repo->setUser(QStringLiteral("u-me"));
    const QString from = ChatIds::direct(QStringLiteral("u-me"), QStringLiteral("u-zoe"));
    const QString to = ChatIds::direct(QStringLiteral("u-me"), QStringLiteral("u-pia"));
    s.message(to, QStringLiteral("u-pia"), QStringLiteral("Hello"), 50);
    const Person me = *Lookups::person(*s.repo, QStringLiteral("u-me"));
    // A plain chat as target: its id, the name the report uses, and no base, which would be set
    // for passing a mission on.
    const ForwardTarget target{to, QStringLiteral("Pia Rossi"), std::nullopt};
    struct Case {
        const char* name;
        FieldChanges fields;
        const char* report;
        QString text;
    } cases[] = {
        {"a text", FieldChanges{}, "Forwarded to Pia Rossi", QStringLiteral("Forwarded: Hi")},
        {"a photo with its caption", FieldChanges{}.set(QStringLiteral("kind"), QStringLiteral("image")).set(QStringLiteral("image"), QString(64, u'a')),
         "Forwarded to Pia Rossi", QStringLiteral("Hi")},
        {"a call", FieldChanges{}.set(QStringLiteral("kind"), QStringLiteral("call")), "This message cannot be forwarded", QString()},
    };
    for (const Case& c : cases) {
        s.now += 1000;
        const QString id = s.message(from, QStringLiteral("u-zoe"), QStringLiteral("Hi"), 10, c.fields);
        // Counted anew for each case, because the copies of the earlier cases stay in the target
        // chat.
        const int before = static_cast<int>(CommsLookups::messagesOf(*s.repo, to, QStringLiteral("u-me")).size());
        EXPECT_EQ(ChatForward::send(*s.repo, me, *CommsLookups::chatMessage(*s.repo, id), target, kCommsNow), QString::fromLatin1(c.report)) << c.name;
        const QList<ChatMessage> after = CommsLookups::messagesOf(*s.repo, to, QStringLiteral("u-me"));
        if (c.text.isNull()) {
            EXPECT_EQ(after.size(), before) << c.name;
            continue;
        }
        ASSERT_EQ(after.size(), before + 1) << c.name;
        // The newest message of the target chat is the copy, since the fixture's "Hello" there is
        // 50 minutes old.
        EXPECT_EQ(after.back().text(), c.text) << c.name;
        EXPECT_FALSE(after.back().onBehalfOf()) << c.name;
    }
    // The company chat a pilot reads but may not write in is never a target.
    const ChatMessage hello = CommsLookups::messagesOf(*s.repo, to, QStringLiteral("u-me")).front();
    // The targets are worked out for a message in Pia's chat, so that chat has to be left out as
    // well: a message is not forwarded to where it already is.
    QStringList targets;
    for (const ForwardTarget& t : ChatForward::targets(*s.repo, me, hello, kCommsNow)) targets << t.chatId;
    EXPECT_FALSE(targets.contains(ChatIds::company));
    EXPECT_FALSE(targets.contains(to)) << "not its own chat";
    EXPECT_EQ(crewLabel(*s.repo, QStringLiteral("u-pia"), std::nullopt, kCommsNow), QStringLiteral("Captain"));
    // A person without a user record has no label at all, instead of an empty or invented one.
    EXPECT_FALSE(crewLabel(*s.repo, QStringLiteral("u-nobody"), std::nullopt, kCommsNow));
}

// The sound and the notification are followed together. The same messages trigger both, but the
// pause of three seconds holds back the sound alone, so the two counts drift apart on purpose.
TEST_F(CommsScreenTest, TheChatSoundPlaysOnceForNewMessagesOfOthersAndNotAgainWithinThreeSeconds)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("pilot")});
    s.person(QStringLiteral("u-pia"), QStringLiteral("Pia"), {QStringLiteral("pilot")});
    s.repo->setUser(QStringLiteral("u-me"));
    const QString chat = ChatIds::direct(QStringLiteral("u-me"), QStringLiteral("u-pia"));
    // Written before the sound object exists, so it belongs to what was known at the start and
    // stays silent even when it is edited later.
    const QString knownId = s.message(chat, QStringLiteral("u-pia"), QStringLiteral("Known before"), 0);
    int played = 0;
    ChatSound sound(*s.repo, [&] { ++played; });
    // The desktop's notification hears of the same messages, one per batch, also within the 3 s.
    QStringList notices;
    sound.setNotice([&](const QString& chatId, const QString& from, const QString& text) {
        EXPECT_EQ(chatId, chat) << "the notification opens the chat";
        notices << from + u':' + text;
    });
    // The first change heard is to a message the store held at the start.
    s.repo->patch(ChatMessage::recordType, knownId, FieldChanges{}.set(QStringLiteral("text"), QStringLiteral("Known, edited")));
    // Ends the batch: the changes made since the last pump reach the listeners together, so where
    // a test pumps decides what counts as one arrival.
    UiTest::pump();
    // Each message gets its own pump and so its own batch. Messages that should arrive together
    // are written directly instead.
    const auto arrive = [&](const char* from, qint64 minutesBefore, FieldChanges more = {}) {
        s.message(chat, QString::fromLatin1(from), QStringLiteral("x"), minutesBefore, more);
        UiTest::pump();
    };
    // Five arrivals, each with one reason to stay silent: the user's own, three minutes old, a
    // mission, already removed, and one in a chat between two other people. A sound at the end
    // would mean that one of the reasons was not kept.
    arrive("u-me", 0);
    arrive("u-pia", 3); // older than two minutes
    arrive("u-pia", 0, FieldChanges{}.set(QStringLiteral("kind"), QStringLiteral("mission")));
    arrive("u-pia", 0, FieldChanges{}.set(QStringLiteral("_deleted"), Json(true)));
    s.message(ChatIds::direct(QStringLiteral("u-pia"), QStringLiteral("u-zoe")), QStringLiteral("u-pia"), QStringLiteral("x"), 0);
    UiTest::pump();
    EXPECT_EQ(played, 0) << "known, own, old, mission, removed or not received";
    EXPECT_TRUE(notices.isEmpty());
    // Two messages before a single pump form one batch, which gives one sound and one notice.
    s.message(chat, QStringLiteral("u-pia"), QStringLiteral("a"), 0);
    s.message(chat, QStringLiteral("u-pia"), QStringLiteral("b"), 0);
    UiTest::pump();
    EXPECT_EQ(played, 1) << "one sound for a batch";
    // Exactly 3000 ms after the sound still counts as within the pause. One millisecond more ends
    // it, and as the silent message did not restart the pause, the next one sounds.
    s.now += 3000;
    arrive("u-pia", 0);
    EXPECT_EQ(played, 1) << "within 3 s of the last sound";
    s.now += 1;
    arrive("u-pia", 0);
    EXPECT_EQ(played, 2);
    // One notice for the batch of two, one for the message whose sound was held back, one for the
    // last. Which of the two in the batch is named is left open.
    ASSERT_EQ(notices.size(), 3);
    EXPECT_TRUE(notices.first() == QStringLiteral("Pia Rossi:a") || notices.first() == QStringLiteral("Pia Rossi:b"))
        << qPrintable(notices.first()) << ": one of the batch, with the sender's name";
    EXPECT_EQ(notices.last(), QStringLiteral("Pia Rossi:x"));

    // A notice naming more records than the store holds messages, as a synchronisation's does.
    s.now += 3001;
    // Twenty new people and one message go out in one notice of 21 records, while the store holds
    // 11 messages. The new one must be found whichever of the two the search goes through.
    for (int i = 0; i < 20; ++i) s.person(QStringLiteral("u-new%1").arg(i), QStringLiteral("New"), {QStringLiteral("pilot")});
    s.message(chat, QStringLiteral("u-pia"), QStringLiteral("among many"), 0);
    UiTest::pump();
    EXPECT_EQ(played, 3);
    EXPECT_EQ(notices.last(), QStringLiteral("Pia Rossi:among many"));

    // Messages a synchronisation brings are held packed: an old one is passed over and stays
    // so, a recent one sounds.
    s.now += 3001;
    // Builds a message the way a synchronisation delivers it: as a whole record whose fields carry
    // their own stamp and author, without passing through the local outbox.
    const auto fromServer = [&](const QString& id, qint64 minutesBefore) {
        SyncRecord record(id, ChatMessage::recordType, 0);
        const std::pair<QString, QString> fields[] = {{QStringLiteral("chatId"), chat},
                                                      {QStringLiteral("kind"), QStringLiteral("text")},
                                                      {QStringLiteral("from"), QStringLiteral("u-pia")},
                                                      {QStringLiteral("at"), at(minutesBefore)},
                                                      {QStringLiteral("text"), QStringLiteral("from the server")}};
        for (const auto& [key, value] : fields)
            record.setField(key, FieldValue{toJson(value), QStringLiteral("00000lvmtqo00-00000-test"), QStringLiteral("u-pia")});
        return record;
    };
    SyncApplication answer;
    // One is 30 minutes old, past the limit of two, and the other a few seconds. Both come in one
    // answer, so the old one must be skipped without silencing the recent one.
    answer.records = {fromServer(QStringLiteral("chatMessage:old"), 30), fromServer(QStringLiteral("chatMessage:new"), 0)};
    s.repo->applySync(std::move(answer));
    UiTest::pump();
    EXPECT_EQ(played, 4);
    EXPECT_EQ(notices.last(), QStringLiteral("Pia Rossi:from the server"));
    ASSERT_TRUE(s.repo->get(QStringLiteral("chatMessage:old")));
    // Deciding that the old message is too old must not unpack its fields, which would cost time
    // and memory for each old message that a large synchronisation brings.
    EXPECT_TRUE(s.repo->get(QStringLiteral("chatMessage:old"))->fields().isPacked());
}

namespace {

// Each channel is compared by itself, so a pixel counts when red, green and blue are each within
// the tolerance. A large difference in one is not made up for by the others.
int pixelsNear(const QImage& image, const QColor& colour, int tolerance = 12)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - colour.red()) <= tolerance && std::abs(qGreen(p) - colour.green()) <= tolerance &&
                std::abs(qBlue(p) - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// Gives the colour as it appears in the window's picture. Without a filter layer it is unchanged;
// with one, each channel is scaled by 0.55, so 220 becomes 121.
QColor seenThrough(const QWidget* window, const QColor& colour)
{
    if (!NvisFilter::layerOf(window)) return colour;
    return QColor::fromRgbF(colour.redF() * 0.55f, colour.greenF() * 0.55f, colour.blueF() * 0.55f);
}

} // namespace

// Two pages in three looks make six pictures, each from a window of its own.
TEST_F(CommsScreenTest, TheFallbackPageAndTheFrequenciesInEveryLook)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("coc")}, FieldChanges{}.set(QStringLiteral("cocRegion"), QStringLiteral("all")));
    s.repo->setUser(QStringLiteral("u-me"));
    s.repo->patch(QStringLiteral("base"), QStringLiteral("b-1"), {{"name", toJson(QStringLiteral("Bari"))}});
    s.repo->patch(QStringLiteral("frequency"), QStringLiteral("frequency:1"),
                  {{"name", toJson(QStringLiteral("Company VHF"))}, {"mhz", toJson(QStringLiteral("122.825"))}, {"order", 0}});
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        applyDisplayTheme(look);
        for (const char* which : {"fallback", "frequencies"}) {
            window = UiTest::shownWindow(800, 900);
            auto* layout = new QVBoxLayout(window.get());
            if (QLatin1String(which) == QLatin1String("fallback"))
                layout->addWidget(new FallbackPage(*s.repo, std::nullopt, FallbackSignal::serverReason));
            else
                layout->addWidget(new FrequenciesView(*s.repo));
            UiTest::pump();
            // The red is counted in the picture as the person sees it, with the filter's dimming
            // applied to the expected colour. The card fills a large area and must give more than
            // 5000 pixels; the figures are thin strokes, so more than 150 will do.
            const QImage picture = window->grab().toImage();
            const QString path = UiTest::screenshotDir() + QStringLiteral("/comms-%1-%2.png").arg(QLatin1String(which), key(look));
            EXPECT_TRUE(picture.save(path)) << path.toStdString();
            // The red reason card, or the red emergency figure, in every look.
            EXPECT_GT(pixelsNear(picture, seenThrough(window.get(), kAlertRed)), QLatin1String(which) == QLatin1String("fallback") ? 5000 : 150)
                << which << " " << key(look).toStdString();
            // Dropped within the inner loop, so the next page gets a fresh window under the
            // current look.
            window.reset();
        }
    }
    // Puts the application's theme back for the tests that follow.
    applyDisplayTheme(ResolvedDisplay::night);
}

// Deleting hides what is there for this person and leaves the chat itself open to new messages: a
// later one brings the chat back without the old ones.
TEST_F(CommsScreenTest, DeletingAChatHidesItsMessagesForMeUntilANewOneArrives)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("pilot")});
    s.person(QStringLiteral("u-pia"), QStringLiteral("Pia"), {QStringLiteral("pilot")});
    s.repo->setUser(QStringLiteral("u-me"));
    const QString chat = ChatIds::direct(QStringLiteral("u-me"), QStringLiteral("u-pia"));
    s.message(chat, QStringLiteral("u-pia"), QStringLiteral("Old news"), 10);
    window = UiTest::shownWindow(600, 600);
    auto* layout = new QVBoxLayout(window.get());
    bool deleted = false;
    // The callback is how the view tells its surroundings that the chat is gone and its page can
    // close.
    auto* view = new ChatView(*s.repo, chat, std::nullopt, [&] { deleted = true; });
    layout->addWidget(view);
    UiTest::pump();
    // The menu action is triggered directly, found by its name, so the menu need not be opened.
    for (QAction* action : view->findChildren<QAction*>())
        if (action->objectName() == QLatin1String("chat-delete")) action->trigger();
    // The action asks first; the pump lets the dialog appear before it is looked for. Nothing is
    // deleted until its button is clicked.
    UiTest::pump();
    auto* dialog = window->findChild<AskDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Delete this chat?"));
    dialog->actionButton()->click();
    UiTest::pump();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(CommsLookups::messagesOf(*s.repo, chat, QStringLiteral("u-me")).isEmpty());
    const Person me = *Lookups::person(*s.repo, QStringLiteral("u-me"));
    // Asks the lookups and not a widget, so a change in the store shows at once and no pump is
    // needed between the new message and the check.
    const auto listed = [&] {
        for (const ChatInfo& c : CommsLookups::chatsOf(*s.repo, me, kCommsNow))
            if (c.chatId == chat) return true;
        return false;
    };
    EXPECT_FALSE(listed());
    s.now += 60'000;
    // The message is dated 10:01, a minute after the deletion at 10:00, so it lies past the point
    // up to which the chat is hidden.
    s.message(chat, QStringLiteral("u-pia"), QStringLiteral("Fresh"), -1);
    EXPECT_TRUE(listed());
    const QList<ChatMessage> back = CommsLookups::messagesOf(*s.repo, chat, QStringLiteral("u-me"));
    // One message and not two: the deletion still covers "Old news" after the chat has come back.
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.front().text(), QStringLiteral("Fresh"));
}

// A station has no position of its own to find, so the home base's coordinates take its place and
// the button for locating is left out.
TEST_F(CommsScreenTest, AStationLoginSeesTheAerodromesAroundItsHomeBaseAndNoLocateButton)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Desk"), {QStringLiteral("station")}, FieldChanges{}.set(QStringLiteral("homeBaseId"), QStringLiteral("b-1")));
    s.repo->setUser(QStringLiteral("u-me"));
    s.repo->patch(QStringLiteral("base"), QStringLiteral("b-1"), {{"name", toJson(QStringLiteral("Trento"))}, {"lat", 46.02}, {"lon", 11.12}});
    const QByteArray aero = R"({"airports":[{"ident":"LIDT","icao":"LIDT","name":"Trento Mattarello","lat":46.0214,"lon":11.1242,
        "freqs":[{"type":"TWR","description":"Tower","mhz":122.1},{"type":"ATIS","description":"ATIS","mhz":126.0}]}]})";
    // Supplies the aerodromes from memory. The coroutine reads the captured bytes from the lambda
    // kept in the hook, so the hook must stay until the load has finished.
    FrequencyHooks::aeroLoader(*s.repo) = [aero](QWidget*) -> QCoro::Task<QByteArray> { co_return aero; };
    auto* view = show(new FrequenciesView(*s.repo), 700, 900);
    // The load has no wait in it and is complete once the view is shown, as the next line
    // confirms; so the hook can be emptied here.
    FrequencyHooks::aeroLoader(*s.repo) = {};
    EXPECT_TRUE(view->aeroLoaded());
    EXPECT_EQ(maybe(QStringLiteral("frequencies-locate"), view), nullptr) << "station logins take no position";
    EXPECT_EQ(maybe<QLabel>(QStringLiteral("section-subtitle"), view)->text(), QStringLiteral("Around Trento base"));
    QStringList figures;
    // Fourteen is the length of "frequency-row-"; the rest of the name is the figure. The two
    // figures compared are the first found, as other rows may come after the aerodrome's.
    for (QWidget* w : view->findChildren<QWidget*>())
        if (w->objectName().startsWith(QStringLiteral("frequency-row-"))) figures << w->objectName().mid(14);
    EXPECT_EQ(figures.mid(0, 2), (QStringList{"126.000", "122.100"})) << "ATIS before the tower";
    EXPECT_NE(maybe(QStringLiteral("frequencies-aero-note"), view), nullptr);

    // A long press copies the figure; a tap does not.
    QWidget* atis = maybe(QStringLiteral("frequency-row-126.000"), view);
    // The press is aimed at the middle of the row, and its length is set by the time stamps of the
    // events, so the test does not have to wait.
    const QPointF centre(atis->width() / 2.0, atis->height() / 2.0);
    // Emptied first, so that text left over from elsewhere cannot pass for a copied figure.
    QGuiApplication::clipboard()->clear();
    UiTest::click(atis, centre, 10'000);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    UiTest::sendMouse(atis, QEvent::MouseButtonPress, centre, 20'000, Qt::LeftButton, Qt::LeftButton);
    // Released 600 ms after the press, long enough to count as a long press; the click above has
    // no such gap.
    UiTest::sendMouse(atis, QEvent::MouseButtonRelease, centre, 20'600);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("126.000"));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/assets/sounds/chat_message.wav"))) << "the chat sound ships with the program";
}

// Passing a mission on makes a new mission message in the region's chat for the other base. It is
// not a copy of the text into the chat of that base, although the target is listed under that
// chat's id.
TEST_F(CommsScreenTest, AnOperatorPassesAMissionOnToAnotherBaseOfTheRegion)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("coc")}, FieldChanges{}.set(QStringLiteral("cocRegion"), QStringLiteral("region:n")));
    s.repo->setUser(QStringLiteral("u-me"));
    s.repo->patch(QStringLiteral("base"), QStringLiteral("b-1"), {{"name", toJson(QStringLiteral("Bari"))}});
    s.repo->patch(QStringLiteral("base"), QStringLiteral("b-2"), {{"name", toJson(QStringLiteral("Lecce"))}});
    s.repo->patch(QStringLiteral("region"), QStringLiteral("region:n"), {{"name", toJson(QStringLiteral("Puglia"))}, {"baseIds", JsonArray{"b-1", "b-2"}}});
    const JsonObject sheet{{"baseId", "b-1"}, {"type", "Mission"}, {"place", "Quarry"}, {"schedaNumber", "S-17"}};
    const QString id = s.message(QStringLiteral("region:n"), QStringLiteral("u-me"), QString(), 5,
                                 FieldChanges{}.set(QStringLiteral("kind"), QStringLiteral("mission")).set(QStringLiteral("mission"), Json(sheet)));
    const Person me = *Lookups::person(*s.repo, QStringLiteral("u-me"));
    const ChatMessage mission = *CommsLookups::chatMessage(*s.repo, id);
    const QList<ForwardTarget> targets = ChatForward::targets(*s.repo, me, mission, kCommsNow);
    // The target is searched by id, since the list holds other chats as well and its order is not
    // what is tested.
    const auto lecce = std::find_if(targets.begin(), targets.end(), [](const ForwardTarget& t) { return t.chatId == QLatin1String("base:b-2"); });
    ASSERT_NE(lecce, targets.end());
    // The base in the target is what makes the sending treat it as a mission for another crew and
    // not as a plain forward.
    EXPECT_EQ(lecce->missionBaseId, QStringLiteral("b-2"));
    s.now += 1000;
    EXPECT_EQ(ChatForward::send(*s.repo, me, mission, *lecce, kCommsNow), QStringLiteral("Mission sent to the crew of Lecce"));
    const QList<ChatMessage> region = CommsLookups::messagesOf(*s.repo, QStringLiteral("region:n"), QStringLiteral("u-me"));
    // The first mission stays as it was and the new one comes after it, so the region's chat shows
    // both.
    ASSERT_EQ(region.size(), 2);
    const std::optional<CocMission> passed = region.back().mission();
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->baseId, QStringLiteral("b-2"));
    EXPECT_EQ(passed->place, QStringLiteral("Quarry"));
    // The place is carried over, but the number belongs to the first sheet; two missions with the
    // same number could not be told apart by it.
    EXPECT_TRUE(passed->schedaNumber.isEmpty()) << "the sheet number stays with the first mission";
}

// Two people are involved: the manager who is signed in and the centre he acts for. The message
// names both, while the read mark belongs to the manager, because he is the one who read.
TEST_F(CommsScreenTest, AViewActingForACentreWritesForItAndMarksReadForTheManager)
{
    s.person(QStringLiteral("u-boss"), QStringLiteral("Bruno"), {QStringLiteral("secretary")});
    s.person(QStringLiteral("u-oc"), QStringLiteral("Centre"), {QStringLiteral("coc")}, FieldChanges{}.set(QStringLiteral("cocRegion"), QStringLiteral("region:n")));
    s.person(QStringLiteral("u-pia"), QStringLiteral("Pia"), {QStringLiteral("pilot")});
    s.repo->patch(QStringLiteral("region"), QStringLiteral("region:n"), {{"name", toJson(QStringLiteral("North"))}, {"baseIds", JsonArray{}}});
    s.repo->setUser(QStringLiteral("u-boss"));
    s.message(QStringLiteral("region:n"), QStringLiteral("u-pia"), QStringLiteral("Ready at the base"), 5);
    // With a recorder in place, the hidden voice button can be put down to the centre's view and
    // not to there being nothing to record with.
    ChatHooks::voiceRecorder(*s.repo) = [](QWidget*, QString) -> QCoro::Task<> { co_return; };
    window = UiTest::shownWindow(600, 600);
    auto* layout = new QVBoxLayout(window.get());
    auto* view = new ChatView(*s.repo, QStringLiteral("region:n"), QStringLiteral("u-oc"));
    layout->addWidget(view);
    UiTest::pump();
    EXPECT_FALSE(maybe(QStringLiteral("chat-voice"), view)->isVisible()) << "no voice messages for a centre";
    ASSERT_TRUE(maybe(QStringLiteral("chat-composer"), view)->isVisible());
    view->composer()->setPlainText(QStringLiteral("Mission follows"));
    view->send();
    UiTest::pump();
    // The hook is emptied once the view has been used, so it does not outlast the part of the test
    // that needs it.
    ChatHooks::voiceRecorder(*s.repo) = {};
    const QList<ChatMessage> messages = CommsLookups::messagesOf(*s.repo, QStringLiteral("region:n"), QStringLiteral("u-boss"));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.back().from(), QStringLiteral("u-boss"));
    EXPECT_EQ(messages.back().onBehalfOf(), QStringLiteral("u-oc"));
    EXPECT_TRUE(CommsLookups::chatReadAt(*s.repo, QStringLiteral("u-boss"), QStringLiteral("region:n")));
    // Had the manager's reading been marked for the centre, its own users would find messages read
    // that they had never seen.
    EXPECT_EQ(s.repo->get(ChatRead::idFor(QStringLiteral("u-oc"))), nullptr) << "the centre's marks are untouched";
}

// Goes through the list's own way of deleting, without opening the chat: long press, option,
// question, and the row is gone.
TEST_F(CommsScreenTest, ALongPressOnAChatRowOffersDeleteChat)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("pilot")});
    s.person(QStringLiteral("u-pia"), QStringLiteral("Pia"), {QStringLiteral("pilot")});
    s.repo->setUser(QStringLiteral("u-me"));
    const QString chat = ChatIds::direct(QStringLiteral("u-me"), QStringLiteral("u-pia"));
    s.message(chat, QStringLiteral("u-pia"), QStringLiteral("Hello"), 5);
    CommsScreen* screen = open(700);
    QWidget* row = maybe(QStringLiteral("chat-row-") + chat, screen);
    ASSERT_NE(row, nullptr);
    const QPointF centre(row->width() / 2.0, row->height() / 2.0);
    UiTest::sendMouse(row, QEvent::MouseButtonPress, centre, 10'000, Qt::LeftButton, Qt::LeftButton);
    // 700 ms lie between press and release by the events' time stamps. The release must not be
    // taken for a tap as well, which would push the chat's page in this narrow layout.
    UiTest::sendMouse(row, QEvent::MouseButtonRelease, centre, 10'700, Qt::LeftButton, Qt::NoButton);
    UiTest::pump();
    EXPECT_EQ(stack->depth(), 1) << "a long press opens no chat";
    auto* remove = window->findChild<QPushButton*>(QStringLiteral("chat-option-delete"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    UiTest::pump();
    auto* dialog = window->findChild<AskDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->actionButton()->click();
    UiTest::pump();
    // It was the person's sole direct chat, so the hint for an empty group has to come back when
    // the row goes.
    EXPECT_EQ(maybe(QStringLiteral("chat-row-") + chat, screen), nullptr);
    EXPECT_NE(maybe(QStringLiteral("comms-no-direct"), screen), nullptr);
}

// Opening a chat with more unread messages than fit marks them read, which builds the list again
// before the first build has reached its end: the list still opens at the newest.
TEST_F(CommsScreenTest, AChatOpenedWithManyUnreadMessagesShowsTheNewest)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("pilot")});
    s.person(QStringLiteral("u-pia"), QStringLiteral("Pia"), {QStringLiteral("pilot")});
    s.repo->setUser(QStringLiteral("u-me"));
    const QString chat = ChatIds::direct(QStringLiteral("u-me"), QStringLiteral("u-pia"));
    // Forty messages a minute apart, from 08:30 to 09:09, the highest number being the newest.
    for (int i = 0; i < 40; ++i) s.message(chat, QStringLiteral("u-pia"), QStringLiteral("News ") + QString::number(i), 90 - i);
    CommsScreen* screen = open(1200);
    screen->openChat(chat);
    // Several rounds of events, as marking the chat read causes a second build and the scroll
    // position settles after the layouts that follow.
    UiTest::pump(5);
    auto* view = screen->findChild<ChatView*>();
    ASSERT_NE(view, nullptr);
    const QScrollBar* bar = view->findChild<QScrollArea*>(QStringLiteral("chat-messages"))->verticalScrollBar();
    // Makes the next check mean something: with no overflow, value and maximum would both be 0 and
    // equal whatever the list did.
    ASSERT_GT(bar->maximum(), 0) << "the messages do not fit";
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(CommsLookups::chatReadAt(*s.repo, QStringLiteral("u-me"), chat).has_value()) << "opening marked the chat read";
}

// The rule has two sides. At the end of the list the view follows new messages; anywhere else it
// keeps its place, so that the text being read does not move away.
TEST_F(CommsScreenTest, TheMessagesStayAtTheNewestWhileThePersonIsThereAndWhereTheyReadOtherwise)
{
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("pilot")});
    s.person(QStringLiteral("u-pia"), QStringLiteral("Pia"), {QStringLiteral("pilot")});
    s.repo->setUser(QStringLiteral("u-me"));
    const QString chat = ChatIds::direct(QStringLiteral("u-me"), QStringLiteral("u-pia"));
    s.message(chat, QStringLiteral("u-pia"), QStringLiteral("Hello"), 60);
    CommsScreen* screen = open(1200);
    screen->openChat(chat);
    UiTest::pump();
    auto* view = screen->findChild<ChatView*>();
    ASSERT_NE(view, nullptr);
    // The person is typing during the arrivals, so the list has to follow although the keyboard
    // focus is in the message field.
    view->composer()->setFocus();
    QTest::keyClicks(view->composer(), QStringLiteral("Typing"));
    // Looks the scroll bar up at each use instead of keeping a pointer, so that it remains valid
    // should the view rebuild its scroll area.
    const auto bar = [view] { return view->findChild<QScrollArea*>(QStringLiteral("chat-messages"))->verticalScrollBar(); };

    // Messages arrive until the list no longer fits (its scroll bar shows), and on: the newest
    // is in view each time.
    int sent = 0;
    // Each message is a minute later than the one before, from 09:11 on, so the newest always
    // belongs at the end of the list.
    const auto arrive = [&] {
        ++sent;
        s.message(chat, QStringLiteral("u-pia"), QStringLiteral("News ") + QString::number(sent), 50 - sent);
        UiTest::pump(5);
    };
    // Goes on until 200 pixels are out of view, which leaves room to scroll up afterwards. The
    // limit of 40 ends the loop if the list never grows that far; the check after it then fails.
    while (bar()->maximum() < 200 && sent < 40) {
        arrive();
        EXPECT_EQ(bar()->value(), bar()->maximum()) << "after message " << sent;
    }
    ASSERT_GE(bar()->maximum(), 200);

    // Reading older ones, the place stays while more arrive; back at the end, it follows again.
    bar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    // The place after scrolling one page up. It must be below the maximum, or keeping the place
    // and following the end could not be told apart.
    const int reading = bar()->value();
    ASSERT_LT(reading, bar()->maximum());
    arrive();
    EXPECT_EQ(bar()->value(), reading);
    bar()->triggerAction(QAbstractSlider::SliderToMaximum);
    arrive();
    EXPECT_EQ(bar()->value(), bar()->maximum());
}

// A chat of years: the view builds its newest page, older pages as the person scrolls up to
// them (the place in view kept), and a change builds only what it changed.
TEST_F(CommsScreenTest, ALongChatBuildsWhatIsInViewAndAChangeOnlyWhatItChanged)
{
    // Checks by counting bubble objects, not by time: a bubble that was kept is the same object, a
    // rebuilt one is another. The counts show how much work each change caused.
    s.person(QStringLiteral("u-me"), QStringLiteral("Mara"), {QStringLiteral("pilot")});
    s.person(QStringLiteral("u-pia"), QStringLiteral("Pia"), {QStringLiteral("pilot")});
    s.person(QStringLiteral("u-ugo"), QStringLiteral("Ugo"), {QStringLiteral("pilot")});
    s.repo->setUser(QStringLiteral("u-me"));
    s.repo->patch(QStringLiteral("base"), QStringLiteral("b-1"), {{"name", toJson(QStringLiteral("North"))}});
    const QString chat = ChatIds::base(QStringLiteral("b-1"));
    const QString other = ChatIds::direct(QStringLiteral("u-me"), QStringLiteral("u-pia"));
    // Three full pages and five messages more, so the last page to be loaded is a short one.
    const int total = 3 * ChatMessageList::pageSize + 5;
    QStringList ids;
    // Two people by turns, then the person's own last message.
    for (int i = 0; i < total - 1; ++i)
        ids << s.message(chat, i % 2 ? QStringLiteral("u-pia") : QStringLiteral("u-ugo"), QStringLiteral("News ") + QString::number(i),
                         10 * (total - i));
    ids << s.message(chat, QStringLiteral("u-me"), QStringLiteral("Mine"), 1);
    // Acknowledged first, so that no later change of the outbox rebuilds bubbles and disturbs the
    // counts.
    s.acknowledgeAll();
    window = UiTest::shownWindow(600, 500);
    auto* layout = new QVBoxLayout(window.get());
    auto* view = new ChatView(*s.repo, chat, std::nullopt);
    layout->addWidget(view);
    UiTest::pump(5);
    auto* list = view->findChild<ChatMessageList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->messageCount(), total);
    // The list knows the whole chat but has built its newest page alone; the number of bubble
    // widgets has to agree with that.
    EXPECT_EQ(list->builtCount(), ChatMessageList::pageSize);
    EXPECT_EQ(view->findChildren<ChatBubble*>().size(), ChatMessageList::pageSize);
    QScrollBar* bar = list->scrollArea()->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum()) << "it opens at the newest";
    ASSERT_TRUE(CommsLookups::chatReadAt(*s.repo, QStringLiteral("u-me"), chat)) << "opening marked it read";

    // Scrolling up to the oldest built page brings the next, the same message staying in view.
    const auto bubble = [view](const QString& id) { return view->findChild<ChatBubble*>(QStringLiteral("bubble-") + id); };
    // The first message of the newest page, which is at the top when the person has scrolled all
    // the way up.
    const QString oldestBuilt = ids[total - ChatMessageList::pageSize];
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    UiTest::pump(5);
    EXPECT_EQ(list->builtCount(), 2 * ChatMessageList::pageSize);
    ASSERT_NE(bubble(oldestBuilt), nullptr);
    // The new page is put in above, which would push this bubble down by the page's height if the
    // scroll position were not moved along. Its top must still lie within the visible part.
    const int shownAt = bubble(oldestBuilt)->mapTo(list->scrollArea()->viewport(), QPoint()).y();
    EXPECT_GE(shownAt, 0) << "the message read before stays in view";
    EXPECT_LT(shownAt, list->scrollArea()->viewport()->height());
    // Two pages are built by now, and the third and the short fourth take two more rounds. The
    // limit of 5 keeps the loop from running on if a page does not come.
    for (int page = 0; page < 5 && list->builtCount() < total; ++page) {
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        UiTest::pump(5);
    }
    ASSERT_NE(bubble(ids.front()), nullptr);
    EXPECT_NE(bubble(ids.front())->findChild<QLabel*>(QStringLiteral("bubble-sender")), nullptr) << "the oldest shows its sender";
    EXPECT_EQ(view->findChildren<ChatBubble*>().size(), total);

    // Another chat's message, and a person's record that no bubble shows, change nothing.
    QSet<ChatBubble*> before;
    // Remembers the bubbles by address; kept() then counts how many of those now in the view were
    // there before.
    for (ChatBubble* b : view->findChildren<ChatBubble*>()) before.insert(b);
    const auto kept = [&] {
        int same = 0;
        for (ChatBubble* b : view->findChildren<ChatBubble*>()) same += before.contains(b) ? 1 : 0;
        return same;
    };
    s.message(other, QStringLiteral("u-pia"), QStringLiteral("Elsewhere"), 0);
    // Zoe has written nothing in this chat, so her new record gives no bubble a reason to change.
    s.person(QStringLiteral("u-zoe"), QStringLiteral("Zoe"), {QStringLiteral("pilot")});
    UiTest::pump(5);
    EXPECT_EQ(kept(), total);
    EXPECT_EQ(view->findChildren<ChatBubble*>().size(), total);

    // A new message of the chat adds its bubble at the end and shows its sender after the
    // person's own; the others stay.
    s.now += 60'000;
    // The message before it is the user's own, so the sender changes and Pia's name must show on
    // the new bubble.
    const QString fresh = s.message(chat, QStringLiteral("u-pia"), QStringLiteral("Fresh"), -1);
    UiTest::pump(5);
    EXPECT_EQ(list->messageCount(), total + 1);
    // The new bubble is not in the remembered set; all the earlier ones are still there, hence
    // total and not total + 1.
    EXPECT_EQ(kept(), total);
    ASSERT_NE(bubble(fresh), nullptr);
    EXPECT_NE(bubble(fresh)->findChild<QLabel*>(QStringLiteral("bubble-sender")), nullptr);
    const QList<ChatBubble*> inOrder = [&] {
        QList<ChatBubble*> out = view->findChildren<ChatBubble*>();
        std::sort(out.begin(), out.end(), [&](ChatBubble* a, ChatBubble* b) {
            return a->mapTo(view, QPoint()).y() < b->mapTo(view, QPoint()).y();
        });
        return out;
    }();
    // Sorted by place on screen, since a bubble added last in the object tree could still have
    // been laid out elsewhere.
    EXPECT_EQ(inOrder.back(), bubble(fresh));

    // Reading the person's message rebuilds that bubble alone, now read; a renamed sender only
    // the bubbles that show the name.
    ChatBubble* mine = bubble(ids.back());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->findChild<QToolButton*>(QStringLiteral("bubble-read"))->property("readers").toInt(), 0);
    // Pia's mark is dated 10:02, after the user's message of 09:59, so it counts as one reader.
    s.repo->patch(ChatRead::recordType, ChatRead::idFor(QStringLiteral("u-pia")), {{ChatRead::key(chat), toJson(at(-2))}});
    UiTest::pump(5);
    // One of the remembered bubbles was replaced, the one whose tick changed; the view still shows
    // total + 1 bubbles with the fresh one.
    EXPECT_EQ(kept(), total - 1);
    ASSERT_NE(bubble(ids.back()), nullptr);
    EXPECT_EQ(bubble(ids.back())->findChild<QToolButton*>(QStringLiteral("bubble-read"))->property("readers").toInt(), 1);
    // Taken again, now with the fresh message and the rebuilt bubble, so the next count starts
    // from total + 1.
    before.clear();
    for (ChatBubble* b : view->findChildren<ChatBubble*>()) before.insert(b);
    s.person(QStringLiteral("u-ugo"), QStringLiteral("Hugo"), {QStringLiteral("pilot")});
    UiTest::pump(5);
    int named = 0;
    for (ChatBubble* b : view->findChildren<ChatBubble*>())
        if (auto* sender = b->findChild<QLabel*>(QStringLiteral("bubble-sender")); sender && sender->text().startsWith(QStringLiteral("Hugo")))
            ++named;
    // The messages by turns number total - 1, and Ugo wrote every second one starting with the
    // first. This gives exactly half as long as the page size is even; with an odd one he would
    // have one more.
    EXPECT_EQ(named, (total - 1) / 2);
    // The bubbles with the new name were rebuilt and the others kept. With 100 messages by turns
    // there would be 102 bubbles, 50 of them rebuilt and 52 kept.
    EXPECT_EQ(kept(), total + 1 - named);

    // A message removed shows as removed in its place.
    s.repo->patch(ChatMessage::recordType, ids[total - 2], {{"_deleted", Json(true)}});
    // The message removed is the last one before the user's own. Its bubble is found under the
    // same id afterwards, so it was replaced in its place and not taken out.
    UiTest::pump(5);
    ASSERT_NE(bubble(ids[total - 2]), nullptr);
    QStringList texts;
    for (QLabel* label : bubble(ids[total - 2])->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Message removed"))) << texts.join(u'|').toStdString();
    // A removed message still counts, so neither the paging nor the places of the others shift.
    EXPECT_EQ(list->messageCount(), total + 1);
}
