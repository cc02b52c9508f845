/*
 * Builds duties and crew records in a repo from TodayFixture and checks what two cards make of
 * them. DutyExpiryCard is tested through its static items(), which takes the repo, the viewer, the
 * duty and the day and needs no widget. AlarmReadinessCard is put in a shown window, asks a fake
 * device source and is read back through visibility, child object names and pixels. Records are
 * patched in before a Duty or a card is made from them, and events are pumped before a card is
 * looked at.
 */
#include "today_fixture.h"

#include "model/lookups.h"
#include "ui/today/alarm_readiness_card.h"
#include "ui/today/duty_expiry_card.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Puts title, subtitle and urgency into one string per item, so that a single list comparison
// checks the wording, the flag and the order together.
QStringList dutyCardsTitles(const QList<ForYouItem>& items)
{
    QStringList out;
    for (const ForYouItem& i : items) out.append(i.title + " | " + i.subtitle.value_or(QString()) + (i.urgent ? " | urgent" : ""));
    return out;
}

// What the device answers, and which settings were asked to be opened.
class FakeAlarmReadiness : public AlarmReadinessSource {
public:
    QCoro::Task<std::optional<Readiness>> readiness() override
    {
        ++asked;
        // A copy: GCC 12 moves a member named in co_return.
        std::optional<Readiness> copy = answer;
        co_return copy;
    }
    void fix(const QString& check) override { fixed.append(check); }
    std::optional<Readiness> answer;
    QStringList fixed;
    int asked = 0;
};

} // namespace

TEST(DutyExpiryCard, TheWindowRunsFromNinetyDaysBackToFourMonthsAheadAndOnlyOwnItemsUnlessManager)
{
    TodayFixture f;
    const auto held = [](const char* taken, const char* expires) { return JsonObject{{"taken", taken}, {"expires", expires}}; };
    // Today is 2024-05-01.
    f.repo.patch("user", "u-anna",
                 {{"skill.crm", held("2023-01-01", "2024-01-31")},   // 91 days ago
                  {"skill.sms", held("2023-01-01", "2024-02-02")},   // 89 days ago
                  {"skill.mel", held("2024-01-01", "2024-10-01")},   // five months
                  {"skill.nvis", held("2023-05-01", "2024-07-25")},  // 85 of 451 days left: 19 % (critical)
                  {"skill.hho", held("2023-05-01", "2024-09-01")},   // 123 of 489 days left: 25 % (expiring)
                  {"skill.cpl", held("2020-01-01", "2024-06-01")},
                  {"skill.mcc", JsonObject{{"taken", "2020-01-01"}}}});
    f.repo.patch("user", "u-ben", {{"skill.crm", held("2023-01-01", "2024-06-10")}, {"formName", "Verdi B."}});
    f.repo.patch("duty", "d-1",
                 {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"},
                  {"crew.commander", JsonObject{{"userId", "u-anna"}}}, {"crew.copilot", JsonObject{{"userId", "u-ben"}}},
                  {"crew.tcm", JsonObject{{"userId", "u-anna"}}}, {"crew.doctor", JsonObject{{"name", "Guest"}}}});
    const Duty duty(*f.repo.get("d-1"));
    const QList<ForYouItem> own = DutyExpiryCard::items(f.repo, *Lookups::person(f.repo, "u-anna"), duty, "2024-05-01");
    // The coming expiries run by date, 1 June, 25 July, 1 September, and the one already past
    // follows them. CRM fell out at 91 days, MEL lies beyond four months, and MCC has no expiry
    // date to judge. HHO stays plain because 123 of 489 days is 25 %, while NVIS at 19 % is
    // urgent.
    EXPECT_EQ(dutyCardsTitles(own), (QStringList{"CPL | Valid until 01/06/2024 | urgent", "NVIS | Valid until 25/07/2024 | urgent",
                                                 "HHO | Valid until 01/09/2024", "SMS | Expired 02/02/2024 | urgent"}));
    EXPECT_EQ(own.front().icon, "badge") << "a licence";
    ASSERT_GT(own.size(), 1);
    EXPECT_EQ(own[1].icon, "school");
    EXPECT_EQ(own.front().section, "Duty");

    // The office sees the whole crew, each person once, others by their form name.
    f.person("u-mgr", "Mia", "Capo", JsonArray{"secretary"});
    const QList<ForYouItem> all = DutyExpiryCard::items(f.repo, *Lookups::person(f.repo, "u-mgr"), duty, "2024-05-01");
    // Anna's four items plus one of Ben's: her second seat is not counted again, and the guest has
    // no userId to look up. Ben's CRM of 10 June comes last although Anna's NVIS runs to 25 July,
    // so the list goes by person before date.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all.back().title, "Verdi B.: CRM");
}

// Ninety times 24 hours back from a December midnight end at 01:00 of 2 September, summer time:
// that day's expiry, at its midnight, lies before the window.
TEST(DutyExpiryCard, TheWindowBackCountsHoursAcrossTheClockChange)
{
    TodayFixture f;
    const auto held = [](const char* expires) { return JsonObject{{"taken", "2023-01-01"}, {"expires", expires}}; };
    // 2 September is exactly 90 calendar days before 1 December, so a count by calendar days would
    // put its midnight on the edge of the window, not an hour before it. 3 September is the first
    // midnight inside.
    f.repo.patch("user", "u-anna", {{"skill.crm", held("2024-09-02")}, {"skill.sms", held("2024-09-03")}});
    f.repo.patch("duty", "d-1", {{"activityId", "a-1"}, {"date", "2024-12-01"}, {"shift", "day"}, {"crew.commander", JsonObject{{"userId", "u-anna"}}}});
    const QList<ForYouItem> own = DutyExpiryCard::items(f.repo, *Lookups::person(f.repo, "u-anna"), Duty(*f.repo.get("d-1")), "2024-12-01");
    EXPECT_EQ(dutyCardsTitles(own), QStringList{"SMS | Expired 03/09/2024 | urgent"});
}

TEST(AlarmReadinessCard, OneLinePerKnownSettingThatIsOffForTheCrewOnly)
{
    TodayFixture f;
    f.repo.patch("duty", "d-1",
                 {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"crew.commander", JsonObject{{"userId", "u-anna"}}},
                  {"other.x", JsonObject{{"userId", "u-ben"}}}});
    FakeAlarmReadiness device;
    auto window = UiTest::shownWindow(600, 400);
    auto* l = new QVBoxLayout(window.get());
    const auto shown = [&](const char* user) {
        f.signIn(user);
        auto* card = new AlarmReadinessCard(f.repo, "d-1", &device);
        l->addWidget(card);
        UiTest::pump();
        return card;
    };
    using R = AlarmReadinessSource::Readiness;
    struct Case {
        const char* name;
        std::optional<R> answer;
        QStringList missing;
    } cases[] = {
        {"no checks on this platform", std::nullopt, {}},
        {"all right", R{{"notifications", true}, {"fullScreen", true}, {"battery", true}}, {}},
        {"an unknown check is ignored", R{{"vibration", false}, {"notifications", true}, {"fullScreen", true}, {"battery", true}}, {}},
        {"a computer without sound output", R{{"sound", false}}, {"sound"}},
        {"the battery", R{{"notifications", true}, {"fullScreen", true}, {"battery", false}}, {"battery"}},
    };
    // The expected list serves twice: as the result of the static missing() and, by being empty or
    // not, as the card's visibility. The sound row has no other keys, so a check the device does
    // not report is not counted as off.
    for (const Case& c : cases) {
        device.answer = c.answer;
        AlarmReadinessCard* card = shown("u-anna");
        EXPECT_EQ(AlarmReadinessCard::missing(c.answer), c.missing) << c.name;
        EXPECT_EQ(card->isVisible(), !c.missing.isEmpty()) << c.name;
        // The card has to go before the next round: one left in the layout could also react to the
        // application signal further down and add to device.asked.
        delete card;
    }
    // device.answer still holds the last row of the table, battery off and the rest on, so one
    // line is expected.
    AlarmReadinessCard* card = shown("u-anna");
    ASSERT_TRUE(card->findChild<QWidget*>("alarm-readiness-battery"));
    EXPECT_FALSE(card->findChild<QWidget*>("alarm-readiness-notifications"));
    bool title = false;
    for (QLabel* label : card->findChildren<QLabel*>()) title |= label->text() == "Battery: unrestricted";
    EXPECT_TRUE(title);
    card->findChild<QPushButton*>("alarm-readiness-fix-battery")->click();
    EXPECT_EQ(device.fixed, QStringList{"battery"});

    // The setting was changed outside: back in the foreground the line drops out.
    device.answer = R{{"battery", true}};
    const int before = device.asked;
    // The signal is emitted by hand, as no real window switch takes place here; the card must ask
    // the device once more on hearing it.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    UiTest::pump();
    EXPECT_EQ(device.asked, before + 1);
    EXPECT_FALSE(card->isVisible());

    // Only in the additional crew: no card.
    device.answer = R{{"battery", false}};
    // The battery is off in this answer too, so the card is hidden because of Ben's entry under
    // "other.x" and not for lack of something to report.
    EXPECT_FALSE(shown("u-ben")->isVisible());
}

TEST(AlarmReadinessCard, TheWarningIsDrawnInTheLooksErrorContainerColourAndFollowsALookChange)
{
    TodayFixture f;
    f.repo.patch("duty", "d-1", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"crew.commander", JsonObject{{"userId", "u-anna"}}}});
    f.signIn("u-anna");
    FakeAlarmReadiness device;
    device.answer = AlarmReadinessSource::Readiness{{"battery", false}};
    auto window = UiTest::shownWindow(600, 400);
    auto* l = new QVBoxLayout(window.get());
    applyDisplayTheme(ResolvedDisplay::day);
    auto* card = new AlarmReadinessCard(f.repo, "d-1", &device);
    l->addWidget(card);
    UiTest::pump();
    QFrame* body = card->findChild<QFrame*>("alarm-readiness-card");
    ASSERT_NE(body, nullptr);
    // A corner pixel inside the rounded border: the ground, not a label.
    const auto ground = [&] { return body->grab().toImage().pixelColor(body->width() / 2, 3); };
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night}) {
        applyDisplayTheme(look);
        UiTest::pump();
        // Both colours are compared with the scheme built for the same look, so a new palette
        // needs no change here. The card was made under the day look; colours read only once at
        // that time would fail in the night round.
        EXPECT_EQ(ground(), buildDisplayTheme(look).scheme.errorContainer) << int(look);
        EXPECT_EQ(card->findChild<IconLabel*>("alarm-readiness-icon")->colour(), buildDisplayTheme(look).scheme.onErrorContainer) << int(look);
    }
    applyDisplayTheme(ResolvedDisplay::night);
}
