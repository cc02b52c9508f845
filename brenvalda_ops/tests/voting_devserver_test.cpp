// Polls between devices through the stand-in server: a poll published by the office, voted on
// three devices whose votes stay secret while everybody gets the counts and the office the
// names, a vote refused once the poll is closed; and the poll screens' own rules (time texts,
// choosing, taking back).
#include "devserver_support.h"
#include "services/sync_service.h"
#include "support/screen_harness.h"
#include "ui/voting/poll_editor.h"
#include "ui/voting/poll_result_chart.h"
#include "ui/voting/poll_screen.h"
#include "ui/voting/poll_texts.h"
#include "ui/voting/voting_screen.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "util/dates.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/tap_area.h"
#include "ui_test_support.h"
#include "support/png_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCalendarWidget>
#include <QDialog>
#include <QImage>
#include <QTimeEdit>
#include <QTimeZone>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// GoogleTest builds a new object of this class for each TEST_F, so the windows, the clock and the
// server's state a test sets up through it do not carry over to the next one.
class VotingDevServerTest : public DevServerTest, public UiTest::ScreenHarness {
protected:
    // The name is used twice, as the first argument of personDevice and as the first name. The
    // expectations below rest on both: person("pia", ...) is the user "u-pia" and is shown as "pia
    // Test".
    std::shared_ptr<Device> person(const std::string& name, const char* role)
    {
        return personDevice(name, {{"firstName", toJson(QString::fromStdString(name))}, {"lastName", "Test"}, {"active", true},
                                   {"roles", JsonArray{role}}});
    }
    // Callers pass a newly made screen and work through the returned stack: onTop looks widgets up
    // by object name, and top() gives the screen itself.
    PageStack* show(QWidget* root) { return UiTest::shownStack(windows, root); }
    // Picks the answers on the poll screen and presses the vote button.
    static void voteOn(PageStack* stack, const QStringList& answers)
    {
        // The answers are option ids, not their texts, since the tiles' object names end in the
        // id.
        for (const QString& a : answers) click(UiTest::onTop(stack, QStringLiteral("poll-option-") + a));
        auto* vote = UiTest::onTop<QPushButton>(stack, "poll-vote");
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // function that returns void. What the caller checks next still runs.
        ASSERT_NE(vote, nullptr);
        // The button is disabled while nothing is picked, so this also proves that the clicks on
        // the tiles were taken.
        ASSERT_TRUE(vote->isEnabled());
        click(vote);
    }

    // Owns the shown windows, so several screens of one test stay alive side by side. As a member
    // of the derived class it is destroyed before the parts of the base classes.
    std::vector<std::unique_ptr<QWidget>> windows;
};

// The fixed id of polls that a test puts straight on the server with store(). Polls made in the
// editor get their id on saving, and the tests read it back.
const QString kPoll = QStringLiteral("poll:p1");

} // namespace

// The order of the syncs carries this test: the office's poll must be on the server before a pilot
// syncs, each vote must be sent before the common round that fetches the counts, and the closing
// must be sent before the late vote.
TEST_F(VotingDevServerTest, ASecretPollVotedOnThreeDevicesShowsTheTallyToEachAndTheNamesToTheOffice)
{
    auto office = person("olga", "secretary");
    auto pia = person("pia", "pilot");
    auto otto = person("otto", "pilot");
    auto ugo = person("ugo", "pilot");

    // The office publishes the poll in the editor.
    PageStack* editorStack = show(new PollEditor(office->repo, std::nullopt));
    UiTest::onTop<QLineEdit>(editorStack, "poll-edit-question")->setText("Summer uniform?");
    const auto answers = editorStack->top()->findChildren<QLineEdit*>("poll-edit-answer-text");
    // An ASSERT, not an EXPECT, because the next lines index the list: with fewer rows they would
    // read past its end.
    ASSERT_EQ(answers.size(), 2);
    answers[0]->setText("Polo");
    answers[1]->setText("Shirt");
    auto* editor = qobject_cast<PollEditor*>(editorStack->top());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->save());
    // Read from the office's own store before any sync, so this shows that save() wrote the poll
    // locally. The ids of the poll and its options are taken from here for all devices.
    const QList<Poll> polls = PollLookups::polls(office->repo);
    ASSERT_EQ(polls.size(), 1);
    const QString pollId = polls.first().id();
    const QList<PollOption> options = polls.first().options();
    ASSERT_EQ(options.size(), 2);
    office->syncOnce();

    // Each pilot votes on their own device.
    const std::vector<std::pair<Device*, QString>> votes{{pia.get(), options[0].id}, {otto.get(), options[0].id}, {ugo.get(), options[1].id}};
    for (const auto& [device, answer] : votes) {
        // Fetches the poll, without which the screen would have nothing to show. The sync at the
        // end of the loop body sends the vote just cast.
        device->syncOnce();
        PageStack* stack = show(new PollScreen(device->repo, pollId));
        // The last pilot makes this more than a check for an empty poll: when ugo opens it, the
        // votes of pia and otto have already been sent, and the numbers must still be held back.
        EXPECT_NE(UiTest::onTop(stack, "poll-results-later"), nullptr) << "no numbers before one has voted";
        voteOn(stack, {answer});
        // Checked before the sync, so the screen must follow the vote from the device's own store
        // without an answer from the server.
        EXPECT_NE(UiTest::onTop(stack, "poll-take-back"), nullptr);
        device->syncOnce();
    }
    // Needed because pia last synced before otto and ugo had voted, and otto before ugo had. Only
    // after this round can every device know all three votes.
    for (Device* device : {pia.get(), otto.get(), ugo.get(), office.get()}) device->syncOnce();

    for (const auto& [device, answer] : votes) {
        const std::optional<Poll> poll = PollLookups::poll(device->repo, pollId);
        ASSERT_TRUE(poll);
        EXPECT_EQ(poll->voterCount(), 3);
        // Pairs of option id and number of votes, compared in order: pia and otto chose
        // options[0], which gives 2, and ugo chose options[1], which gives 1.
        EXPECT_EQ(poll->tally(), (QList<std::pair<QString, qint64>>{{options[0].id, 2}, {options[1].id, 1}}));
        EXPECT_TRUE(poll->voters().isEmpty()) << "a secret poll names nobody";
        int ownVotes = 0, others = 0;
        // The conditional picks the counter that is raised, so each vote record in the device's
        // store counts either as its own or as somebody else's.
        for (const SyncRecord* v : device->repo.ofType(PollVote::recordType))
            (PollVote(*v).userId() == *device->repo.userId() ? ownVotes : others)++;
        EXPECT_EQ(ownVotes, 1);
        EXPECT_EQ(others, 0) << "another's vote never reaches this device";
        // The screen shows the counts with shares of the voters.
        PageStack* stack = show(new PollScreen(device->repo, pollId));
        auto* count = UiTest::onTop<QLabel>(stack, "poll-voter-count");
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->text(), "3 people voted");
        auto* first = UiTest::onTop(stack, QStringLiteral("poll-option-") + options[0].id);
        ASSERT_NE(first, nullptr);
        // The share is of the voters, rounded to a whole number: 2 of 3 is 66.7, shown as 67%.
        EXPECT_EQ(first->findChild<QLabel*>("poll-option-count")->text(), "2 · 67%");
        EXPECT_EQ(first->findChild<QWidget*>("poll-option-voters"), nullptr);
    }

    // The office manages people: its device is served the names, and its screen shows who
    // picked each answer.
    {
        PageStack* stack = show(new PollScreen(office->repo, pollId));
        // Collects the names from the avatars' tooltips. A missing tile or a missing row of voters
        // gives an empty list, so the comparison fails with a readable difference instead of
        // crashing the test.
        const auto votersOf = [&](const QString& option) {
            QStringList names;
            QWidget* tile = UiTest::onTop(stack, QStringLiteral("poll-option-") + option);
            if (!tile) return names;
            if (auto* row = tile->findChild<QWidget*>("poll-option-voters"))
                for (QWidget* avatar : row->findChildren<QWidget*>(QRegularExpression("^poll-voter-u-"))) names << avatar->toolTip();
            // Sorted because the expectation is about who voted, not about the order in which the
            // avatars stand.
            names.sort();
            return names;
        };
        EXPECT_EQ(votersOf(options[0].id), (QStringList{"otto Test", "pia Test"}));
        EXPECT_EQ(votersOf(options[1].id), (QStringList{"ugo Test"}));
        EXPECT_EQ(UiTest::onTop<QLabel>(stack, "poll-voter-count")->text(), "3 people voted");
    }

    // The office closes the poll; a vote cast afterwards on a device that had not heard of it
    // is refused by the server and the count stays.
    PageStack* officeStack = show(new PollScreen(office->repo, pollId));
    auto* menuButton = UiTest::onTop<QToolButton>(officeStack, "poll-menu");
    ASSERT_NE(menuButton, nullptr);
    // The action is found below the menu and triggered directly, so no popup has to be opened.
    QAction* close = menuButton->menu()->findChild<QAction*>("poll-menu-close");
    ASSERT_NE(close, nullptr);
    close->trigger();
    UiTest::pump();
    // The dialog is looked for among all widgets of the application by its object name. The test
    // for visibility leaves out a dialog that was closed but is not deleted yet.
    QDialog* ask = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == "ask-dialog") ask = d;
    ASSERT_NE(ask, nullptr);
    click(ask->findChild<QPushButton*>("dialog-action"));
    // The closing is already in the office's store here, but the server learns of it only by the
    // sync that follows. That sync must come before ugo's, or the late vote would still meet an
    // open poll.
    ASSERT_TRUE(PollLookups::poll(office->repo, pollId)->closedAt());
    office->syncOnce();
    // Written past the poll screen, on a device whose last sync was before the closing. idFor
    // gives the same id as for ugo's first vote, so this changes that vote from options[1] to
    // options[0] instead of adding a fourth.
    ugo->repo.patch(PollVote::recordType, PollVote::idFor(pollId, "u-ugo"),
                    {{"pollId", toJson(pollId)}, {"userId", "u-ugo"}, {"choices", JsonArray{toJson(options[0].id)}}});
    ugo->syncOnce();
    ugo->syncOnce();
    // Reads the server's own record, since ugo's store was changed by the patch itself and could
    // not prove a refusal.
    const auto stored = server->record(PollVote::idFor(pollId, "u-ugo").toStdString());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fields.at("choices").as_object().at("v").as_array().at(0).as_string(), options[1].id.toStdString())
        << "the closed poll kept the vote as it was";
    office->syncOnce();
    // Had the late change been taken, all three votes would lie on options[0]; the unchanged 2 and
    // 1 show that it was not counted.
    EXPECT_EQ(PollLookups::poll(office->repo, pollId)->tally(),
              (QList<std::pair<QString, qint64>>{{options[0].id, 2}, {options[1].id, 1}}));

    // Ended: the result chart for everybody.
    pia->syncOnce();
    PageStack* piaStack = show(new PollScreen(pia->repo, pollId));
    EXPECT_NE(UiTest::onTop(piaStack, "poll-result"), nullptr);
    EXPECT_EQ(UiTest::onTop<QLabel>(piaStack, "poll-result-summary")->text(), "3 people voted");
    EXPECT_EQ(UiTest::onTop<QPushButton>(piaStack, "poll-take-back"), nullptr) << "no vote buttons once closed";
}

TEST_F(VotingDevServerTest, ChoosingChangingAndTakingBackAVoteOnOneDevice)
{
    auto pia = person("pia", "pilot");
    // One minute before the test's clock, so the poll has already started when it is opened.
    const QString start = QDateTime::fromMSecsSinceEpoch(clock.nowMillis() - 60'000, Qt::UTC).toString(Qt::ISODateWithMs);
    JsonArray options;
    for (const char* id : {"a", "b", "c"}) options.push_back(PollOption{id, QString::fromLatin1(id).toUpper(), std::nullopt}.toJson());
    // Stored on the server only, so the device must sync before the screen can find it. There is
    // no "endAt", so the poll does not end while the test runs.
    store(kPoll.toStdString(), "poll", {{"question", "Lunch?"}, {"options", options}, {"startAt", toJson(start)}, {"multiple", false}});
    pia->syncOnce();
    PageStack* stack = show(new PollScreen(pia->repo, kPoll));

    // Opening the poll marks it seen, once.
    ASSERT_TRUE(PollLookups::pollVote(pia->repo, kPoll, "u-pia"));
    // Opening the screen alone wrote a vote record with a "seenAt" time and no answer. The time is
    // kept to be compared after the vote.
    const QString seen = PollLookups::pollVote(pia->repo, kPoll, "u-pia")->record().str("seenAt").value_or("");
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_FALSE(UiTest::onTop<QPushButton>(stack, "poll-vote")->isEnabled()) << "nothing picked yet";
    // Single choice: a second answer replaces the first.
    click(UiTest::onTop(stack, "poll-option-a"));
    click(UiTest::onTop(stack, "poll-option-b"));
    EXPECT_FALSE(UiTest::onTop(stack, "poll-option-a")->property("selected").toBool());
    EXPECT_TRUE(UiTest::onTop(stack, "poll-option-b")->property("selected").toBool());
    click(UiTest::onTop(stack, "poll-vote"));
    EXPECT_EQ(PollLookups::pollVote(pia->repo, kPoll, "u-pia")->choices(), QStringList{"b"});
    // The vote goes into the record that marked the poll as seen and must leave that time as it
    // was, not replace the whole record.
    EXPECT_EQ(PollLookups::pollVote(pia->repo, kPoll, "u-pia")->record().str("seenAt").value_or(""), seen);

    // Change, then cancel: nothing written.
    click(UiTest::onTop(stack, "poll-change"));
    // Changing starts from the vote cast before, so "b" is picked again without a click.
    EXPECT_TRUE(UiTest::onTop(stack, "poll-option-b")->property("selected").toBool());
    click(UiTest::onTop(stack, "poll-option-c"));
    click(UiTest::onTop(stack, "poll-cancel"));
    EXPECT_EQ(PollLookups::pollVote(pia->repo, kPoll, "u-pia")->choices(), QStringList{"b"});
    EXPECT_TRUE(VotingScreen::attentionDot(pia->repo) == false);

    // Taking back writes an empty list and the dot returns.
    click(UiTest::onTop(stack, "poll-take-back"));
    QDialog* ask = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == "ask-dialog") ask = d;
    ASSERT_NE(ask, nullptr);
    click(ask->findChild<QPushButton*>("dialog-action"));
    // The record itself must stay: pollVote still finds it, now with no choices. Deleting it would
    // also lose the time the poll was seen.
    EXPECT_TRUE(PollLookups::pollVote(pia->repo, kPoll, "u-pia")->choices().isEmpty());
    EXPECT_TRUE(VotingScreen::attentionDot(pia->repo));
    // The device is treated as one that has not voted, so the numbers it could see a moment ago
    // are hidden again.
    EXPECT_NE(UiTest::onTop(stack, "poll-results-later"), nullptr);
}

// A plain TEST without the fixture: these are free functions that need neither a server nor a
// device nor a window.
TEST(VotingTexts, CountdownsAndResultSharesReadAsThePeopleExpect)
{
    using std::chrono::milliseconds;
    // Days are split off first and left out when there are none: 25 hours is one day and one hour,
    // "1 d 01:00:00", while 59 seconds has no day part. A time already past, here -5 seconds,
    // stays at zero instead of counting on below it.
    const std::vector<std::pair<qint64, const char*>> countdowns{
        {59'000, "00:00:59"}, {25LL * 3600'000, "1 d 01:00:00"}, {-5'000, "00:00:00"}, {2 * 86400'000LL + 7 * 3600'000 + 5 * 60'000 + 9'000, "2 d 07:05:09"}};
    for (const auto& [ms, text] : countdowns) EXPECT_EQ(pollCountdown(milliseconds(ms)), text) << ms;

    // Nine colours wrap to the first.
    EXPECT_EQ(pollAnswerColour(8), pollAnswerColour(0));
    // A palette of a single colour would pass the check above as well; the eighth answer differing
    // from the first rules that out.
    EXPECT_NE(pollAnswerColour(7), pollAnswerColour(0));
}

TEST_F(VotingDevServerTest, TheEditorRefusesAnIncompletePollAndTheVotingScreenGroupsByState)
{
    auto office = person("olga", "secretary");
    PageStack* stack = show(new PollEditor(office->repo, std::nullopt));
    auto* editor = qobject_cast<PollEditor*>(stack->top());
    ASSERT_NE(editor, nullptr);
    const auto answers = stack->top()->findChildren<QLineEdit*>("poll-edit-answer-text");
    ASSERT_EQ(answers.size(), 2);
    for (QToolButton* bin : stack->top()->findChildren<QToolButton*>("poll-edit-answer-remove"))
        EXPECT_FALSE(bin->isEnabled()) << "two answers are the least";
    struct Case {
        const char* question;
        const char* first;
        const char* second;
        const char* error; // "" when it is saved
    };
    // All cases run on the same open editor, in this order: the refused ones check that no poll
    // exists, so the one that is saved has to come last. An answer of blanks alone does not count,
    // which leaves the second case with one answer.
    for (const Case& c : {Case{"", "Yes", "No", "Write the question."}, Case{"Lunch?", "Yes", "  ", "Give at least two answers."},
                          Case{"Lunch?", "Yes", "No", ""}}) {
        // Adds the question and the second answer to the message of any check that fails in this
        // round, since the checks are the same for each case.
        SCOPED_TRACE(c.question + std::string(" / ") + c.second);
        UiTest::onTop<QLineEdit>(stack, "poll-edit-question")->setText(c.question);
        answers[0]->setText(c.first);
        answers[1]->setText(c.second);
        // The expected result follows from the error column: a case with an error text must be
        // refused, the one without must be saved.
        EXPECT_EQ(editor->save(), !*c.error);
        if (*c.error) {
            MessageBar* bar = MessageBar::of(stack);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->text(), c.error);
            EXPECT_TRUE(PollLookups::polls(office->repo).isEmpty());
        }
    }
    // Exactly one: the two refused attempts left nothing behind, and the third wrote a single
    // poll.
    ASSERT_EQ(PollLookups::polls(office->repo).size(), 1);
    const Poll made = PollLookups::polls(office->repo).first();
    EXPECT_EQ(made.record().str("createdBy").value_or(""), "u-olga");
    ASSERT_TRUE(made.endAt());
    EXPECT_EQ(toLocal(*made.endAt()).time(), QTime(20, 0)) << "a week on, in the evening";
    // Compared as dates in local time. Seven calendar days hold also across a change to or from
    // summer time, where seven times 24 hours would miss the evening hour.
    EXPECT_EQ(toLocal(*made.endAt()).date(), toLocal(*made.startAt()).date().addDays(7));

    // The voting screen: an open poll, and an old one in the archive's badge.
    const QString longAgo = QDateTime::fromMSecsSinceEpoch(clock.nowMillis() - 20LL * 86400'000, Qt::UTC).toString(Qt::ISODateWithMs);
    // It began 20 days ago and ended 8 days ago, which is long enough for the archive: the screen
    // must not list it under any heading.
    const QString ended = QDateTime::fromMSecsSinceEpoch(clock.nowMillis() - 8LL * 86400'000, Qt::UTC).toString(Qt::ISODateWithMs);
    JsonArray options;
    for (const char* id : {"a", "b"}) options.push_back(PollOption{id, id, std::nullopt}.toJson());
    store("poll:old", "poll", {{"question", "Old"}, {"options", options}, {"startAt", toJson(longAgo)}, {"endAt", toJson(ended)}});
    office->syncOnce();
    PageStack* voting = show(new VotingScreen(office->repo));
    auto* archive = UiTest::onTop<QToolButton>(voting, "voting-archive");
    ASSERT_NE(archive, nullptr);
    // Only the old poll counts for the badge; the one made in the editor above is still open.
    EXPECT_EQ(archive->property("badge").toInt(), 1);
    QStringList headings;
    for (QLabel* h : voting->top()->findChildren<QLabel*>("voting-heading")) headings << h->text();
    EXPECT_EQ(headings, QStringList{"Open"});
    EXPECT_NE(UiTest::onTop(voting, QStringLiteral("poll-card-") + made.id()), nullptr);
    // Looked for before and after the click on the archive: the card must be missing from the
    // voting screen itself and turn up only behind the button.
    EXPECT_EQ(UiTest::onTop(voting, "poll-card-poll:old"), nullptr);
    click(archive);
    EXPECT_NE(UiTest::onTop(voting, "poll-card-poll:old"), nullptr);
}

TEST_F(VotingDevServerTest, TheEditorsSwitchesSayWhatTheyDoAndAnEditNamesTheMaker)
{
    auto office = person("olga", "secretary");
    PageStack* stack = show(new PollEditor(office->repo, std::nullopt));
    const auto subtitle = [&](const char* row) {
        auto* entry = stack->top()->findChild<ListEntry*>(QString::fromLatin1(row));
        return entry && entry->subtitleLabel() ? entry->subtitleLabel()->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(subtitle("poll-edit-ends-row"), "Closes by itself") << "a new poll ends a week on";
    EXPECT_EQ(subtitle("poll-edit-show-voters-row"), "Only the office, management and creators see the names; the others see the numbers.");
    EXPECT_FALSE(stack->top()->findChild<QWidget*>("poll-edit-closed-row")) << "a new poll is not closed";
    click(UiTest::onTop(stack, "poll-edit-ends"));
    EXPECT_EQ(subtitle("poll-edit-ends-row"), "Open until somebody of the office closes it");
    click(UiTest::onTop(stack, "poll-edit-show-voters"));
    EXPECT_EQ(subtitle("poll-edit-show-voters-row"), "People who see the poll see the names next to the answers.");
    auto* single = UiTest::onTop<QAbstractButton>(stack, "poll-edit-single");
    auto* multiple = UiTest::onTop<QAbstractButton>(stack, "poll-edit-multiple");
    ASSERT_TRUE(single && multiple);
    EXPECT_TRUE(single->isChecked());
    click(multiple);
    EXPECT_TRUE(multiple->isChecked());
    EXPECT_FALSE(single->isChecked()) << "one segment at a time";
    UiTest::onTop<QLineEdit>(stack, "poll-edit-question")->setText("Lunch?");
    const auto answers = stack->top()->findChildren<QLineEdit*>("poll-edit-answer-text");
    answers[0]->setText("Pasta");
    answers[1]->setText("Salad");
    ASSERT_TRUE(qobject_cast<PollEditor*>(stack->top())->save());
    // What the switches said must also be what was saved: the ends switch was turned off, so there
    // is no end, and the voters' names and several answers were turned on.
    const Poll made = PollLookups::polls(office->repo).first();
    EXPECT_TRUE(made.multiple());
    EXPECT_TRUE(made.showVoters());
    EXPECT_FALSE(made.endAt());

    // Editing it: closed, and who made it.
    PageStack* again = show(new PollEditor(office->repo, made.id()));
    auto* closed = again->top()->findChild<ListEntry*>("poll-edit-closed-row");
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->subtitleLabel()->text(), "Nobody can vote while it is closed");
    // The poll stores its maker as the user id "u-olga"; the editor must show that person's name
    // instead.
    EXPECT_EQ(UiTest::onTop<QLabel>(again, "poll-edit-made-by")->text(), "Made by olga Test");
    EXPECT_TRUE(UiTest::onTop<QAbstractButton>(again, "poll-edit-multiple")->isChecked());
}

namespace {

QByteArray votingTestPng()
{
    return TestPng::filled(QSize(40, 30), Qt::darkYellow);
}

// The photo is prepared on a worker: waits until the widget turns up.
QWidget* votingTestAwait(PageStack* stack, const QString& name)
{
    // At most 250 rounds of 20 ms, so about 5 seconds, and then null. Pumping alone would not do:
    // the worker needs real time, and the pump of the next round delivers its result.
    for (int i = 0; i < 250; ++i) {
        UiTest::pump();
        if (QWidget* w = stack->top()->findChild<QWidget*>(name)) return w;
        QTest::qWait(20);
    }
    return nullptr;
}

// Pumps first, so it can be called right after the click that opens a dialog. It returns the first
// visible one, or null, which is enough as long as one dialog is open at a time.
QDialog* votingTestDialog()
{
    UiTest::pump();
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == "ask-dialog") return d;
    return nullptr;
}

} // namespace

TEST_F(VotingDevServerTest, TheEditorsPicturesAndPickedTimesReachTheOtherDevices)
{
    auto office = person("olga", "secretary");
    auto pia = person("pia", "pilot");
    const QByteArray png = votingTestPng();
    // Takes the place of asking the user for a picture: the task ends at once, with the same bytes
    // for each picture. The chooser is taken out again once the poll is saved.
    PhotoSources::setChooser(office->repo, [png](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return png; });

    PageStack* stack = show(new PollEditor(office->repo, std::nullopt));
    UiTest::onTop<QLineEdit>(stack, "poll-edit-question")->setText("Which patch?");
    const auto answers = stack->top()->findChildren<QLineEdit*>("poll-edit-answer-text");
    ASSERT_EQ(answers.size(), 2);
    answers[1]->setText("Round");
    // The question's picture is added and removed again; the first answer keeps one and no text.
    click(UiTest::onTop(stack, "poll-edit-question-picture-add"));
    EXPECT_NE(votingTestAwait(stack, "poll-edit-question-picture-thumb"), nullptr);
    click(UiTest::onTop(stack, "poll-edit-question-picture-remove"));
    EXPECT_NE(UiTest::onTop(stack, "poll-edit-question-picture-add"), nullptr);
    QPushButton* answerPicture = nullptr;
    // The object names have a part between prefix and suffix that the test does not know, so the
    // button is found by both ends. The first match is kept: the test takes it for the first
    // answer's row.
    for (QPushButton* b : stack->top()->findChildren<QPushButton*>())
        if (b->objectName().startsWith("poll-edit-answer-picture-") && b->objectName().endsWith("-add") && !answerPicture) answerPicture = b;
    ASSERT_NE(answerPicture, nullptr);
    // The button goes once the picture is stored: its name is taken before the click.
    const QString answerRow = answerPicture->objectName().chopped(4);
    // answerRow is the button's name without its last four characters, "-add", so the names of the
    // thumbnail and the remove button can be built from it after the button is gone.
    click(answerPicture);
    ASSERT_NE(votingTestAwait(stack, answerRow + "-thumb"), nullptr);
    EXPECT_NE(UiTest::onTop(stack, answerRow + "-remove"), nullptr);

    // The start: a day on the calendar, then a time of day; cancelling the time keeps the start.
    const QDate day = toLocal(QDateTime::fromMSecsSinceEpoch(kStartMillis, QTimeZone::utc())).date().addDays(3);
    auto* start = UiTest::onTop<QPushButton>(stack, "poll-edit-start");
    const QString before = start->text();
    click(start);
    QDialog* calendar = votingTestDialog();
    ASSERT_NE(calendar, nullptr);
    calendar->findChild<QCalendarWidget*>("poll-edit-calendar")->setSelectedDate(day);
    click(calendar->findChild<QPushButton*>("dialog-action"));
    // Confirming the day opens a second dialog with the same object name, so the same helper finds
    // it. From here on, this variable hides the clock the other tests take the time from.
    QDialog* clock = votingTestDialog();
    ASSERT_NE(clock, nullptr);
    click(clock->findChild<QPushButton*>("dialog-cancel"));
    // The day was already confirmed, yet it must not be kept on its own: day and time are taken
    // over together or not at all.
    EXPECT_EQ(start->text(), before);
    click(start);
    // Each step looks the dialog up again, because the calendar and the time are separate dialogs
    // and a pointer to the one just confirmed must not be used any more.
    votingTestDialog()->findChild<QCalendarWidget*>("poll-edit-calendar")->setSelectedDate(day);
    click(votingTestDialog()->findChild<QPushButton*>("dialog-action"));
    votingTestDialog()->findChild<QTimeEdit*>("poll-edit-time")->setTime(QTime(7, 45));
    click(votingTestDialog()->findChild<QPushButton*>("dialog-action"));
    // The day and time are picked in the local zone while the comparison is made in UTC, so the
    // conversion is done here on its own and checked against the button and, after the syncs, on
    // pia's device.
    const QDateTime expected = QDateTime(day, QTime(7, 45), localZone()).toUTC();
    EXPECT_EQ(start->text(), "Start " + pollTime(expected));
    ASSERT_TRUE(qobject_cast<PollEditor*>(stack->top())->save());
    PhotoSources::setChooser(office->repo, {});
    office->syncOnce();

    pia->syncOnce();
    const QList<Poll> polls = PollLookups::polls(pia->repo);
    ASSERT_EQ(polls.size(), 1);
    EXPECT_EQ(polls.first().startAt(), expected);
    // The picture added to the question and removed again must leave no trace in the poll that is
    // sent.
    EXPECT_FALSE(polls.first().questionImage());
    const QList<PollOption> options = polls.first().options();
    ASSERT_EQ(options.size(), 2) << "an answer with a picture and no text stays";
    EXPECT_EQ(options[0].text, "");
    ASSERT_TRUE(options[0].image);
    EXPECT_FALSE(options[1].image);
    // Worked out from the time the test starts at, not from the start picked above: moving the
    // start three days on does not move the end.
    EXPECT_EQ(polls.first().endAt(), PollEditor::defaultEnd(QDateTime::fromMSecsSinceEpoch(kStartMillis, QTimeZone::utc())))
        << "the end set when the editor opened";
}

TEST_F(VotingDevServerTest, AVotersFaceOpensTheirEntryAndThenTheirPage)
{
    auto office = person("olga", "secretary");
    auto pia = person("pia", "pilot");
    // "showVoters" is what lets pia, who is only a pilot, see faces at all; in the secret poll of
    // the first test the tiles had no row of voters.
    store(kPoll.toStdString(), "poll",
          {{"question", "Open day?"}, {"options", JsonArray{JsonObject{{"id", "y"}, {"text", "Yes"}}, JsonObject{{"id", "n"}, {"text", "No"}}}},
           {"startAt", "2024-04-30T00:00:00.000Z"}, {"showVoters", true}, {"createdBy", "u-olga"}});
    pia->syncOnce();
    PageStack* stack = show(new PollScreen(pia->repo, kPoll));
    voteOn(stack, {"y"});
    pia->syncOnce();
    pia->syncOnce();
    // The screen is the one opened before the vote and was not built again, so it must have taken
    // up the new voter by itself.
    auto* face = UiTest::onTop<TapArea>(stack, "poll-voter-u-pia");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->toolTip(), "pia Test");
    click(face);
    // A menu is a window of its own, so it is looked for among all widgets and not on the stack.
    QMenu* menu = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible() && m->objectName() == "poll-voter-menu") menu = m;
    ASSERT_NE(menu, nullptr);
    auto* entry = menu->findChild<TapArea*>("poll-voter-entry");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    // The label shows a text for people, not the key "pilot" that the role is stored under.
    EXPECT_EQ(entry->findChild<QLabel*>("poll-voter-roles")->text(), "Captain");
    // The click may hide the menu or delete it. The guarded pointer becomes null on deletion, so
    // both count as closed and no deleted menu is touched.
    const QPointer<QMenu> shown(menu);
    click(entry);
    EXPECT_TRUE(!shown || !shown->isVisible()) << "the menu closes";
    // The poll screen is the first page, and the person's page was put on top of it.
    EXPECT_EQ(stack->depth(), 2) << "the person's page";
}
