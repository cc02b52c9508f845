// The base section as people use it: the tiles of bases and terminals, what base managers get
// besides, the day view of one base with its phone holder and the people rostered there, and the
// building link with its fallback to the browser.
#include "line/line_terminal.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "roster_board_fixture.h"
#include "support/screen_harness.h"
#include "ui/widgets/base_logo.h"
#include "ui/base/base_detail.h"
#include "ui/base/base_screen.h"
#include "ui/base/building_page.h"
#include "ui/admin/station_logins_card.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/material_icon.h"
#include "ui_test_support.h"
#include "support/png_fixture.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace RosterBoardTest;

namespace {

struct BaseScreenPage : UiTest::ScreenHarness {
    // Members of a derived struct are destroyed before its base part, so the store would go before
    // the harness's window if the destructor did not reset the window first.
    Company company{false};

    // The screens go before the store they show.
    ~BaseScreenPage() { window.reset(); }

    // Changes the user on the same store, so a page already open rebuilds for the pilot during the
    // pump. Widgets found before this call may be gone and must be looked up again.
    void asPilot()
    {
        company.person("pil01", "Pia", "Pilot", "pilot");
        company.repo->setUser("pil01");
        UiTest::pump();
    }
};

// Records the addresses handed to the system.
struct BaseScreenLaunches {
    // The addresses in the order they were opened; the tests check the count as well, so an
    // address opened twice shows up.
    QList<QUrl> urls;
    const Repo& store;
    explicit BaseScreenLaunches(const Repo& store) : store(store)
    {
        // The handler is registered for this one store and captures this object, so the object has
        // to stay in place while it is registered.
        LinkOpener::set(store, [this](const QUrl& u) {
            urls.append(u);
            return true;
        });
    }
    // Takes the handler off again, since it would otherwise write into a destroyed list. In a test
    // the object is declared after the page, so it goes first, while the store still lives.
    ~BaseScreenLaunches() { LinkOpener::set(store, {}); }
};

} // namespace

TEST(BaseScreenLinks, BuildingAddressesAreWebAddressesWithAHost)
{
    struct Case {
        const char* text;
        const char* url;  // empty: none
    };
    const Case cases[] = {
        {"  example.org/3d  ", "https://example.org/3d"},
        {"HTTPS://Example.org", "https://example.org"},
        {"http://10.0.0.1:8080/scan", "http://10.0.0.1:8080/scan"},
        {"hangar", "https://hangar"},
        {"ftp://example.org", ""},
        {"file:///etc/passwd", ""},
        {"https://", ""},
        {"javascript://alert(1)", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        const auto url = BuildingLinks::buildingUri(QString::fromLatin1(c.text));
        // A missing result becomes a null string, which equals the empty text in the table.
        EXPECT_EQ(url ? url->toString() : QString(), QString::fromLatin1(c.url)) << c.text;
    }
    // Blanks in front are skipped and the letter is made a capital; a name of nothing but blanks
    // gives the question mark.
    EXPECT_EQ(BaseLogo::initial("  alpha"), "A");
    EXPECT_EQ(BaseLogo::initial("   "), "?");
    // Checks both sides of each limit: three columns from 640, two from 380 up to 639, one below
    // that.
    EXPECT_EQ(BaseScreen::columnsFor(640), 3);
    EXPECT_EQ(BaseScreen::columnsFor(639), 2);
    EXPECT_EQ(BaseScreen::columnsFor(380), 2);
    EXPECT_EQ(BaseScreen::columnsFor(379), 1);
    // 2024 is a leap year, so the day before 1 March is 29 February. The second check crosses the
    // end of a year.
    EXPECT_EQ(BaseDetail::shiftDay("2024-03-01", -1), "2024-02-29");
    EXPECT_EQ(BaseDetail::shiftDay("2026-12-31", 1), "2027-01-01");
}

TEST(BaseScreenTiles, ManagersSeeEveryBaseAndAddOthersSeeActiveOnes)
{
    BaseScreenPage p;
    // An inactive base: the manager must see it with a mark on its name, and the pilot further
    // down must not see it at all.
    p.company.repo->patch("base", "b3", {{"name", Json("Ghost")}, {"active", Json(false)}, {"order", Json(3)}});
    p.company.repo->patch("settings", "settings",
                          {{"lidPresets", Json(JsonArray{JsonObject{{"lid", "L1"}}, JsonObject{{"lid", ""}}, JsonObject{{"lid", "L3"}}})}});
    p.show(new BaseScreen(*p.company.repo), 900, 800);
    ASSERT_NE(p.window->findChild<QWidget*>("base-tile-b3"), nullptr);
    EXPECT_EQ(p.window->findChild<QWidget*>("base-tile-b3")->findChild<QLabel*>("tile-name")->text(), "Ghost (inactive)");
    {
        // The logo stands 10 from the picture's left and 8 from its bottom.
        QWidget* picture = p.window->findChild<QWidget*>("base-tile-b3")->findChild<QWidget*>("tile-picture");
        // A missing picture gives a null badge, so the assertion below stops the test before
        // either is used.
        QWidget* badge = picture ? picture->findChild<QWidget*>("logo-badge") : nullptr;
        ASSERT_TRUE(badge);
        // mapTo gives the badge's place in the picture's own coordinates, whatever widgets lie
        // between the two.
        const QRect at(badge->mapTo(picture, QPoint(0, 0)), badge->size());
        EXPECT_EQ(at.left(), 10);
        // QRect's bottom() is the last row inside, one less than top plus height. With a picture
        // 100 high and a badge ending at row 91, the gap is 100 - 92 = 8.
        EXPECT_EQ(picture->height() - (at.bottom() + 1), 8);
    }
    // The preset in the middle has an empty lid and is left out, without a stray comma.
    EXPECT_EQ(p.text("global-lids-subtitle"), "L1, L3");
    // No terminal exists at this point: the one added further down is the first.
    EXPECT_NE(p.window->findChild<QWidget*>("terminals-heading"), nullptr) << "managers always see the heading";

    auto* add = p.window->findChild<QWidget*>("add-base-tile");
    ASSERT_NE(add, nullptr);
    // Counts inactive bases too, as the count after the clicks does; otherwise "Ghost" would upset
    // the difference.
    const int before = static_cast<int>(Lookups::bases(*p.company.repo, {.includeInactive = true}).size());
    // Two rounds show that each click makes a base of its own: were the ids the same, the second
    // would land on the first and the count would grow by one.
    for (int i = 0; i < 2; ++i) {
        // The tile is looked up in each round, because adding a base changes the store and the
        // page may have been rebuilt since.
        QTest::mouseClick(p.window->findChild<QWidget*>("add-base-tile"), Qt::LeftButton);
        UiTest::pump();
        // The new base opens in its editor; back to the board.
        EXPECT_EQ(p.stack->top()->objectName(), "base-editor");
        p.stack->pop();
        UiTest::pump();
    }
    const QList<Base> bases = Lookups::bases(*p.company.repo, {.includeInactive = true});
    ASSERT_EQ(bases.size(), before + 2);
    // New bases get order 99, which sorts them behind "Ghost" with order 3, so the last entry is
    // one of those just added.
    EXPECT_EQ(bases.last().record().str("name"), "New base");
    EXPECT_EQ(bases.last().record().whole("order"), 99);
    QTest::mouseClick(p.window->findChild<QWidget*>("add-terminal-tile"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(p.stack->top()->objectName(), "terminal-editor");
    p.stack->pop();
    UiTest::pump();
    ASSERT_EQ(LineTerminalLookups::terminals(*p.company.repo).size(), 1);
    EXPECT_TRUE(LineTerminalLookups::terminals(*p.company.repo).first().id().startsWith("terminal:"));

    // The screen stays open while the user changes. The manager's tiles and the inactive base must
    // go from it, and the active base must stay.
    p.asPilot();
    EXPECT_EQ(p.window->findChild<QWidget*>("base-tile-b3"), nullptr);
    EXPECT_EQ(p.window->findChild<QWidget*>("add-base-tile"), nullptr);
    EXPECT_EQ(p.window->findChild<QWidget*>("global-lids-tile"), nullptr);
    EXPECT_NE(p.window->findChild<QWidget*>("base-tile-b1"), nullptr);

    // A tap on a base opens its day view.
    QTest::mouseClick(p.window->findChild<QWidget*>("base-tile-b1"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_NE(qobject_cast<BaseDetail*>(p.stack->top()), nullptr);
}

TEST(BaseScreenTiles, NobodyToShow)
{
    BaseScreenPage p;
    // With both of these bases inactive, a user who is no manager has no tile left to see.
    for (const char* b : {"b1", "b2"}) p.company.repo->patch("base", b, {{"active", Json(false)}});
    // The user changes before the screen is built, because a manager would still get the inactive
    // bases and the tile for adding one.
    p.asPilot();
    p.show(new BaseScreen(*p.company.repo), 900, 800);
    auto* hint = p.window->findChild<EmptyHint*>();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), "No bases yet");
}

TEST(BaseScreenDay, ThePhoneHolderAndWhoElseIsAtTheBase)
{
    BaseScreenPage p;
    Company& c = p.company;
    const QString today = isoDate(kToday);
    // The phone number has blanks and a hyphen and the building address has no scheme, so the
    // links opened below show how each is tidied.
    c.repo->patch("base", "b1", {{"phone", Json("+39 0471 12-34")}, {"callsign", Json("Nord 1")}, {"buildingUrl", Json("scan.example.org")}});
    c.person("cre01", "Cleo", "Creator", "creator");
    c.shift("a1", today, "day", {{"captain", "pil01"}, {"copilot", "cop01"}});
    c.shift("a1", today, "night", {{"captain", "pil02"}, {"copilot", "cop01"}, {"nurse", "nur01"}});
    // Both rosters of the day name a phone holder, so the page has to choose. Cleo is also put
    // among the people of the day roster, which lets the test check that she is not listed a
    // second time below.
    c.repo->patch("roster", Ids::roster("a1", today, "night"), {{"phoneUserId", Json("pil02")}});
    c.repo->patch("roster", Ids::roster("a1", today, "day"), {{"phoneUserId", Json("cre01")}, {"p.cre01", Json(true)}});
    c.repo->patch("activity", "a1", {{"forms", Json(JsonArray{"ofp", "meteo", "loadsheet", "tlog", "ms"})}, {"shifts", Json(JsonArray{"night", "day"})}});
    // Has to be in place before the first click on a link, so that the address lands in the list
    // and not with the system.
    BaseScreenLaunches launches(*c.repo);
    p.show(new BaseDetail(*c.repo, "b1", fixedNow), 900, 800);

    EXPECT_EQ(p.text("base-callsign"), "Nord 1");
    EXPECT_EQ(p.text("holder-name"), "Cleo Creator") << "the day roster's holder wins";
    EXPECT_EQ(p.text("holder-roles"), "Has the base phone · ");
    auto* also = p.window->findChild<QWidget*>("base-also");
    ASSERT_NE(also, nullptr);
    QStringList chips;
    for (QPushButton* b : also->findChildren<QPushButton*>()) {
        chips << b->text();
        EXPECT_FALSE(b->icon().isNull()) << b->text().toStdString() << " has no avatar";
    }
    // Five people are rostered: pil01, cop01, pil02, nur01 and Cleo. Without the holder four are
    // left, and cop01, who is in both shifts, counts once.
    EXPECT_EQ(chips.size(), 4) << chips.join(", ").toStdString();
    EXPECT_FALSE(chips.contains("Cleo Creator")) << "the holder is not repeated";
    const QString cop = Lookups::person(*c.repo, "cop01")->fullName();
    const QString pil2 = Lookups::person(*c.repo, "pil02")->fullName();
    EXPECT_TRUE(chips.contains(cop)) << "day and night: no mark";
    EXPECT_TRUE(chips.contains(pil2 + " (night)"));
    // The activity stores its shifts as night, day, but the row names day first, so the order
    // shown does not follow the order stored. The 5 is the number of forms.
    EXPECT_EQ(p.window->findChild<QWidget*>("activity-a1")->findChild<QLabel*>("activity-subtitle")->text(),
              "5 document type(s) · " + label(Shift::day) + "/" + label(Shift::night));
    auto* chevron = p.window->findChild<QWidget*>("activity-a1")->findChild<IconLabel*>("activity-chevron");
    ASSERT_TRUE(chevron) << "an activity row leads on to its editor";
    EXPECT_EQ(chevron->iconName(), "chevron_right");

    QTest::mouseClick(p.window->findChild<QToolButton*>("base-call"), Qt::LeftButton);
    ASSERT_EQ(launches.urls.size(), 1);
    // Blanks and the hyphen are gone and the leading plus is kept: "+39 0471 12-34" becomes
    // "+3904711234".
    EXPECT_EQ(launches.urls.first().toString(), "tel:+3904711234");

    // "Watch base" without an embedded view: the browser opens the page and the page goes.
    QTest::mouseClick(p.window->findChild<QPushButton*>("watch-base"), Qt::LeftButton);
    UiTest::pump(10);
    ASSERT_EQ(launches.urls.size(), 2);
    EXPECT_EQ(launches.urls.last().toString(), "https://scan.example.org");
    // The building page has closed itself after handing the address over, so the day view is on
    // top again without a pop from the test.
    EXPECT_NE(qobject_cast<BaseDetail*>(p.stack->top()), nullptr);
}

TEST(BaseScreenDay, TheDateBarStepsThroughDays)
{
    BaseScreenPage p;
    p.show(new BaseDetail(*p.company.repo, "b1", fixedNow), 900, 800);
    auto* chip = p.window->findChild<QPushButton*>("base-day-chip");
    EXPECT_EQ(chip->text(), "Fri 10/07/2026 · today");
    // The way back to today is offered just while another day is shown.
    EXPECT_EQ(p.window->findChild<QWidget*>("base-today"), nullptr);
    QTest::mouseClick(p.window->findChild<QToolButton*>("base-next-day"), Qt::LeftButton);
    UiTest::pump();
    // Looked up again rather than read through the chip found above, since stepping to another day
    // may have rebuilt the page.
    EXPECT_EQ(p.window->findChild<QPushButton*>("base-day-chip")->text(), "Sat 11/07/2026");
    auto* today = p.window->findChild<QPushButton*>("base-today");
    ASSERT_NE(today, nullptr);
    QTest::mouseClick(today, Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(p.window->findChild<QPushButton*>("base-day-chip")->text(), "Fri 10/07/2026 · today");
    // No roster was filled in this test and the base has no phone or building address, so the
    // placeholders show and the button for watching the base is missing.
    EXPECT_EQ(p.text("holder-name"), "Nobody assigned to the phone");
    EXPECT_EQ(p.text("base-phone"), "No base phone number");
    EXPECT_EQ(p.window->findChild<QWidget*>("watch-base"), nullptr);

    // The day view stays open for the pilot but loses the activities and the edit button.
    p.asPilot();
    EXPECT_EQ(p.window->findChild<QWidget*>("base-activities"), nullptr);
    EXPECT_EQ(p.window->findChild<QWidget*>("base-edit"), nullptr);
}

// Base managers get the station logins of bases and of terminals on the page; a list opened stays
// open when the page rebuilds for a change in the store.
TEST(BaseScreenTiles, StationLoginsForManagersStayOpenAcrossRebuilds)
{
    BaseScreenPage p;
    p.show(new BaseScreen(*p.company.repo), 900, 800);
    auto* bases = p.window->findChild<StationLoginsCard*>("base-station-logins");
    auto* terminals = p.window->findChild<StationLoginsCard*>("terminal-station-logins");
    ASSERT_NE(bases, nullptr);
    ASSERT_NE(terminals, nullptr);
    ASSERT_NE(bases->findChild<QWidget*>("station-logins-card"), nullptr);
    // Opens the list of the bases alone. The terminals' list stays closed, which the end of the
    // test relies on.
    QTest::mouseClick(bases->findChild<QPushButton*>("station-logins-toggle"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_NE(bases->findChild<QWidget*>("station-row-station-base-b1"), nullptr);

    p.company.repo->patch("base", "b1", {{"name", Json("Nord")}});
    UiTest::pump();
    // The change of name rebuilds the page, so both cards are looked up anew and the pointers from
    // before are not used again.
    bases = p.window->findChild<StationLoginsCard*>("base-station-logins");
    ASSERT_NE(bases, nullptr);
    EXPECT_TRUE(bases->isOpen());
    // Being marked as open is not enough: the rows must be there again after the rebuild as well.
    EXPECT_NE(bases->findChild<QWidget*>("station-row-station-base-b1"), nullptr);
    // Each card keeps its own state, so the open list of the bases must not open this one.
    EXPECT_FALSE(p.window->findChild<StationLoginsCard*>("terminal-station-logins")->isOpen());

    p.asPilot();
    EXPECT_EQ(p.window->findChild<StationLoginsCard*>("base-station-logins"), nullptr);
}

// A tap on the phone holder's avatar shows the person's photo large; without a photo, the avatar.
TEST(BaseScreenDay, ThePhoneHoldersAvatarOpensTheirPhoto)
{
    BaseScreenPage p;
    Company& c = p.company;
    const QString today = isoDate(kToday);
    c.shift("a1", today, "day", {{"captain", "pil01"}});
    c.repo->patch("roster", Ids::roster("a1", today, "day"), {{"phoneUserId", Json("pil01")}});
    p.show(new BaseDetail(*c.repo, "b1", fixedNow), 900, 800);
    // Returns null instead of asserting, because a fatal gtest assertion works only in a function
    // returning void. The callers assert on the result.
    const auto openPhoto = [&]() -> QDialog* {
        auto* avatar = p.window->findChild<QWidget*>("holder-avatar");
        if (!avatar) return nullptr;
        QTest::mouseClick(avatar, Qt::LeftButton);
        UiTest::pump();
        // The dialog is a window of its own, so it is searched for among all top-level widgets.
        // Asking for a visible one skips a dialog that is closed but not yet deleted.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == "person-photo-dialog") return d;
        return nullptr;
    };
    QDialog* dialog = openPhoto();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("person-photo-name")->text(), Lookups::person(*c.repo, "pil01")->fullName());
    EXPECT_EQ(dialog->findChild<QLabel*>("person-photo-roles")->text(), label(UserRole::pilot));
    auto* stage = dialog->findChild<QStackedWidget*>("person-photo-stage");
    EXPECT_EQ(stage->currentWidget()->objectName(), "person-photo-avatar") << "no photo stored";
    // A QPointer turns null when its object is deleted, so this shows that closing destroys the
    // dialog and does not just hide it.
    QPointer<QDialog> gone(dialog);
    QTest::mouseClick(dialog->findChild<QWidget*>("person-photo-close"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_TRUE(gone.isNull());

    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QByteArray png = TestPng::encoded(picture);
    // The picture goes into the store as a blob, and the user's record gets the reference to it.
    c.repo->patch("user", "pil01", {{"photo", toJson(c.repo->addBlob(png, "image/png"))}});
    UiTest::pump();
    dialog = openPhoto();
    ASSERT_NE(dialog, nullptr);
    stage = dialog->findChild<QStackedWidget*>("person-photo-stage");
    // The photo may take the avatar's place some time after the dialog opens, so the test waits
    // for it and does not expect it at once.
    ASSERT_TRUE(UiTest::waitUntil([&] { return stage->currentWidget()->objectName() == "person-photo-zoom"; }, 3000));
    dialog->close();
    UiTest::pump();
}
