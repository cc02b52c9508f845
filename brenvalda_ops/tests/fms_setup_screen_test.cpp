// The FMS set-up page as the crew opens it: from the Flight tab and from a checklist line,
// choosing the next leg not yet landed, the leg chips, and the notices without a helicopter,
// for a type without pages and without a loadsheet.
#include "flight_recorder_support.h"
#include "support/screen_harness.h"
#include "ui_test_support.h"

#include "operations/ofp_flights.h"
#include "planning/fms_setup.h"
#include "model/lookups.h"
#include "ui/checklists/checklist_line.h"
#include "ui/checklists/checklists_screen.h"
#include "ui/flight/fms_setup_screen.h"
#include "ui/flight/flight_helicopter_selection.h"
#include "ui/flight/flight_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace FlightTest;

namespace {

// Screens in a shown window with a page stack, as the shell gives them.
struct FmsScreenFixture : UiTest::ScreenHarness {
    // The clock starts at 08:00 UTC on 1 May 2024, so the METAR of 010750Z in the last test is ten
    // minutes old.
    World world{QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch()};
    std::unique_ptr<FlightRecorder> recorder;

    // With false the world keeps no seed records, which gives the case without a duty. Seeding
    // comes before the recorder is made and loaded, so that the load meets the records. The check
    // is an EXPECT because an ASSERT returns from its function, which a constructor does not
    // allow.
    explicit FmsScreenFixture(bool seeded = true)
    {
        if (seeded) world.seed();
        recorder = world.recorder(std::make_unique<FakeSensors>());
        EXPECT_TRUE(ServiceTest::finish(recorder->load())->done);
    }
    ~FmsScreenFixture()
    {
        // The window belongs to a base class, and bases are destroyed after this struct's own
        // members. Without the reset the pages would outlive the recorder and the world they were
        // opened with. The pump then runs while both still exist.
        window.reset();
        UiTest::pump();
    }

    // Null when another page is on top, so the tests use it both to reach the page and to tell
    // whether it opened.
    FmsSetupScreen* screen() const { return qobject_cast<FmsSetupScreen*>(stack->top()); }

    // Two legs on the duty's flight: the first landed, neither with a route unless given.
    std::pair<QString, QString> twoLegs(const QString& firstFrom = {}, const QString& secondFrom = {})
    {
        // Needs a seeded world, since the duty is dereferenced unchecked. The first leg's id is
        // read before the second leg is added, so the two cannot be mixed up.
        const Duty duty = *Lookups::duty(*world.repo, QStringLiteral("duty-1"));
        const QString flight = OfpFlights::newFlight(*world.repo, duty);
        const QList<Leg> legs = Lookups::legsOf(*world.repo, flight);
        const QString first = legs.first().id();
        const QString second = OfpFlights::addLeg(*world.repo, duty, flight);
        world.put(QStringLiteral("leg"), first, {{"landing", "08:40"}});
        // The far ends are fixed and the caller gives the starts. Called with an empty first and
        // "HOSP" second, leg 1 keeps no route and leg 2 runs from HOSP to BASE.
        if (!firstFrom.isEmpty()) world.put(QStringLiteral("leg"), first, {{"from", firstFrom.toStdString()}, {"to", "HOSP"}});
        if (!secondFrom.isEmpty()) world.put(QStringLiteral("leg"), second, {{"from", secondFrom.toStdString()}, {"to", "BASE"}});
        UiTest::pump(3);
        return {first, second};
    }
};

QStringList fmsAllTexts(const QWidget* root)
{
    // The search goes down the whole widget tree and takes hidden labels too, so a text found here
    // is on the page but not necessarily in view.
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>()) out << label->text();
    return out;
}

QStringList fmsTexts(const QWidget* root, const QString& name)
{
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>(name)) out << label->text();
    return out;
}

// The value shown beside a label, or "" when the label is not on the page.
QString fmsValueOf(const QWidget* root, const QString& label)
{
    // The first label with this text that stands in a box decides. The climb stops at the nearest
    // box, and the label's index there picks the value: the third label reads the third value. A
    // box with too few values also gives empty text, which is not the dash shown for an unknown
    // value.
    for (const QLabel* l : root->findChildren<QLabel*>(QStringLiteral("fms-label")))
        if (l->text() == label)
            for (QWidget* w = l->parentWidget(); w; w = w->parentWidget())
                if (w->objectName() == QStringLiteral("fms-box")) {
                    // Labels and values stand in the same order in a box.
                    const auto labels = w->findChildren<QLabel*>(QStringLiteral("fms-label"));
                    const auto values = w->findChildren<QLabel*>(QStringLiteral("fms-value"));
                    const qsizetype at = labels.indexOf(l);
                    return at >= 0 && at < values.size() ? values[at]->text() : QString();
                }
    return {};
}

const QString fmsNoHelicopter = QStringLiteral("Choose the helicopter in the Flight tab, or start the duty, to see its FMS pages.");
const QString fmsNoLoadsheet = QStringLiteral(
    "No loadsheet for this leg yet: fill it in the OFP (Mission) and the weights appear here. They change with every flight: "
    "patient, passengers, cargo and fuel.");

} // namespace

TEST(FmsSetupScreen, WithoutDutyOrRecordingItShowsTheNoticesAndOneFlightSectionOfDashes)
{
    FmsScreenFixture f(false);
    // A bare widget serves as the root page, because open() is handed the page on top of the
    // stack.
    f.show(new QWidget, 900, 1000);
    ASSERT_TRUE(FmsSetupScreen::open(f.stack->top(), *f.world.repo, f.recorder.get()));
    UiTest::pump(3);
    FmsSetupScreen* screen = f.screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(fmsAllTexts(screen).contains(QStringLiteral("FMS setup")));
    // Comparing the whole list fixes the number of notices and their order: the helicopter first,
    // then the loadsheet.
    EXPECT_EQ(fmsTexts(screen, QStringLiteral("hud-notice-text")), (QStringList{fmsNoHelicopter, fmsNoLoadsheet}));
    EXPECT_EQ(fmsTexts(screen, QStringLiteral("hud-section-text")), QStringList{QStringLiteral("FLIGHT")});
    for (const QString& value : fmsTexts(screen, QStringLiteral("fms-value"))) EXPECT_EQ(value, QStringLiteral("—"));
    // The loop above would also pass with no values at all; this count proves that four dashes
    // were really read.
    EXPECT_EQ(fmsTexts(screen, QStringLiteral("fms-value")).size(), 4);
    EXPECT_TRUE(screen->findChildren<QPushButton*>().isEmpty()) << "no leg chips without a flight";
}

TEST(FmsSetupScreen, TheNextLegNotLandedIsShownUntilTheCrewPicksAnother)
{
    FmsScreenFixture f;
    // Leg 1 is landed and has no route, leg 2 is open and starts at HOSP. The chip texts and the
    // origin therefore tell the two legs apart.
    const auto [first, second] = f.twoLegs(QString(), QStringLiteral("HOSP"));
    f.show(new QWidget, 900, 1000);
    ASSERT_TRUE(FmsSetupScreen::open(f.stack->top(), *f.world.repo, f.recorder.get()));
    UiTest::pump(3);
    FmsSetupScreen* screen = f.screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(fmsAllTexts(screen).contains(QStringLiteral("FMS setup · I-BREN AW169")));

    auto* chip1 = screen->findChild<QPushButton*>(QStringLiteral("fms-leg-") + first);
    auto* chip2 = screen->findChild<QPushButton*>(QStringLiteral("fms-leg-") + second);
    ASSERT_NE(chip1, nullptr);
    ASSERT_NE(chip2, nullptr);
    EXPECT_EQ(chip1->text(), "Leg 1") << "a leg without a route has nothing after its number";
    EXPECT_EQ(chip2->text(), "Leg 2  HOSP-BASE");
    EXPECT_FALSE(chip1->isChecked());
    EXPECT_TRUE(chip2->isChecked());
    EXPECT_EQ(fmsValueOf(screen, QStringLiteral("Origin")), "HOSP");
    EXPECT_FALSE(fmsTexts(screen, QStringLiteral("hud-notice-text")).contains(fmsNoHelicopter));
    // The first section is titled with the type's short label in capitals and two spaces; the text
    // after them is left unchecked.
    EXPECT_TRUE(fmsTexts(screen, QStringLiteral("hud-section-text")).first().startsWith(shortLabel(FmsKind::aw169).toUpper() + "  "));

    QTest::mouseClick(chip1, Qt::LeftButton);
    UiTest::pump(3);
    // The chip is looked up again, because a page that rebuilds its chips after the click would
    // leave the earlier pointer dangling.
    chip1 = screen->findChild<QPushButton*>(QStringLiteral("fms-leg-") + first);
    ASSERT_NE(chip1, nullptr);
    EXPECT_TRUE(chip1->isChecked());
    EXPECT_EQ(screen->chosenLegId(), first);
    EXPECT_EQ(fmsValueOf(screen, QStringLiteral("Origin")), "—");

    // Any change to the records keeps the crew's choice.
    f.world.put(QStringLiteral("leg"), second, {{"to", "BASE2"}});
    UiTest::pump(3);
    // The change was made to leg 2, which is also the leg the page picks by itself. Leg 1 still
    // being checked shows that the refresh did not go back to the automatic choice.
    EXPECT_TRUE(screen->findChild<QPushButton*>(QStringLiteral("fms-leg-") + first)->isChecked());
    screen->grab().save(UiTest::screenshotDir() + "/fms-setup-aw169.png");
}

TEST(FmsSetupScreen, ATypeWithoutPagesAndASingleLeg)
{
    FmsScreenFixture f;
    // Renaming the seeded type before the page opens is enough to leave it without pages; the new
    // name must then appear in the notice.
    f.world.put(QStringLiteral("heliType"), QStringLiteral("ht-1"), {{"name", "AW189"}});
    const Duty duty = *Lookups::duty(*f.world.repo, QStringLiteral("duty-1"));
    OfpFlights::newFlight(*f.world.repo, duty);
    f.show(new QWidget, 900, 1000);
    ASSERT_TRUE(FmsSetupScreen::open(f.stack->top(), *f.world.repo, f.recorder.get()));
    UiTest::pump(3);
    FmsSetupScreen* screen = f.screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(fmsTexts(screen, QStringLiteral("hud-notice-text")).first(),
              "No FMS pages for the AW189 in the app yet: only the flight values are shown.");
    EXPECT_EQ(fmsTexts(screen, QStringLiteral("hud-section-text")), QStringList{QStringLiteral("FLIGHT")});
    EXPECT_TRUE(screen->findChildren<QPushButton*>().isEmpty()) << "one leg gives no chips";
}

TEST(FmsSetupScreen, TheFlightTabAndAChecklistLineOpenIt)
{
    FmsScreenFixture f;
    // The remembered helicopter is written before the selection is reset and the screen is built,
    // so both start with h-1 in the repository.
    f.world.repo->setMeta(FlightScreen::lastHeliKey, "h-1");
    FlightHelicopterSelection::of(*f.world.repo).reset();
    f.show(new FlightScreen(*f.world.repo, f.recorder.get()), 900, 1000);
    auto* button = f.stack->top()->findChild<QPushButton*>(QStringLiteral("fms-setup"));
    ASSERT_NE(button, nullptr);
    // A disabled button ignores the click, so this stops the test here rather than at the missing
    // page below.
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    UiTest::pump(3);
    ASSERT_NE(f.screen(), nullptr);
    f.stack->popToRoot();
    UiTest::pump();

    // A checklist line that opens the FMS set-up when ticked, and its reopen button.
    f.world.put(QStringLiteral("checklist"), QStringLiteral("checklist:before"),
                {{"name", "Before take-off"},
                 {"typeId", "ht-1"},
                 {"sections", JsonArray{JsonObject{{"id", "s1"},
                                                   {"title", "BEFORE TAKE-OFF"},
                                                   {"items", JsonArray{JsonObject{{"id", "f"}, {"text", "FMS"}, {"trigger", "fmsSetup"}}}}}}}});
    f.world.repo->setMeta(ChecklistsScreen::lastHeliKey, "h-1");
    auto* checklists = new ChecklistsScreen(*f.world.repo);
    f.show(checklists, 900, 1000);
    // The names searched for are built from the record's ids: section s1 gives "section-s1", and
    // its item f gives "line-s1-f". The section is clicked first, and the line is looked up only
    // afterwards.
    QWidget* section = f.window->findChild<QWidget*>(QStringLiteral("section-s1"));
    ASSERT_NE(section, nullptr);
    QTest::mouseClick(section, Qt::LeftButton, {}, section->rect().center());
    UiTest::pump(3);
    auto* line = f.window->findChild<ChecklistLine*>(QStringLiteral("line-s1-f"));
    ASSERT_NE(line, nullptr);
    // The depth before the tick shows that exactly one page was added; the type of the top page
    // alone would not tell that.
    const int depth = f.stack->depth();
    QTest::mouseClick(line, Qt::LeftButton, {}, line->rect().center());
    UiTest::pump(3);
    ASSERT_EQ(f.stack->depth(), depth + 1);
    EXPECT_NE(f.screen(), nullptr) << "ticking the line opened the page";
    f.stack->pop();
    UiTest::pump(3);
    auto* reopen = f.window->findChild<QToolButton*>(QStringLiteral("trigger-fms-open"));
    ASSERT_NE(reopen, nullptr);
    QTest::mouseClick(reopen, Qt::LeftButton);
    UiTest::pump(3);
    EXPECT_NE(f.screen(), nullptr) << "reopened without unticking";
}

TEST(FmsSetupScreen, BeforeTheFirstLegTheDutysWeatherFillsThePerformancePage)
{
    FmsScreenFixture f;
    f.world.put(QStringLiteral("meteo"), QStringLiteral("meteo-1"),
                {{"metars", JsonObject{{"LIBF", JsonObject{{"rawOb", "LIBF 010750Z 36002KT 9999 03/M01 Q1012"}}}}}});
    // The duty points to the weather record by id, so the report reaches the page through the duty
    // although there is no leg.
    f.world.put(QStringLiteral("duty"), QStringLiteral("duty-1"), {{"meteoId", "meteo-1"}});
    f.show(new QWidget, 900, 1000);
    ASSERT_TRUE(FmsSetupScreen::open(f.stack->top(), *f.world.repo, f.recorder.get()));
    UiTest::pump(3);
    FmsSetupScreen* screen = f.screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(fmsValueOf(screen, QStringLiteral("Origin")), QString::fromUtf8("—")) << "no leg, no origin";
    // From 36002KT the first three digits are the direction and the next two the speed, shown
    // without its leading zero: 360 and 2.
    EXPECT_EQ(fmsValueOf(screen, QStringLiteral("Wind")), "360/2 kt");
    EXPECT_TRUE(fmsAllTexts(screen).contains(QStringLiteral("METAR LIBF")));
    // In 03/M01 the part before the slash is the temperature, 3 °C. The M01 after it is a dew
    // point of minus one and must not appear here.
    EXPECT_EQ(fmsValueOf(screen, QStringLiteral("OAT")), QString::fromUtf8("3 °C"));
    EXPECT_EQ(fmsValueOf(screen, QStringLiteral("QNH")), "1012 hPa");
}
