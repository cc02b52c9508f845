// The people screen and the signature pad as a person uses them: the search panel over the
// list, the new-person button for people managers only, the signature drawn with the mouse and
// stored as the person's image.
#include "model/lookups.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/people/new_person_dialog.h"
#include "ui/people/people_chart.h"
#include "ui/people/people_screen.h"
#include "ui/people/person_detail.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/sign_in_mail.h"
#include "ui/widgets/sign_in_qr.h"
#include "ui/profile/my_devices.h"
#include "ui/profile/profile_screen.h"
#include "ui/profile/signature_box.h"
#include "ui/profile/signature_pad.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/tap_area.h"
#include "support/screen_harness.h"
#include "util/dates.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Most tests here share this fixture: a fresh store in a temporary folder, three people with
// different roles, and a page stack inside a shown window. A test sets the viewer on the store,
// builds a page with `repo.get()` or `*repo`, makes it the stack's root, settles, and then finds
// widgets by object name. What a page shows follows from the viewer and the stored records, so
// both must be in place before the page is built.
class PeopleScreens : public ::testing::Test {
protected:
    // The folder comes before the store, whose database file lies inside it, and the window before
    // the stack, which is its child.
    void SetUp() override
    {
        dir = makeTestDir();
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath(QStringLiteral("people.db"))});
        repo->patch("user", "u-pia", {{"firstName", "Pia"}, {"lastName", "Rossi"}, {"roles", JsonArray{"pilot"}}});
        repo->patch("user", "u-sec", {{"firstName", "Sara"}, {"lastName", "Conti"}, {"roles", JsonArray{"secretary"}}});
        // The accented names serve the search tests. The phone is stored with nothing that makes
        // it public, and the tests on hidden details rely on that.
        repo->patch("user", "u-jo", {{"firstName", "José"}, {"lastName", "Mariñas"}, {"roles", JsonArray{"copilot"}},
                                     {"phone", "+39 333 1"}});
        window = UiTest::shownWindow(800, 900);
        stack = new PageStack(window.get());
        // The stack is sized by hand to fill the window. It also needs its own show(), because a
        // child added to a parent that is already visible stays hidden, and found() counts visible
        // rows only.
        stack->resize(window->size());
        stack->show();
    }

    void settle()
    {
        // Several short rounds instead of one, so that work queued during one round can still run
        // in a later one before the test looks at the widgets.
        for (int i = 0; i < 10; ++i) UiTest::pump(1);
    }

    PeopleScreen* showPeople(const QString& viewer)
    {
        // The viewer is set before the screen is built, so a second call with another id gives a
        // screen for that person. An empty id stands for nobody signed in.
        repo->setUser(viewer);
        auto* screen = new PeopleScreen(PeopleServices{.repo = repo.get()});
        stack->setRoot(screen);
        settle();
        return screen;
    }

    QStringList found(QWidget* screen)
    {
        QStringList names;
        // The pattern would also fit the name label "people-found-name" inside a row, but that is
        // a QLabel, so asking for TapArea leaves it out. mid(13) cuts the 13 characters of
        // "people-found-", turning "people-found-u-jo" into "u-jo". The order of the rows is kept,
        // and callers compare it.
        for (TapArea* e : screen->findChildren<TapArea*>(QRegularExpression(QStringLiteral("^people-found-"))))
            if (e->isVisible()) names << e->objectName().mid(13);
        return names;
    }

    // Members are destroyed in reverse order: the window goes first with the pages that point to
    // the store, then the store, and last the folder holding its file. Reordering these fields
    // would break that.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Repo> repo;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its Qt child, so it is a plain pointer and must not be deleted here.
    PageStack* stack = nullptr;
};

TEST_F(PeopleScreens, TheSearchPanelFollowsTheTypedQuery)
{
    PeopleScreen* screen = showPeople(QStringLiteral("u-pia"));
    // findChild also returns hidden widgets, so this demands that the panel does not exist at all
    // before a query, not merely that it is out of sight.
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("people-results")));
    // One card for each of the three people from SetUp.
    EXPECT_EQ(screen->chart()->canvas()->findChildren<TapArea*>(QRegularExpression(QStringLiteral("^chart-person-"))).size(), 3);

    QTest::keyClicks(screen->searchField(), QStringLiteral("   "));
    settle();
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("people-results"))) << "spaces only are no query";

    // keyClicks adds to what the field already holds, so the three spaces have to go before the
    // next query is typed.
    screen->searchField()->clear();
    // Taken while no panel is open, as the measure for the later check that the panel pushes
    // nothing aside.
    const QRect chartBefore = screen->chart()->geometry();
    // Matches "José Mariñas": the capitals of the query and the accent of the stored name are both
    // ignored, and "MARI" is only the beginning of the last name.
    QTest::keyClicks(screen->searchField(), QStringLiteral("JOSE MARI"));
    settle();
    EXPECT_EQ(found(screen), QStringList{"u-jo"}) << "accents and case fold on both sides";
    // A row shows the person's avatar and name; the panel floats over the chart's top.
    auto* row = screen->findChild<TapArea*>(QStringLiteral("people-found-u-jo"));
    EXPECT_TRUE(row->findChild<PersonAvatar*>());
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("people-found-name"))->text(), QStringLiteral("José Mariñas"));
    EXPECT_EQ(screen->chart()->geometry(), chartBefore) << "the chart stays where it was";
    auto* panel = screen->findChild<QWidget*>(QStringLiteral("people-results"));
    // Both corners are converted to the screen's coordinates, since positions relative to
    // different parents could not be compared.
    const QPoint panelAt = panel->mapTo(screen, QPoint(0, 0));
    const QPoint chartAt = screen->chart()->mapTo(screen, QPoint(0, 0));
    EXPECT_EQ(panelAt.y(), chartAt.y()) << "flush with the chart's top";
    EXPECT_EQ(panelAt.x() - chartAt.x(), 12);

    screen->searchField()->clear();
    QTest::keyClicks(screen->searchField(), QStringLiteral("zzz"));
    settle();
    auto* none = screen->findChild<QLabel*>(QStringLiteral("people-none-found"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), "No one found");
    // An empty result still opens the panel, with a message in it, and must not replace the chart.
    EXPECT_TRUE(screen->chart()->isVisible()) << "the chart stays under the panel";
}

TEST_F(PeopleScreens, OnlyPeopleManagersSeeNewPerson)
{
    // A pilot and then a secretary look at the same data, each on a newly built screen. For the
    // pilot the button must be missing altogether, not just disabled.
    EXPECT_FALSE(showPeople(QStringLiteral("u-pia"))->findChild<QPushButton*>(QStringLiteral("people-new-person")));
    EXPECT_TRUE(showPeople(QStringLiteral("u-sec"))->findChild<QPushButton*>(QStringLiteral("people-new-person")));
}

TEST_F(PeopleScreens, TheViewersOwnPictureOpensTheirProfile)
{
    // Without a viewer there is no profile to open, so the button is not made.
    EXPECT_FALSE(showPeople(QString())->findChild<QToolButton*>(QStringLiteral("people-you"))) << "nobody signed in";
    PeopleScreen* screen = showPeople(QStringLiteral("u-pia"));
    auto* you = screen->findChild<QToolButton*>(QStringLiteral("people-you"));
    ASSERT_TRUE(you);
    EXPECT_EQ(you->toolTip(), QStringLiteral("You"));
    EXPECT_TRUE(you->findChild<QWidget*>(QStringLiteral("person-avatar")));
    EXPECT_TRUE(you->grab().save(UiTest::screenshotDir() + QStringLiteral("/people_you_button.png")));
    QTest::mouseClick(you, Qt::LeftButton);
    settle();
    ASSERT_TRUE(qobject_cast<ProfileScreen*>(stack->top()));
    QStringList texts;
    // The name may sit in any label of the profile page, so all their texts are collected, and a
    // failure prints the whole list.
    for (const QLabel* label : stack->top()->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Pia Rossi"))) << texts.join(u'|').toStdString();
}

TEST_F(PeopleScreens, APersonPageShowsAHiddenPhoneOnlyToThePersonAndTheOffice)
{
    // The viewer's id, and whether the phone row and the sign-in code row must exist on José's
    // page.
    struct Case {
        const char* viewer;
        bool phone;
        bool qr;
    };
    // The page always belongs to u-jo: a pilot sees neither row, while the secretary and José
    // himself see both.
    const Case cases[] = {{"u-pia", false, false}, {"u-sec", true, true}, {"u-jo", true, true}};
    for (const Case& c : cases) {
        repo->setUser(QString::fromLatin1(c.viewer));
        auto* page = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-jo"));
        stack->setRoot(page);
        settle();
        // The rows are absent, not hidden, for those who may not see them. bool() turns the found
        // pointer into a value that can be compared with the expected one.
        EXPECT_EQ(bool(page->findChild<ListEntry*>(QStringLiteral("person-phone"))), c.phone) << c.viewer;
        EXPECT_EQ(bool(page->findChild<ListEntry*>(QStringLiteral("person-sign-in-qr"))), c.qr) << c.viewer;
    }
    // An id with no record behind it must give a page that says so instead of one with empty
    // fields.
    auto* missing = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-nobody"));
    stack->setRoot(missing);
    settle();
    EXPECT_TRUE(missing->findChild<QLabel*>(QStringLiteral("person-not-found")));
}

TEST_F(PeopleScreens, ThePersonPageTilesFollowWhatTheViewerMaySee)
{
    repo->patch("base", "b-1", {{"name", "North"}, {"phone", "+39 0471 1"}});
    repo->patch("activity", "a-1", {{"name", "HEMS"}, {"baseId", "b-1"}, {"active", true}});
    // The id and the date field both use today's date because the tile speaks of the current day.
    // "p.u-pia" puts Pia on the shift and phoneUserId makes her the holder of the base phone.
    repo->patch("roster", "roster:a-1:" + todayIso() + ":day",
                {{"activityId", "a-1"}, {"date", toJson(todayIso())}, {"shift", "day"}, {"p.u-pia", true}, {"baseId", "b-1"}, {"phoneUserId", "u-pia"}});
    // A patch changes the named fields and leaves the rest, so the people keep the names and roles
    // from SetUp.
    repo->patch("user", "u-pia", {{"homeBaseId", "b-1"}, {"weight", 80}, {"aircraftTypes", JsonArray{"AW169", "H145"}}});
    repo->patch("user", "u-jo", {{"privateEmail", " jo@home.example "}});
    repo->patch("user", "u-sec", {{"email", "sara@company.example"}});
    // Expected titles in page order. Pia's weight, "80 kg", appears for the secretary but not for
    // the copilot. On José's page the secretary gets "Not set" for the missing weight, while the
    // pilot gets no weight tile. Sara, who is a secretary, has no aircraft tile, and her public
    // address takes the place of "No public contact details".
    struct Case {
        const char* viewer;
        const char* person;
        QStringList titles;
    } cases[] = {
        {"u-sec", "u-pia", {"Today at North", "North", "80 kg", "AW169, H145", "No public contact details"}},
        {"u-jo", "u-pia", {"Today at North", "North", "AW169, H145", "No public contact details"}},
        {"u-pia", "u-jo", {"None yet", "No public contact details"}},
        {"u-sec", "u-jo", {"Not set", "None yet", "+39 333 1", "jo@home.example"}},
        {"u-pia", "u-sec", {"sara@company.example"}},
    };
    for (const Case& c : cases) {
        repo->setUser(QString::fromLatin1(c.viewer));
        auto* page = new PersonDetail(PeopleServices{.repo = repo.get()}, QString::fromLatin1(c.person));
        stack->setRoot(page);
        settle();
        auto* tiles = page->findChild<QWidget*>(QStringLiteral("person-tiles"));
        ASSERT_TRUE(tiles) << c.viewer;
        QStringList titles;
        // Titles are gathered in child order and compared as a list, so a missing, extra or moved
        // tile fails the case.
        for (ListEntry* e : tiles->findChildren<ListEntry*>()) titles << e->titleLabel()->text();
        EXPECT_EQ(titles, c.titles) << c.viewer << " on " << c.person << ": " << titles.join(u'|').toStdString();
    }
    // The base phone's holder; the hidden details carry their mark.
    repo->setUser(QStringLiteral("u-sec"));
    auto* pia = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-pia"));
    stack->setRoot(pia);
    settle();
    QStringList texts;
    // The title of this row is "Today at North"; the sentence about the phone is in another label,
    // so all the labels within the row are read.
    for (const QLabel* l : pia->findChild<ListEntry*>(QStringLiteral("person-today"))->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Has the base phone +39 0471 1"))) << texts.join(u'|').toStdString();
    auto* jo = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-jo"));
    stack->setRoot(jo);
    settle();
    // The viewer is still the secretary, who sees both details and must be told that others do
    // not.
    for (const char* tile : {"person-phone", "person-private-email"}) {
        auto* eye = jo->findChild<ListEntry*>(QString::fromLatin1(tile))->findChild<QWidget*>(QStringLiteral("person-not-public"));
        ASSERT_TRUE(eye) << tile;
        EXPECT_EQ(eye->toolTip(), QStringLiteral("Not public: only the person and the office see it"));
    }
    EXPECT_TRUE(jo->grab().save(UiTest::screenshotDir() + QStringLiteral("/person_page_tiles.png")));
}

TEST_F(PeopleScreens, APersonSetsTheirWeightFromTheTile)
{
    repo->setUser(QStringLiteral("u-pia"));
    auto* page = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-pia"));
    stack->setRoot(page);
    settle();
    auto* weight = page->findChild<ListEntry*>(QStringLiteral("person-weight"));
    ASSERT_TRUE(weight);
    QTest::mouseClick(weight, Qt::LeftButton);
    // The field may open in a window of its own or inside the test window, so the wait looks
    // through the visible top-level widgets first and then the test window, until one of them has
    // it.
    QLineEdit* field = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                if (auto* f = w->findChild<QLineEdit*>(QStringLiteral("ask-number-field"))) field = f;
        if (!field) field = window->findChild<QLineEdit*>(QStringLiteral("ask-number-field"));
        return field != nullptr;
    }));
    EXPECT_TRUE(field->text().isEmpty()) << "not set yet";
    // A decimal comma is accepted: "81,5" is stored as the number 81.5 and shown with a point.
    // Since 81.5 has an exact binary form, the plain == in the wait below is reliable.
    QTest::keyClicks(field, QStringLiteral("81,5"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(UiTest::waitUntil([&] { return Lookups::person(*repo, QStringLiteral("u-pia"))->weight() == 81.5; }));
    settle();
    // Looked up again through the stack, because the row found before the change need not be the
    // one shown after it.
    auto* shown = stack->findChild<ListEntry*>(QStringLiteral("person-weight"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->titleLabel()->text(), QStringLiteral("81.5 kg"));
}

TEST_F(PeopleScreens, ASignatureDrawnWithTheMouseIsStoredAsThePersonsImage)
{
    repo->setUser(QStringLiteral("u-pia"));
    auto* profile = new ProfileScreen(*repo, nullptr);
    stack->setRoot(profile);
    settle();
    // From here the test goes the way a person does: the signature entry, the draw button, the
    // pad, a stroke and the button that uses it.
    profile->openEntry(QStringLiteral("Signature"));
    settle();
    auto* draw = stack->findChild<QPushButton*>(QStringLiteral("signature-draw"));
    ASSERT_TRUE(draw);
    QTest::mouseClick(draw, Qt::LeftButton);
    settle();
    auto* pad = stack->findChild<SignaturePadScreen*>();
    ASSERT_TRUE(pad);
    auto* use = pad->findChild<QPushButton*>(QStringLiteral("signature-pad-use"));
    auto* clear = pad->findChild<QToolButton*>(QStringLiteral("signature-pad-clear"));
    // With no stroke there is nothing to use and nothing to clear.
    EXPECT_FALSE(use->isEnabled());
    EXPECT_FALSE(clear->isEnabled());

    SignatureBox* box = pad->box();
    // One press, ten moves and a release draw a level line from x = 10 to x = 110 at y = 50, so
    // the stroke is 100 wide and 0 high. The image size checked below follows from these numbers.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(10, 50));
    for (int x = 20; x <= 110; x += 10) QTest::mouseMove(box, QPoint(x, 50));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(110, 50));
    settle();
    // The whole drag makes a single stroke, however many moves it contains.
    ASSERT_EQ(box->strokes().size(), 1);
    EXPECT_TRUE(use->isEnabled());
    QTest::mouseClick(use, Qt::LeftButton);
    settle();

    // Read afresh from the store, since what counts is that the person's record now points to the
    // image.
    const std::optional<Person> pia = Lookups::person(*repo, QStringLiteral("u-pia"));
    ASSERT_TRUE(pia && pia->signatureId());
    const std::optional<QByteArray> png = repo->cachedBlob(*pia->signatureId());
    ASSERT_TRUE(png);
    const QImage image = QImage::fromData(*png, "PNG");
    // The picture is cut to the stroke, not to the pad: 8 units of margin on each side and three
    // pixels per unit give (100 + 16) × 3 = 348 by (0 + 16) × 3 = 48.
    EXPECT_EQ(image.size(), QSize(348, 48)) << "(100 + 16) × 3 by 16 × 3";
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << "the background is transparent";
    // Half of 348 by 48 is (174, 24), a point on the line; the corner pixel checked before lies in
    // the margin.
    EXPECT_GT(qAlpha(image.pixel(174, 24)), 200) << "the line runs through the middle";
    EXPECT_FALSE(stack->findChild<SignaturePadScreen*>()) << "the pad closes with the signature";
}

namespace {

// The titles of the entries inside a part of a page, in order.
QStringList peopleTitlesIn(const QWidget* part)
{
    // A null part gives an empty list, so a card missing from the page shows up as a failed
    // comparison instead of a crash.
    QStringList titles;
    if (part)
        for (ListEntry* e : part->findChildren<ListEntry*>()) titles << e->titleLabel()->text();
    return titles;
}

} // namespace

TEST_F(PeopleScreens, PeopleAreFoundByTheTypedQuery)
{
    // Three people called Anna, of whom one is active, one inactive and one marked deleted, so
    // that the query "anna" tests the filter as well as the match.
    repo->patch("user", "u-anna", {{"firstName", "Anna"}, {"lastName", "Bianchi"}, {"roles", JsonArray{"pilot"}}});
    repo->patch("user", "u-gone", {{"firstName", "Anna"}, {"lastName", "Gonzaga"}, {"active", false}});
    repo->patch("user", "u-del", {{"firstName", "Anna"}, {"lastName", "Bassi"}, {"_deleted", true}});
    PeopleScreen* screen = showPeople(QStringLiteral("u-pia"));
    // The ids are listed in the order of the panel: for "ros", Pia Rossi stands before José. A
    // query of several words may spread over first and last name, as "sara c" does for Sara Conti.
    struct Case {
        const char* query;
        QStringList found; // empty: "No one found"
    } cases[] = {
        {"anna", {"u-anna"}},               // the inactive and the deleted are left out
        {"  BIANCHI ", {"u-anna"}},
        {"bainchi", {"u-anna"}},            // one neighbour swap
        {"ros", {"u-pia", "u-jo"}},         // "jos" is one letter away
        {"mariñas", {"u-jo"}},
        {"jose marinas", {"u-jo"}},
        {"sara c", {"u-sec"}},
        {"qqq", {}},
    };
    for (const Case& c : cases) {
        // setText replaces the previous query, so the cases do not run together. The text is read
        // as UTF-8 because one query contains "ñ", which Latin-1 would turn into two wrong
        // characters.
        screen->searchField()->setText(QString::fromUtf8(c.query));
        settle();
        EXPECT_EQ(found(screen), c.found) << c.query;
        // The message must be there exactly when no id is expected, so it may not linger from an
        // earlier case.
        EXPECT_EQ(bool(screen->findChild<QLabel*>(QStringLiteral("people-none-found"))), c.found.isEmpty()) << c.query;
    }
    // Picking a result opens the person and keeps the query.
    screen->searchField()->clear();
    QTest::keyClicks(screen->searchField(), QStringLiteral("jose"));
    settle();
    QTest::mouseClick(screen->findChild<TapArea*>(QStringLiteral("people-found-u-jo")), Qt::LeftButton);
    settle();
    ASSERT_TRUE(qobject_cast<PersonDetail*>(stack->top()));
    EXPECT_EQ(stack->top()->findChild<QLabel*>(QStringLiteral("person-name"))->text(), QStringLiteral("José Mariñas"));
    // The people screen stays alive beneath the person's page, so going back finds the search as
    // it was left.
    EXPECT_EQ(screen->searchField()->text(), QStringLiteral("jose"));
}

TEST_F(PeopleScreens, NicknamesAreAddedEditedAndClearedOnThePersonPage)
{
    // Builds a new page for the given viewer and person and makes it the root. The texts and
    // buttons checked below therefore come from the store and not from an earlier page.
    const auto open = [&](const char* viewer, const char* person) {
        repo->setUser(QString::fromLatin1(viewer));
        auto* page = new PersonDetail(PeopleServices{.repo = repo.get()}, QString::fromLatin1(person));
        stack->setRoot(page);
        settle();
        return page;
    };
    EXPECT_FALSE(open("u-jo", "u-pia")->findChild<QWidget*>(QStringLiteral("person-aka"))) << "no names, no right to edit";

    PersonDetail* page = open("u-pia", "u-pia");
    auto* add = page->findChild<QPushButton*>(QStringLiteral("person-aka-edit"));
    ASSERT_TRUE(add);
    // The button invites adding as long as there are no names; once some are stored, the same
    // button reads "Edit".
    EXPECT_EQ(add->text(), QStringLiteral("Add \"also known as\""));
    QTest::mouseClick(add, Qt::LeftButton);
    settle();
    QWidget* dialog = UiTest::shownTop(QStringLiteral("person-aka-dialog"));
    ASSERT_TRUE(dialog);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("person-aka-field"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Nicknames, separated by commas"));
    // The input has blanks at both ends, a blank before a comma and a trailing comma. Only the
    // outer blanks are dropped on saving, which leaves "Pi,Piuccia ,".
    QTest::keyClicks(field, QStringLiteral("  Pi,Piuccia ,  "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("dialog-action")), Qt::LeftButton);
    settle();
    EXPECT_EQ(repo->get("u-pia")->str("aka"), QStringLiteral("Pi,Piuccia ,")) << "trimmed, otherwise as typed";

    // Everybody sees the names; only the person and people managers edit them.
    for (const char* viewer : {"u-jo", "u-sec", "u-pia"}) {
        PersonDetail* shown = open(viewer, "u-pia");
        QStringList chips;
        for (const QLabel* l : shown->findChildren<QLabel*>(QStringLiteral("person-aka-chip"))) chips << l->text();
        // The tidying happens on display: "Pi,Piuccia ," is split at the commas, each piece is
        // trimmed and the empty last piece gets no chip.
        EXPECT_EQ(chips, (QStringList{"Pi", "Piuccia"})) << viewer;
        auto* edit = shown->findChild<QPushButton*>(QStringLiteral("person-aka-edit"));
        // Wrapped in std::string because comparing two char pointers would compare addresses, not
        // letters.
        EXPECT_EQ(bool(edit), std::string(viewer) != "u-jo") << viewer;
        if (edit) {
            EXPECT_EQ(edit->text(), QStringLiteral("Edit"));
        }
    }
    EXPECT_TRUE(stack->top()->grab().save(UiTest::screenshotDir() + QStringLiteral("/person_page_aka.png")));

    // A people manager empties the field: the names are removed, not stored as "".
    page = open("u-sec", "u-pia");
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("person-aka-edit")), Qt::LeftButton);
    settle();
    dialog = UiTest::shownTop(QStringLiteral("person-aka-dialog"));
    ASSERT_TRUE(dialog);
    field = dialog->findChild<QLineEdit*>(QStringLiteral("person-aka-field"));
    EXPECT_EQ(field->text(), QStringLiteral("Pi,Piuccia ,")) << "the stored text unchanged";
    // The old text is selected so that the typing replaces it. The three blanks are then trimmed
    // to nothing, and Return confirms like the dialog's button.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    // The record still has an entry for "aka", but has() reports no value in it. That tells a
    // cleared field apart from one that holds an empty string.
    ASSERT_TRUE(repo->get("u-pia")->field("aka"));
    EXPECT_FALSE(repo->get("u-pia")->has("aka"));

    // Cancel writes nothing.
    page = open("u-pia", "u-pia");
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("person-aka-edit")), Qt::LeftButton);
    settle();
    dialog = UiTest::shownTop(QStringLiteral("person-aka-dialog"));
    ASSERT_TRUE(dialog);
    // The names were cleared above, so if Cancel saved this text, has("aka") would turn true.
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("person-aka-field")), QStringLiteral("Nope"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("dialog-cancel")), Qt::LeftButton);
    settle();
    EXPECT_FALSE(repo->get("u-pia")->has("aka"));
}

TEST_F(PeopleScreens, PrivateDetailsShowToThePersonPeopleManagersAndAdministratorsOnly)
{
    repo->patch("user", "u-boss", {{"firstName", "Bea"}, {"lastName", "Capo"}, {"roles", JsonArray{"softwareSpecialist"}}});
    // Dotted keys fill the parts of the address and the emergency contact one by one. The street
    // and the phone carry outer blanks that must not reach the page.
    repo->patch("user", "u-pia",
                {{"address.street", " Via Roma 1 "}, {"address.postcode", "39100"}, {"address.city", "Bolzano"},
                 {"address.province", "BZ"}, {"birthDate", "1985-08-01"}, {"birthPlace", "Bolzano"}, {"nationality", "Italian"},
                 {"taxCode", "RSSPIA85M41A952X"}, {"emergency.name", "Marco Rossi"}, {"emergency.relation", "brother"},
                 {"emergency.phone", " +39 (333) 9-1 "}});
    // The parts are joined into five rows: the address on one line, the birth date turned from
    // 1985-08-01 into 01/08/1985 with the place after it, and the contact's name, relation and
    // phone together.
    const QStringList all{"Via Roma 1, 39100 Bolzano (BZ)", "01/08/1985 · Bolzano", "Italian", "RSSPIA85M41A952X",
                          "Marco Rossi (brother) +39 (333) 9-1"};
    // The person, the secretary and the softwareSpecialist see the card; a copilot and a viewer
    // who is not signed in do not.
    struct Case {
        const char* viewer;
        bool shown;
    } cases[] = {{"u-pia", true}, {"u-sec", true}, {"u-boss", true}, {"u-jo", false}, {"", false}};
    for (const Case& c : cases) {
        repo->setUser(QString::fromLatin1(c.viewer));
        auto* page = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-pia"));
        stack->setRoot(page);
        settle();
        auto* card = page->findChild<SectionCard*>(QStringLiteral("person-private"));
        EXPECT_EQ(bool(card), c.shown) << c.viewer;
        // For viewers who may not see the card, its absence is the expected result and there are
        // no rows to check.
        if (!card) continue;
        EXPECT_EQ(card->title(), QStringLiteral("Private details"));
        EXPECT_EQ(peopleTitlesIn(card), all) << c.viewer;
    }
    // The emergency row calls the number.
    QList<QUrl> opened;
    // Replaces the opening of links with a function that only notes the address, so no call is
    // started. It holds a reference to the local list and is therefore taken out again before the
    // test ends.
    LinkOpener::set(*repo, [&](const QUrl& url) {
        opened << url;
        return true;
    });
    repo->setUser(QStringLiteral("u-sec"));
    auto* page = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-pia"));
    stack->setRoot(page);
    settle();
    EXPECT_TRUE(page->grab().save(UiTest::screenshotDir() + QStringLiteral("/person_page_private.png")));
    QTest::mouseClick(page->findChild<ListEntry*>(QStringLiteral("person-private-emergency")), Qt::LeftButton);
    // The tax code row is clicked too, to show that it opens nothing: the list must hold the one
    // phone link.
    QTest::mouseClick(page->findChild<ListEntry*>(QStringLiteral("person-private-tax-code")), Qt::LeftButton);
    LinkOpener::set(*repo, {});
    // Blanks, brackets and the hyphen are dropped from "+39 (333) 9-1" and the leading plus stays,
    // which gives +3933391.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("tel:+3933391"))});

    // Nothing filled in; a name alone makes the emergency row, without a call.
    repo->patch("user", "u-jo", {{"emergency.name", "Ana"}});
    auto* jo = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-jo"));
    stack->setRoot(jo);
    settle();
    EXPECT_EQ(peopleTitlesIn(jo->findChild<SectionCard*>(QStringLiteral("person-private"))), QStringList{"Ana"});
    // Null takes the name away while the page is open. The page is not rebuilt by the test, so it
    // has to follow the change in the store by itself.
    repo->patch("user", "u-jo", {{"emergency.name", nullptr}});
    settle();
    auto* empty = stack->top()->findChild<QLabel*>(QStringLiteral("person-private-empty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), QStringLiteral("Not filled in yet."));
}

TEST_F(PeopleScreens, ThePersonPageListsTheNewestFiveDutiesAndTheLogbookAndPaychecksForThoseAllowed)
{
    repo->patch("activity", "a-1", {{"name", "HEMS Nord"}, {"active", true}});
    // Six duties of Pia, one she only rides on, and one of somebody else.
    for (int day = 1; day <= 6; ++day) {
        // The pattern writes the zero itself and so suits days 1 to 9 only.
        const QString date = QStringLiteral("2024-05-0%1").arg(day);
        // Day 6 is the one night shift, and on day 2 José is the commander in Pia's place.
        repo->patch("duty", "d-" + QString::number(day),
                    {{"activityId", "a-1"}, {"date", toJson(date)}, {"shift", day == 6 ? "night" : "day"},
                     {"crew.commander", JsonObject{{"userId", day == 2 ? "u-jo" : "u-pia"}}}});
    }
    // Adds Pia to the duty of day 2 outside the crew; the activity, date and shift written above
    // remain.
    repo->patch("duty", "d-2", {{"other.u-pia", JsonObject{{"userId", "u-pia"}}}});
    // The newest duty of all but without Pia, so it would head the list if her page showed
    // everyone's duties.
    repo->patch("duty", "d-9", {{"activityId", "a-1"}, {"date", "2024-05-09"}, {"shift", "day"}, {"crew.commander", JsonObject{{"userId", "u-jo"}}}});
    repo->setUser(QStringLiteral("u-jo"));
    auto* page = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-pia"));
    stack->setRoot(page);
    settle();
    auto* duties = page->findChild<SectionCard*>(QStringLiteral("person-recent-duties"));
    ASSERT_TRUE(duties);
    QStringList subtitles;
    for (ListEntry* e : duties->findChildren<ListEntry*>()) subtitles << e->subtitleLabel()->text();
    // Pia takes part in all six duties of 1 to 6 May. Newest first and cut at five, the list ends
    // with 2 May and leaves out 1 May.
    EXPECT_EQ(peopleTitlesIn(duties), (QStringList{"HEMS Nord · 06/05/2024", "HEMS Nord · 05/05/2024", "HEMS Nord · 04/05/2024",
                                                   "HEMS Nord · 03/05/2024", "HEMS Nord · 02/05/2024"}));
    // Stops the test here if the count is wrong, because the lines below read entries 0 and 4.
    ASSERT_EQ(subtitles.size(), 5);
    EXPECT_EQ(subtitles[0], QStringLiteral("Night · Captain")) << subtitles.join(u'|').toStdString();
    // The last row is 2 May, where she is no crew member, so it says "on board" instead of a crew
    // role.
    EXPECT_EQ(subtitles[4], QStringLiteral("Day · on board"));
    EXPECT_FALSE(page->findChild<SectionCard*>(QStringLiteral("person-logbook"))) << "a copilot sees no one else's logbook";
    EXPECT_FALSE(page->findChild<SectionCard*>(QStringLiteral("person-paychecks")));

    auto* sara = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-sec"));
    stack->setRoot(sara);
    settle();
    // The section is left out altogether when it would be empty, unlike the private card, which
    // stays and says so.
    EXPECT_FALSE(sara->findChild<SectionCard*>(QStringLiteral("person-recent-duties"))) << "no duties, no section";

    // Pia's own page has her logbook and her paychecks.
    repo->setUser(QStringLiteral("u-pia"));
    auto* own = new PersonDetail(PeopleServices{.repo = repo.get()}, QStringLiteral("u-pia"));
    stack->setRoot(own);
    settle();
    EXPECT_TRUE(own->findChild<QWidget*>(QStringLiteral("logbook-tile")));
    EXPECT_TRUE(own->findChild<QWidget*>(QStringLiteral("paycheck-folder-tile")));
    EXPECT_TRUE(own->grab().save(UiTest::screenshotDir() + QStringLiteral("/person_page_own.png")));
}

TEST(SignaturePad, ATapIsADotAndClearEmptiesThePad)
{
    // One stroke with a single point has no width or height, so only the margins remain: (0 + 16)
    // × 3 = 48 pixels each way, with the dot in the centre at (24, 24).
    const QImage dot = QImage::fromData(renderSignaturePng({{QPointF(40, 40)}}), "PNG");
    EXPECT_EQ(dot.size(), QSize(48, 48));
    EXPECT_GT(qAlpha(dot.pixel(24, 24)), 200);
    // Six pixels below the centre is outside the dot, so the background must show there.
    EXPECT_EQ(qAlpha(dot.pixel(24, 24 + 6)), 0) << "radius 4.2 pixels";
    // No strokes give no bytes at all, not a blank picture.
    EXPECT_TRUE(renderSignaturePng({}).isEmpty());

    // The pad works without a page stack. With firstSignature set the title reads "Your
    // signature", and the hint appears as the note.
    SignaturePadScreen pad({.firstSignature = true, .hint = QStringLiteral("For this document only")});
    pad.resize(500, 400);
    pad.show();
    UiTest::pump();
    EXPECT_EQ(pad.findChild<QLabel*>(QStringLiteral("signature-pad-note"))->text(), "For this document only");
    EXPECT_EQ(pad.findChild<QLabel*>(QStringLiteral("signature-pad-title"))->text(), "Your signature");
    // A click is a press and a release with no move between them, so it leaves a stroke of one
    // point.
    QTest::mouseClick(pad.box(), Qt::LeftButton, {}, QPoint(3, 3));
    auto* clear = pad.findChild<QToolButton*>(QStringLiteral("signature-pad-clear"));
    ASSERT_TRUE(clear->isEnabled()) << "a stroke near the corner counts";
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(pad.box()->strokes().isEmpty());
    EXPECT_FALSE(clear->isEnabled());
}

TEST(SignInCode, CountsDownAndExpires)
{
    // The current time is handed in, so the results do not depend on the clock of the machine.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-01T10:00:00Z"), Qt::ISODate);
    struct Case {
        const char* expires;
        const char* text;
    };
    // Five seconds past one minute gives 65 seconds, shown as 1:05 with the seconds padded to two
    // digits. A moment already past counts as expired, but an empty or unreadable time gives 0:00
    // and not the expired text.
    const Case cases[] = {
        {"2024-05-01T10:01:05Z", "Works once, for 1:05 more."},
        {"2024-05-01T10:00:59Z", "Works once, for 0:59 more."},
        {"2024-05-01T09:59:59Z", "This code has expired. Make a new one."},
        {"", "Works once, for 0:00 more."},
        {"soon", "Works once, for 0:00 more."},
    };
    for (const Case& c : cases) EXPECT_EQ(signInCountdown(QString::fromLatin1(c.expires), now), c.text) << c.expires;
}

TEST(MyDevices, SaysHowLongAgo)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-21T12:00:00Z"), Qt::ISODate);
    // Writes the time with milliseconds, while the check for a time ahead writes it without, so
    // both forms have to be readable.
    auto before = [&](qint64 seconds) { return now.addSecs(-seconds).toString(Qt::ISODateWithMs); };
    // Ninety seconds still count as "just now"; minutes are named only for longer spans.
    EXPECT_EQ(sessionAgo(before(90), now), "just now");
    EXPECT_EQ(sessionAgo(now.addSecs(600).toString(Qt::ISODate), now), "just now") << "a time ahead";
    EXPECT_EQ(sessionAgo(before(59 * 60), now), "59 minutes ago");
    // 25 hours are rounded down to whole days, giving 1.
    EXPECT_EQ(sessionAgo(before(25 * 3600), now), "1 days ago");
    // After 20 days a date stands in place of a count. The expected text is converted to local
    // time as well, so the check holds in whatever time zone it runs.
    EXPECT_EQ(sessionAgo(before(20 * 86400), now), now.addSecs(-20 * 86400).toLocalTime().date().toString("yyyy-MM-dd"));
    EXPECT_EQ(sessionAgo(QStringLiteral("yesterday"), now), "unknown");
    EXPECT_EQ(endedDevicesText(0), "No other device was signed in");
    EXPECT_EQ(endedDevicesText(1), "1 device signed out");
    EXPECT_EQ(endedDevicesText(3), "3 devices signed out");
}

} // namespace

// A date of birth or weight that cannot be read creates no account and is said under its field,
// with the text kept; a date typed without separators is read where only one reading is a day.
TEST(NewPersonForm, AnUnreadableDateOrWeightIsSaidAndCreatesNothing)
{
    // A null stored value means that the request must have no birthDate entry, as when the field
    // is left empty.
    struct Case {
        const char* birth;
        const char* weight;
        const char* problemAt; // the field whose line speaks, "" when the form is accepted
        const char* stored;    // the request's birth date
    } cases[] = {
        {"12031990", "80", "", "1990-03-12"},
        {"12.3.1990", "74,5", "", "1990-03-12"},
        {"", "80", "", nullptr},
        {"31/02/1990", "80", "birthDate", nullptr},
        {"12031990x", "80", "birthDate", nullptr},
        {"12031990", "eighty", "weight", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.birth) + " / " + c.weight);
        NewPersonDialog dialog(NewPersonForm{.firstName = QStringLiteral("Luca"), .lastName = QStringLiteral("Neri"),
                                             .birthDate = QString::fromLatin1(c.birth), .weight = QString::fromLatin1(c.weight)});
        dialog.show();
        UiTest::pump();
        bool accepted = false;
        // Connected before the click, so that an acceptance during the click is not missed.
        QObject::connect(&dialog, &QDialog::accepted, [&] { accepted = true; });
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("new-person-create")), Qt::LeftButton);
        UiTest::pump();
        const QString problemAt = QString::fromLatin1(c.problemAt);
        EXPECT_EQ(accepted, problemAt.isEmpty());
        for (const QString key : {QStringLiteral("birthDate"), QStringLiteral("weight")}) {
            // Both error lines exist from the start, even with nothing wrong; whether one is shown
            // is what carries the message.
            auto* line = dialog.findChild<QLabel*>(QStringLiteral("new-person-") + key + QStringLiteral("-error"));
            ASSERT_TRUE(line) << key.toStdString();
            // isVisibleTo asks whether the line would show if the dialog did. An accepted dialog
            // is closed, so plain isVisible would be false there even for a line wrongly left on.
            // An accepted case has an empty problemAt, which equals neither key, so both lines
            // must be off.
            EXPECT_EQ(line->isVisibleTo(&dialog), key == problemAt) << key.toStdString();
        }
        EXPECT_EQ(dialog.field(QStringLiteral("birthDate"))->text(), QString::fromLatin1(c.birth)) << "the text stays";
        // Only accepted forms go on to the request; the others end with their message and the kept
        // text.
        if (!problemAt.isEmpty()) continue;
        // The request holds the date as year-month-day: both "12031990" and "12.3.1990" are read
        // with the day first and become 1990-03-12.
        const JsonObject request = accountRequest(dialog.form());
        if (c.stored) EXPECT_EQ(request.at("birthDate").as_string(), c.stored);
        else EXPECT_FALSE(request.contains("birthDate"));
    }
}
