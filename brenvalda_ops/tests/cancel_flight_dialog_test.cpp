// Cancelling a planned flight as the operations staff do it from the Flight tab: the reason
// chips, the missing-reason notice, the weather brief attached, and what lands on the tasking.
#include "flight_recorder_support.h"
#include "support/screen_harness.h"
#include "ui_test_support.h"

#include "duty/tasking.h"
#include "services/repo.h"
#include "ui/flight/cancel_flight_dialog.h"
#include "ui/flight/wx_brief_view.h"
#include "ui/flight/flight_helicopter_selection.h"
#include "ui/flight/flight_screen.h"
#include "ui/theme/display_theme.h"
#include "util/dates.h"
#include "util/json.h"

#include <QApplication>
#include <QImage>
#include <QSet>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace FlightTest;

namespace {

// The marginal finding stands before the no-go one here, while the cancel note expected below has
// the no-go first; the brief therefore also shows that the findings are ordered by severity.
const char* const cancelFlightBriefJson = R"({
    "verdict": "noGo", "checkedAt": "2024-05-01T08:00:00Z", "from": "2024-05-01T09:00:00Z", "to": "2024-05-01T11:00:00Z",
    "findings": [
        {"verdict": "marginal", "station": "LIBD", "source": "TAF", "text": "visibility 4000 m"},
        {"verdict": "noGo", "station": "LIBD", "source": "METAR", "text": "ceiling 300 ft"}]})";

// Gives null when no such dialog is open, which the tests use to see that it has closed.
CancelFlightDialog* cancelFlightDialogShown()
{
    return UiTest::shownTop<CancelFlightDialog>(QStringLiteral("cancel-flight-dialog"));
}

// Pia, who may send taskings, with the Flight tab on h-1 and one planned flight two days ahead.
struct CancelFlightFixture : UiTest::ScreenHarness {
    // The world starts at the real time, because the planned time below is taken from the real
    // clock too and has to lie ahead of it.
    World world{QDateTime::currentDateTimeUtc().toMSecsSinceEpoch()};
    FlightScreen* screen = nullptr;
    const QDateTime planned = QDateTime::currentDateTimeUtc().addDays(2);

    // The two flags take away one thing each: the right to close the tasking, or the weather brief
    // on it.
    explicit CancelFlightFixture(bool mayTask = true, bool withBrief = true)
    {
        // Pia's duty lies in the past: only a right lets her close the tasking.
        world.seed("2020-01-01");
        if (mayTask) world.put("user", "u-pia", {{"accessAdd", JsonArray{"fn.managePeople"}}});
        // The false after the route says that the time of day counts; with true only the date
        // would be shown.
        JsonObject tasking = Tasking::fields("h-1",
                                             {TaskPoint{46.1, 11.12, "Base", std::nullopt, {}, false},
                                              TaskPoint{46.18, 11.10, "Hospital", std::nullopt, {}, false}},
                                             false, planned);
        // The brief is part of the tasking record itself, under "wx", so it has to be added before
        // the record is stored.
        if (withBrief) tasking["wx"] = JsonText::parse(std::string_view(cancelFlightBriefJson));
        world.put("tasking", "tasking:p1", tasking);
        // Stored before the screen is built, so that the screen finds h-1 as the helicopter last
        // used.
        world.repo->setMeta(FlightScreen::lastHeliKey, "h-1");
        // Drops a selection already held for this repo, so that it does not stand in the way of
        // the stored key.
        FlightHelicopterSelection::of(*world.repo).reset();
        screen = show(new FlightScreen(*world.repo, nullptr), 900, 1000);
        UiTest::pump(10);
    }
    // A test that stops at a failed assertion may leave the dialog open, so it is closed here
    // before its screen goes.
    ~CancelFlightFixture()
    {
        if (auto* d = cancelFlightDialogShown()) d->reject();
        // The window belongs to the base class and would otherwise be destroyed after world,
        // although its screen was given a reference to the world's repo.
        window.reset();
        UiTest::pump();
    }

    // Reads the record from the repo at each call and does not check that it is there; cancelling
    // changes the status but keeps the record.
    const SyncRecord& tasking() const { return *world.repo->get("tasking:p1"); }

    // Goes through the button on the Flight tab, whose name ends in the tasking's id. The click
    // returns while the dialog is still open, so the test can go on to use it.
    CancelFlightDialog* open()
    {
        click(QStringLiteral("flight-planned-cancel-tasking:p1"));
        return cancelFlightDialogShown();
    }
};

} // namespace

TEST(CancelFlightDialogTest, TitleLineNamesHelicopterPlannedTimeAndRoute)
{
    World world{QDateTime(QDate(2026, 3, 5), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch()};
    world.seed("2026-03-05");
    const QList<TaskPoint> route{TaskPoint{46.1, 11.12, "Base", std::nullopt, {}, false},
                                 TaskPoint{46.18, 11.10, "Hospital", std::nullopt, {}, false}};
    // 13:30 UTC is 14:30 in winter local time.
    const QDateTime at(QDate(2026, 3, 5), QTime(13, 30), Qt::UTC);
    // The title drops what it does not know: t2 has a date but no hour, t3 has no date at all. An
    // empty helicopter id (t4) and one that is not in the repo (t5) both give the plain word
    // "Helicopter".
    const struct {
        const char* id;
        QString helicopterId;
        bool anyTime;
        std::optional<QDateTime> plannedAt;
        QString title;
    } cases[] = {
        {"t1", "h-1", false, at, "I-BREN · 05/03/2026 14:30 · Base → Hospital"},
        {"t2", "h-1", true, at, "I-BREN · 05/03/2026 · Base → Hospital"},
        {"t3", "h-1", false, std::nullopt, "I-BREN · Base → Hospital"},
        {"t4", "", false, at, "Helicopter · 05/03/2026 14:30 · Base → Hospital"},
        {"t5", "h-gone", false, std::nullopt, "Helicopter · Base → Hospital"},
    };
    for (const auto& c : cases) {
        world.put("tasking", c.id, Tasking::fields(c.helicopterId, route, c.anyTime, c.plannedAt));
        EXPECT_EQ(CancelFlightDialog::titleLine(*world.repo, Tasking(*world.repo->get(c.id))), c.title) << c.id;
    }
}

TEST(CancelFlightDialogTest, AWeatherCancellationWithoutDetailsKeepsTheBriefsFindings)
{
    CancelFlightFixture f;
    CancelFlightDialog* d = f.open();
    ASSERT_TRUE(d) << "the planned flight's cancel button opens the dialog";
    EXPECT_EQ(d->windowTitle(), "Cancel the flight");
    auto* missing = d->findChild<QLabel*>("cancel-reason-missing");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->isVisible());

    // The button can be pressed without a reason; the dialog answers with the notice instead of
    // closing.
    f.clickIn(d, "cancel-flight-ok");
    EXPECT_TRUE(d->isVisible()) << "no reason: the dialog stays";
    EXPECT_TRUE(missing->isVisible());
    EXPECT_EQ(missing->text(), "Pick a reason first");
    // The refused attempt must not have written anything to the tasking.
    EXPECT_EQ(f.tasking().str(u"status"), "active");

    f.clickIn(d, "cancel-reason-weather");
    EXPECT_FALSE(missing->isVisible()) << "picking a reason hides the notice";
    auto* note = d->findChild<QPlainTextEdit*>("cancel-note");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->placeholderText(), "Empty: the weather findings below");
    auto* weather = d->findChild<QWidget*>("cancel-weather");
    ASSERT_TRUE(weather && weather->isVisible());
    QStringList texts;
    for (QLabel* l : weather->findChildren<QLabel*>()) texts.append(l->text());
    EXPECT_TRUE(texts.contains("Attached: "));
    EXPECT_TRUE(texts.contains("WX " + label(WxVerdict::noGo)));
    EXPECT_TRUE(texts.contains("• No-go: LIBD METAR: ceiling 300 ft"));

    f.clickIn(d, "cancel-flight-ok");
    UiTest::pump();
    EXPECT_FALSE(cancelFlightDialogShown());
    const SyncRecord& t = f.tasking();
    EXPECT_EQ(t.str(u"status"), "cancelled");
    EXPECT_EQ(t.str(u"cancelReason"), "weather");
    // With the details left empty the findings become the note, one line each in the form verdict,
    // station, source and text, the worst first and without the bullets the dialog shows.
    EXPECT_EQ(t.str(u"cancelNote"), "No-go: LIBD METAR: ceiling 300 ft\nMarginal: LIBD TAF: visibility 4000 m");
    EXPECT_TRUE(t.has(u"cancelledAt"));
    // The brief is kept with the cancellation as well, and is read back here from the stored
    // record.
    ASSERT_TRUE(FlightOpsTasking::cancelWx(Tasking(t)));
    EXPECT_EQ(FlightOpsTasking::cancelWx(Tasking(t))->verdict, WxVerdict::noGo);
    EXPECT_FALSE(f.screen->findChild<QPushButton*>("flight-planned-cancel-tasking:p1"))
        << "a cancelled flight is no longer planned";
}

TEST(CancelFlightDialogTest, TypedDetailsAndOtherReasons)
{
    // A brief on the flight is attached only when the reason is weather, and typed details take
    // the place of its findings. An unset note means that the field is missing from the record,
    // not that it is empty.
    const struct {
        const char* what;
        const char* chip;
        const char* typed;
        bool brief;
        std::optional<QString> note;
        bool wxAttached;
    } cases[] = {
        {"weather with details typed", "cancel-reason-weather", "  fog in the valley ", true, "fog in the valley", true},
        {"maintenance without details", "cancel-reason-maintenance", "", true, std::nullopt, false},
        {"crew with details", "cancel-reason-crew", "pilot sick", true, "pilot sick", false},
        {"weather without a brief", "cancel-reason-weather", "", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fixture of its own, since a cancelled flight loses the button that
        // opens the dialog.
        CancelFlightFixture f(true, c.brief);
        CancelFlightDialog* d = f.open();
        ASSERT_TRUE(d);
        f.clickIn(d, c.chip);
        // Without a brief there is nothing to fall back on, so the dialog asks for the weather in
        // words and the placeholder no longer promises the findings. An empty note is accepted all
        // the same, as the last case shows.
        if (!c.brief) {
            auto* none = d->findChild<QLabel*>("cancel-wx-none");
            ASSERT_TRUE(none && none->isVisible());
            EXPECT_EQ(none->text(), "No weather brief for this flight yet: write the weather in the details.");
            EXPECT_EQ(d->findChild<QPlainTextEdit*>("cancel-note")->placeholderText(), "What happened");
        }
        auto* note = d->findChild<QPlainTextEdit*>("cancel-note");
        note->setFocus();
        // The keys are typed as a person would, spaces included; the first case expects the outer
        // spaces to be gone from the stored note.
        QTest::keyClicks(note, c.typed);
        f.clickIn(d, "cancel-flight-ok");
        UiTest::pump();
        const SyncRecord& t = f.tasking();
        EXPECT_EQ(t.str(u"status"), "cancelled");
        EXPECT_EQ(t.str(u"cancelNote"), c.note);
        EXPECT_EQ(t.has(u"cancelWx"), c.wxAttached);
    }
}

TEST(CancelFlightDialogTest, KeepingTheFlightWritesNothing)
{
    CancelFlightFixture f;
    CancelFlightDialog* d = f.open();
    ASSERT_TRUE(d);
    // A reason is picked first, to show that the choice is lost with the dialog and does not reach
    // the tasking.
    f.clickIn(d, "cancel-reason-crew");
    f.clickIn(d, "cancel-flight-keep");
    UiTest::pump();
    EXPECT_FALSE(cancelFlightDialogShown());
    EXPECT_EQ(f.tasking().str(u"status"), "active");
    EXPECT_FALSE(f.tasking().has(u"cancelReason"));

    // Closed with Escape.
    d = f.open();
    // The dialog opens a second time only because the flight is still planned and has kept its
    // button.
    ASSERT_TRUE(d);
    f.clickIn(d, "cancel-reason-other");
    QTest::keyClick(d, Qt::Key_Escape);
    UiTest::pump();
    EXPECT_FALSE(cancelFlightDialogShown());
    EXPECT_EQ(f.tasking().str(u"status"), "active");
}

TEST(CancelFlightDialogTest, APreselectedReasonAndAHint)
{
    CancelFlightFixture f;
    // Built directly, because the hint and the reason are given to the constructor. The dialog has
    // the screen as its parent but lives on the stack, so it must be declared after the fixture:
    // it is then destroyed first and the parent does not delete it.
    CancelFlightDialog d(f.screen, *f.world.repo, Tasking(f.tasking()),
                         "Legs already in the flight plan stay; the crew removes them if needed.", CancelReason::weather);
    d.show();
    UiTest::pump();
    // The reason is set without a click, and the chip and the weather part have to agree with it.
    EXPECT_EQ(d.reason(), CancelReason::weather);
    EXPECT_TRUE(d.findChild<QPushButton*>("cancel-reason-weather")->isChecked());
    EXPECT_FALSE(d.findChild<QPushButton*>("cancel-reason-crew")->isChecked());
    auto* hint = d.findChild<QLabel*>("cancel-flight-hint");
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), "Legs already in the flight plan stay; the crew removes them if needed.");
    EXPECT_TRUE(d.findChild<QWidget*>("cancel-weather")->isVisible());

    // The weather look: the content is 460 wide and the verdict badge is painted in colour.
    const QImage shot = d.grab().toImage();
    // The picture is measured in device pixels, which on a scaled display are more than 460, so
    // this is a lower bound.
    EXPECT_GE(shot.width(), 460);
    // Each pixel is visited once and the set keeps one entry per colour; an empty window would
    // give only a few.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << "text and badge drawn, not a blank window";
    // The colour is taken from the style and not written out here, so a change of theme does not
    // break the test. The match is exact, which the evenly filled part of the badge can meet even
    // though smoothed edges differ.
    const QColor bad = WxVerdictStyle::of(WxVerdict::noGo).colour;
    bool badgeColour = false;
    for (QRgb c : colours) badgeColour = badgeColour || QColor(c) == bad;
    EXPECT_TRUE(badgeColour) << "the no-go badge in its verdict colour";
    EXPECT_TRUE(shot.save(UiTest::screenshotDir() + "/cancel_flight_weather.png"));
    d.reject();
}

TEST(CancelFlightDialogTest, OnlyThoseWhoMayCloseTheTaskingSeeTheButton)
{
    // Pia is a pilot without a duty running on the helicopter now.
    CancelFlightFixture f(false);
    EXPECT_TRUE(f.screen->findChild<QWidget*>("flight-planned")) << "the planned flight is shown";
    // The flight and its brief are the same as in the other tests and only the added right is
    // missing, so the missing button is due to that right.
    EXPECT_FALSE(f.screen->findChild<QPushButton*>("flight-planned-cancel-tasking:p1"));
}
