// The weather brief as the crew sees it: the live panel that asks the server once the planned
// route settles, the verdict badge and its report dialog with the deny button, and the brief
// of the stand-in server.
#include "app_services_fixture.h"
#include "ui_test_support.h"

#include "ui/flight/live_wx_brief.h"
#include "ui/flight/wx_brief_view.h"
#include "ui/flight/wx_report.h"
#include "util/dates.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// Every brief covers 09:00 to 11:00 UTC and was checked at 08:55, so no text made from it depends
// on the clock of the machine. Only the verdict, the findings and the notes differ between the
// tests.
WxBrief wxViewBrief(WxVerdict verdict, QList<WxFinding> findings = {}, QStringList notes = {})
{
    WxBrief brief;
    brief.verdict = verdict;
    brief.from = QDateTime(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC);
    brief.to = QDateTime(QDate(2026, 3, 14), QTime(11, 0), Qt::UTC);
    brief.checkedAt = QDateTime(QDate(2026, 3, 14), QTime(8, 55), Qt::UTC);
    brief.findings = std::move(findings);
    brief.notes = std::move(notes);
    return brief;
}

// Stands in for the server and records what the panel asks. The function from fetch() holds a
// pointer to this object, so the log must stay where it is and outlive the panel. The tests do
// this by declaring the log before the window that owns the panel.
struct WxFetchLog {
    struct Call {
        QList<GeoPoint> points;
        QDateTime start;
        std::optional<QDateTime> end;
    };
    QList<Call> calls;
    std::optional<WxBrief> answer = wxViewBrief(WxVerdict::marginal);

    LiveWxBrief::Fetch fetch()
    {
        // The arguments come by value, so the coroutine owns them. It awaits nothing: the call is
        // recorded and the answer given in one run.
        return [this](QList<GeoPoint> points, QDateTime start, std::optional<QDateTime> end) -> QCoro::Task<std::optional<WxBrief>> {
            calls.append({points, start, end});
            co_return answer;
        };
    }
};

// Searches all descendants, so the root may be a badge, a dialog or a whole report. No match gives
// an empty list, and a caller that takes first() needs at least one label.
QStringList wxViewTexts(const QWidget* root, const QString& name)
{
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>(name)) out << label->text();
    return out;
}

// The dialog is a window of its own and is looked up among the top-level widgets. Hidden ones are
// passed over, because a closed dialog may exist a while longer before it is deleted.
QDialog* wxViewOpenDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QStringLiteral("wx-report-dialog")) return qobject_cast<QDialog*>(w);
    return nullptr;
}

} // namespace

TEST(LiveWxBrief, OneRequestOnceTheRouteSettlesAndNoneForTheSameInputs)
{
    WxFetchLog log;
    const QDateTime now(QDate(2026, 3, 14), QTime(8, 0), Qt::UTC);
    const QList<GeoPoint> route{{46.1, 11.12}, {46.5, 11.35}};
    auto window = UiTest::shownWindow(300, 100);
    // The clock is passed in and stands still at 08:00, so a start time taken from it can be told
    // from the planned 09:00.
    auto* panel = new LiveWxBrief({{46.1, 11.12}}, std::nullopt, false, window.get(), log.fetch(), [now] { return now; });
    panel->setInputs(route, std::nullopt, false);
    panel->setInputs(route, now.addSecs(3600), false);
    ASSERT_TRUE(UiTest::waitUntil([&] { return panel->brief().has_value(); }, 3000));
    ASSERT_EQ(log.calls.size(), 1) << "changes within the wait send one request";
    EXPECT_EQ(log.calls[0].points, route);
    // 09:00 comes from the last setInputs call. The call before it had no planned time and would
    // have started at 08:00.
    EXPECT_EQ(log.calls[0].start, now.addSecs(3600));
    EXPECT_FALSE(log.calls[0].end.has_value());
    auto* badge = panel->findChild<WxVerdictBadge*>();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->property("key").toString(), "live-wx-brief");
    EXPECT_EQ(wxViewTexts(badge, "wx-badge-text"), QStringList{"WX Marginal"});

    panel->setInputs(route, now.addSecs(3600), false);
    // Waits 200 ms longer than the panel itself does, so a request wrongly scheduled would be in
    // the log by now.
    QTest::qWait(LiveWxBrief::waitMillis + 200);
    EXPECT_EQ(log.calls.size(), 1) << "the same inputs send nothing";

    // An empty route clears the badge at once and asks for nothing.
    panel->setInputs({}, now.addSecs(3600), false);
    // No events are processed between setInputs and these two checks, so the brief and the badge
    // must be gone when the call returns. A badge merely marked for later deletion would still be
    // found.
    EXPECT_FALSE(panel->brief().has_value());
    EXPECT_EQ(panel->findChild<WxVerdictBadge*>(), nullptr);
    QTest::qWait(LiveWxBrief::waitMillis + 200);
    EXPECT_EQ(log.calls.size(), 1);
}

TEST(LiveWxBrief, TheWindowAskedFor)
{
    const QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
    const QDateTime past = now.addSecs(-3 * 3600);
    const QDateTime later = now.addSecs(2 * 3600);
    // The end of the day is the next midnight in local time, not in UTC. One hour ahead of UTC,
    // 14:00 UTC is 15:00 on the 14th, and the window ends at 00:00 on the 15th, which is 23:00 UTC
    // on the 14th.
    const QDateTime midnight = QDateTime(toLocal(later).date().addDays(1), QTime(0, 0), toLocal(later).timeZone()).toUTC();

    EXPECT_EQ(LiveWxBrief::windowOf(std::nullopt, false, now), std::make_pair(now, std::optional<QDateTime>()));
    EXPECT_EQ(LiveWxBrief::windowOf(std::nullopt, true, now), std::make_pair(now, std::optional<QDateTime>()))
        << "any time without a planned time: from now, open ended";
    EXPECT_EQ(LiveWxBrief::windowOf(past, false, now), std::make_pair(past, std::optional<QDateTime>()))
        << "a planned time is sent unchanged, even in the past";
    EXPECT_EQ(LiveWxBrief::windowOf(later, true, now), std::make_pair(later, std::optional<QDateTime>(midnight)));
    // The planned 09:00 lies three hours before now, so with any time of day the start moves up to
    // 12:00 while the end stays a local midnight.
    const auto pastAnyTime = LiveWxBrief::windowOf(past, true, now);
    EXPECT_EQ(pastAnyTime.first, now) << "any time today, already begun: from now";
    EXPECT_EQ(toLocal(*pastAnyTime.second).time(), QTime(0, 0));

    const JsonObject body = wxBriefRequest({{46.1, 11.12}}, later, midnight);
    EXPECT_EQ(body.at("points").as_array().size(), 1u);
    EXPECT_TRUE(body.contains("until"));
    // Without an end the field is left out of the request altogether, not sent as null.
    EXPECT_FALSE(wxBriefRequest({{46.1, 11.12}}, later, std::nullopt).contains("until"));

    // The key joins the points, the planned time and the any-time flag with bars. A missing time
    // is written as the word null.
    EXPECT_EQ(LiveWxBrief::keyOf({{46.1, 11.12}}, std::nullopt, false), "46.1,11.12|null|false");
}

TEST(WxVerdictBadge, TheReportShowsWhyAndOffersToDenyUnlessTheVerdictIsGo)
{
    const WxFinding goFinding{WxVerdict::go, "LIPB", "METAR", "CAVOK"};
    const WxFinding noGoFinding{WxVerdict::noGo, "LIDT", "TAF", "Ceiling 300 ft below the minimum"};

    struct Case {
        WxBrief brief;
        bool denyOffered;
        bool why;
    };
    // The two flags are separate because they part for an unknown verdict: denying is offered, but
    // there are no findings to list, only a note.
    const QList<Case> cases{
        {wxViewBrief(WxVerdict::go, {goFinding}), false, false},
        {wxViewBrief(WxVerdict::noGo, {goFinding, noGoFinding}), true, true},
        {wxViewBrief(WxVerdict::unknown, {}, {"No weather source on this server"}), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(label(c.brief.verdict).toStdString());
        // Declared before the window, so the counter is still there for as long as the badge can
        // call back into it.
        int denied = 0;
        auto window = UiTest::shownWindow(400, 200);
        auto* layout = new QVBoxLayout(window.get());
        auto* badge = new WxVerdictBadge(c.brief, "I-BREN Trento → Bolzano", [&denied] { ++denied; });
        layout->addWidget(badge);
        UiTest::pump();
        QTest::mouseClick(badge, Qt::LeftButton);
        UiTest::pump();
        QDialog* dialog = wxViewOpenDialog();
        ASSERT_NE(dialog, nullptr);
        const QStringList findings = wxViewTexts(dialog, "wx-finding");
        if (c.why)
            EXPECT_EQ(findings, (QStringList{"LIPB METAR: CAVOK", "LIDT TAF: Ceiling 300 ft below the minimum"}))
                << "every finding, in order, once one counts against the flight";
        else
            EXPECT_TRUE(findings.isEmpty());
        // The button is not created at all when denying is not offered, so its absence is what
        // gets tested, not a disabled state.
        auto* deny = dialog->findChild<QPushButton*>("wx-deny");
        EXPECT_EQ(deny != nullptr, c.denyOffered);
        // Both branches close the dialog. One left open would be found by the next case, since the
        // lookup covers all windows of the program.
        if (deny) {
            QTest::mouseClick(deny, Qt::LeftButton);
            UiTest::pump();
            EXPECT_EQ(denied, 1) << "deny runs after the dialog closed";
        } else {
            QTest::mouseClick(dialog->findChild<QPushButton*>("wx-close"), Qt::LeftButton);
            UiTest::pump();
            EXPECT_EQ(denied, 0);
        }
        EXPECT_EQ(wxViewOpenDialog(), nullptr);
    }

    // The tip falls back from the reasons to the verdict: the plain verdict when there is nothing
    // to tell, the note for an unknown one, and the first reason line for a no-go.
    EXPECT_EQ(WxVerdictBadge::tipOf(wxViewBrief(WxVerdict::go)), "Weather Go");
    EXPECT_EQ(WxVerdictBadge::tipOf(wxViewBrief(WxVerdict::unknown, {}, {"Not checked: icing"})), "Not checked: icing");
    EXPECT_EQ(WxVerdictBadge::tipOf(wxViewBrief(WxVerdict::noGo, {goFinding, noGoFinding})),
              wxViewBrief(WxVerdict::noGo, {goFinding, noGoFinding}).reasonLines().first());
}

TEST(WxReport, StationsNotesAndTheFooter)
{
    WxBrief brief = wxViewBrief(WxVerdict::marginal, {}, {"Icing not checked"});
    brief.night = true;
    WxStationReport station;
    station.icao = "LIPB";
    station.name = "Bolzano";
    // Shown in whole miles, rounded: 12.6 becomes 13.
    station.nm = 12.6;
    station.metar = QStringLiteral("LIPB 140850Z 00000KT CAVOK 08/M02 Q1021");
    brief.stations = {station};
    // Has no parent and is never shown. The labels can be read as soon as the constructor is done.
    WxReport report(brief, "Weather of this route");
    EXPECT_TRUE(wxViewTexts(&report, "wx-station").first().contains("LIPB Bolzano"));
    EXPECT_TRUE(wxViewTexts(&report, "wx-station").first().contains("13 NM from the route"));
    EXPECT_EQ(wxViewTexts(&report, "wx-raw"), QStringList{*station.metar});
    EXPECT_EQ(wxViewTexts(&report, "wx-note"), QStringList{"• Icing not checked"});
    EXPECT_TRUE(wxViewTexts(&report, "wx-window").first().contains(" · night · checked "));
    EXPECT_TRUE(wxViewTexts(&report, "wx-footer").first().contains("Minima: company settings"));
    EXPECT_EQ(wxViewTexts(&report, "wx-verdict"), QStringList{"MARGINAL"});
}

TEST_F(SignedInAppTest, TheServerBriefsARouteAndNothingIsAskedWithoutPoints)
{
    signInAnna({});
    auto window = UiTest::shownWindow(300, 100);
    // fetchWxBrief gets only a widget, so the services must be installed on the window before the
    // first call.
    AppScope::install(window.get(), services.get());
    const QDateTime at = QDateTime::currentDateTimeUtc();
    auto empty = finish(fetchWxBrief(window.get(), {}, at));
    // Finished but without a brief: an empty route ends normally and does not hang or fail.
    ASSERT_TRUE(empty->done);
    EXPECT_FALSE(empty->value->has_value());

    auto asked = finish(fetchWxBrief(window.get(), {{46.1, 11.12}, {46.5, 11.35}}, at, at.addSecs(3600)));
    ASSERT_TRUE(asked->done);
    ASSERT_TRUE(asked->value->has_value());
    // The value is an optional inside an optional: the outer one is the result of the task, the
    // inner one the brief. The asserts above must come first, and the reference holds only while
    // asked lives.
    const WxBrief& brief = **asked->value;
    EXPECT_EQ(brief.verdict, WxVerdict::unknown);
    EXPECT_EQ(brief.notes, QStringList{"No weather source on this server"});
    // Compared in whole seconds, since the current time also carries milliseconds.
    EXPECT_EQ(brief.to.toSecsSinceEpoch(), at.addSecs(3600).toSecsSinceEpoch());
}
