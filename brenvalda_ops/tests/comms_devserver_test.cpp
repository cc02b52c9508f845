// Chats between devices through the stand-in server: messages and read marks carried by the
// chat watch's long poll, a voice message recorded on one device and played on the other, and
// a message forged into a chat its writer may not write in.
#include "devserver_support.h"
#include "services/app_services.h"
#include "services/comms_watch.h"
#include "services/voice_audio.h"
#include "comms/comms_lookups.h"
#include "ui/comms/chat_bubble.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/chat_view.h"
#include "ui/comms/recording_dialog.h"
#include "ui/comms/voice_messages.h"
#include "ui/comms/voice_player.h"
#include "ui_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ServiceTest;

namespace {

// The device's own person record (the server keeps the account's; the device writes its name).
void nameSelf(Repo& repo, const QString& first)
{
    repo.patch("user", *repo.userId(), {{"firstName", toJson(first)}, {"lastName", toJson(QStringLiteral("Rossi"))}});
}

// Anna and Ben, each signed in on a device of their own, named and synchronised, and their chat.
class ChatPairTest : public DevServerTest {
protected:
    void SetUp() override
    {
        a = signedInDevice("anna");
        b = signedInDevice("ben");
        nameSelf(a->repo, QStringLiteral("Anna"));
        nameSelf(b->repo, QStringLiteral("Ben"));
        a->syncOnce();
        b->syncOnce();
    }

    std::shared_ptr<Device> a;
    std::shared_ptr<Device> b;
    const QString chat = ChatIds::direct(QStringLiteral("u-anna"), QStringLiteral("u-ben"));
};

} // namespace

// A watch that hears of a chat change while a run is under way (as at a sign-in, during the
// first run) waits for that run: it brings the change, and no second run follows.
TEST_F(ChatPairTest, AChatWatchTakesTheRunUnderWayWhenItBringsTheChange)
{
    const std::optional<QString> id = sendChatMessage(b->repo, chat, ChatKind::text, FieldChanges{}.set("text", QStringLiteral("Ready?")));
    ASSERT_TRUE(id);
    b->syncOnce();

    int runs = 0;
    QObject::connect(&a->sync, &SyncService::runFinished, [&] { ++runs; });
    server->gate.hold("/api/sync", "POST");
    auto run = finish(a->sync.syncNow());
    ASSERT_TRUE(server->gate.waitHeld());
    CommsWatch watch(a->session, a->sync, clock);
    int answers = 0;
    QObject::connect(&watch.poll(), &LongPoll::answered, [&] { ++answers; });
    watch.start();
    ASSERT_TRUE(spinUntil([&] { return answers == 1; }));
    server->gate.open();
    ASSERT_TRUE(spinUntil([&] { return run->done; }));
    EXPECT_TRUE(a->repo.get(*id));

    // After its pause the watch waits at the server again, with no run asked for meanwhile.
    ASSERT_TRUE(spinUntil([&] {
        const std::vector<std::int64_t> due = clock.pendingDelays();
        return std::find(due.begin(), due.end(), CommsWatch::afterSyncPauseMillis) != due.end();
    }));
    advance(CommsWatch::afterSyncPauseMillis);
    ASSERT_TRUE(spinUntil([&] { return server->server().comms().room().waiters() == 1; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(watch.syncs(), 0);
    EXPECT_FALSE(a->sync.isRunning());
}

TEST_F(ChatPairTest, ReadMarksReachTheOtherDeviceWithinOneTurnOfItsChatWatch)
{
    CommsWatch watchA(a->session, a->sync, clock);
    CommsWatch watchB(b->session, b->sync, clock);
    int answersA = 0;
    QObject::connect(&watchA.poll(), &LongPoll::answered, [&] { ++answersA; });
    watchA.start();
    watchB.start();
    ASSERT_TRUE(spinUntil([&] { return server->server().comms().room().waiters() == 2; }));
    // After a run each watch pauses 300 ms. Whenever a watch is in that pause and no run is under
    // way, the clock moves on, until both wait at the server again: a watch whose answer comes
    // late (its own write woke it) pauses after the other one did, and is waited for too.
    const auto bothWaitAgain = [&] {
        ASSERT_TRUE(spinUntil([&] {
            if (server->server().comms().room().waiters() == 2) return true;
            const std::vector<std::int64_t> due = clock.pendingDelays();
            if (!a->sync.isRunning() && !b->sync.isRunning() && !due.empty() && due.front() <= CommsWatch::afterSyncPauseMillis)
                advance(std::max<std::int64_t>(due.front(), 1));
            return false;
        }));
    };

    // Anna writes; Ben's watch wakes and fetches the message without any periodic run. Her own
    // watch wakes too, but her run brought the message already: it runs none.
    const std::optional<QString> id = sendChatMessage(a->repo, chat, ChatKind::text, FieldChanges{}.set("text", QStringLiteral("Ready?")));
    ASSERT_TRUE(id);
    a->syncOnce();
    ASSERT_TRUE(spinUntil([&] { return b->repo.get(*id) != nullptr && answersA == 1; }));
    EXPECT_EQ(watchB.syncs(), 1);
    EXPECT_EQ(watchA.syncs(), 0);
    bothWaitAgain();
    const int answersBefore = answersA;

    // Ben opens the chat: one read mark, sent up with his next run.
    auto window = UiTest::shownWindow(600, 700);
    auto* layout = new QVBoxLayout(window.get());
    auto* view = new ChatView(b->repo, chat, std::nullopt);
    layout->addWidget(view);
    UiTest::pump();
    ASSERT_TRUE(CommsLookups::chatReadAt(b->repo, QStringLiteral("u-ben"), chat));
    b->syncOnce();

    // Anna's waiting request answers once and her device holds the mark: her bubble reads "Read".
    ASSERT_TRUE(spinUntil([&] { return !ChatBubbles::shownReaders(a->repo, *CommsLookups::chatMessage(a->repo, id)).isEmpty(); }));
    EXPECT_EQ(answersA - answersBefore, 1) << "one turn of the long poll";
    const auto readers = ChatBubbles::shownReaders(a->repo, *CommsLookups::chatMessage(a->repo, id));
    ASSERT_EQ(readers.size(), 1);
    EXPECT_EQ(readers.front().second, QStringLiteral("u-ben"));
    EXPECT_TRUE(server->record("chatRead:u-ben"));

    // Ben answers in the view; it reaches Anna the same way.
    view->composer()->setPlainText(QStringLiteral("  On my way  "));
    QTest::mouseClick(view->findChild<QToolButton*>(QStringLiteral("chat-send")), Qt::LeftButton);
    EXPECT_TRUE(view->composer()->toPlainText().isEmpty());
    bothWaitAgain();
    b->syncOnce();
    ASSERT_TRUE(spinUntil([&] {
        const QList<ChatMessage> messages = CommsLookups::messagesOf(a->repo, chat, QStringLiteral("u-anna"));
        return messages.size() == 2 && messages.back().text() == QStringLiteral("On my way");
    }));
    watchA.stop();
    watchB.stop();
}

TEST_F(DevServerTest, AMessageForgedIntoAChatTheWriterMayNotWriteInIsRefused)
{
    auto a = signedInDevice("anna");
    server->addUser("olga", "olga-password");
    nameSelf(a->repo, QStringLiteral("Anna"));
    a->syncOnce();

    // The view offers her no composer in the company chat ...
    auto window = UiTest::shownWindow(600, 700);
    auto* layout = new QVBoxLayout(window.get());
    auto* view = new ChatView(a->repo, ChatIds::company, std::nullopt);
    layout->addWidget(view);
    UiTest::pump();
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("chat-composer"))->isVisible());
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("chat-subtitle"))->text(),
              QStringLiteral("Everyone in the company. Management and the office write here."));

    // ... and the server refuses the message a changed program writes anyway, and a base chat
    // she is not in, and a direct chat of two other people; her own direct chat goes through.
    const QStringList forbidden{ChatIds::company, ChatIds::base(QStringLiteral("b-none")),
                                ChatIds::direct(QStringLiteral("u-olga"), QStringLiteral("u-zeno"))};
    QStringList ids;
    for (const QString& chat : forbidden) {
        EXPECT_FALSE(sendChatMessage(a->repo, chat, ChatKind::text, FieldChanges{}.set("text", QStringLiteral("To all"))))
            << "the program itself writes nothing there";
        const QString id = QStringLiteral("chatMessage:forged-") + QString::number(ids.size());
        a->repo.patch(ChatMessage::recordType, id,
                      {{"chatId", toJson(chat)}, {"kind", "text"}, {"from", "u-anna"}, {"at", toJson(commsTimeText(commsNow(a->repo)))},
                       {"text", "To all"}});
        ids << id;
    }
    const QString own =
        *sendChatMessage(a->repo, ChatIds::direct(QStringLiteral("u-anna"), QStringLiteral("u-olga")), ChatKind::text,
                         FieldChanges{}.set("text", QStringLiteral("Hello")));
    a->syncOnce();
    ASSERT_EQ(a->repo.refusedPatches().size(), 3u);
    for (const RefusedPatch& refused : a->repo.refusedPatches()) {
        EXPECT_TRUE(ids.contains(refused.record.id));
        EXPECT_EQ(refused.reason, QStringLiteral("you may not write in this chat"));
        EXPECT_FALSE(server->record(refused.record.id.toStdString()));
    }
    EXPECT_TRUE(server->record(own.toStdString()));

    // Another person's read marks are refused too.
    a->repo.patch(ChatRead::recordType, ChatRead::idFor(QStringLiteral("u-olga")),
                  FieldChanges{}.set(ChatRead::key(ChatIds::company), QStringLiteral("2024-05-01T08:00:00.000Z")));
    a->syncOnce();
    EXPECT_EQ(a->repo.refusedPatches().back().reason, QStringLiteral("only the person themself may write their chat marks"));
}

// Two installations of the program, each with its own services, signed in as different people.
class VoiceMessageTest : public DevServerTest {
protected:
    struct Installation {
        std::unique_ptr<QTemporaryDir> dir = makeTestDir();
        MemorySecretStore secrets;
        std::unique_ptr<AppServices> services;
        std::unique_ptr<QWidget> window;
        ChatView* view = nullptr;
    };

    void SetUp() override
    {
        // Recordings go to the temporary folder, which other test programs running beside this
        // one also record into: this test counts the files of a folder of its own.
        savedTmpDir_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmpDir_->path().toLocal8Bit());
        server->addUser("anna", "pw-anna-1");
        server->addUser("ben", "pw-ben-1");
    }
    void TearDown() override
    {
        for (Installation* i : {&anna, &ben}) {
            i->window.reset();
            i->services.reset();
        }
        if (savedTmpDir_.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", savedTmpDir_);
        DevServerTest::TearDown();
    }

    void open(Installation& i, const std::string& user, const std::string& password, const QString& chat)
    {
        i.services = std::make_unique<AppServices>(AppServicesOptions{.databasePath = i.dir->filePath("brenvalda_ops.db"),
                                                                      .cacheFolder = i.dir->filePath("offline"),
                                                                      .secrets = &i.secrets,
                                                                      .clock = &clock,
                                                                      .network = network,
                                                                      .watchPlatform = false});
        auto done = finish(i.services->session().signIn(server->address(), QString::fromStdString(user), QString::fromStdString(password)));
        ASSERT_NO_THROW(done->get());
        nameSelf(i.services->repo(), QString::fromStdString(user));
        const Repo& store = i.services->repo();
        VoiceAudio::setClock(store, &clock);
        VoiceAudio::setRecorderFactory(store, [this] { return VoiceAudio::toneRecorder(clock); });
        VoiceAudio::setPlaybackFactory(store, [this] { return VoiceAudio::silentPlayback(clock); });
        syncOnce(i);
        i.window = UiTest::shownWindow(600, 700);
        AppScope::install(i.window.get(), i.services.get());
        installVoiceMessages(i.services->repo());
        auto* layout = new QVBoxLayout(i.window.get());
        i.view = new ChatView(i.services->repo(), chat, std::nullopt);
        layout->addWidget(i.view);
        UiTest::pump();
    }

    void syncOnce(Installation& i) { ASSERT_TRUE(finish(i.services->sync().syncNow())->done); }

    Installation anna;
    Installation ben;
    std::unique_ptr<QTemporaryDir> tmpDir_ = makeTestDir();
    QByteArray savedTmpDir_;
};

TEST_F(VoiceMessageTest, ARecordingFromTheTestSourceIsSentAndPlayedOnTheOtherDeviceWithItsLength)
{
    const QString chat = ChatIds::direct(QStringLiteral("u-anna"), QStringLiteral("u-ben"));
    open(anna, "anna", "pw-anna-1", chat);
    open(ben, "ben", "pw-ben-1", chat);
    const QDir temp(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    ASSERT_EQ(temp.absolutePath(), QDir(tmpDir_->path()).absolutePath());
    const int voiceFilesBefore = static_cast<int>(temp.entryList({QStringLiteral("voice-*")}).size());

    // A first recording is cancelled: nothing stored, nothing sent, no file left.
    auto* record = anna.view->findChild<QToolButton*>(QStringLiteral("chat-voice"));
    ASSERT_TRUE(record->isVisible());
    QTest::mouseClick(record, Qt::LeftButton);
    UiTest::pump();
    auto* dialog = anna.window->findChild<RecordingDialog*>();
    ASSERT_NE(dialog, nullptr);
    clock.advance(2000);
    dialog->cancelButton()->click();
    UiTest::pump();
    EXPECT_TRUE(anna.services->repo().ofType(ChatMessage::recordType).isEmpty());
    EXPECT_TRUE(anna.services->repo().pendingBlobs().empty());
    EXPECT_EQ(temp.entryList({QStringLiteral("voice-*")}).size(), voiceFilesBefore);

    // 6.4 s spoken, then "Send".
    QTest::mouseClick(record, Qt::LeftButton);
    UiTest::pump();
    dialog = nullptr;
    for (RecordingDialog* d : anna.window->findChildren<RecordingDialog*>())
        if (d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    clock.advance(6400);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("voice-recording-time"))->text(), QStringLiteral("0:06"));
    dialog->actionButton()->click();
    UiTest::pump();
    const QList<const SyncRecord*> sent = anna.services->repo().ofType(ChatMessage::recordType);
    ASSERT_EQ(sent.size(), 1);
    const ChatMessage voice(*sent.front());
    EXPECT_EQ(voice.kind(), ChatKind::voice);
    EXPECT_EQ(voice.voiceMs(), 6400);
    ASSERT_TRUE(voice.voice());
    EXPECT_EQ(temp.entryList({QStringLiteral("voice-*")}).size(), voiceFilesBefore) << "the recording file is gone";
    syncOnce(anna);
    EXPECT_TRUE(anna.services->repo().pendingBlobs().empty()) << "the recording went up as a blob";

    // Ben's device gets the message; the blob comes from the server when he plays it.
    syncOnce(ben);
    UiTest::pump();
    auto* player = ben.view->findChild<VoicePlayer*>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->shownTime(), QStringLiteral("0:06"));
    QTest::mouseClick(player->button(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return player->isPlaying(); }));
    EXPECT_EQ(player->shownTotal(), 6400) << "the length the player found in the file";
    clock.advance(3000);
    EXPECT_EQ(player->position(), 3000);
    EXPECT_EQ(player->shownTime(), QStringLiteral("0:03"));
    clock.advance(3400);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->position(), 0) << "back to the start at the end";
    const QString cached = temp.filePath(QStringLiteral("voice-") + *voice.voice() + QStringLiteral(".m4a"));
    ASSERT_TRUE(QFile::exists(cached));
    const QDateTime written = QFileInfo(cached).lastModified();

    // A second play reuses the player and its file.
    QTest::mouseClick(player->button(), Qt::LeftButton);
    UiTest::pump();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(QFileInfo(cached).lastModified(), written);
    clock.advance(6400);
    EXPECT_FALSE(player->isPlaying());
    QFile::remove(cached);
}

TEST(VoiceFiles, OnlyBlobIdsNameTemporaryFilesAndTheToneKeepsItsLength)
{
    for (const char* id : {"../../etc/passwd", "ABCDEF", "", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeg"})
        EXPECT_THROW(voiceFileFor(QString::fromLatin1(id), "x"), VoiceAudioError) << id;
    for (qint64 ms : {0LL, 999LL, 6400LL, 300000LL}) EXPECT_NEAR(VoiceAudio::wavMillis(VoiceAudio::toneWav(ms)).value_or(-9), ms, 1) << ms;
    EXPECT_FALSE(VoiceAudio::wavMillis("RIFF....WAVEjunk"));
    EXPECT_FALSE(takeVoiceFile(std::nullopt));
    EXPECT_FALSE(takeVoiceFile(QStringLiteral("/nonexistent/voice-1.m4a")));
}

// While the server is away the watch waits 2 s longer after each failure in a row, 30 s at most;
// the first answer once it is back starts the count over.
TEST_F(DevServerTest, TheChatWatchWaitsTwoSecondsLongerAfterEachFailureUpToHalfAMinute)
{
    auto dir = makeTestDir();
    server = makeServer(dir->path().toStdString());
    auto a = signedInDevice("anna");
    auto b = signedInDevice("ben");
    a->syncOnce();
    CommsWatch watch(a->session, a->sync, clock);
    watch.start();
    ASSERT_TRUE(spinUntil([&] { return server->server().comms().room().waiters() == 1; }));
    const auto pauses = [&] { return clock.pendingDelays(); };
    const auto pausesFor = [&](std::int64_t millis) {
        const std::vector<std::int64_t> due = pauses();
        return std::find(due.begin(), due.end(), millis) != due.end();
    };

    serverAway();
    UiTest::pump();
    // The request the server dropped as it went ends with the client's own limit.
    clock.advance(ApiClient::longPollAttemptMillis);
    for (int failures = 1; failures <= 16; ++failures) {
        ASSERT_TRUE(spinUntil([&] { return watch.poll().failures() == failures; })) << failures;
        const std::int64_t pause = std::min<std::int64_t>(2'000 * failures, 30'000);
        EXPECT_TRUE(pausesFor(pause)) << failures << " failures: " << ::testing::PrintToString(pauses());
        if (failures == 16) serverBack();
        clock.advance(pause);
    }
    // Back: the wait reaches the server again, and Ben's message answers it.
    ASSERT_TRUE(spinUntil([&] { return server->server().comms().room().waiters() == 1; }));
    EXPECT_EQ(watch.poll().failures(), 16) << "no answer yet";
    b->repo.patch(ChatMessage::recordType, QStringLiteral("chatMessage:back"),
                  {{"chatId", toJson(ChatIds::direct(QStringLiteral("u-anna"), QStringLiteral("u-ben")))}, {"from", "u-ben"}, {"text", "Back?"}});
    b->syncOnce();
    ASSERT_TRUE(spinUntil([&] { return watch.poll().failures() == 0 && watch.syncs() == 1 && !a->sync.isRunning(); }));

    serverAway();
    UiTest::pump();
    clock.advance(ApiClient::longPollAttemptMillis);
    ASSERT_TRUE(spinUntil([&] { return watch.poll().failures() == 1; }));
    EXPECT_TRUE(pausesFor(2'000)) << "counted afresh after the answer";
    watch.stop();
}
