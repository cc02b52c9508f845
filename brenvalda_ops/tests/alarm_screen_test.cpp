// The alarm screen as the crew member meets it: several alarms answered newest first, the
// stealth look only when every alarm is quiet, the lines that are left out when nothing is
// known, and the mute question. Alarms come from the stand-in server's alarm board.
#include "alarm_test_support.h"
#include "devserver_support.h"
#include "ui/alarm/alarm_overlay.h"
#include "ui_test_support.h"

#include "util/dates.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// Signs in one device as Ben and shows his alarm overlay. A test puts alarms on the server's board
// with raise(), opens the window with show(), waits with spinUntil until the long poll has brought
// them, and then reads labels and clicks buttons by object name. text() and press() use the
// overlay, so show() has to come first.
class AlarmScreenTest : public DevServerTest {
protected:
    void SetUp() override { ben = signedInDevice("ben"); }

    // Puts the alarm straight on the board instead of sending it over HTTP, so a test can choose
    // values such as an unreadable time. Ben is the only recipient, and neither a duty nor an
    // activity is given.
    void raise(const std::string& text, bool stealth = false, const std::string& byName = "Olga Neri",
               const std::string& at = "2024-05-01T07:29:00.000Z")
    {
        JsonObject alarm{{"text", std::string_view(text)},
                         {"byId", "u-olga"},
                         {"byName", std::string_view(byName)},
                         {"at", std::string_view(at)},
                         {"stealth", stealth},
                         {"recipients", JsonArray{Json("u-ben")}}};
        server->server().alarms().raise(std::move(alarm));
    }

    // The window owns the overlay through its layout, so the overlay pointer is valid just as long
    // as the window is. The sink pointer is filled when the service makes its device.
    AlarmOverlay* show()
    {
        window = UiTest::shownWindow(800, 700);
        auto* layout = new QVBoxLayout(window.get());
        overlay = new AlarmOverlay(ben->session, ben->repo, new QLabel(QStringLiteral("Page")),
                                   AlarmTest::options(clock, folders, &sink));
        layout->addWidget(overlay);
        UiTest::pump();
        return overlay;
    }

    // Gives an empty string for a missing label, a hidden one and one without text alike, so
    // comparing with "" means that the person sees nothing there.
    QString text(const char* name)
    {
        UiTest::pump();
        auto* label = overlay->findChild<QLabel*>(QString::fromLatin1(name));
        return label && label->isVisible() ? label->text() : QString();
    }

    void press(const char* name)
    {
        UiTest::pump();
        auto* button = overlay->findChild<QPushButton*>(QString::fromLatin1(name));
        // ASSERT_NE leaves only this helper, not the test that called it; the name in the message
        // tells which press failed.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        UiTest::pump();
    }

    std::shared_ptr<Device> ben;
    // Declared after ben, so it is destroyed before ben is released; the overlay inside was built
    // on ben's session and store.
    std::unique_ptr<QWidget> window;
    AlarmOverlay* overlay = nullptr;
    AlarmTest::FakeSink* sink = nullptr;
};

} // namespace

TEST_F(AlarmScreenTest, ThreeAlarmsAreAnsweredNewestFirstWithTheCountOfTheOthers)
{
    raise("First");
    raise("Second");
    raise("Third");
    show();
    // The screen may show before all three have arrived, so the test waits for the full list
    // before it reads the count.
    ASSERT_TRUE(spinUntil([&] { return overlay->service().ringing().size() == 3; }));
    EXPECT_EQ(text("alarm-text"), "Third");
    EXPECT_EQ(text("alarm-more"), "2 more alarms");
    // The alarm's time is in UTC and the screen shows local time; converting the expected value
    // too lets the test pass in any time zone.
    EXPECT_EQ(text("alarm-from"), "From Olga Neri · " + hhmm(toLocal(QDateTime(QDate(2024, 5, 1), QTime(7, 29), Qt::UTC))));
    EXPECT_EQ(text("alarm-where"), "") << "activity and duty unknown: no line";
    press("alarm-answer");
    EXPECT_EQ(text("alarm-text"), "Second");
    EXPECT_EQ(text("alarm-more"), "1 more alarm");
    press("alarm-answer");
    EXPECT_EQ(text("alarm-text"), "First");
    EXPECT_EQ(text("alarm-more"), "");
    press("alarm-answer");
    EXPECT_FALSE(overlay->showsAlarm());
    EXPECT_FALSE(sink->playing);
    // The screen closes at the click, while the acknowledgements go out afterwards, so this has to
    // be waited for.
    ASSERT_TRUE(spinUntil([&] { return overlay->service().pendingAcks().isEmpty(); }));
}

TEST_F(AlarmScreenTest, TheScreenIsQuietOnlyWhenEveryAlarmIsAStealthAlarm)
{
    raise("Quiet one", true);
    show();
    ASSERT_TRUE(spinUntil([&] { return overlay->showsAlarm(); }));
    EXPECT_TRUE(overlay->screen()->isQuiet());
    EXPECT_EQ(text("alarm-heading"), "STEALTH ALARM");
    EXPECT_EQ(overlay->findChild<QPushButton*>("alarm-answer")->text(), "Got it");
    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + "/alarm_screen_stealth.png"));

    // A full alarm and then another stealth one: red, even though the newest is quiet.
    raise("Full one");
    ASSERT_TRUE(spinUntil([&] { return overlay->service().ringing().size() == 2; }));
    raise("Quiet again", true);
    ASSERT_TRUE(spinUntil([&] { return overlay->service().ringing().size() == 3; }));
    // The text comes from the newest alarm but the look from the whole list: quiet, full, quiet
    // shows the last quiet text under the red heading.
    EXPECT_EQ(text("alarm-text"), "Quiet again");
    EXPECT_FALSE(overlay->screen()->isQuiet());
    EXPECT_EQ(text("alarm-heading"), "MISSION ALARM");
    EXPECT_EQ(overlay->findChild<QPushButton*>("alarm-answer")->text(), "On my way");
    EXPECT_FALSE(overlay->service().device().isStealth()) << "the device rings at full strength";
}

TEST_F(AlarmScreenTest, AnAlarmWithoutSenderAndReadableTimeHasAnEmptyFromLine)
{
    raise("Odd", false, "", "yesterday-ish");
    show();
    ASSERT_TRUE(spinUntil([&] { return overlay->showsAlarm(); }));
    // An empty result would also come from a screen that is not there, which is why showsAlarm()
    // is awaited first.
    EXPECT_EQ(text("alarm-from"), "");
}

TEST_F(AlarmScreenTest, MutingAsksFirstStopsTheSoundAndUnmutingComesBack)
{
    raise("Mission");
    show();
    ASSERT_TRUE(spinUntil([&] { return overlay->showsAlarm(); }));
    ASSERT_TRUE(sink->playing);
    // The first press only opens the question; the tone goes on until "yes" is pressed, and
    // cancelling leaves it playing.
    press("alarm-mute");
    EXPECT_TRUE(overlay->screen()->confirmingMute());
    EXPECT_EQ(text("alarm-mute-text"), "Mute all alarms for 30 minutes? You will not hear them.");
    press("alarm-mute-cancel");
    EXPECT_FALSE(overlay->screen()->confirmingMute());
    EXPECT_TRUE(sink->playing);
    press("alarm-mute");
    press("alarm-mute-yes");
    EXPECT_FALSE(sink->playing) << "silent at once";
    // 30 * 60'000 is 1'800'000 ms. The test does not advance the clock after the press, so the end
    // of the mute can be worked out exactly.
    const QDateTime until = QDateTime::fromMSecsSinceEpoch(clock.nowMillis() + 30 * 60'000, Qt::UTC);
    EXPECT_EQ(text("alarm-mute-text"), "Muted until " + hhmm(toLocal(until)));
    EXPECT_TRUE(overlay->showsAlarm()) << "still listed while muted";
    press("alarm-unmute");
    EXPECT_EQ(overlay->service().mutedUntil(), std::nullopt);
    EXPECT_NE(overlay->findChild<QPushButton*>("alarm-mute"), nullptr);

    // The question left open while the last alarm is answered is gone with the next alarm.
    press("alarm-mute");
    press("alarm-answer");
    EXPECT_FALSE(overlay->showsAlarm());
    raise("Next");
    ASSERT_TRUE(spinUntil([&] { return overlay->showsAlarm(); }));
    EXPECT_FALSE(overlay->screen()->confirmingMute());
    EXPECT_NE(overlay->findChild<QPushButton*>("alarm-mute"), nullptr);
}
