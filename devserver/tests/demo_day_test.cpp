// The day the demo company gives each role, seeded in the morning, at midday and in the evening:
// its rosters keep the company's roster rules, and what the README promises is there whatever
// the hour.
#include "seeded_demo.h"

#include "demo/demo_company.h"
#include "demo/demo_context.h"
#include "store/record_store.h"

#include "comms/comms.h"
#include "comms/comms_rules.h"
#include "duty/duty_start.h"
#include "duty/pre_mission.h"
#include "flight/flight_log.h"
#include "flight/flight_merge.h"
#include "line/booking.h"
#include "line/line_plan.h"
#include "line/line_swap.h"
#include "line/planned_links.h"
#include "logbook/logbook_currency.h"
#include "logbook/logbook_entries.h"
#include "model/day_status.h"
#include "model/lookups.h"
#include "model/memory_lookup.h"
#include "model/roster.h"
#include "model/settings.h"
#include "operations/duty_actions.h"
#include "personnel/authority.h"
#include "personnel/authority_fill.h"
#include "roster/mission_on_roster.h"
#include "roster/roster_events.h"
#include "roster/roster_moves.h"
#include "roster/roster_notices.h"
#include "roster/roster_planner.h"
#include "roster/roster_rules.h"
#include "roster/unassigned_people.h"
#include "skills/skills.h"
#include "travel/travel.h"
#include "travel/travel_queue.h"
#include "util/dates.h"

#include <QTimeZone>

#include <map>
#include <set>

namespace DevServer::Testing {
namespace {

std::unique_ptr<MemoryLookup> everything(Server& server)
{
    auto out = std::make_unique<MemoryLookup>();
    auto db = server.database().lock();
    for (const StoredRecord& stored : RecordStore::changedSince(db, 0, 1'000'000)) out->put(SyncRecord::fromJson(Json(stored.toJson())));
    return out;
}

QString demoUser(const char* username) { return Demo::demoId(username); }

} // namespace

using DevServerDemoRosters = SeededDemoTest;

// No rule warning on the board, one shift a day, no day shift after a night, every seat taken.
TEST_F(DevServerDemoRosters, KeepTheRosterRulesAndFillEverySeat)
{
    const std::unique_ptr<MemoryLookup> lookup = everything(*server);
    QStringList dates;
    std::map<QString, std::map<QString, QString>> shiftOf; // person -> date -> shift
    int rosters = 0;
    for (const SyncRecord* record : lookup->ofType(Roster::recordType)) {
        const Roster roster(*record);
        if (roster.isDeleted()) continue;
        ++rosters;
        dates << roster.date();
        const std::optional<Activity> activity = Lookups::activity(*lookup, roster.activityId());
        ASSERT_TRUE(activity) << record->id.toStdString();
        if (activity->record().str("category") != u"line") {
            QStringList seated;
            for (const TeamMember& member : roster.team()) seated << key(member.slot);
            EXPECT_EQ(roster.team().size(), activity->record().strings("roles").size())
                << record->id.toStdString() << ": a seat left empty beside " << seated.join(u',').toStdString();
        }
        for (const QString& person : roster.people()) {
            const auto [at, fresh] = shiftOf[person].emplace(roster.date(), record->str("shift").value_or(QStringLiteral("day")));
            EXPECT_TRUE(fresh) << person.toStdString() << " stands two shifts on " << roster.date().toStdString();
        }
    }
    ASSERT_GE(rosters, 80 * 4);
    for (const auto& [person, days] : shiftOf)
        for (const auto& [date, shift] : days)
            if (shift == u"night") {
                if (const auto next = days.find(isoDate(QDate::fromString(date, Qt::ISODate).addDays(1))); next != days.end()) {
                    EXPECT_NE(next->second, QStringLiteral("day")) << person.toStdString() << ": a day shift after the night of " << date.toStdString();
                }
            }
    std::sort(dates.begin(), dates.end());
    const QList<RuleBreak> breaks = RosterRuleLookups::ruleBreaks(*lookup, dates.first(), dates.last());
    EXPECT_TRUE(breaks.isEmpty()) << breaks.size() << " warnings, the first: " << (breaks.isEmpty() ? std::string() : (breaks.first().personId + u' ' + breaks.first().date + u' ' + breaks.first().text).toStdString());
}

// The roster's other days: the courses with their descriptions, the simulator sessions that
// count as training, and the days people asked to have off, which the office kept.
TEST_F(DevServerDemoRosters, HoldCoursesSimulatorDaysAndTheWishesOfTheCrews)
{
    const std::unique_ptr<MemoryLookup> lookup = everything(*server);
    // The seed's day, in the company's time.
    const QDate today = toLocal(QDateTime::fromMSecsSinceEpoch(startMillis, QTimeZone::utc())).date();
    const auto day = [&today](int offset) { return isoDate(today.addDays(offset)); };

    const std::optional<RosterEvent> classroom = RosterEventLookups::rosterEvent(*lookup, QStringLiteral("course:crm"), day(10));
    ASSERT_TRUE(classroom);
    const QStringList crmLines = CourseBlueprints::courseBlueprint(*lookup, QStringLiteral("crm")).infoLines();
    EXPECT_TRUE(crmLines.contains(u"In person") && crmLines.contains(u"Duration: 4 h")) << crmLines.join(u'|').toStdString();
    EXPECT_TRUE(crmLines.contains(u"Where: Crew room, North Valley base"));
    for (const char* name : {"hans.rescuer", "paul.copilot"}) {
        EXPECT_TRUE(classroom->includes(demoUser(name))) << name;
        EXPECT_FALSE(MissionOnRoster::of(*lookup, demoUser(name), day(10)).value_or(MissionOnRoster{}).roster) << name << " rostered on the course day";
    }
    // The self-paced course goes to the technicians by their category.
    const std::optional<RosterEvent> online = RosterEventLookups::rosterEvent(*lookup, QStringLiteral("course:sms"), day(16));
    ASSERT_TRUE(online);
    QStringList attendees;
    for (const Person& p : RosterEventLookups::attendeesOf(*lookup, *online)) attendees << p.id();
    EXPECT_TRUE(attendees.contains(demoUser("fritz.technician")));
    EXPECT_EQ(CourseBlueprints::courseBlueprint(*lookup, QStringLiteral("sms")).mode, CourseMode::selfPaced);
    // The partner's online course hangs under the partner's branch of the skill tree.
    const SkillTree tree = SkillLookups::skillTree(*lookup);
    ASSERT_TRUE(tree.node(QStringLiteral("dgr-cat-10")));
    EXPECT_EQ(tree.node(QStringLiteral("dgr-cat-10"))->parent, QStringLiteral("partner-dorv-aviation"));

    // A simulator session on a simulator trip is training, and no shift that day.
    const std::optional<MissionOnRoster> lena = MissionOnRoster::of(*lookup, demoUser("lena.pilot"), day(13));
    ASSERT_TRUE(lena);
    EXPECT_EQ(lena->genericMission, GenericMission::training);
    EXPECT_FALSE(lena->roster);

    // The days off that Marco must have and Anna would like: on no roster, offered to nobody.
    const std::optional<Person> marco = Lookups::person(*lookup, demoUser("marco.pilot"));
    const std::optional<Person> anna = Lookups::person(*lookup, demoUser("anna.pilot"));
    ASSERT_TRUE(marco && anna);
    EXPECT_EQ(OperationalPrefs(*marco).mustOff(), (QSet<QString>{day(4), day(5)}));
    EXPECT_EQ(OperationalPrefs(*anna).preferOff(), QSet<QString>{day(6)});
    for (const auto& [person, offset] : {std::pair{*marco, 4}, {*marco, 5}, {*anna, 6}}) {
        EXPECT_FALSE(MissionOnRoster::of(*lookup, person.id(), day(offset))) << person.fullName().toStdString() << " on day " << offset;
        for (const Person& free : DayStatusLookups::unassignedOn(*lookup, day(offset), RosterCategory::flightCrew)) EXPECT_NE(free.id(), person.id());
    }
}

// Hours of their own that crew members keep on a shift, as the board shows them.
TEST_F(DevServerDemoRosters, HoldOwnHoursOnAShift)
{
    const std::unique_ptr<MemoryLookup> lookup = everything(*server);
    const QDate today = toLocal(QDateTime::fromMSecsSinceEpoch(startMillis, QTimeZone::utc())).date();
    const auto day = [&today](int offset) { return isoDate(today.addDays(offset)); };

    const auto ownTime = [&](const char* activity, int offset, TeamSlot slot) -> std::optional<RosterTime> {
        const std::optional<Roster> roster = Lookups::roster(*lookup, Demo::demoId(activity), day(offset), Shift::day);
        if (!roster) return std::nullopt;
        for (const TeamMember& member : roster->team())
            if (member.slot == slot) return RosterPersonTimes::timeOf(*roster, member.personId);
        return std::nullopt;
    };
    EXPECT_EQ(ownTime("act-hems-north", 1, TeamSlot::medic).value_or(RosterTime{}).label(), QStringLiteral("until 16:00"));
    EXPECT_EQ(ownTime("act-hems-lake", 3, TeamSlot::technician).value_or(RosterTime{}).label(), QStringLiteral("from 09:30"));

}

// The office has a proposal to answer, and the person of role "other" no part in travel; a
// trip's booking runs between its bases and its other costs count in the totals.
TEST_F(DevServerDemoRosters, GiveTheOfficeItsTravelWorkAndTheTripsTheirCosts)
{
    const std::unique_ptr<MemoryLookup> lookup = everything(*server);
    const std::optional<Person> office = Lookups::person(*lookup, demoUser("olga.office"));
    ASSERT_TRUE(office);
    EXPECT_TRUE(PersonTravel::canManageTravel(*office));
    EXPECT_TRUE(TravelLookups::travelAttention(*lookup, *office, 0));
    const std::optional<Person> otto = Lookups::person(*lookup, demoUser("otto.other"));
    ASSERT_TRUE(otto);
    EXPECT_FALSE(PersonTravel::canManageTravel(*otto));
    const std::optional<Trip> trip = TravelLookups::trip(*lookup, QStringLiteral("trip:") + Demo::demoId("trip-jonas-north"));
    ASSERT_TRUE(trip);
    EXPECT_DOUBLE_EQ(trip->otherCost(), 46.8 + 12.4);
    ASSERT_FALSE(trip->bookings().isEmpty());
    EXPECT_EQ(trip->bookings().front().title(), QStringLiteral("Crew car · High Pass → North Valley"));
}

// When each of the day's events happened, by record id: the local time of day of a message of
// the company's chats (not the talk about a mission, which follows the mission) and of a fuel
// uplift, the local departure of a line flight.
std::map<QString, QString> timesOfDay(const MemoryLookup& lookup)
{
    std::map<QString, QString> out;
    const auto local = [](const std::optional<QDateTime>& t) { return t ? toLocal(*t).time().toString(u"HH:mm") : QString(); };
    for (const SyncRecord* record : lookup.ofType(ChatMessage::recordType)) {
        const ChatMessage m(*record);
        if (m.mission() || m.isDeleted()) continue;
        const QString n = record->id.section(u':', -1);
        bool talk = false;
        for (const char* about : {"101", "102", "103", "104"})
            talk = talk || record->id == QStringLiteral("chatMessage:") + Demo::demoId(("chat:" + m.chatId() + ":" + about).toStdString());
        if (!talk) out[record->id] = local(m.at());
    }
    for (const SyncRecord* record : lookup.ofType(QStringLiteral("fuel")))
        if (const std::optional<QString> at = record->str("at")) out[record->id] = local(tryParseLocalTime(*at));
    for (const LineFlight& flight : LineFlightLookups::lineFlights(lookup)) out[flight.id()] = local(flight.departAt());
    return out;
}

// Seeded at six, at one and at nine in the evening: the README's day for each role, read with
// the rules the program and the server apply.
TEST(DevServerDemoDay, EveryRoleHasItsDayWhateverTheHourOfTheSeed)
{
    std::map<int, std::map<QString, QString>> timesAt;
    for (const int hour : {6, 13, 21}) {
        SCOPED_TRACE(hour);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QDate day = toLocal(QDateTime::fromMSecsSinceEpoch(ServerTest::startMillis, QTimeZone::utc())).date();
        const QDateTime now = QDateTime(day, QTime(hour, 0), localZone()).toUTC();
        ManualClock clock{now.toMSecsSinceEpoch()};
        ServerOptions options;
        options.dataDir = dir.path().toStdString();
        options.passwordCost = Secrets::PasswordCost::minimum();
        Server seeding(std::move(options), clock);
        ASSERT_NO_THROW(DemoCompany::seed(seeding));
        const std::unique_ptr<MemoryLookup> lookup = everything(seeding);
        const QString today = isoDate(day);
        timesAt[hour] = timesOfDay(*lookup);

        // The company's duty day is the seed's: every crew member rostered today has the day's
        // duty open, but Lakeside's crew, whose duty waits to be started from the roster.
        const QString dutyDay = GlobalSettings::dutyDate(*lookup, now);
        EXPECT_EQ(dutyDay, today);
        DutyActions actions(*lookup);
        const QString lakeside = Demo::demoId("act-hems-lake");
        for (const char* name : {"anna.pilot", "dora.doctor", "tom.tcm", "marco.pilot", "lena.pilot", "luca.doctor", "jonas.pilot",
                                 "hans.rescuer", "nico.pilot"}) {
            SCOPED_TRACE(name);
            const QList<Roster> assigned = actions.assignedRosters(dutyDay, demoUser(name));
            ASSERT_FALSE(assigned.isEmpty());
            for (const Roster& roster : assigned) {
                const std::optional<Duty> duty = Lookups::duty(*lookup, DutyStart::dutyIdOf(roster));
                EXPECT_EQ(!duty, roster.activityId() == lakeside) << roster.id().toStdString();
                if (duty) {
                    EXPECT_FALSE(duty->isFinished() || duty->isClosed());
                }
            }
        }

        // Anna's crew has today's mission taken and under way; nothing was sent after the seed,
        // what came in long before was flown and closed; the region's centre sent it into the
        // region's chat.
        const QString anna = demoUser("anna.pilot");
        const QString northDay = Ids::duty(Demo::demoId("act-hems-north"), today, QStringLiteral("day"));
        int underWay = 0;
        for (const ChatMessage& m : CommsLookups::missions(*lookup)) {
            ASSERT_TRUE(m.at());
            EXPECT_LE(*m.at(), now) << m.id().toStdString();
            const std::optional<CocMission> sheet = m.mission();
            ASSERT_TRUE(sheet);
            const std::optional<CocRegion> region = CommsRules::regionOf(sheet->baseId, *lookup);
            ASSERT_TRUE(region);
            EXPECT_EQ(m.chatId(), region->id()) << m.id().toStdString();
            if (m.takenByUser() == anna && m.dutyId() == northDay && m.isOpenMission()) ++underWay;
            else if (*m.at() < now.addSecs(-3 * 3600)) {
                EXPECT_TRUE(m.isClosed()) << m.id().toStdString() << " of " << m.dutyId().value_or(QString()).toStdString();
            }
        }
        EXPECT_EQ(underWay, 1) << "Anna's mission of today, taken";

        // The line is a line activity by the line's own rules, of North Valley, which every
        // flight of the day belongs to.
        const QList<Activity> lineActivities = LineHelicopterLookups::lineActivities(*lookup);
        ASSERT_EQ(lineActivities.size(), 1);
        EXPECT_EQ(lineActivities.front().id(), Demo::demoId("act-line-north"));
        const QList<Base> lineBases = LineHelicopterLookups::lineBases(*lookup);
        ASSERT_EQ(lineBases.size(), 1);
        EXPECT_EQ(lineBases.front().id(), Demo::demoId("base-north"));

        // The line pilot flies the day's line at the day plan's hours: those before the seed
        // flown, the others to come, every sector linked to a leg of his duty; no standby banner.
        const QString nico = demoUser("nico.pilot");
        const std::optional<Duty> line = Lookups::duty(*lookup, Ids::duty(Demo::demoId("act-line-north"), today, QStringLiteral("day")));
        ASSERT_TRUE(line);
        QSet<QString> planned;
        for (const LineDayPlan& plan : LinePlanner::plans(*lookup))
            for (const LineTrip& trip : plan.trips) planned.insert(trip.time);
        int flown = 0, toCome = 0, sectors = 0;
        for (const LineFlight& flight : LineFlightLookups::lineFlights(*lookup)) {
            if (flight.date() != today || flight.status() == LineFlightStatus::cancelled) continue;
            EXPECT_EQ(LineHelicopterLookups::lineFlightBaseId(*lookup, flight), Demo::demoId("base-north")) << flight.id().toStdString();
            EXPECT_TRUE(planned.contains(hhmm(toLocal(*flight.departAt())))) << flight.id().toStdString();
            EXPECT_EQ(flight.status() == LineFlightStatus::flown, flight.arriveAt().value_or(*flight.departAt()) < now) << flight.id().toStdString();
            if (flight.status() == LineFlightStatus::flown) ++flown;
            if (*flight.departAt() > now) ++toCome;
        }
        for (const PlannedBlock& block : PlannedLinks::flightBlocks(*lookup, *line)) {
            if (!block.lineFlight || block.lineFlight->status() == LineFlightStatus::cancelled) continue;
            ++sectors;
            EXPECT_FALSE(PlannedLinks::legsOf(*lookup, *line, block).isEmpty()) << block.id.toStdString() << ": no leg linked";
        }
        EXPECT_EQ(flown >= 1, hour >= 13);
        EXPECT_EQ(toCome >= 1, hour <= 13);
        EXPECT_GE(sectors, 4);
        if (const SyncRecord* states = lookup->get(Ids::dayStatus(today))) {
            EXPECT_FALSE(DayStatus(*states).peopleIn(DayState::standby).contains(nico));
        }

        // Recordings of one flight on two crew devices make one flight of two recorders, never
        // a chain of flights.
        const FlightMerge::Candidates candidates(*lookup);
        for (const FlightLog& log : LandingSiteLookups::flightLogs(*lookup)) {
            const std::vector<FlightLog> same = FlightMerge::of(candidates, log).recordings();
            EXPECT_LE(same.size(), 2u) << log.id().toStdString();
            if (same.size() == 2) {
                EXPECT_NE(same.front().recordedBy(), same.back().recordedBy()) << log.id().toStdString();
            }
        }

        // A pilot's simulator sessions are no type flown in the recent experience.
        const PersonLogbook logbook(*lookup, anna);
        const LogbookCurrency currency(logbook.all(now), today);
        for (const QString& type : currency.types()) EXPECT_FALSE(type.contains(u"FFS")) << type.toStdString();

        // Rita's region waits for a mission announced to Lakeside.
        EXPECT_FALSE(PreMissionLookups::preMissions(*lookup, Demo::demoId("base-lake")).isEmpty());

        // Anna's request to the authority is ready to send and nothing is missing.
        const std::optional<AuthorityDoc> request =
            AuthorityLookups::authorityDoc(*lookup, QStringLiteral("authorityDoc:") + Demo::demoId("req-anna-revalidation"));
        ASSERT_TRUE(request);
        const std::optional<AuthorityTemplate> tpl = AuthorityLookups::authorityTemplate(*lookup, request->record().str("templateId"));
        ASSERT_TRUE(tpl);
        const AuthorityEvaluation fill(*lookup, *request, *tpl, today);
        EXPECT_EQ(request->status(), AuthorityStatus::ready);
        EXPECT_TRUE(fill.canSend()) << fill.blockers().join(u"; ").toStdString();
    }

    // The day's events keep their hours: seeded in the morning or in the evening, what both
    // seeds hold happened at the same time of day.
    int compared = 0;
    for (const auto& [id, morning] : timesAt[6]) {
        const auto evening = timesAt[21].find(id);
        if (evening == timesAt[21].end()) continue;
        ++compared;
        EXPECT_EQ(morning.toStdString(), evening->second.toStdString()) << id.toStdString();
    }
    EXPECT_GE(compared, 40);
}

} // namespace DevServer::Testing
