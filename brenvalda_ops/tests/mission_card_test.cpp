// Operation-centre missions as crews and centres meet them, against a store with fixture
// records: the mission card's lines and actions, taking, declining, closing, reopening and
// archiving, the mission alert over the pages, the operation-centre view switch and regions
// panel, and position cards and pickers.
#include "services/alarm_service.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/mission_alert_host.h"
#include "ui/comms/mission_card.h"
#include "ui/comms/oc_regions.h"
#include "ui/comms/oc_view_switch.h"
#include "ui/comms/mission_here.h"
#include "ui/comms/oc_view.h"
#include "ui/comms/position_card.h"
#include "ui/comms/position_type_dialog.h"
#include "ui/map/pick_on_map.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/status_chip.h"
#include "ui_test_support.h"

#include "comms/comms_lookups.h"
#include "model/duty.h"
#include "model/lookups.h"
#include "planning/geo_formats.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "ui/shared/map/place_search.h"

#include <gtest/gtest.h>

namespace {

// Exercises mission cards, the alert, the operation-centre view and the position pickers against a
// temporary database whose wall clock stands at this local time. MissionStore seeds people, bases,
// regions and a helicopter; its mission() writes a message as the centre and then signs in a
// viewer. A test builds a widget or starts an action, pumps the event loop, and then reads the
// widget's texts or fetches the message again from the store. Widgets are found by object name, so
// those names are part of what is tested. Actions that ask a question return a task that stays
// open until the test clicks an answer.
const QDateTime kMissionNow = QDateTime(QDate(2024, 5, 2), QTime(10, 0));

// The member order matters: dir is built before repo and destroyed after it, so the folder of the
// database file outlives the Repo. The clock lambda holds this, so a fixture must stay where it
// was built; moving it would leave the Repo reading the old object.
struct MissionStore {
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    // The Repo's clock returns this member at every call, so assigning to it would move the time
    // for the whole store. Times written by the actions therefore equal kMissionNow, as the
    // decline line checked later relies on.
    qint64 now = kMissionNow.toMSecsSinceEpoch();
    std::unique_ptr<Repo> repo;
    int count = 0;

    MissionStore()
    {
        // Opens the store in the temporary folder and seeds it before anyone is signed in;
        // mission() and the tests choose the user afterwards.
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath(QStringLiteral("m.db")), .wall = [this] { return now; }});
        person("u-mgr", "Mara", {"management"});
        person("u-anna", "Anna", {"tcm"});
        person("u-ben", "Ben", {"pilot"});
        person("u-oc", "Centro", {"coc"}, FieldChanges{}.set("cocRegion", QStringLiteral("region:n")));
        repo->patch("base", "b-1", FieldChanges{}.set("name", QStringLiteral("Base Nord")));
        // An empty name is a different case from a missing base: a mission for b-2 reads "Trauma ·
        // " with nothing after the dot, while one for the unknown b-none falls back to "Trauma ·
        // Base".
        repo->patch("base", "b-2", FieldChanges{}.set("name", QString()));
        repo->patch("helicopter", "h-1", FieldChanges{}.set("registration", QStringLiteral("I-ABCD")));
        // b-ghost has no base record on purpose. The regions panel then has to show the bare id,
        // "[b-ghost]", beside "[Base Nord]".
        repo->patch("region", "region:n",
                    FieldChanges{}.set("name", QStringLiteral("Nord")).set("baseIds", toJson(QStringList{"b-1", "b-ghost"})).set("order", Json(1)));
        // A region with an empty base list, which the panel shows as "No bases yet". Its order of
        // 2 places it after Nord.
        repo->patch("region", "region:s", FieldChanges{}.set("name", QStringLiteral("Sud")).set("baseIds", Json(JsonArray())).set("order", Json(2)));
    }

    // Writes a user whose last name is Rossi, so the names expected in the tests are the first
    // name plus "Rossi". Extra fields such as cocRegion or active come in through more, which is a
    // copy and can be extended here without touching the caller's object.
    void person(const QString& id, const QString& first, const QStringList& roles, FieldChanges more = {})
    {
        more.set("firstName", first).set("lastName", QStringLiteral("Rossi")).set("roles", toJson(roles));
        repo->patch("user", id, more);
    }

    // A mission sent by the centre (stamped as its author), then the viewer signed in.
    QString mission(JsonObject sheet, const QStringList& recipients, FieldChanges more = {}, const QString& viewer = "u-anna")
    {
        // The centre has to be signed in before the patch, because the record takes its author
        // from the current user. The viewer replaces it at the end, so after this call the store
        // is in the viewer's hands.
        repo->setUser(QStringLiteral("u-oc"));
        // The counter gives both the id and the age: the first mission is chatMessage:m1 sent at
        // 09:59, the second is m2 sent at 09:58. Missions created later in a test are thus older,
        // unless the test patches their times.
        const QString id = QStringLiteral("chatMessage:m%1").arg(++count);
        // Fills in the base only when the sheet names none, so that a case can ask for b-2 or for
        // a base that does not exist.
        if (!sheet.contains("baseId")) sheet["baseId"] = "b-1";
        more.set("chatId", QStringLiteral("base:b-1")).set("kind", QStringLiteral("mission")).set("from", QStringLiteral("u-oc"));
        more.set("at", commsTimeText(kMissionNow.addSecs(-60 * count)));
        more.set("mission", Json(sheet)).set("recipients", toJson(recipients)).set("helicopterId", QStringLiteral("h-1"));
        repo->patch(ChatMessage::recordType, id, more);
        repo->setUser(viewer);
        return id;
    }
    // Dereferences the lookup without a test, so the id must belong to a stored message. The
    // result is a fresh lookup; call it again after a patch rather than relying on an earlier
    // ChatMessage.
    ChatMessage message(const QString& id) const { return *CommsLookups::chatMessage(*repo, id); }
};

// Builds a card without a parent, takes its lines and destroys it on return. It suits checks on
// text alone; clicks need a card in a shown window.
QStringList cardTexts(MissionStore& s, const QString& id, MissionCardOptions options = {})
{
    MissionCard card(*s.repo, s.message(id), options);
    return card.texts();
}

} // namespace

// Table test: every row sends one mission to the same store, builds its card and looks for one
// line. The rows share the store's counter, so their position in the table decides their sending
// time.
TEST(MissionCardLines, EachLineShowsWhatTheMessageHolds)
{
    MissionStore s;
    struct Case {
        const char* what;
        JsonObject sheet;
        QStringList recipients;
        FieldChanges more;
        QString expected;
        // With present true a line must equal expected exactly. With false no line may contain it,
        // which is why the "no count" row gives just the word "patients": it rules out "0
        // patients" as well.
        bool present = true;
    };
    // Three marks of two kinds. The two patient marks must be merged into a single "Patient", and
    // it stands first because that kind comes first in the array.
    const JsonArray marks{JsonObject{{"id", "1"}, {"kind", "patient"}, {"lat", 45.0}, {"lon", 9.0}},
                          JsonObject{{"id", "2"}, {"kind", "patient"}, {"lat", 45.0}, {"lon", 9.0}},
                          JsonObject{{"id", "3"}, {"kind", "lz"}, {"lat", 45.0}, {"lon", 9.0}}};
    // The sender row has to stay twelfth. mission() sends the twelfth message 60 × 12 seconds
    // before 10:00, which is 09:48, and the row expects that time; a row added above it would
    // shift it to 09:47.
    const std::vector<Case> cases{
        {"one patient", {{"patients", 1}}, {"u-anna"}, {}, "1 patient"},
        {"no patient", {{"patients", 0}}, {"u-anna"}, {}, "0 patients"},
        {"no count", {}, {"u-anna"}, {}, "patients", false},
        {"unknown base", {{"type", "Trauma"}, {"baseId", "b-none"}}, {"u-anna"}, {}, "Trauma · Base"},
        {"base without name", {{"type", "Trauma"}, {"baseId", "b-2"}}, {"u-anna"}, {}, "Trauma · "},
        {"marks in order of first appearance", {{"marks", marks}}, {"u-anna"}, {}, "On the map: Patient, Landing zone"},
        {"nobody on duty", {}, {}, {}, "Nobody was on duty at the base when it was sent"},
        {"read by one of two", {}, {"u-anna", "u-ben"}, FieldChanges{}.set("read.u-anna", QStringLiteral("2024-05-02T07:59:00.000Z")),
         "Read by 1 of 2: Anna Rossi ✓, Ben Rossi"},
        {"helicopter taken over", {}, {"u-anna"}, FieldChanges{}.set("takenBy", Json(JsonObject{{"userId", "u-ben"}})),
         "I-ABCD (taken over by Ben Rossi)"},
        {"town and place", {{"town", "Aosta"}, {"place", "Via Roma"}}, {"u-anna"}, {}, "Aosta · Via Roma"},
        {"numbers", {{"schedaNumber", "12"}, {"ocDoctor", "Dr Neri"}}, {"u-anna"}, {}, "N. scheda 12 · MED. C.O. Dr Neri"},
        {"sender", {}, {"u-anna"}, {}, "From Centro Rossi · " + chatTime(kMissionNow.addSecs(-60 * 12))},
    };
    for (const Case& c : cases) {
        const QString id = s.mission(c.sheet, c.recipients, c.more);
        const QStringList texts = cardTexts(s, id);
        const bool found = std::any_of(texts.begin(), texts.end(), [&](const QString& t) {
            return c.present ? t == c.expected : t.contains(c.expected);
        });
        // Comparing found with present covers both kinds of row in one check. On failure the
        // message lists all the card's lines, so the differing text can be seen at once.
        EXPECT_EQ(found, c.present) << c.what << ": " << texts.join(" | ").toStdString();
        // An empty recipient list must replace the reading line, not add to it: "Read by 0 of 0"
        // beside "Nobody was on duty" would fail here.
        if (c.recipients.isEmpty()) {
            EXPECT_FALSE(texts.join(QLatin1Char('|')).contains("Read by")) << c.what;
        }
    }

    // This record has a kind but no mission sheet, chat or sender. The card must show the one
    // explanatory line and nothing else.
    s.repo->patch(ChatMessage::recordType, "chatMessage:broken", FieldChanges{}.set("kind", QStringLiteral("mission")));
    EXPECT_EQ(cardTexts(s, "chatMessage:broken"), QStringList{"Mission data missing"});
}

// Follows one mission through open, closed, archived and open again. A new card is built for each
// state, because a card is given the message as it was when fetched.
TEST(MissionCardLines, AClosedMissionShowsItsStateAndOffersReopenAndArchive)
{
    MissionStore s;
    // The viewer is the manager, who is not among the recipients and is nevertheless offered both
    // actions.
    const QString id = s.mission({{"priority", "red"}}, {"u-anna"}, {}, "u-mgr");
    {
        MissionCard open(*s.repo, s.message(id), {.actions = true});
        ASSERT_NE(open.findChild<StatusChip*>("mission-priority"), nullptr);
        EXPECT_EQ(open.findChild<StatusChip*>("mission-priority")->label(), "Red");
        EXPECT_EQ(open.actionLabels(), QStringList({"Take this mission", "Close mission"}));
        // Both options are set together to show that large wins over actions.
        MissionCard large(*s.repo, s.message(id), {.actions = true, .large = true});
        EXPECT_TRUE(large.actionLabels().isEmpty()) << "the alert's large card never has actions";
    }
    // Closes the mission by writing the two fields directly, as a change arriving from elsewhere
    // would look. closedBy is Ben while Mara is signed in, so the card must name the person in the
    // record and not the current user.
    s.repo->patch(ChatMessage::recordType, id,
                  FieldChanges{}.set("closedAt", QStringLiteral("2024-05-02T08:00:00.000Z")).set("closedBy", QStringLiteral("u-ben")));
    {
        MissionCard closed(*s.repo, s.message(id), {.actions = true});
        // The state chip takes the place of the priority chip: once the mission is closed, "Red"
        // must no longer be shown even though the sheet still holds it.
        EXPECT_EQ(closed.findChild<StatusChip*>("mission-priority"), nullptr);
        EXPECT_EQ(closed.findChild<StatusChip*>("mission-state")->label(), "Closed");
        EXPECT_TRUE(closed.texts().contains("Closed by Ben Rossi · " + chatTime(QDateTime(QDate(2024, 5, 2), QTime(8, 0), Qt::UTC))));
        EXPECT_EQ(closed.actionLabels(), QStringList({"Reopen mission", "Archive"}));
    }
    // Archiving leaves the mission closed, so "Reopen mission" stays on offer; the chip changes to
    // "Archived" and the second action turns into its opposite.
    MissionActions::archiveMission(*s.repo, s.message(id), true);
    MissionCard archived(*s.repo, s.message(id), {.actions = true});
    EXPECT_EQ(archived.findChild<StatusChip*>("mission-state")->label(), "Archived");
    EXPECT_EQ(archived.actionLabels(), QStringList({"Reopen mission", "Unarchive"}));

    // Reopening, confirmed, clears closing and archiving in one patch.
    auto window = UiTest::shownWindow();
    auto reopening = MissionActions::reopenMission(window.get(), *s.repo, id);
    // The question is put in a dialog inside the window, and the task waits for the answer.
    // Pumping lets the dialog appear before it is looked up.
    UiTest::pump();
    auto* dialog = window->findChild<AskDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->actionButton()->text(), "Reopen");
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    UiTest::pump();
    const ChatMessage reopened = s.message(id);
    // An archived mission must come back fully open. If archivedAt or closedBy were left behind,
    // the card could still carry traces of the earlier closing.
    EXPECT_TRUE(reopened.isOpenMission());
    EXPECT_FALSE(reopened.record().has("archivedAt"));
    EXPECT_FALSE(reopened.record().has("closedBy"));
}

// Walks one mission through taking and declining by two duties. The steps build on each other: the
// later ones need duty-1 to be the taker.
TEST(MissionActions, TakingAndDecliningWriteTheirFields)
{
    MissionStore s;
    const QString id = s.mission({}, {"u-anna"}, {}, "u-mgr");
    s.repo->patch("duty", "duty-1", FieldChanges{}.set("date", QStringLiteral("2024-05-02")));
    s.repo->patch("duty", "duty-2", FieldChanges{}.set("date", QStringLiteral("2024-05-02")));
    // Declines are kept per duty, under "declined." plus the duty's id, with the user inside. Two
    // duties can therefore decline the same mission without overwriting each other.
    s.repo->patch(ChatMessage::recordType, id,
                  FieldChanges{}.set("declined.duty-1", Json(JsonObject{{"userId", "u-ben"}, {"at", "2024-05-02T07:00:00.000Z"}})));

    // The mission screen takes for its duty without asking: the duty's decline is withdrawn.
    auto taking = MissionActions::takeMission(nullptr, *s.repo, id, {.ask = false, .dutyId = QStringLiteral("duty-1")});
    UiTest::pump();
    ChatMessage m = s.message(id);
    // Taking records the signed-in user, not the one who had declined for the duty, and it also
    // marks the mission as read for that user.
    EXPECT_EQ(m.takenByUser(), "u-mgr");
    EXPECT_EQ(m.dutyId(), "duty-1");
    EXPECT_FALSE(m.record().has("declined.duty-1"));
    EXPECT_TRUE(m.record().has("read.u-mgr"));
    {
        MissionCard card(*s.repo, m, {.actions = true});
        EXPECT_FALSE(card.actionLabels().contains("Take this mission")) << "not offered to the one who took it";
    }

    const Duty other(*s.repo->get("duty-2"));
    // duty-2 declines while duty-1 holds the mission. Only its own decline entry may appear;
    // takenBy is compared with the duty that took it.
    MissionActions::declineMission(*s.repo, s.message(id), other);
    EXPECT_EQ(s.message(id).takenByUser(), "u-mgr") << "another duty's decline leaves the taker";
    EXPECT_TRUE(s.message(id).record().has("declined.duty-2"));
    // The last argument false withdraws the decline. It removes the entry and must not touch the
    // taker either.
    MissionActions::declineMission(*s.repo, s.message(id), other, false);
    EXPECT_FALSE(s.message(id).record().has("declined.duty-2")) << "withdrawn";
    EXPECT_EQ(s.message(id).takenByUser(), "u-mgr");

    // When the duty that took the mission declines it, the decline also clears the taker, so the
    // mission is free again for others.
    const Duty taking1(*s.repo->get("duty-1"));
    MissionActions::declineMission(*s.repo, s.message(id), taking1);
    EXPECT_FALSE(s.message(id).takenByUser()) << "the taking duty gives it back";
    {
        MissionCard card(*s.repo, s.message(id), {});
        // The line names Mara because she was signed in when the decline was written, although an
        // earlier decline for this duty had named Ben. Its time is the fixed store clock.
        EXPECT_TRUE(card.texts().contains("Declined by Mara Rossi · " + chatTime(kMissionNow)));
    }

    // Another person takes it over from the card, after saying yes.
    auto window = UiTest::shownWindow();
    auto asked = MissionActions::takeMission(window.get(), *s.repo, id);
    // Without options the call asks first, so it needs a window to hold the dialog. The mission is
    // free at this point, and an empty taker after Cancel shows that nothing was written.
    UiTest::pump();
    auto* dialog = window->findChild<AskDialog*>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    UiTest::pump();
    EXPECT_FALSE(s.message(id).takenByUser()) << "a cancelled confirmation writes nothing";
}

// The number must not merely be hidden: its label does not exist until the button is pressed, so
// the card's widgets do not hold it before then.
TEST(MissionCardLines, AContactNumberShowsOnlyWhenAskedFor)
{
    MissionStore s;
    const QString id = s.mission({{"contactList", JsonArray{JsonObject{{"name", "Guido"}, {"phone", "+39 333 1234567"}}}}}, {"u-anna"});
    auto window = UiTest::shownWindow();
    // The card sits in a shown window because the button is pressed with a real mouse event.
    auto* layout = new QVBoxLayout(window.get());
    auto* card = new MissionCard(*s.repo, s.message(id), {}, window.get());
    layout->addWidget(card);
    UiTest::pump();
    EXPECT_TRUE(card->texts().contains("Contact: Guido"));
    EXPECT_EQ(card->findChild<QLabel*>("contact-number"), nullptr);
    QTest::mouseClick(card->findChild<QPushButton*>("contact-show-number"), Qt::LeftButton);
    UiTest::pump();
    ASSERT_NE(card->findChild<QLabel*>("contact-number"), nullptr);
    EXPECT_EQ(card->findChild<QLabel*>("contact-number")->text(), "+39 333 1234567");
}

// The alert reacts to the store by itself: after every patch or change of user the test only
// pumps, and then checks whether host->alert() exists and which mission it shows.
TEST(MissionAlertHost, UnreadMissionsCoverThePagesUntilReadClosedOrSignedOut)
{
    MissionStore s;
    const QString older = s.mission({{"type", "Trauma"}}, {"u-anna"});
    const QString newer = s.mission({{"type", "Medical"}}, {"u-anna"});
    // The newer one was sent later: give it the later time.
    s.repo->patch(ChatMessage::recordType, older, FieldChanges{}.set("at", commsTimeText(kMissionNow.addSecs(-600))));
    // mission() had stamped the first message 09:59 and the second 09:58. After these patches they
    // stand at 09:50 and 09:59, which matches the names older and newer.
    s.repo->patch(ChatMessage::recordType, newer, FieldChanges{}.set("at", commsTimeText(kMissionNow.addSecs(-60))));
    auto window = UiTest::shownWindow(900, 700);
    auto* layout = new QVBoxLayout(window.get());
    auto* frame = new QLabel("Pages");
    layout->addWidget(frame);
    // The host is given the page frame, yet the alert has to cover the whole window, as the
    // comparison with the window's rectangle shows.
    auto* host = new MissionAlertHost(*s.repo, frame);
    UiTest::pump();
    ASSERT_NE(host->alert(), nullptr);
    EXPECT_EQ(host->alert()->geometry(), window->rect());
    // Looks the alert up at each call instead of keeping a pointer, because the widget may be
    // replaced when the shown mission changes. Call it only after checking that an alert exists.
    const auto bar = [&] { return host->alert()->findChild<QLabel*>("mission-alert-bar")->text(); };
    EXPECT_EQ(bar(), "MISSION FROM THE OPERATIONS CENTRE  (1 of 2)");
    EXPECT_NE(host->alert()->findChild<QWidget*>("mission-card-" + older), nullptr) << "the older first";
    // The card takes the width it may have, and every wrapped line the height it needs.
    auto* card = host->alert()->findChild<QWidget*>("mission-card-" + older);
    EXPECT_EQ(card->width(), card->maximumWidth());
    // A wrapped label that is squeezed cuts off its last lines without any error. heightForWidth
    // gives the height the text needs at the label's actual width, so each visible wrapped label
    // is measured against it.
    for (QLabel* label : card->findChildren<QLabel*>())
        if (label->isVisible() && label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + "/mission_alert.png"));

    // Marking the older mission as read moves on to the newer one. With a single mission left, the
    // bar drops its "(1 of 2)" count.
    QTest::mouseClick(host->alert()->findChild<QPushButton*>("mission-alert-read"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_TRUE(s.message(older).record().has("read.u-anna"));
    ASSERT_NE(host->alert(), nullptr);
    EXPECT_EQ(bar(), "MISSION FROM THE OPERATIONS CENTRE");
    EXPECT_NE(host->alert()->findChild<QWidget*>("mission-card-" + newer), nullptr);

    // Closed elsewhere: it no longer counts, and the alert goes.
    s.repo->patch(ChatMessage::recordType, newer, FieldChanges{}.set("closedAt", commsTimeText(kMissionNow)));
    UiTest::pump();
    EXPECT_EQ(host->alert(), nullptr);

    // A new one, then signing out.
    s.mission({}, {"u-anna"});
    // mission() signs in the centre and then Anna again, so the alert has to return for Anna after
    // two changes of user. The two earlier missions are read and closed and no longer count.
    UiTest::pump();
    ASSERT_NE(host->alert(), nullptr);
    // Signing out must take the alert down although its mission is still unread and open; the next
    // person at the device must not see it.
    s.repo->setUser(std::nullopt);
    UiTest::pump();
    EXPECT_EQ(host->alert(), nullptr);
}

// The chosen view is held per store by OcViewHolder and not by the chip. The test clears it at the
// start and at the end, and checks both the holder and the chip's text.
TEST(OcViewSwitch, OnlyPeopleManagersSeeItAndTheOwnViewStoresNothing)
{
    MissionStore s;
    OcViewHolder::of(*s.repo).setCentre(std::nullopt);
    s.repo->setUser(QStringLiteral("u-anna"));
    {
        OcViewSwitch chip(*s.repo);
        EXPECT_TRUE(chip.isHidden()) << "not a people manager";
    }
    s.repo->setUser(QStringLiteral("u-mgr"));
    // Adds a centre for all regions and an inactive one. With u-oc from the fixture that makes
    // three centres, of which two may be offered.
    s.person("u-all", "Alpha", {"coc"}, FieldChanges{}.set("cocRegion", QStringLiteral("all")));
    s.person("u-gone", "Zeta", {"coc"}, FieldChanges{}.set("active", Json(false)));
    EXPECT_EQ(OcView::centres(*s.repo, s.repo->userId()).size(), 2) << "active centres only";
    EXPECT_EQ(OcView::centres(*s.repo, s.repo->userId()).front().id(), "u-all") << "every region first";
    OcViewSwitch chip(*s.repo);
    EXPECT_FALSE(chip.isHidden());
    EXPECT_EQ(chip.text(), "My view");
    QAction* centre = chip.menu()->findChild<QAction*>("oc-view-u-oc");
    ASSERT_NE(centre, nullptr);
    // The menu action is triggered directly, so the menu need not be opened. Its object name is
    // "oc-view-" plus the centre's user id.
    centre->trigger();
    EXPECT_EQ(OcViewHolder::of(*s.repo).centreId(), "u-oc");
    EXPECT_EQ(chip.text(), "Centro Rossi");
    chip.menu()->findChild<QAction*>("oc-view-own")->trigger();
    EXPECT_EQ(OcViewHolder::of(*s.repo).centreId(), std::nullopt) << "null, not the empty text";

    // A stale view gives the own view back.
    OcViewHolder::of(*s.repo).setCentre(QStringLiteral("u-gone"));
    // u-gone is stored as the view but is inactive, so it is not among the centres on offer. The
    // chip must then fall back to "My view" and tick that entry.
    chip.refresh();
    EXPECT_EQ(chip.text(), "My view");
    EXPECT_TRUE(chip.menu()->findChild<QAction*>("oc-view-own")->isChecked());
    OcViewHolder::of(*s.repo).setCentre(std::nullopt);
}

// The expected lists fix the order as well as the words: the centre's own regions come first, then
// a heading with the number of the others, then those. Bases stand in square brackets.
TEST(OcRegionsPanel, ShowsTheCentresRegionsAndTheOthers)
{
    MissionStore s;
    s.person("u-all", "Alpha", {"coc"}, FieldChanges{}.set("cocRegion", QStringLiteral("all")));
    // This region id has no record. The centre is then treated as having none, and both regions
    // move under "Other regions (2)".
    s.person("u-lost", "Lost", {"coc"}, FieldChanges{}.set("cocRegion", QStringLiteral("region:none")));
    const auto texts = [&](const QString& id) { return OcRegionsPanel(*s.repo, *Lookups::person(*s.repo, id)).texts(); };
    EXPECT_EQ(texts("u-oc"), QStringList({"Nord · my bases", "[Base Nord]", "[b-ghost]", "Other regions (1)", "Sud", "No bases yet"}));
    // A centre for all regions has none left over, so the "Other regions" heading must be absent
    // rather than show a zero.
    EXPECT_EQ(texts("u-all"), QStringList({"Nord · my bases", "[Base Nord]", "[b-ghost]", "Sud · my bases", "No bases yet"}));
    EXPECT_EQ(texts("u-lost"), QStringList({"This centre has no region yet.", "Other regions (2)", "Nord", "[Base Nord]", "[b-ghost]",
                                            "Sud", "No bases yet"}));
    OcRegionsPanel manager(*s.repo, *Lookups::person(*s.repo, QStringLiteral("u-mgr")));
    EXPECT_TRUE(manager.isHidden()) << "a people manager without the centre role";
}

// The two requests use the same point deliberately. A listener comparing positions would miss the
// second one; the counter and the signal tell them apart.
TEST(MissionHere, EachRequestRaisesTheCounterAndClearsTheSelectedMission)
{
    MissionStore s;
    MissionHere& here = MissionHere::of(*s.repo);
    // A mission is selected beforehand so that the empty selection at the end proves it was
    // cleared.
    here.setSelectedMission(QStringLiteral("chatMessage:x"));
    int opened = 0;
    auto connection = QObject::connect(&here, &MissionHere::opened, [&] { ++opened; });
    const int before = here.openCount();
    startMissionHere(*s.repo, GeoPoint{45.5, 9.2});
    startMissionHere(*s.repo, GeoPoint{45.5, 9.2});
    // The lambda writes to the local counter, so the connection is cut as soon as the counting is
    // done.
    QObject::disconnect(connection);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(here.openCount(), before + 2);
    EXPECT_EQ(here.selectedMission(), std::nullopt);
    ASSERT_TRUE(here.position());
    EXPECT_EQ(here.position()->lat, 45.5);
    // A bare map point carries neither a label nor a site id, so it cannot be mistaken for a
    // registered landing site.
    EXPECT_TRUE(here.position()->label.isEmpty());
    EXPECT_FALSE(here.position()->siteId);
}

TEST(PositionCard, ShowsLabelCoordinatesAndTheIconOfASite)
{
    ChatPosition plain{45.5, 9.25, QString(), std::nullopt};
    PositionCard card(nullptr, plain, false);
    // The two lines are the coordinates and the hint. An empty label must not leave a blank line
    // above them.
    EXPECT_EQ(card.texts().size(), 2) << "no label line when it is empty";
    EXPECT_EQ(card.texts().last(), "Tap for UTM, MGRS, Gauss-Boaga...");
    EXPECT_EQ(card.findChild<IconLabel*>("position-card-icon")->iconName(), "place");
    ChatPosition site{45.5, 9.25, QStringLiteral("Ospedale (OSP)"), QStringLiteral("landingSite:1")};
    PositionCard siteCard(nullptr, site, true);
    // With a label the card starts with it, and the coordinates move down.
    EXPECT_EQ(siteCard.texts().first(), "Ospedale (OSP)");
    EXPECT_EQ(siteCard.findChild<IconLabel*>("position-card-icon")->iconName(), "local_hospital");
}

// No store is passed here, so the sheet has no map and must still list the notations.
TEST(PositionCard, WithoutAServerTheSheetListsEveryNotationWithoutAMap)
{
    auto window = UiTest::shownWindow(700, 800);
    auto showing = showPosition(window.get(), ChatPosition{45.5, 9.25, QString(), std::nullopt});
    UiTest::pump();
    auto* sheet = window->findChild<QWidget*>("position-sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>("position-sheet-title")->text(), "Position");
    EXPECT_EQ(sheet->findChild<QWidget*>("position-map"), nullptr);
    const QList<QLabel*> values = sheet->findChildren<QLabel*>("position-value");
    // Stops the test if the count is off, since the lines below read by index: 0 is decimal and 4
    // is MGRS. The copy buttons are matched to the values by the same index.
    ASSERT_EQ(values.size(), 6);
    EXPECT_EQ(values[0]->text(), GeoFormats::format(GeoPoint{45.5, 9.25}, GeoFormat::decimal));
    QTest::mouseClick(sheet->findChildren<QToolButton*>("position-copy")[4], Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), values[4]->text()) << "MGRS copied";
    // The task returned by showPosition stays open as long as the sheet does. Dismissing the sheet
    // is what completes it.
    BottomSheet::of(sheet)->dismiss();
    UiTest::pump();
    EXPECT_TRUE(showing.isReady());
}

TEST(PositionPickers, TypedCoordinatesAndRegisteredPlaces)
{
    MissionStore s;
    // The dialog is not shown; its fields react to text changes, so status and button can be read
    // straight after setText.
    PositionTypeDialog dialog(*s.repo);
    auto* coordinates = dialog.findChild<QLineEdit*>("position-type-coordinates");
    auto* use = dialog.findChild<QPushButton*>("position-type-use");
    auto* status = dialog.findChild<QLabel*>("position-type-status");
    EXPECT_FALSE(use->isEnabled());
    EXPECT_EQ(status->text(), "Any system: decimal, DMS, aviation, UTM, MGRS, Gauss-Boaga");
    coordinates->setText("not a place");
    EXPECT_EQ(status->text(), "Not recognised yet");
    EXPECT_FALSE(use->isEnabled());
    coordinates->setText("45.5, 9.25");
    EXPECT_TRUE(use->isEnabled());
    // 45.5 degrees are 45°30', as half a degree is 30 minutes. The status repeats the reading so
    // that a mistyped position can be noticed before it is used.
    EXPECT_TRUE(status->text().startsWith("Recognised: 45°30'"));
    dialog.findChild<QLineEdit*>("position-type-label")->setText("  Crash site  ");
    QTest::mouseClick(use, Qt::LeftButton);
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->label, "Crash site");
    EXPECT_DOUBLE_EQ(dialog.result()->lat, 45.5);
    // The map's search offers the typed point again.
    const QList<SearchEntry> history = SearchHistory::load(*s.repo, s.repo->wallMillis());
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.front().kind, "Coordinates");
    EXPECT_TRUE(history.front().description.startsWith("Coordinates (chat position) · ")) << history.front().description.toStdString();
    EXPECT_DOUBLE_EQ(history.front().point.lat, 45.5);
    EXPECT_DOUBLE_EQ(history.front().point.lon, 9.25);

    // No landing sites with coordinates, then none ticked as hospital.
    auto window = UiTest::shownWindow();
    auto none = positionVia(window.get(), *s.repo, QStringLiteral("site"));
    UiTest::pump();
    // With nothing to choose from, the task ends at once without a position, and a message gives
    // the reason in place of an empty list.
    EXPECT_TRUE(none.isReady());
    EXPECT_FALSE(UiTest::awaitTask(none));
    auto* bar = window->findChild<MessageBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), "No landing sites with coordinates yet");
    s.repo->patch("landingSite", "landingSite:1",
                  FieldChanges{}.set("name", QStringLiteral("Campo")).set("lat", Json(45.5)).set("lon", Json(9.2)));
    s.repo->patch("landingSite", "landingSite:2",
                  FieldChanges{}.set("name", QStringLiteral("Ospedale")).set("lat", Json(45.6)).set("lon", Json(9.3)));
    // The last argument limits the choice to hospitals. Both sites have coordinates but no
    // hospital tick, so the result is again empty, with a message that tells where to tick one.
    auto hospitals = pickRegisteredPlace(window.get(), *s.repo, true);
    UiTest::pump();
    EXPECT_FALSE(UiTest::awaitTask(hospitals));
    EXPECT_EQ(window->findChild<MessageBar*>()->text(), "No place is ticked \"Hospital\" yet (Places tab)");

    // The list filters by the typed text in any case; a tap gives the site with its id.
    auto picking = positionVia(window.get(), *s.repo, QStringLiteral("site"));
    UiTest::pump();
    auto* list = window->findChild<QListWidget*>("position-site-list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2);
    window->findChild<QLineEdit*>("position-site-search")->setText("OSPE");
    ASSERT_EQ(list->count(), 1);
    // List rows are not widgets of their own, so the click goes to the viewport at the centre of
    // the row's rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    UiTest::pump();
    ASSERT_TRUE(picking.isReady());
    const std::optional<ChatPosition> chosen = UiTest::awaitTask(picking);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->siteId, "landingSite:2");
    EXPECT_EQ(chosen->label, "Ospedale");
}

TEST(PositionPickers, TheSheetOffersTheFourWaysAndAPointPickedOnTheMapTakesTheTypedLabel)
{
    MissionStore s;
    s.repo->setUser(QStringLiteral("u-anna"));
    auto window = UiTest::shownWindow();
    auto picking = pickPosition(window.get(), *s.repo);
    UiTest::pump();
    QStringList methods;
    // Collects the buttons by prefix and cuts it off: "position-method-" has 16 characters, so
    // mid(16) turns "position-method-gps" into "gps".
    for (QPushButton* b : window->findChild<QWidget*>("position-methods")->findChildren<QPushButton*>())
        if (b->objectName().startsWith("position-method-")) methods << b->objectName().mid(16);
    EXPECT_EQ(methods, (QStringList{"gps", "map", "site", "type"}));

    // The map is shown by a host here: the question waits for it.
    MapPick::of(*s.repo).addHost();
    QTest::mouseClick(window->findChild<QPushButton*>("position-method-map"), Qt::LeftButton);
    UiTest::pump();
    ASSERT_NE(MapPick::of(*s.repo).request(), nullptr);
    EXPECT_EQ(MapPick::of(*s.repo).request()->title, "Tap the position");
    // Answers the pending request as a tap on the map would. The host is then removed to balance
    // addHost, and the flow goes on to ask for a label.
    MapPick::of(*s.repo).finish(PickedPlace{.point = GeoPoint{46.2, 11.4}});
    MapPick::of(*s.repo).removeHost();
    UiTest::pump();
    auto* field = window->findChild<QLineEdit*>("position-ask-field");
    ASSERT_NE(field, nullptr) << "then what is there";
    field->setText("  Car on the road, km 12  ");
    QTest::mouseClick(window->findChild<QPushButton*>("position-ask-ok"), Qt::LeftButton);
    UiTest::pump();
    ASSERT_TRUE(picking.isReady());
    const std::optional<ChatPosition> p = UiTest::awaitTask(picking);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->lat, 46.2);
    EXPECT_DOUBLE_EQ(p->lon, 11.4);
    // The typed label is trimmed at both ends, and the comma inside it stays.
    EXPECT_EQ(p->label, "Car on the road, km 12");
    EXPECT_FALSE(p->siteId);
}

TEST(PositionPickers, AFailedFixSaysWhy)
{
    MissionStore s;
    s.repo->setUser(QStringLiteral("u-anna"));
    // Replaces the device's location by a coroutine that returns either a point or a reason. The
    // lambda captures nothing, which matters because a coroutine does not keep its lambda's
    // captures alive.
    PositionHooks::deviceFix(*s.repo) = []() -> QCoro::Task<std::pair<std::optional<GeoPoint>, QString>> {
        co_return {std::nullopt, QStringLiteral("location is switched off")};
    };
    auto window = UiTest::shownWindow();
    auto fix = positionVia(window.get(), *s.repo, QStringLiteral("gps"));
    UiTest::pump();
    EXPECT_FALSE(UiTest::awaitTask(fix));
    EXPECT_EQ(window->findChild<MessageBar*>()->text(), "Could not get the position: location is switched off");
    PositionHooks::deviceFix(*s.repo) = []() -> QCoro::Task<std::pair<std::optional<GeoPoint>, QString>> {
        co_return {GeoPoint{45.1, 9.1}, QString()};
    };
    auto good = positionVia(window.get(), *s.repo, QStringLiteral("gps"));
    UiTest::pump();
    const std::optional<ChatPosition> p = UiTest::awaitTask(good);
    ASSERT_TRUE(p);
    // A fix from the device has no typed label, so the position is named after the signed-in user;
    // without setUser above there would be no Anna to name.
    EXPECT_EQ(p->label, "Position of Anna Rossi");
    EXPECT_FALSE(p->siteId);
    // Takes the substitute hook out again before trying an unknown method, which must end without
    // a position.
    PositionHooks::deviceFix(*s.repo) = {};
    EXPECT_FALSE(UiTest::awaitTask(positionVia(window.get(), *s.repo, QStringLiteral("teleport")))) << "unknown method";
}
