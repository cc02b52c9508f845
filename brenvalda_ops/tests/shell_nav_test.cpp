/*
 * Checks the shell's navigation from its plain data up to what is painted. Groups, preferences,
 * start section and section lists are called directly; after that a ShellView in a window is
 * driven through its bars, sheets and fly-outs. Changes reach it through the store, either as a
 * patch made on this device or as a record merged from the server, and the shell treats the two
 * differently. Most checks follow a pump(), which lets queued work run. The later tests also count
 * builds and badge calls, so needless or too early work fails even where the result on screen is
 * right.
 */
#include "comms/comms.h"
#include "model/hlc.h"
#include "shell_test_support.h"
#include "ui/shell/bottom_bar.h"
#include "ui/shell/more_sheet.h"
#include "ui/shell/nav_model.h"
#include "ui/shell/shell_view.h"
#include "ui/shell/side_bar.h"
#include "ui/shell/triple_tap_logo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/decorated_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/tap_area.h"
#include "ui_test_support.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace Shell;
using UiTest::pump;

namespace {

// Clicks without pumping, so a caller that expects a sheet to open or close pumps afterwards.
void shellNavTap(QWidget* area)
{
    ASSERT_NE(area, nullptr);
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
}

// Fires the timer's timeout directly between press and release, so no test waits for a real long
// press. Nothing is pumped here: what callers check right after it must have happened within the
// call.
void longPress(TapArea* area)
{
    ASSERT_NE(area, nullptr);
    QTest::mousePress(area, Qt::LeftButton, {}, area->rect().center());
    QMetaObject::invokeMethod(const_cast<QTimer*>(&area->longPressTimer()), "timeout");
    QTest::mouseRelease(area, Qt::LeftButton, {}, area->rect().center());
}

// Gives each test a shown window and an empty store. The window is declared last and so destroyed
// first, together with the shells that are its children, while their repo still exists.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override { window = UiTest::shownWindow(1280, 720); }

    // Each call adds another shell to the same window, and earlier ones live on until the window
    // goes. Both are sized before the shell is shown, so it appears with the bar that fits the
    // width.
    ShellView* makeShell(int width)
    {
        window->resize(width, 720);
        auto* shell = new ShellView(*store.repo, {.table = ShellTest::table()}, window.get());
        shell->resize(width, 720);
        shell->show();
        pump();
        return shell;
    }

    ShellTest::Store store;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST(ShellGroups, LabelsCaptionsAndOrder)
{
    QStringList labels, captions;
    // The joined strings below fix the order of kGroups along with the wording, and parsing each
    // key back proves that stored keys lead to the same group.
    for (Group g : kGroups) {
        labels << label(g);
        captions << caption(g);
        EXPECT_EQ(tryParseGroup(key(g)), g);
    }
    EXPECT_EQ(labels.join(u'|'), QStringLiteral("You|Crew and bases|Aircraft and ops|Maintenance|Documents|ATO|Safety and training|System|Map"));
    EXPECT_EQ(captions.join(u'|'), QStringLiteral("YOU|CREW|OPS|MX|DOCS|ATO|SAFETY|SYSTEM|MAP"));
}

// The third argument of indexFor lists the candidate positions in the sections. The preferred
// section wins only if its position is among them; otherwise the smallest position is taken.
TEST(ShellNavPrefs, IndexForAndStoredForm)
{
    QList<Section> sections;
    for (const char* id : {"a", "b", "c", "d"}) {
        Section s;
        s.id = QString::fromLatin1(id);
        sections.append(s);
    }
    NavPrefs prefs;
    EXPECT_EQ(prefs.indexFor(Group::docs, sections, {2, 1, 3}), 1); // no preference: the smallest
    prefs.set(Group::docs, QStringLiteral("d"));
    // The section "d" stands at position 3, which is a candidate, so it beats the smaller 1 and 2.
    EXPECT_EQ(prefs.indexFor(Group::docs, sections, {2, 1, 3}), 3);
    EXPECT_EQ(prefs.indexFor(Group::docs, sections, {2, 1}), 1);    // preferred not among them
    // The preference was set for docs alone, so crew falls back to its only candidate.
    EXPECT_EQ(prefs.indexFor(Group::crew, sections, {2}), 2);
    // No candidates gives -1, which callers must check before they index with it.
    EXPECT_EQ(prefs.indexFor(Group::docs, sections, {}), -1);

    EXPECT_EQ(NavPrefs::fromJson(prefs.toJson()), prefs);
    EXPECT_EQ(NavPrefs::settingKey(QStringLiteral("u7")), QStringLiteral("nav.preferred.u7"));
    // Empty text, text that is no JSON, an array at the top and a number for a section id all read
    // as no preferences, not as an error.
    for (const char* junk : {"", "not json", "[1,2]", "{\"docs\": 5}"})
        EXPECT_EQ(NavPrefs::fromJson(QString::fromLatin1(junk)), NavPrefs()) << junk;
}

TEST(ShellStartSection, ByTheKindOfPerson)
{
    // An empty terminal means that the field is left off the record altogether, not stored as
    // empty text.
    struct Case { const char* who; QStringList roles; const char* terminal; const char* start; };
    const Case cases[] = {
        {"office only", {"secretary"}, "", "documents"},
        {"office and safety", {"secretary", "safety_office"}, "", "documents"},
        {"operation centre only", {"coc"}, "", "comms"},
        {"crew", {"pilot"}, "", "today"},
        {"crew who also fuels", {"technician", "pilot"}, "", "today"},
        {"fuel technician", {"fuel_technician"}, "", "fuel"},
        {"station with a terminal", {"station"}, "t1", "line"},
        {"station without a terminal", {"station"}, "", "today"},
        {"no roles", {}, "", "today"},
    };
    for (const Case& c : cases) {
        // A bare record outside any store is enough, since startSection decides from the person's
        // fields alone.
        SyncRecord person(QStringLiteral("u"), QStringLiteral("user"));
        JsonArray roles;
        for (const QString& r : c.roles) roles.push_back(toJson(r));
        person.setField(QStringLiteral("roles"), FieldValue{Json(roles), QString(), std::nullopt});
        // Only the station role with a terminal starts at "line"; the same role without this field
        // starts at "today", like a person without roles.
        if (*c.terminal) person.setField(QStringLiteral("stationTerminalId"), FieldValue{toJson(QString::fromLatin1(c.terminal)), QString(), std::nullopt});
        EXPECT_EQ(startSection(person), QString::fromLatin1(c.start)) << c.who;
    }
}

TEST(ShellSections, RightsPagesAndTheOperationCentre)
{
    ShellTest::Store store;
    auto table = ShellTest::table();
    Shell::SectionSpec unbuilt = ShellTest::spec("stats", "Statistics", Group::system);
    // A section without a page function is left out of the built list, so nobody can select a
    // section that has nothing to show.
    unbuilt.page = {}; // its screen is not built yet
    table.push_back(unbuilt);

    ShellContext nobody{.repo = store.repo.get()};
    QList<Section> all = buildSections(table, nobody);
    // With no person in the context the rights take nothing away: each section of the base table
    // is there, and only the one without a page is missing.
    EXPECT_EQ(all.size(), static_cast<qsizetype>(ShellTest::table().size()));
    EXPECT_EQ(indexOf(all, QStringLiteral("stats")), -1);

    store.addPerson(QStringLiteral("u1"), {QStringLiteral("coc")});
    store.repo->setUser(QStringLiteral("u1"));
    ShellContext oc{.repo = store.repo.get(), .person = store.repo->me()};
    QList<Section> ocSections = buildSections(table, oc);
    QStringList primaries;
    for (const Section& s : ocSections)
        if (s.primary) primaries << s.id;
    EXPECT_EQ(primaries, (QStringList{QStringLiteral("map"), QStringLiteral("comms")}));
    // Page rights: "sms" needs the safety page, which the operation centre lacks.
    EXPECT_EQ(indexOf(ocSections, QStringLiteral("sms")), -1);
    // Guards the two reads by position that follow.
    ASSERT_GT(ocSections.size(), 1);
    EXPECT_EQ(ocSections[0].badge, 0);
    EXPECT_EQ(ocSections[1].badge, 2);
}

// The Comms section's badge: the messages of the person's chats that the person has not read.
TEST(ShellSections, CommsCountsTheUnreadMessagesOfThePersonsChats)
{
    ShellTest::Store store;
    store.addPerson(QStringLiteral("u1"), {QStringLiteral("pilot")});
    const QStringList others{QStringLiteral("u2"), QStringLiteral("u3"), QStringLiteral("u4")};
    for (const QString& id : others) store.addPerson(id, {QStringLiteral("pilot")}, id);
    store.repo->setUser(QStringLiteral("u1"));
    // Dated a minute before the store's own clock, so a read mark set to the present lies after
    // each message.
    const QString at = QDateTime::fromMSecsSinceEpoch(store.repo->wallMillis() - 60'000, Qt::UTC).toString(Qt::ISODateWithMs);
    int n = 0;
    const auto send = [&](const QString& from, const QString& chatId) {
        store.repo->patch(ChatMessage::recordType, QStringLiteral("chatMessage:%1").arg(++n),
                          FieldChanges{}.set("chatId", chatId).set("kind", QStringLiteral("text")).set("from", from).set("at", at)
                                  .set("text", QStringLiteral("x")));
    };
    // One, two and three unread messages in three chats, and one of the person's own.
    for (int i = 0; i < others.size(); ++i)
        for (int k = 0; k <= i; ++k) send(others[i], ChatIds::direct(QStringLiteral("u1"), others[i]));
    // The seventh message is in the person's own name and must not count as unread.
    send(QStringLiteral("u1"), ChatIds::direct(QStringLiteral("u1"), others[0]));

    // The real navigation table and not the one from ShellTest, so the badge function under test
    // is the one the program uses.
    const auto table = navigationTable();
    const auto comms = std::find_if(table.begin(), table.end(), [](const SectionSpec& s) { return s.id == "comms"; });
    ASSERT_NE(comms, table.end());
    ASSERT_TRUE(comms->badge);
    // Builds the context anew for each call, so the count is made from the store as it stands at
    // that moment.
    const auto badge = [&] { return comms->badge(ShellContext{.repo = store.repo.get(), .person = store.repo->me()}); };
    EXPECT_EQ(badge(), 6);
    // The three-message chat read: its messages no longer count.
    const QString later = QDateTime::fromMSecsSinceEpoch(store.repo->wallMillis(), Qt::UTC).toString(Qt::ISODateWithMs);
    // One record per person holds a field for each chat with the time up to which it was read.
    // Setting the field for u4 takes that chat's three messages off: 6 - 3 = 3.
    store.repo->patch(ChatRead::recordType, ChatRead::idFor(QStringLiteral("u1")),
                      FieldChanges{}.set(ChatRead::key(ChatIds::direct(QStringLiteral("u1"), others[2])), later));
    EXPECT_EQ(badge(), 3);
    EXPECT_EQ(comms->badge(ShellContext{.repo = store.repo.get()}), 0) << "nobody signed in";
}

// Every page of the navigation is made in the shell's place, its parent the shell's from the
// start: made elsewhere and moved there, a page's every widget takes the application's style
// sheet once more.
TEST(ShellSections, EveryPageIsMadeWhereTheShellShowsIt)
{
    ShellTest::Store store;
    store.addPerson(QStringLiteral("u1"), {QStringLiteral("admin")});
    store.repo->setUser(QStringLiteral("u1"));
    QWidget host;
    int made = 0;
    for (const SectionSpec& spec : navigationTable()) {
        if (!spec.page) continue;
        SCOPED_TRACE(spec.id.toStdString());
        // The page is owned here although the host is its parent. Deleting it at the end of each
        // round takes it off the host, so the host does not delete it a second time.
        std::unique_ptr<QWidget> page(spec.page(ShellContext{.repo = store.repo.get(), .person = store.repo->me(), .host = &host}));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->parentWidget(), &host);
        ++made;
    }
    // Sections without a page are skipped, so the count keeps the loop from passing after having
    // made next to nothing.
    EXPECT_GT(made, 40);
}

TEST_F(ShellFixture, SideBarOnWideWindowsBottomBarOnNarrowOnes)
{
    ShellView* shell = makeShell(1280);
    EXPECT_TRUE(shell->isWide());
    EXPECT_NE(qobject_cast<SideBar*>(shell->frameBar()), nullptr);
    EXPECT_NE(shell->findChild<QWidget*>(QStringLiteral("rail-flight")), nullptr);
    EXPECT_NE(shell->findChild<QWidget*>(QStringLiteral("group-docs")), nullptr);
    EXPECT_NE(shell->findChild<QWidget*>(QStringLiteral("logo-home")), nullptr);

    window->resize(700, 720);
    // The shell is resized by hand because it does not follow its window here.
    shell->resize(700, 720);
    pump();
    EXPECT_FALSE(shell->isWide());
    auto* bar = qobject_cast<BottomBar*>(shell->frameBar());
    ASSERT_NE(bar, nullptr);
    // The bottom of a QRect is its top plus its height minus one, so a bar flush with the lower
    // edge of a 720 high shell ends at 719.
    EXPECT_EQ(bar->geometry().bottom(), shell->height() - 1);
    EXPECT_NE(shell->findChild<QWidget*>(QStringLiteral("tab-comms")), nullptr);
    EXPECT_NE(shell->findChild<QWidget*>(QStringLiteral("tab-more")), nullptr);
    // The side bar is gone and not merely hidden, so lookups by name cannot find its buttons any
    // more.
    EXPECT_EQ(shell->findChild<SideBar*>(), nullptr);

    // The switch lies exactly at 760.
    shell->resize(759, 720);
    EXPECT_FALSE(shell->isWide());
    shell->resize(760, 720);
    EXPECT_TRUE(shell->isWide());
}

TEST_F(ShellFixture, TabsSelectSectionsAndShowTheirPages)
{
    ShellView* shell = makeShell(700);
    EXPECT_EQ(shell->currentId(), QStringLiteral("today")); // nobody signed in
    shellNavTap(shell->findChild<QWidget*>(QStringLiteral("tab-comms")));
    pump();
    EXPECT_EQ(shell->currentId(), QStringLiteral("comms"));
    ASSERT_NE(shell->page(), nullptr);
    // The pages of ShellTest::table() carry the id of their section in their name, which proves
    // that the page belongs to the section and not only that the id changed.
    EXPECT_EQ(shell->page()->objectName(), QStringLiteral("page-comms"));
}

TEST_F(ShellFixture, MoreSheetOpensASectionAndALongPressSetsTheGroupsPreferredOne)
{
    // The person is signed in before the shell is made, so a preference set from the sheet is
    // stored under that user's key.
    store.addPerson(QStringLiteral("u1"), {QStringLiteral("pilot")});
    store.repo->setUser(QStringLiteral("u1"));
    ShellView* shell = makeShell(700);

    shellNavTap(shell->findChild<QWidget*>(QStringLiteral("tab-more")));
    pump();
    auto* sheet = window->findChild<MoreSheet*>();
    ASSERT_NE(sheet, nullptr);
    // Groups in order, map left out; the docs group lists its sections by label while folded.
    QList<Group> groups = sheet->groups();
    EXPECT_EQ(groups, (QList<Group>{Group::crew, Group::ops, Group::docs, Group::safety, Group::system}));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("more-joined-docs"))->text(), QStringLiteral("Documents · Manuals · NTC"));
    // Kept across the long press below: the sheet has to change the text of this button in place,
    // because a rebuilt sheet would leave the pointer dangling.
    auto* openDocs = sheet->findChild<QPushButton*>(QStringLiteral("more-open-docs"));
    // Without a preference the group opens the first of its sections by label.
    EXPECT_EQ(openDocs->text(), QStringLiteral("Open Documents"));

    // Unfold the docs group and long-press Manuals: it becomes what the group opens.
    shellNavTap(sheet->findChild<QWidget*>(QStringLiteral("more-group-docs")));
    EXPECT_TRUE(sheet->isOpen(Group::docs));
    longPress(sheet->findChild<TapArea*>(QStringLiteral("more-manuals")));
    EXPECT_EQ(openDocs->text(), QStringLiteral("Open Manuals"));
    EXPECT_EQ(MessageBar::of(shell)->text(), QStringLiteral("Manuals now opens first for Documents"));
    // The choice is stored at once, with the sheet still open.
    EXPECT_EQ(store.repo->metaText(QStringLiteral("nav.preferred.u1")), QStringLiteral("{\"docs\":\"manuals\"}"));
    EXPECT_NE(window->findChild<MoreSheet*>(), nullptr) << "a long press keeps the sheet open";

    // A tile shellNavTap closes the sheet and opens its section.
    shellNavTap(sheet->findChild<QWidget*>(QStringLiteral("more-ntc")));
    pump();
    // From here on the pointers into the first sheet are no longer valid, so the later steps look
    // their buttons up again from the window.
    EXPECT_EQ(window->findChild<MoreSheet*>(), nullptr);
    EXPECT_EQ(shell->currentId(), QStringLiteral("ntc"));
    // The More tab now stands for the section and sums the badges behind it.
    auto* more = shell->findChild<QWidget*>(QStringLiteral("tab-more"));
    // NTC has no tab of its own, so More takes its label, which also shows on the way to the next
    // sheet.
    EXPECT_EQ(more->findChild<QLabel*>(QStringLiteral("nav-label"))->text(), QStringLiteral("NTC"));

    // "Open Manuals" from a new sheet; the Home entry closes with home.
    shellNavTap(more);
    pump();
    shellNavTap(window->findChild<QPushButton*>(QStringLiteral("more-open-docs")));
    pump();
    EXPECT_EQ(shell->currentId(), QStringLiteral("manuals"));
    shellNavTap(shell->findChild<QWidget*>(QStringLiteral("tab-more")));
    pump();
    shellNavTap(window->findChild<QWidget*>(QStringLiteral("more-home")));
    pump();
    EXPECT_EQ(shell->currentId(), QStringLiteral("home"));

    // Dismissing changes nothing.
    shell->select(QStringLiteral("sms"));
    shellNavTap(shell->findChild<QWidget*>(QStringLiteral("tab-more")));
    pump();
    auto* open = window->findChild<BottomSheet*>();
    ASSERT_NE(open, nullptr);
    QTest::keyClick(open, Qt::Key_Escape);
    pump();
    EXPECT_EQ(window->findChild<MoreSheet*>(), nullptr);
    EXPECT_EQ(shell->currentId(), QStringLiteral("sms"));

    // The preference survives a new shell for the same user.
    auto* fresh = makeShell(700);
    EXPECT_EQ(fresh->prefs().preferred(Group::docs), QStringLiteral("manuals"));
}

// The start section is chosen when the person becomes known, which may be after the shell was
// made. Each round builds a shell with nobody signed in, signs a person in, and then checks that
// neither a later change nor an earlier choice of the user is overridden.
TEST_F(ShellFixture, StartSectionWhenThePersonIsFirstKnown)
{
    struct Case { const char* who; QStringList roles; const char* start; };
    for (const Case& c : {Case{"office", {QStringLiteral("secretary")}, "documents"},
                          Case{"operation centre", {QStringLiteral("coc")}, "comms"},
                          Case{"crew", {QStringLiteral("pilot")}, "today"}}) {
        ShellTest::Store own;
        // Record ids take no spaces here: "operation centre" becomes p-operation-centre.
        const QString id = QStringLiteral("p-") + QString::fromLatin1(c.who).replace(u' ', u'-');
        own.addPerson(id, c.roles);
        auto* shell = new ShellView(*own.repo, {.table = ShellTest::table()}, window.get());
        EXPECT_EQ(shell->currentId(), QStringLiteral("today")) << c.who << ": nobody known yet";
        own.repo->setUser(id);
        // Several rounds of events, because the sign-in, the new sections and the new page may
        // each queue work for the next round.
        for (int i = 0; i < 5; ++i) pump();
        EXPECT_EQ(shell->currentId(), QString::fromLatin1(c.start)) << c.who;
        ASSERT_NE(shell->page(), nullptr) << c.who;
        EXPECT_EQ(shell->page()->objectName(), QStringLiteral("page-") + QString::fromLatin1(c.start)) << c.who;
        // Chosen once: a later change of the store keeps the user's own choice.
        shell->select(QStringLiteral("settings"));
        // A change made on this device builds the sections again. The start section must not be
        // applied a second time by that, or the person would be thrown out of Settings.
        own.repo->patch(QStringLiteral("note"), QStringLiteral("x"), FieldChanges{{QStringLiteral("a"), Json(1)}});
        for (int i = 0; i < 5; ++i) pump();
        EXPECT_EQ(shell->currentId(), QStringLiteral("settings")) << c.who;
        // The window outlives this round's store, so the shell must go first; left to the window,
        // it would still refer to a repo already destroyed.
        delete shell;
    }
    // A section chosen while the first records are on their way stays when the person arrives.
    ShellTest::Store own;
    own.addPerson(QStringLiteral("p-office"), {QStringLiteral("secretary")});
    auto* shell = new ShellView(*own.repo, {.table = ShellTest::table()}, window.get());
    shell->select(QStringLiteral("settings"));
    // An office person would start in Documents, but Settings was chosen before the person was
    // known and stays.
    own.repo->setUser(QStringLiteral("p-office"));
    for (int i = 0; i < 5; ++i) pump();
    EXPECT_EQ(shell->currentId(), QStringLiteral("settings"));
    ASSERT_NE(shell->page(), nullptr);
    EXPECT_EQ(shell->page()->objectName(), QStringLiteral("page-settings"));
    delete shell;
}

TEST_F(ShellFixture, SideBarFlyOutsOpenOnHoverAndHideAfterThePointerLeaves)
{
    ShellView* shell = makeShell(1280);
    auto* side = qobject_cast<SideBar*>(shell->frameBar());
    QWidget* docs = side->findChild<QWidget*>(QStringLiteral("group-docs"));
    // Hover is sent as plain events to the widgets, so the test does not hang on where the real
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(docs, &enter);
    ASSERT_NE(side->flyOut(), nullptr);
    EXPECT_EQ(side->openGroup(), Group::docs);
    EXPECT_NE(side->flyOut()->findChild<QWidget*>(QStringLiteral("fly-ntc")), nullptr);
    // The panel is a child of the window, since the narrow bar would clip it if it were the bar's
    // own.
    EXPECT_EQ(side->flyOut()->parentWidget(), window.get());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(docs, &leave);
    // Leaving the button only starts the hide timer. The 250 ms give the pointer time to cross to
    // the panel, and entering the panel stops the timer.
    EXPECT_TRUE(side->hideTimer().isActive());
    EXPECT_EQ(side->hideTimer().interval(), 250);
    // Reaching the panel in time keeps it.
    QApplication::sendEvent(side->flyOut(), &enter);
    EXPECT_FALSE(side->hideTimer().isActive());
    QApplication::sendEvent(side->flyOut(), &leave);
    // Fired by hand instead of waiting for it; after that no group is open.
    QMetaObject::invokeMethod(const_cast<QTimer*>(&side->hideTimer()), "timeout");
    EXPECT_FALSE(side->openGroup().has_value());

    // A shellNavTap on an entry opens its section.
    QApplication::sendEvent(docs, &enter);
    shellNavTap(side->flyOut()->findChild<QWidget*>(QStringLiteral("fly-manuals")));
    pump();
    EXPECT_EQ(shell->currentId(), QStringLiteral("manuals"));
}

// From the keyboard: Enter on a group's button (or the arrow toward the panel) opens it on its
// first entry, the arrows go through its entries round the ends, Escape or the arrow back closes
// it on the button, and Enter opens the entry's section.
TEST_F(ShellFixture, SideBarFlyOutsAreWalkedWithTheArrowKeys)
{
    ShellView* shell = makeShell(1280);
    auto* side = qobject_cast<SideBar*>(shell->frameBar());
    auto* docs = side->findChild<QWidget*>(QStringLiteral("group-docs"));
    ASSERT_NE(docs, nullptr);
    // Without an active window focusWidget() is null and each focus check below would compare with
    // an empty name.
    window->activateWindow();
    docs->setFocus(Qt::TabFocusReason);
    const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    // The docs group, by label: Documents, Manuals, NTC.
    QTest::keyClick(docs, Qt::Key_Return);
    pump();
    ASSERT_NE(side->flyOut(), nullptr);
    EXPECT_EQ(focused(), "fly-documents");
    struct Step {
        Qt::Key key;
        const char* focus;
    };
    // Traced from Documents: two steps down reach NTC, the third goes round to Documents, and one
    // up goes round again to NTC. Home and End then jump straight to the first and the last entry.
    for (const Step& step : {Step{Qt::Key_Down, "fly-manuals"}, Step{Qt::Key_Down, "fly-ntc"}, Step{Qt::Key_Down, "fly-documents"},
                             Step{Qt::Key_Up, "fly-ntc"}, Step{Qt::Key_Home, "fly-documents"}, Step{Qt::Key_End, "fly-ntc"}}) {
        // Each key goes to whatever has the focus now, as a real key would, so a step that loses
        // the focus fails the next ones too.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(focused(), step.focus) << QKeySequence(step.key).toString().toStdString();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    pump();
    EXPECT_FALSE(side->openGroup().has_value());
    // The focus returns to the button that opened the panel; otherwise a person on the keyboard
    // would lose their place in the bar.
    EXPECT_EQ(focused(), "group-docs");

    // Right points from the bar toward the panel and Left points back, so they open and close like
    // Return and Escape.
    QTest::keyClick(docs, Qt::Key_Right);
    ASSERT_NE(side->flyOut(), nullptr);
    EXPECT_EQ(focused(), "fly-documents");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    pump();
    EXPECT_FALSE(side->openGroup().has_value());
    EXPECT_EQ(focused(), "group-docs");

    // Return opens the panel on Documents, Down goes to Manuals, and the second Return opens that
    // section.
    QTest::keyClick(docs, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    pump();
    EXPECT_EQ(shell->currentId(), QStringLiteral("manuals"));
}

TEST(ShellLogo, TripleTapWithinTheTime)
{
    qint64 now = 0;
    int taps = 0, triples = 0;
    // The clock is passed in as a function, so the test moves the time itself and needs no
    // waiting.
    TripleTapLogo logo([&] { ++taps; }, [&] { ++triples; }, nullptr, [&] { return now; });
    logo.tap();
    now += 400;
    logo.tap();
    now += 400;
    logo.tap();
    // The third tap comes 800 ms after the first, within the limit. It counts as a plain tap as
    // well as completing the triple.
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(triples, 1);
    // Taps older than 900 ms are forgotten.
    logo.tap();
    now += 901;
    logo.tap();
    now += 100;
    logo.tap();
    // At 1701 the tap from 800 is 901 ms old and dropped, so by 1801 only two taps count.
    EXPECT_EQ(triples, 1);
    now += 100;
    logo.tap();
    // The taps at 1701, 1801 and 1901 make the second triple.
    EXPECT_EQ(triples, 2);
}

// The shell makes its sections again only for notices of what their rights, badges and labels
// read (and for changes made on this device); what a page reads is the page's own.
TEST_F(ShellFixture, TheShellRebuildsOnlyForWhatItsSectionsRead)
{
    store.addPerson(QStringLiteral("p-anna"), {QStringLiteral("pilot")});
    store.repo->setUser(QStringLiteral("p-anna"));
    std::vector<Shell::SectionSpec> table = ShellTest::table();
    for (Shell::SectionSpec& s : table) {
        if (s.id == QLatin1String("ntc"))
            s.badge = [](const Shell::ShellContext& c) { return int(c.repo->ofType(QStringLiteral("notice")).size()); };
        if (s.id == QLatin1String("today"))
            s.page = [](const Shell::ShellContext& c) {
                return new QLabel(QString::number(c.repo->ofType(QStringLiteral("duty")).size()));
            };
    }
    window->resize(1280, 720);
    auto* shell = new ShellView(*store.repo, {.table = table}, window.get());
    shell->resize(1280, 720);
    shell->show();
    pump();
    const auto ntcBadge = [shell] {
        for (const Section& s : shell->sections())
            if (s.id == QLatin1String("ntc")) return s.badge;
        // Tells a section that is missing apart from one with a badge of 0.
        return -1;
    };
    // Two types that no section reads, one that a badge reads, and the user type twice: there the
    // id decides, so only the signed-in person's record counts.
    const struct {
        const char* what;
        const char* type;
        const char* id;
        bool rebuilds;
    } cases[] = {
        {"a type nothing in the frame reads", "leg", "l1", false},
        {"a type only the page reads", "duty", "d1", false},
        {"a type a badge reads", "notice", "n1", true},
        {"the signed-in person", "user", "p-anna", true},
        {"another person", "user", "p-other", false},
    };
    // Counts up so that each arriving record carries a newer stamp than the one before.
    std::int64_t stamp = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = shell->builds();
        SyncRecord arrived(QString::fromLatin1(c.id), QString::fromLatin1(c.type));
        arrived.setField(QStringLiteral("n"), FieldValue{Json(before), Hlc{++stamp, 0, QStringLiteral("server")}.pack(), {}});
        // Comes in as from the server. A patch would be a change made here and would rebuild the
        // shell whatever its type.
        store.repo->mergeRemote({arrived});
        for (int i = 0; i < 5; ++i) pump();
        // Exactly one build is wanted, so rebuilding twice for one notice fails as much as not
        // rebuilding.
        EXPECT_EQ(shell->builds(), before + (c.rebuilds ? 1 : 0));
    }
    EXPECT_EQ(ntcBadge(), 1);
    const int before = shell->builds();
    // The same type as in the first case, which caused no build when it arrived from the server;
    // made here, it causes one.
    store.repo->patch(QStringLiteral("leg"), QStringLiteral("l2"), FieldChanges{{QStringLiteral("n"), Json(1)}});
    for (int i = 0; i < 5; ++i) pump();
    EXPECT_EQ(shell->builds(), before + 1) << "a change made here";
}

// The first paint inside a widget, and what a count said then.
class FirstPaintInside : public QObject {
public:
    // Installed on the application, the filter sees events for all widgets before they are
    // delivered. The count is therefore taken before the first paint is handled, and not after it.
    FirstPaintInside(QWidget* inside, const int& counted) : inside_(inside), counted_(counted) { qApp->installEventFilter(this); }
    // Empty until a paint was seen, so a shell that was never painted is not mistaken for one
    // painted with a count of 0.
    std::optional<int> countedThen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first paint is recorded. isWidgetType() makes the static_cast below valid.
        if (!countedThen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w == inside_ || inside_->isAncestorOf(w)) countedThen = counted_;
        }
        // Never swallows an event, so what is drawn is the same as without the filter.
        return false;
    }

private:
    QWidget* inside_;
    // A reference to the test's own counter, which must outlive this object.
    const int& counted_;
};

// Counting badges can hold up the first picture, so with marksAfterFirstFrame it is put off until
// that is drawn. The test notes how many counts had run at the shell's first paint, then checks
// that the marks come afterwards and follow the store from there on.
TEST(ShellMarks, BadgesFollowTheFirstFrameAndThenTheStore)
{
    // A shell in a window yet to be shown, and one in a window already drawn (the sign-in page
    // before it), whose repaint is asked for behind what the shell posts as it shows.
    for (const bool windowDrawnFirst : {false, true}) {
        SCOPED_TRACE(windowDrawnFirst ? "window drawn first" : "window shown with the shell");
        ShellTest::Store store;
        store.addPerson(QStringLiteral("p-anna"), {QStringLiteral("pilot")});
        store.repo->setUser(QStringLiteral("p-anna"));
        std::int64_t stamp = 1000;
        const auto notice = [&](const char* id) {
            SyncRecord arrived(QString::fromLatin1(id), QStringLiteral("notice"));
            arrived.setField(QStringLiteral("n"), FieldValue{Json(1), Hlc{++stamp, 0, QStringLiteral("server")}.pack(), {}});
            store.repo->mergeRemote({arrived});
        };
        notice("n1");
        int counted = 0;
        std::vector<Shell::SectionSpec> table = ShellTest::table();
        for (Shell::SectionSpec& s : table)
            if (s.id == QLatin1String("ntc"))
                s.badge = [&counted](const Shell::ShellContext& c) {
                    // Counts the calls and not the notices, so counting too early and counting
                    // twice both show.
                    ++counted;
                    return int(c.repo->ofType(QStringLiteral("notice")).size());
                };
        auto window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        if (windowDrawnFirst) {
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            pump();
        }
        auto* shell = new ShellView(*store.repo, {.table = table, .marksAfterFirstFrame = true}, window.get());
        shell->resize(1280, 720);
        const auto badgeOf = [shell](const char* id) {
            for (const Section& s : shell->sections())
                if (s.id == QLatin1String(id)) return s.badge;
            return -1;
        };
        // Put in place before the shell is shown, so that its first paint cannot slip by.
        const FirstPaintInside firstPaint(shell, counted);
        if (!windowDrawnFirst) {
            // Events run while the window is still hidden: counting must wait for a painted frame,
            // not merely for the next round of events.
            pump();
            EXPECT_EQ(counted, 0) << "nothing counted before the window is drawn";
            EXPECT_EQ(badgeOf("ntc"), 0);
            ASSERT_NE(shell->page(), nullptr) << "the first page is there without its marks";
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        } else {
            // A child added to a window already on screen stays hidden until it is shown itself;
            // in the other case it appears together with the window.
            shell->show();
        }
        pump();
        ASSERT_TRUE(firstPaint.countedThen.has_value());
        EXPECT_EQ(*firstPaint.countedThen, 0) << "the shell's first frame is drawn before its marks are counted";
        // One call in all: the marks are counted once after the first frame, not once for each
        // section or build.
        EXPECT_EQ(counted, 1);
        EXPECT_EQ(badgeOf("ntc"), 1);
        EXPECT_EQ(badgeOf("comms"), 2);

        // The type the late count read is watched like one read at a build.
        notice("n2");
        // No build had read the notices before the late count did, so the badge can only follow if
        // that late reading was noted too.
        pump();
        EXPECT_EQ(badgeOf("ntc"), 2);
    }
}

// A count that changes while the person is in the bar: the bar stays as it is, the count
// changes in place.
TEST(ShellMarks, ABadgeChangesInPlaceAndLeavesTheBarAsThePersonHasIt)
{
    ShellTest::Store store;
    store.addPerson(QStringLiteral("p-anna"), {QStringLiteral("pilot")});
    store.repo->setUser(QStringLiteral("p-anna"));
    std::int64_t stamp = 1000;
    const auto notice = [&](const QString& id) {
        SyncRecord arrived(id, QStringLiteral("notice"));
        arrived.setField(QStringLiteral("n"), FieldValue{Json(1), Hlc{++stamp, 0, QStringLiteral("server")}.pack(), {}});
        store.repo->mergeRemote({arrived});
    };
    std::vector<Shell::SectionSpec> table = ShellTest::table();
    for (Shell::SectionSpec& s : table) {
        if (s.id == QLatin1String("ntc"))
            s.badge = [](const Shell::ShellContext& c) { return int(c.repo->ofType(QStringLiteral("notice")).size()); };
        if (s.id == QLatin1String("comms"))
            s.warn = [](const Shell::ShellContext& c) { return c.repo->ofType(QStringLiteral("notice")).size() >= 2; };
    }
    auto window = UiTest::shownWindow(1280, 720);
    auto* shell = new ShellView(*store.repo, {.table = table}, window.get());
    const auto show = [&](int width) {
        window->resize(width, 720);
        shell->resize(width, 720);
        shell->show();
        pump();
    };
    const auto badgeOf = [](QWidget* bar, const QString& name) {
        // A missing button gives -1, so it cannot pass for a badge of 0.
        auto* button = bar->findChild<NavButton*>(name);
        return button ? button->icon()->marks().badge : -1;
    };
    show(1280);
    auto* side = qobject_cast<SideBar*>(shell->frameBar());
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(badgeOf(side, QStringLiteral("group-docs")), 0);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(side->findChild<QWidget*>(QStringLiteral("group-docs")), &enter);
    // The panel, its entry and the bar are kept as pointers: comparing them after the notice shows
    // whether anything was replaced.
    QFrame* panel = side->flyOut();
    ASSERT_NE(panel, nullptr);
    auto* entry = panel->findChild<TapArea*>(QStringLiteral("fly-ntc"));
    // The focus is the first thing to be lost if the panel or its entries are made anew.
    entry->setFocus();

    notice(QStringLiteral("n1"));
    pump();
    EXPECT_EQ(shell->frameBar(), side);
    EXPECT_EQ(side->flyOut(), panel);
    EXPECT_EQ(side->openGroup(), Group::docs);
    EXPECT_EQ(QApplication::focusWidget(), entry);
    // One notice shows in three places that must agree: the sum on the group's button, the mark on
    // the entry, and the entry's description for screen readers.
    EXPECT_EQ(badgeOf(side, QStringLiteral("group-docs")), 1);
    EXPECT_EQ(entry->findChild<DecoratedIcon*>()->marks().badge, 1);
    EXPECT_EQ(entry->accessibleDescription(), QStringLiteral("1 waiting"));

    // The narrow bar alike, its "More" adding up what it holds; the warning colours the tab.
    side->closeFlyOut();
    show(400);
    auto* bottom = qobject_cast<BottomBar*>(shell->frameBar());
    ASSERT_NE(bottom, nullptr);
    auto* comms = bottom->findChild<NavButton*>(QStringLiteral("tab-comms"));
    ASSERT_NE(comms, nullptr);
    EXPECT_NE(comms->icon()->colour(), kAlertRed);
    // Taken as a starting value because More already sums other badges and the first notice; only
    // the step of one matters.
    const int more = badgeOf(bottom, QStringLiteral("tab-more"));
    comms->setFocus();
    notice(QStringLiteral("n2"));
    pump();
    EXPECT_EQ(shell->frameBar(), bottom);
    EXPECT_EQ(QApplication::focusWidget(), comms);
    EXPECT_EQ(badgeOf(bottom, QStringLiteral("tab-more")), more + 1);
    // With two notices the warning is on, and the tab that has the focus changes colour without
    // being replaced.
    EXPECT_EQ(comms->icon()->colour(), kAlertRed);
    delete shell;
}
