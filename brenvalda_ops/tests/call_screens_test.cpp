// The call screens as a person meets them: the card of an offered call at the top of the
// window and the full-window panel of the call the device is in, in one layer over the pages;
// their buttons per kind of call, the status line, the participant grid and the hand-over
// sheet. Bert's device is signed in at the stand-in server with a recording media layer.

#include "call_test_support.h"
#include "devserver_support.h"
#include "services/call_service.h"
#include "support/message_log.h"
#include "ui/comms/call_layer.h"
#include "ui/comms/call_panel.h"
#include "ui/comms/call_screens.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/message_bar.h"
#include "ui_test_support.h"

#include "comms/comms.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// Anna's side is a call service without screens; Bert's has the service, the window and the host
// under test. Calls reach Bert by hand through feed(), which passes an answer to his service and
// lets the host redraw, so a test decides exactly which state the screens show.
class CallScreensTest : public DevServerTest {
protected:
    void SetUp() override
    {
        anna = signedInDevice("anna");
        bert = signedInDevice("bert");
        // Carl has an account but no device here; he appears just as a member in the fed calls.
        server->addUser("carl", "carl-password");
        // Bert's device syncs first, and the names are then set in his repository, the one the
        // host is given for its titles and tiles.
        bert->syncOnce();
        for (const auto& [id, first] : {std::pair{"u-anna", "Anna"}, {"u-bert", "Bert"}, {"u-carl", "Carl"}})
            bert->repo.patch(QStringLiteral("user"), id,
                             FieldChanges{}.set(QStringLiteral("firstName"), QString::fromLatin1(first)).set(QStringLiteral("lastName"), QStringLiteral("Rossi")));
        bert->repo.patch(QStringLiteral("base"), QStringLiteral("base-1"), FieldChanges{}.set(QStringLiteral("name"), QStringLiteral("Base Nord")));
        annaService = std::make_unique<CallService>(anna->session, [this] { return anna->repo.userId(); }, annaMedia, clock);
        service = std::make_unique<CallService>(bert->session, [this] { return bert->repo.userId(); }, media, clock);
        window = UiTest::shownWindow(900, 700);
        auto* layout = new QVBoxLayout(window.get());
        page = new QLabel(QStringLiteral("Today"));
        layout->addWidget(page);
        // The host comes last, since it is given the service, the repository and a page that
        // already sits in the shown window.
        host = new CallHost(*service, bert->repo, page);
        UiTest::pump();
    }
    void TearDown() override
    {
        // The host was given the service and the page, so it goes before both. The window then
        // takes the page with it, and the services go before the base class takes down the server.
        delete host;
        window.reset();
        service.reset();
        annaService.reset();
        DevServerTest::TearDown();
    }

    // Anna calls Bert for real; Bert's device hears of it as from its poll.
    CallInfo annaCalls(bool video)
    {
        // The call is really started at the server, and an empty result means no error. Its raw
        // form is then offered to Bert and returned, so a test can change a copy and feed that in
        // turn.
        auto done = finish(annaService->startCall(std::nullopt, ChatIds::direct("u-anna", "u-bert"), video));
        EXPECT_EQ(done->get(), std::nullopt);
        const CallInfo call = *annaService->current();
        offer(call.raw());
        return call;
    }

    // The list holds this one call and takes the place of the earlier one, so offering another
    // call swaps the card and an empty list takes it away.
    void offer(const JsonObject& call) { feed(JsonObject{{"calls", JsonArray{call}}}); }
    void feed(JsonObject answer)
    {
        // The answer must be fully handled when finish() returns; the pump after it lets the
        // widgets catch up before a test looks at them.
        auto done = finish(service->handleAnswer(std::move(answer)));
        ASSERT_TRUE(done->done);
        UiTest::pump();
    }
    // Replaces Bert's current call by this state of it.
    void update(JsonObject call) { feed(JsonObject{{"events", JsonArray{JsonObject{{"type", "joined"}, {"call", std::move(call)}}}}}); }

    // Starts from a copy of Bert's current call, so he must be in one: the optional is read
    // without a check. The extra fields are written last and win over fields of the same name.
    JsonObject current(JsonArray members, JsonObject extra = {})
    {
        JsonObject call = service->current()->raw();
        call["members"] = std::move(members);
        for (auto& [k, v] : extra) call[k] = v;
        return call;
    }
    JsonObject member(const QString& device, const char* user, bool listen = false)
    {
        return JsonObject{{"device", toJson(device)}, {"userId", user}, {"listen", listen}};
    }

    // Null means either that there is no layer or that the layer has no such widget.
    template <typename T = QWidget>
    T* named(const char* name) const
    {
        return host->layer() ? host->layer()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    QString text(const char* name) const
    {
        auto* label = named<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }

    // The call becomes current only after the service has finished answering, so the click is
    // followed by a wait. Needs a card with an answer button on screen.
    void answerTalking()
    {
        auto* answer = named<QPushButton>("call-answer");
        ASSERT_TRUE(answer);
        QTest::mouseClick(answer, Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return service->current().has_value(); }));
        UiTest::pump();
    }

    std::shared_ptr<Device> anna;
    std::shared_ptr<Device> bert;
    // The media objects are declared before the services that use them, so they are destroyed
    // after them.
    CallTest::FakeMedia annaMedia;
    CallTest::FakeMedia media;
    std::unique_ptr<CallService> annaService;
    std::unique_ptr<CallService> service;
    std::unique_ptr<QWidget> window;
    QLabel* page = nullptr;
    CallHost* host = nullptr;
};

TEST_F(CallScreensTest, TheOfferedCardAndTheCallPanelShareOneLayer)
{
    EXPECT_FALSE(host->layer());
    annaCalls(true);
    ASSERT_TRUE(host->layer());
    ASSERT_TRUE(host->layer()->card());
    EXPECT_EQ(text("call-title"), "Anna Rossi");
    EXPECT_EQ(text("call-status"), "Video call");
    EXPECT_TRUE(named("call-decline"));
    EXPECT_FALSE(named("call-listen")) << "a chat call cannot be listened to";
    EXPECT_LT(host->layer()->height(), window->height()) << "the card leaves the page usable";
    // Grabbing the layer makes it paint, so the card's drawing runs as well.
    const QImage card = host->layer()->grab().toImage();
    EXPECT_FALSE(card.isNull());

    answerTalking();
    // inserted() stays at 1 through the change from card to panel; a second layer would make it 2.
    EXPECT_EQ(host->inserted(), 1) << "the panel replaced the card in the same layer";
    ASSERT_TRUE(host->layer()->panel());
    EXPECT_EQ(host->layer()->geometry(), window->rect());
    EXPECT_EQ(text("call-status"), "Connected");
    // Bert's own device gets no tile, so Anna's is the single one and the grid has one column.
    EXPECT_EQ(host->layer()->panel()->tileDevices(), QStringList{annaService->deviceId()});
    EXPECT_EQ(host->layer()->panel()->columns(), 1);
    const QImage panel = window->grab().toImage();
    // The pixel is read from the picture of the whole window, so it shows what really lies on top
    // there.
    EXPECT_EQ(panel.pixelColor(10, 10), QColor(24, 26, 30)) << "the dark panel covers the page";
    EXPECT_TRUE(panel.save(UiTest::screenshotDir() + "/call_panel.png"));

    QTest::mouseClick(named<QToolButton>("call-hangup"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !service->current().has_value(); }));
    UiTest::pump();
    ASSERT_TRUE(host->layer()) << "the old table still offers the call until the next answer";
    feed(JsonObject{{"calls", JsonArray{}}});
    EXPECT_FALSE(host->layer()) << "gone once neither a current nor an offered call is left";
}

// The buttons depend on three things in the call: whether it has a base, whether Bert is rung, and
// whether it was answered.
TEST_F(CallScreensTest, TheCardOffersWhatEachKindOfCallAllows)
{
    struct Case {
        const char* name;
        JsonObject call;
        const char* title;
        const char* line;
        bool decline, listen, answer;
    };
    // In c3 Bert is still in the ring list, but answeredAt takes away decline and answer and
    // leaves listening. In c4 neither the caller nor the base has a name in Bert's repository, so
    // the title falls back to "Someone calls the base".
    const Case cases[] = {
        {"chat call", {{"id", "c1"}, {"by", "u-anna"}, {"ring", JsonArray{"u-bert"}}}, "Anna Rossi", "Call", true, false, true},
        {"base call ringing",
         {{"id", "c2"}, {"by", "u-anna"}, {"baseId", "base-1"}, {"video", true}, {"ring", JsonArray{"u-bert"}}},
         "Anna Rossi calls Base Nord", "Video call", true, true, true},
        {"base call answered",
         {{"id", "c3"}, {"by", "u-anna"}, {"baseId", "base-1"}, {"ring", JsonArray{"u-bert"}}, {"answeredAt", "t"}},
         "Anna Rossi calls Base Nord", "Base call answered by the base phone: join to listen", false, true, false},
        {"base call inviting",
         {{"id", "c4"}, {"by", "u-nobody"}, {"baseId", "base-9"}, {"invited", JsonArray{"u-bert"}}},
         "Someone calls the base", "Base call answered by the base phone: join to listen", false, true, false},
    };
    for (const Case& c : cases) {
        offer(c.call);
        ASSERT_TRUE(host->layer() && host->layer()->card()) << c.name;
        EXPECT_EQ(text("call-title"), c.title) << c.name;
        EXPECT_EQ(text("call-status"), c.line) << c.name;
        EXPECT_EQ(named("call-decline") != nullptr, c.decline) << c.name;
        EXPECT_EQ(named("call-listen") != nullptr, c.listen) << c.name;
        EXPECT_EQ(named("call-answer") != nullptr, c.answer) << c.name;
    }
    // Four different cards went through one layer.
    EXPECT_EQ(host->inserted(), 1);

    // Declining leaves the card until the server's next answer lists the decline.
    const CallInfo call = annaCalls(false);
    // Unlike the four calls above, which were just fed to Bert, this one was started at the
    // server.
    QTest::mouseClick(named<QPushButton>("call-decline"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_TRUE(host->layer()->card());
    // The server's next answer is imitated by a copy of the call that lists Bert as having
    // declined; that takes away the card.
    JsonObject declined = call.raw();
    declined["declined"] = JsonArray{"u-bert"};
    offer(declined);
    EXPECT_FALSE(host->layer());
}

TEST_F(CallScreensTest, TheGridFollowsTheNumberOfDevicesAndTheWidth)
{
    struct Case {
        int tiles;
        int width;
        int columns;
    };
    // One tile gets one column even at 900. Beyond that the width decides: 700 gives two columns
    // and 701 three, even for two tiles.
    for (const Case& c : {Case{1, 900, 1}, Case{2, 600, 2}, Case{2, 701, 3}, Case{4, 900, 3}, Case{4, 700, 2}})
        EXPECT_EQ(CallPanel::columnsFor(c.tiles, c.width), c.columns) << c.tiles << " tiles, " << c.width;

    annaCalls(true);
    answerTalking();
    const QString me = service->deviceId();
    // Five members give four tiles, as Bert's own device is left out. Anna's two devices stay
    // apart, Carl is marked as listening, and u-stranger has no name in the repository and shows
    // as "?".
    update(current(JsonArray{member(me, "u-bert"), member("a1", "u-anna"), member("a2", "u-anna"), member("c1", "u-carl", true),
                             member("x1", "u-stranger")}));
    CallPanel* panel = host->layer()->panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->tileDevices(), QStringList({"a1", "a2", "c1", "x1"})) << "another device of one user gets its own tile";
    EXPECT_EQ(panel->columns(), 3) << "900 wide";
    QStringList names;
    for (QLabel* label : panel->findChildren<QLabel*>(QStringLiteral("call-tile-name"))) names << label->text();
    EXPECT_EQ(names, QStringList({"Anna Rossi", "Anna Rossi", "Carl Rossi · listening", "?"}));
    EXPECT_TRUE(panel->ownPicture()) << "the own picture of a video call";
    // value(1) gives null if there are fewer than two tiles, which the assertion catches. The
    // small tolerance below allows for sizes rounded to whole pixels.
    QWidget* tile = panel->findChildren<QWidget*>(QStringLiteral("call-tile")).value(1);
    ASSERT_TRUE(tile);
    EXPECT_NEAR(double(tile->width()) / tile->height(), 4.0 / 3.0, 0.02);

    QTest::mouseClick(named<QToolButton>("call-camera"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_FALSE(host->layer()->panel()->ownPicture()) << "hidden while the camera is off";

    // Resized before the update, so the new grid is worked out for 600: two tiles besides Bert's
    // own device, in two columns.
    window->resize(600, 700);
    update(current(JsonArray{member(me, "u-bert"), member("a1", "u-anna"), member("c1", "u-carl")}));
    EXPECT_EQ(host->layer()->panel()->columns(), 2);
}

// A real voice call between Anna and Bert is turned into a base call by feeding Bert changed
// copies; the server goes on knowing it as a chat call, which the refusal at the end relies on.
TEST_F(CallScreensTest, ListenersAndTheWordOfABaseCall)
{
    annaCalls(false);
    answerTalking();
    const QString me = service->deviceId();
    EXPECT_FALSE(host->layer()->panel()->ownPicture()) << "a voice call shows no own picture";
    EXPECT_TRUE(named("call-mute"));
    EXPECT_FALSE(named("call-camera"));
    EXPECT_FALSE(named("call-handover")) << "a chat call has no word to give";

    // Somebody else has the word: Bert is neither speaker nor caller.
    update(current(JsonArray{member(me, "u-bert"), member("a1", "u-anna"), member("c1", "u-carl")},
                   JsonObject{{"baseId", "base-1"}, {"speaker", "u-carl"}}));
    EXPECT_EQ(text("call-status"), "Carl Rossi has the word");
    EXPECT_FALSE(named("call-handover"));

    // Bert has the word: he may hand it over to anybody but himself and the caller.
    update(current(JsonArray{member(me, "u-bert"), member("a1", "u-anna"), member("c1", "u-carl"), member("c2", "u-carl")},
                   JsonObject{{"baseId", "base-1"}, {"speaker", "u-bert"}}));
    EXPECT_EQ(text("call-status"), "Connected");
    // Worked out by user, not by device: Bert has the word, Anna is the caller, and Carl's two
    // devices make one entry.
    EXPECT_EQ(host->layer()->panel()->handOverCandidates(), QStringList{"u-carl"});
    QTest::mouseClick(named<QToolButton>("call-handover"), Qt::LeftButton);
    UiTest::pump();
    // The sheet is looked up from the window, as named() searches just the layer.
    auto* sheet = window->findChild<BottomSheet*>();
    ASSERT_TRUE(sheet);
    QList<QPushButton*> rows = sheet->findChildren<QPushButton*>(QStringLiteral("call-handover-row"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0]->isChecked());
    // The server knows this as Anna's chat call, in which Bert has no word to give, and
    // refuses; the refusal is shown on the panel.
    UiTest::MessageLog messages;
    // The message log exists before the click, so a refusal that comes back quickly is still
    // caught.
    QTest::mouseClick(rows[0], Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !messages.messages().isEmpty(); }));
    EXPECT_EQ(messages.last().text, "only the caller and the speaker may hand over the word");
}

TEST_F(CallScreensTest, AListenerSeesNoMicrophone)
{
    // The base is added only to the copy fed to Bert; that makes the card offer listening, while
    // the server still has a chat call.
    JsonObject call = annaCalls(false).raw();
    call["baseId"] = "base-1";
    offer(call);
    ASSERT_TRUE(named("call-listen"));
    // The server refuses a chat call's listener only for talking; listening is allowed.
    QTest::mouseClick(named<QPushButton>("call-listen"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return service->current().has_value(); }));
    UiTest::pump();
    // Joining through the listen button sets listening(), and the panel then drops the mute button
    // but keeps the speaker button, since a listener still hears the call.
    EXPECT_TRUE(service->listening());
    EXPECT_EQ(text("call-status"), "You are listening");
    EXPECT_FALSE(named("call-mute"));
    EXPECT_TRUE(named("call-speaker"));
}

} // namespace
