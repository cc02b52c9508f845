// Every time the program shows is on the company's clock, also on a device set to another zone:
// chat messages, checklist ticks, bookings, devices, hoist cycles and patient monitoring read
// the same hour as the flight recorder, the alarms and the daily check.
#include "medical_fixture.h"

#include "flight/hoist.h"
#include "flight/medical_sheet.h"
#include "model/lookups.h"
#include "services/ui_prefs.h"
#include "ui/booking/booking_format.h"
#include "ui/booking/flight_resolve.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/checklists/maintenance_view.h"
#include "ui/comms/chat_messages.h"
#include "ui/mission/medical_sheet_screen.h"
#include "ui/mission/mission_screen.h"
#include "ui/profile/my_devices.h"
#include "util/dates.h"

#include <QPushButton>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// The process in another zone than the company's, as on a device set to another country.
class ClockMachineZone {
public:
    explicit ClockMachineZone(const char* tz) : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~ClockMachineZone()
    {
        if (had_) qputenv("TZ", old_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray old_;
    bool had_;
};

QDateTime clockUtc(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()); }

} // namespace

TEST(CompanyClock, TimesShownAreTheCompanysOnAMachineInAnotherZone)
{
    // Tokyo: eight hours ahead of the company in winter, so the day turns there first.
    const ClockMachineZone zone("JST-9");
    // 17:30 of 17 December in the company's zone, already 01:30 of the 18th on the machine.
    const QDateTime at = clockUtc(2026, 12, 17, 16, 30);
    ASSERT_EQ(at.toLocalTime().date(), QDate(2026, 12, 18)) << "the machine really is elsewhere";
    const QDateTime sameEvening = clockUtc(2026, 12, 17, 20, 0); // the 18th on the machine
    const QDateTime nextMorning = clockUtc(2026, 12, 18, 9, 0);  // still the 18th on the machine

    struct Case {
        const char* what;
        QString shown;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"chat, the same day", chatTime(at, sameEvening), "17:30"},
        {"chat, the next day", chatTime(at, nextMorning), "17/12 17:30"},
        {"chat, now in the machine's zone", chatTime(at, nextMorning.toLocalTime()), "17/12 17:30"},
        {"chat, a time in the machine's zone", chatTime(at.toLocalTime(), sameEvening), "17:30"},
        {"checklist tick, the same day", tickTime(at, sameEvening), "17:30"},
        {"checklist tick, the next day", tickTime(at, nextMorning), "Thu 17:30"},
        {"maintenance tick", maintenanceTickDay(at), "17.12.2026"},
        {"booking", BookingFormat::when(at), "17/12/2026 17:30"},
        {"overbooked flight", FlightResolve::when(at), "17/12/2026 17:30"},
        {"device last seen", sessionAgo("2026-12-17T16:30:00.000Z", clockUtc(2027, 1, 20, 12, 0)), "2026-12-17"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected) << c.what;
}

TEST(CompanyClock, HoistCyclesAndPatientTimesOnAMachineInAnotherZone)
{
    const ClockMachineZone zone("JST-9");
    MedicalFixture f;
    // 10:00 in the company's zone (summer time): 08:00 UTC, 17:00 on the machine.
    f.now = QDateTime(QDate(2024, 5, 1), QTime(10, 0), localZone());
    f.repo.setUser(QStringLiteral("u-doc"));

    auto* sheet = new MedicalSheetScreen(f.repo, "d-1", "d-1", 1);
    f.stackWith(sheet);
    auto* add = sheet->findChild<QPushButton*>("mon-add");
    ASSERT_NE(add, nullptr);
    add->click();
    UiTest::pump();
    const QList<JsonObject> rows = MedicalSheet(*f.repo.get(QStringLiteral("medical:d-1:1"))).monitoring();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(Json(rows[0]), Json(JsonObject{{"t", "10:00"}})) << "a new monitoring row is timed on the company's clock";

    f.repo.setUser(QStringLiteral("u-nur"));
    f.repo.patch("flightLog", "fl-1", {{"startedAt", "2024-05-01T08:00:00.000Z"}});
    f.repo.patch("form", "ofp-7", {{"formType", "ofp"}, {"dutyId", "d-1"}, {"createdAt", "2024-05-01T06:00:00Z"}});
    f.repo.patch("leg", "l-1", {{"dutyId", "d-1"}, {"flightLogId", "fl-1"}, {"flightId", "ofp-7"}, {"index", 0}});
    HoistCycle cycle;
    cycle.key = QStringLiteral("c-1");
    cycle.at = clockUtc(2024, 5, 1, 8, 15);
    cycle.down = true;
    cycle.ord = 1;
    f.repo.patch("duty", "d-1", HoistCycles::patch(cycle.key, cycle));
    UiPrefs prefs{f.repo};
    prefs.linkFlight(QStringLiteral("fl-1"));
    auto* mission = new MissionScreen(f.repo, [&f] { return f.now; }, nullptr, &prefs);
    f.stackWith(mission);
    auto* time = mission->findChild<QPushButton*>("hoist-c-1-time");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text(), "10:15");
}
