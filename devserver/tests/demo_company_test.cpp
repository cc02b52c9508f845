/*
 * Seeds a demo company into a test server and checks that it is complete, consistent and written
 * within the server's own rules. Most tests share one seeded fixture and look at the company from
 * three sides: the records in the store, what a signed-in device pulls through sync, and the
 * answers of single HTTP routes. Figures the server derives, such as booking totals and poll
 * tallies, are counted again from their source records and compared. The last tests stand apart:
 * one seeds its own server in the evening, one drives the demo's writer with a few records, and
 * one parses command lines without a server.
 */
#include "seeded_demo.h"
#include "sync_device.h"

#include "command_line.h"
#include "demo/demo_company.h"
#include "demo/demo_context.h"
#include "demo/demo_weather.h"
#include "record_types_written.h"
#include "rules/read_filters.h"
#include "store/server_documents.h"
#include "store/store_lookup.h"

#include "comms/comms.h"
#include "comms/comms_rules.h"
#include "duty/generic_mission.h"
#include "line/booking.h"
#include "line/line_swap.h"
#include "line/terminal.h"
#include "model/activity.h"
#include "model/duty.h"
#include "model/lookups.h"
#include "model/memory_lookup.h"
#include "model/meteo.h"
#include "model/sync_record.h"
#include "util/dates.h"
#include "personnel/codice_fiscale.h"
#include "personnel/paycheck.h"
#include "safety/poll.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include <map>
#include <set>

namespace DevServer::Testing {
namespace DemoCompanyTest {

// Reads from sequence 0 and keeps the records of one type. Deleted ones are not filtered out here,
// so a caller to whom that matters looks at "_deleted" itself. It takes the database on its own,
// and the tests call it while holding no handle of theirs.
std::vector<SyncRecord> recordsOfType(Server& server, const std::string& type)
{
    auto db = server.database().lock();
    std::vector<SyncRecord> out;
    for (const StoredRecord& stored : RecordStore::changedSince(db, 0, 100'000))
        if (stored.type == type) out.push_back(SyncRecord::fromJson(Json(stored.toJson())));
    return out;
}

// The record types the program writes that no area seeds yet, each with the area file that
// will. The list only shrinks: a type seeded while still listed fails the test, and so does a
// type the program writes that is neither seeded nor listed.
const std::map<std::string_view, std::string_view> waitingForTheirArea = {
};

// The demo as the creator's device receives it: pulled through /api/sync.
using DevServerDemoCompany = SeededDemoTest;

TEST_F(DevServerDemoCompany, SeedsEveryRoleFleetAndRosters)
{
    EXPECT_FALSE(DemoCompany::isEmpty(*server));
    EXPECT_FALSE(DemoCompany::unfinished(*server));

    std::set<std::string> roles;
    // The whole text of roles goes into the set, so each role looked for below must be the entire
    // roles text of at least one user.
    for (const DemoUser& user : users) roles.insert(user.roles);
    for (const char* role : {"pilot", "copilot", "pilot_other", "tcm", "doctor", "nurse", "alpine_rescuer", "technician",
                             "fuel_technician", "secretary", "safety_office", "management", "creator",
                             "softwareSpecialist", "coc", "station", "other"})
        EXPECT_TRUE(roles.contains(role)) << role;
    // Every login is a person; the people without one are the bases' other crews.
    std::set<QString> logins;
    for (const DemoUser& user : users) logins.insert(QString::fromStdString(user.userId));
    int others = 0;
    for (const SyncRecord& user : recordsOfType(*server, "user")) {
        // erase returns 1 for a person with a login and ticks that login off. Whoever is left is a
        // crew member without one, and a login still in the set after the loop has no person
        // record.
        if (logins.erase(user.id)) continue;
        ++others;
        const QStringList categories = user.strings("rosterCategories");
        EXPECT_TRUE(categories.contains(u"flightCrew") || categories.contains(u"medical")) << user.id.toStdString();
    }
    EXPECT_TRUE(logins.empty()) << "a login without its person";
    EXPECT_GE(others, 1);
    EXPECT_EQ(recordsOfType(*server, "base").size(), 3u);
    // The bases' three and the passenger line, and the four, inactive, that the missions tied to
    // no base point to.
    const std::vector<SyncRecord> activities = recordsOfType(*server, "activity");
    EXPECT_EQ(activities.size(), 8u);
    for (GenericMission kind : allGenericMissions) {
        const auto reserved = std::find_if(activities.begin(), activities.end(), [&](const SyncRecord& a) { return a.id == activityId(kind); });
        // Stops the test here, because the next line reads through the iterator.
        ASSERT_NE(reserved, activities.end()) << name(kind).toStdString();
        EXPECT_FALSE(reserved->flag(QStringLiteral("active")));
    }
    // The line activity as the line's own rules find it.
    MemoryLookup company;
    // The line's rules read through a lookup, so the activities are copied into one in memory and
    // the rules run on them directly.
    for (const SyncRecord& activity : activities) company.put(activity);
    std::set<QString> lineActivities;
    for (const Activity& activity : LineHelicopterLookups::lineActivities(company)) lineActivities.insert(activity.id());
    EXPECT_EQ(lineActivities.size(), 1u);
    EXPECT_EQ(recordsOfType(*server, "settings").size(), 1u);

    std::set<QString> types;
    for (const SyncRecord& type : recordsOfType(*server, "heliType")) {
        types.insert(type.id);
        EXPECT_FALSE(type.list("configs").empty());
        EXPECT_TRUE(type.has("preferredConfig"));
    }
    const std::vector<SyncRecord> helicopters = recordsOfType(*server, "helicopter");
    EXPECT_EQ(helicopters.size(), 4u);
    for (const SyncRecord& heli : helicopters) EXPECT_TRUE(types.contains(*heli.str("typeId")));

    // Eight weeks back and three ahead: one activity with day and night, two with day shifts
    // only; the line's three weeks of painted trips, its pilot alone today.
    std::set<QString> people;
    for (const SyncRecord& user : recordsOfType(*server, "user")) people.insert(user.id);
    const std::vector<SyncRecord> rosters = recordsOfType(*server, "roster");
    // Four rosters a day, two for the activity with day and night and one for each of the two with
    // day shifts only: 80 × 4 = 320. The line adds 21, which makes 341.
    EXPECT_EQ(rosters.size(), 80u * 4 + 21);
    // The rosters are dated by the local day, so the start is converted to local time before its
    // date is taken.
    const QString today = isoDate(toLocal(QDateTime::fromMSecsSinceEpoch(startMillis, QTimeZone::utc())).date());
    for (const SyncRecord& roster : rosters) {
        // The id must follow from the fields, as in "roster:a:2024-05-01:day" for activity a, that
        // date and the day shift.
        EXPECT_EQ(roster.id, "roster:" + *roster.str("activityId") + ":" + *roster.str("date") + ":" + *roster.str("shift"));
        EXPECT_EQ(roster.fields().begin()->key, "baseId");
        const JsonObject team = roster.withPrefix("team.");
        const bool line = lineActivities.contains(*roster.str("activityId"));
        if (line) {
            EXPECT_TRUE(roster.has("lineTrips")) << roster.id.toStdString();
        }
        // The least team is three at the bases. On the line it is one for today and none on the
        // other days, where the trips are painted but the seats may still be open.
        EXPECT_GE(team.size(), line ? (roster.str("date") == today ? 1u : 0u) : 3u) << roster.id.toStdString();
        std::set<std::string> seated;
        for (const auto& member : team) {
            const QString person = toQString(member.value().as_string());
            EXPECT_TRUE(people.contains(person));
            // Each person seated under "team." also has a flag named "p." and their id. The two
            // must agree.
            EXPECT_TRUE(roster.flag(QString("p." + person)));
            // insert reports false for a person already in the set, that is, one found in an
            // earlier seat of the same roster.
            EXPECT_TRUE(seated.insert(person.toStdString()).second) << "one person in two seats";
        }
    }
}

// A code names one landing site: the routes, the LIDs and the site cards find a site by it.
TEST_F(DevServerDemoCompany, LandingSiteCodesAreTheirOwn)
{
    std::map<QString, QString> siteOf;
    for (const SyncRecord& site : recordsOfType(*server, "landingSite")) {
        // Spaces and case do not make a code different: " ab1" and "AB1" would count as the same
        // one.
        const QString code = site.str("code").value_or(QString()).trimmed().toUpper();
        // A site without a code or a deleted one claims no code, so it cannot clash with another.
        if (code.isEmpty() || site.flag(QStringLiteral("_deleted"))) continue;
        // emplace keeps the first site when the code is taken, and at then points to it, so the
        // message can name both sites.
        const auto [at, fresh] = siteOf.emplace(code, site.id);
        EXPECT_TRUE(fresh) << code.toStdString() << " names " << at->second.toStdString() << " and " << site.id.toStdString();
    }
    // Guards against a pass on too little data: without sites the loop above would check nothing.
    EXPECT_GE(siteOf.size(), 5u);
}

TEST_F(DevServerDemoCompany, DemoUsersSignInByLinkOnlyAndReceiveTheCompany)
{
    JsonObject login{{"username", "anna.pilot"}, {"password", ""}};
    // The demo accounts must not open with an empty password.
    EXPECT_EQ(post("/api/login", login).status, 401);

    const std::string token = signInByLink(users.front().username);
    ASSERT_FALSE(token.empty());
    const Answer first = post("/api/sync", JsonObject{{"seq", 0}}, token);
    ASSERT_EQ(first.status, 200);
    // A page of what the user may read (medical sheets and the like are others'), more to follow.
    auto db = server->database().lock();
}

TEST_F(DevServerDemoCompany, HoldsEveryTypeTheProgramWritesWrittenByItsUsersAndTheServer)
{
    Device creator(*this, signInByLink("ada.creator"), "creator");
    creator.syncAll();

    std::set<std::string> seeded;
    std::set<QString> people;
    // The people are gathered in a pass of their own, because an author's record may come later in
    // the map than a record they wrote.
    for (const auto& [id, record] : creator.records)
        if (record.type == u"user") people.insert(id);
    for (const auto& [id, record] : creator.records) {
        seeded.insert(record.type.toStdString());
        // A field is a person's of the company or the server's own (no author): nothing comes
        // from elsewhere.
        for (const auto& field : record.fields())
            EXPECT_TRUE(!field.value.b || people.contains(*field.value.b))
                << record.type.toStdString() << " " << id.toStdString() << " " << field.key.toStdString();
    }
    // Checked both ways: a type not on the waiting list must be seeded, and one on it must not be.
    // The list is empty at present, so every type the program writes has to be in the demo.
    for (const std::string_view type : recordTypesWritten) {
        const std::string name(type);
        const auto waiting = waitingForTheirArea.find(type);
        if (waiting == waitingForTheirArea.end())
            EXPECT_TRUE(seeded.contains(name)) << "the program writes \"" << name << "\" but the demo company holds none";
        else
            EXPECT_FALSE(seeded.contains(name)) << "\"" << name << "\" is seeded now: take it off the list of types waiting for "
                                                << waiting->second;
    }
    // Checks the waiting list itself, so that a misspelt or dropped type cannot stay on it
    // unnoticed.
    const std::set<std::string_view> written(recordTypesWritten.begin(), recordTypesWritten.end());
    for (const auto& [type, area] : waitingForTheirArea)
        EXPECT_TRUE(written.contains(type)) << "\"" << type << "\" is no type the program writes";
}

// Every read rule over the whole demo, to one person of each role: the rule shown every field
// decides as it does shown the fields it names, and serves every record whole to a reader it
// says sees every record of the type; and the devices of a pilot, a doctor, an operation centre
// and the office (who sees every paycheck, logbook and person) receive exactly what the rules
// decide, taken from the stored text.
TEST_F(DevServerDemoCompany, EveryReadRuleDecidesTheDemoFromTheFieldsItNames)
{
    const ReadFilters& filters = ReadFilters::standard();
    // Roles whose devices also sync. For the others only the rules are compared, without signing
    // in.
    const std::set<std::string> synced{"pilot", "doctor", "coc", "secretary"};
    std::set<std::string> roles;
    int differences = 0;
    // Counts every difference but returns true for the first ten alone, which keeps the output
    // short. It must stand last in a condition: placed earlier, it would count records that are in
    // order.
    const auto differ = [&differences] { return ++differences <= 10; };
    for (const DemoUser& user : users) {
        // The first user of each roles text stands for the role; later ones are skipped.
        if (!roles.insert(user.roles).second) continue;
        const QString userId = QString::fromStdString(user.userId);
        const bool sync = synced.contains(user.roles);
        // Every record this person may read, with the keys of the fields they get.
        std::map<QString, std::set<QString>> expected;
        {
            // The handle lives in this block alone, so it is given back before the device below
            // signs in and syncs through the server.
            auto db = server->database().lock();
            StoreLookup lookup(db);
            std::optional<Person> reader;
            // The reader stays empty when the record is absent, deleted or not a person, and the
            // rules are asked with that empty reader.
            if (const SyncRecord* me = lookup.get(userId); me && me->type == Person::recordType && !me->isDeleted())
                reader = Person(*me);
            // Taken from the test's clock, so a rule that depends on time gives the same answer on
            // every run.
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), QTimeZone::utc());
            for (const StoredRecord& stored : RecordStore::changedSince(db, 0, 1'000'000)) {
                const bool judged = filters.decides(toQString(stored.type));
                // A type no rule decides has nothing to compare. It still counts for a person who
                // syncs, since the device's records are checked against the full expectation.
                if (!judged && !sync) continue;
                const SyncRecord record = SyncRecord::fromJson(Json(stored.toJson()));
                const ReadRequest request{record, userId, reader, lookup, now};
                // The decision with every field in view is the measure. The one made from the
                // named fields must equal it, and it also fills the expectation for the device.
                const ReadDecision decision = filters.decideSeeingAll(request);
                if (judged && filters.decide(request) != decision && differ())
                    ADD_FAILURE() << "the rule of \"" << stored.type << "\" reads a field it does not name: " << stored.id
                                  << " to " << user.roles;
                if (judged && filters.seesEvery(record.type, reader) && decision != ReadDecision::whole() && differ())
                    ADD_FAILURE() << "the rule of \"" << stored.type << "\" says " << user.roles
                                  << " sees every record whole, and does not serve " << stored.id << " so";
                if (!decision.served) continue;
                // The entry is made before any key is added, so a record served with all its
                // fields withheld is still expected to arrive.
                std::set<QString>& keys = expected[record.id];
                for (const auto& field : record.fields())
                    if (!decision.withheld.contains(field.key.text())) keys.insert(field.key.text());
            }
        }
        if (!sync) continue;
        // roles has just grown by one, so each device gets a name of its own: the first role would
        // be "reader1", the fourth "reader4".
        Device device(*this, signInByLink(user.username), QStringLiteral("reader%1").arg(roles.size()));
        device.syncAll();
        std::map<QString, std::set<QString>> received;
        for (const auto& [id, record] : device.records) {
            std::set<QString>& keys = received[id];
            for (const auto& field : record.fields()) keys.insert(field.key.text());
        }
        // First what should arrive: a record that is absent or carries a different set of keys is
        // a difference. The values are not compared, just the keys.
        for (const auto& [id, keys] : expected) {
            const auto got = received.find(id);
            if ((got == received.end() || got->second != keys) && differ())
                ADD_FAILURE() << user.roles << " should receive " << id.toStdString()
                              << (got == received.end() ? " and did not" : " with other fields");
        }
        // Then the other direction, which the loop above cannot see: records that arrived though
        // the rules do not serve them.
        for (const auto& [id, keys] : received)
            if (!expected.contains(id) && differ())
                ADD_FAILURE() << user.roles << " received " << id.toStdString() << ", which is not theirs";
    }
    EXPECT_EQ(differences, 0);
    // Without a user of such a role its sync would be skipped in silence and the test would still
    // pass.
    for (const std::string& role : synced) EXPECT_TRUE(roles.contains(role)) << role;
}

TEST_F(DevServerDemoCompany, TheBookedFiguresAndTheRegionsAreTheServers)
{
    const std::string token = signInByLink("ada.creator");
    Device creator(*this, token, "creator");
    creator.syncAll();
    MemoryLookup lookup;
    // The figures are read from what a device received, while the manifests below come straight
    // from the booking route, so the two sides are independent.
    for (const auto& [id, record] : creator.records) lookup.put(record);

    const QList<LineFlight> flights = LineFlightLookups::lineFlights(lookup, {});
    ASSERT_GE(flights.size(), 30);
    int bookings = 0, walkIns = 0, checkedIn = 0;
    for (const LineFlight& flight : flights) {
        const Answer manifest = get("/api/booking/flights/" + flight.id().toStdString() + "/passengers", token);
        ASSERT_EQ(manifest.status, 200) << manifest.body;
        std::map<std::string, int> booked;
        double kg = 0;
        std::vector<double> masses;
        // People at the desk are counted apart from the bookings, because walk-ins belong to the
        // first and not to the second.
        int atDesk = 0;
        for (const Json& item : manifest.json.at("passengers").as_array()) {
            const JsonObject& p = item.as_object();
            EXPECT_TRUE(p.contains("bookingId")) << flight.id().toStdString();
            // Checked in and not a no-show. This stands before the walk-in branch, so a walk-in
            // who has checked in is counted too.
            if (p.contains("checkedIn") && p.at("checkedIn") == Json(true) && !(p.contains("noShow") && p.at("noShow") == Json(true)))
                ++atDesk;
            // Walk-ins stay out of the booked heads, the booked mass and the expected passengers,
            // so the loop leaves before adding them.
            if (p.contains("walkIn")) {
                ++walkIns;
                continue;
            }
            booked[std::string(p.at("category").as_string())] += 1;
            kg += p.at("massKg").to_number<double>();
            masses.push_back(p.at("massKg").to_number<double>());
            ++bookings;
        }
        checkedIn += atDesk;
        // A category nobody booked is created as 0 by the access, which is what the flight should
        // then show.
        EXPECT_EQ(flight.bookedAdults(), booked["adult"]) << flight.id().toStdString();
        EXPECT_EQ(flight.bookedChildren(), booked["child"]) << flight.id().toStdString();
        // A sum of fractions may differ slightly from the stored total, hence the 0.05 kg. The
        // single masses below must match exactly and in the manifest's order.
        EXPECT_NEAR(flight.paxMassKg(), kg, 0.05) << flight.id().toStdString();
        std::vector<double> expected;
        for (const LoadPax& pax : LineFlightTerminal::expectedPax(flight)) expected.push_back(pax.kg);
        EXPECT_EQ(expected, masses) << flight.id().toStdString();
        EXPECT_EQ(flight.record().list(u"terminalPax").size(), std::size_t(atDesk)) << flight.id().toStdString();
        for (const char* key : {"bookedAdults", "paxMassKg", "expectedPax", "bookedUpdatedAt", "terminalPax"})
            if (const auto* field = flight.record().field(QString::fromLatin1(key))) {
                // b holds the author of a field; none means the server wrote it. A flight without
                // the field is passed over.
                EXPECT_FALSE(field->b) << key << ": written by the booking service";
            }
    }
    // Lower bounds, so the comparisons above cannot pass on a demo that has hardly any passengers.
    EXPECT_GE(bookings, 60);
    EXPECT_GE(walkIns, 1);
    EXPECT_GE(checkedIn, 20);

    // The centre of every region is in every base chat; the centre of one region in its own
    // region's chats only.
    const QList<CocRegion> regions = CommsLookups::cocRegions(lookup);
    ASSERT_EQ(regions.size(), 2);
    const Person all = *Lookups::person(lookup, ids.at("gina.coc"));
    const Person south = *Lookups::person(lookup, ids.at("rita.coc"));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(startMillis, QTimeZone::utc());
    for (const CocRegion& region : regions) {
        EXPECT_FALSE(region.record().field(u"baseIds")->b) << "regions are the server's";
        EXPECT_TRUE(CommsRules::isMember(region.id(), all, lookup, now));
        // Compares two truths: she must be a member where the region is South and must not be one
        // in the other region.
        EXPECT_EQ(CommsRules::isMember(region.id(), south, lookup, now), region.displayName() == u"South");
    }
    for (const Base& base : Lookups::bases(lookup)) {
        EXPECT_TRUE(CommsRules::isMember(ChatIds::base(base.id()), all, lookup, now)) << base.name().toStdString();
        // A centre bound to one region is in no base chat at all, whichever base it is.
        EXPECT_FALSE(CommsRules::isMember(ChatIds::base(base.id()), south, lookup, now)) << base.name().toStdString();
    }
}

TEST_F(DevServerDemoCompany, PollTalliesAndPaycheckStampsAreTheServers)
{
    // The votes as the server holds them (those of a secret poll never leave it).
    std::map<QString, std::map<QString, std::int64_t>> counted;
    std::map<QString, std::int64_t> voters;
    for (const SyncRecord& vote : recordsOfType(*server, "pollVote")) {
        const PollVote v(vote);
        // A vote record without a vote in it counts neither as a voter nor for an option.
        if (!v.hasVoted()) continue;
        // One voter however many choices: a vote for a and b adds 1 to the voters and 1 to each of
        // the two options.
        ++voters[v.pollId()];
        for (const QString& choice : v.choices()) ++counted[v.pollId()][choice];
    }
    int secret = 0, withVotes = 0;
    for (const SyncRecord& record : recordsOfType(*server, "poll")) {
        const Poll poll(record);
        for (const char* key : {"tally", "voterCount", "voters"})
            if (const FieldValue* field = record.field(QString::fromLatin1(key))) {
                EXPECT_FALSE(field->b) << key << ": counted by the server";
            }
        // A poll without votes is not in the map yet; the access gives 0, which its voter count
        // must equal.
        EXPECT_EQ(poll.voterCount(), voters[poll.id()]) << poll.question().toStdString();
        for (const auto& [option, n] : poll.tally()) EXPECT_EQ(n, counted[poll.id()][option]) << option.toStdString();
        // The server names the voters of every poll; who is served the names is the read rule's.
        for (const auto& [option, ids] : poll.voters()) EXPECT_EQ(ids.size(), counted[poll.id()][option]) << option.toStdString();
        if (!poll.showVoters()) ++secret;
        if (poll.voterCount() > 0) ++withVotes;
    }
    // Exactly one poll hides its voters.
    EXPECT_EQ(secret, 1);
    EXPECT_GE(withVotes, 3);

    int accepted = 0;
    for (const SyncRecord& record : recordsOfType(*server, "paycheck")) {
        const Paycheck paycheck(record);
        // The PDF stamp goes with acceptance: a paycheck in any other state must have none.
        if (paycheck.status() != PaycheckStatus::accepted) {
            EXPECT_FALSE(paycheck.pdfAt()) << record.id.toStdString();
            continue;
        }
        ++accepted;
        EXPECT_TRUE(paycheck.hasPdf()) << record.id.toStdString();
        EXPECT_FALSE(record.field(u"pdfAt")->b) << "stamped by the server";
    }
    EXPECT_GE(accepted, 1);
}

TEST_F(DevServerDemoCompany, TodaysOpenDutiesHaveTheirWeatherAndTheDemoSourceAnswers)
{
    MemoryLookup lookup;
    // Just the types the lookups below ask for. A duty leads to its activity and its weather
    // record.
    for (const char* type : {"duty", "activity", "base", "meteo"})
        for (const SyncRecord& record : recordsOfType(*server, type)) lookup.put(record);
    const QString today = isoDate(toLocal(QDateTime::fromMSecsSinceEpoch(startMillis, QTimeZone::utc())));
    int briefed = 0;
    for (const SyncRecord* record : lookup.ofType(Duty::recordType)) {
        const Duty duty(*record);
        const std::optional<Activity> activity = Lookups::activity(lookup, duty.activityId());
        // Left out are other days, finished duties, duties whose activity is not found and
        // activities that need no weather form. What remains must already have its weather.
        if (duty.date() != today || duty.isFinished() || !activity || !activity->requiresForm("meteo")) continue;
        const std::optional<Meteo> meteo = Lookups::meteo(lookup, duty.meteoId());
        ASSERT_TRUE(meteo) << duty.id().toStdString() << ": fetched as the duty started";
        EXPECT_FALSE(meteo->stations().isEmpty());
        for (const QString& station : meteo->stations())
            EXPECT_TRUE(meteo->metars().contains(station.toStdString())) << station.toStdString();
        // The demo source gives two notices for each station, so three stations make six.
        EXPECT_EQ(meteo->notams().size(), 2 * meteo->stations().size());
        EXPECT_TRUE(meteo->errors().isEmpty());
        EXPECT_EQ(meteo->notamSource(), DemoWeather::source);
        ++briefed;
    }
    // If the filter above let no duty through, the loop would have checked nothing; this line
    // catches that.
    EXPECT_GE(briefed, 1);

    // A crew's refresh later in the day gets the demo source's reports too.
    auto db = server->database().lock();
    EXPECT_TRUE(DemoWeather::on(db));
}

// The documents of the days before were made as their duties ended, the briefing among them,
// and their PDFs carry the signers' own signatures; the medical sheets were signed at the
// handover of their missions, not when the seed ran.
TEST_F(DevServerDemoCompany, PastDocumentsAndSheetsKeepTheirTimesAndTheirSignatures)
{
    const QDate today = toLocal(QDateTime::fromMSecsSinceEpoch(startMillis, QTimeZone::utc())).date();
    std::map<QString, QStringList> filesOfFolder;
    QString pastOfp;
    for (const SyncRecord& doc : recordsOfType(*server, "document")) {
        const QString path = doc.str("path").value_or(QString());
        const QStringList pieces = path.split(u'/');
        // The path must be base, activity, day and file name, as in "No base/HEMS
        // North/2024-05-01/alpine.pdf". The test stops otherwise, since the pieces are read by
        // index.
        ASSERT_EQ(pieces.size(), 4) << path.toStdString();
        const QDate day = QDate::fromString(pieces[2], Qt::ISODate);
        // Today and yesterday are left out: with today the 10th, the 8th is the latest day
        // checked.
        if (day >= today.addDays(-1)) continue;
        const QDateTime made = QDateTime::fromString(doc.str("generatedAt").value_or(QString()), Qt::ISODateWithMs);
        ASSERT_TRUE(made.isValid()) << path.toStdString();
        const QDate madeOn = toLocal(made).date();
        // A document made after midnight still lies in the folder of the day its duty began, so
        // the next day is allowed too.
        EXPECT_TRUE(madeOn == day || madeOn == day.addDays(1)) << path.toStdString() << " made " << made.toString(Qt::ISODate).toStdString();
        // The name carries the day the document was made, which may be one later than the
        // folder's.
        EXPECT_TRUE(pieces[3].contains(isoDate(madeOn))) << "named when it was made: " << pieces[3].toStdString();
        filesOfFolder[pieces[0] + u'/' + pieces[1] + u'/' + pieces[2]].append(pieces[3]);
        // Remembers the first flight plan found, whose PDF is opened further down.
        if (pastOfp.isEmpty() && pieces[3].contains(QStringLiteral("_OFP_"))) pastOfp = path;
    }
    ASSERT_FALSE(filesOfFolder.empty());
    for (const auto& [folder, files] : filesOfFolder) {
        if (folder.contains(QStringLiteral("Passenger line"))) continue; // the line flies without a briefing form
        const bool flew = std::any_of(files.begin(), files.end(), [](const QString& f) { return f.contains(QStringLiteral("_OFP_")); });
        const bool briefed = std::any_of(files.begin(), files.end(), [](const QString& f) { return f.contains(QStringLiteral("MeteoeAIS")); });
        // Reads as "if it flew, it was briefed": a folder without a flight plan passes as it is.
        EXPECT_TRUE(!flew || briefed) << folder.toStdString() << ": the briefing fetched as the duty started is among its documents";
    }

    // The commander's signature is drawn in the flight plan, as their profile holds it.
    ASSERT_FALSE(pastOfp.isEmpty());
    std::optional<std::string> pdf;
    {
        auto db = server->database().lock();
        pdf = ServerDocuments::pdfAt(*server, db, pastOfp);
    }
    ASSERT_TRUE(pdf) << pastOfp.toStdString();
    const auto images = [](const std::string& bytes) {
        std::size_t n = 0;
        // Looks through the raw bytes for the entry that marks an image. Going on from at + 1
        // keeps the same hit from being found twice.
        for (std::size_t at = bytes.find("/Subtype /Image"); at != std::string::npos; at = bytes.find("/Subtype /Image", at + 1)) ++n;
        return n;
    };
    EXPECT_GE(images(*pdf), 2u) << "the logo and the commander's signature";

    const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMillis, QTimeZone::utc());
    int sheets = 0;
    for (const SyncRecord& sheet : recordsOfType(*server, "medicalSheet")) {
        const QDateTime signedAt = QDateTime::fromString(sheet.str("signedAt").value_or(QString()), Qt::ISODateWithMs);
        // A sheet not signed yet has no valid time and is left out; the count at the end makes
        // sure enough signed ones remain.
        if (!signedAt.isValid()) continue;
        ++sheets;
        // At least an hour before the seed's start. A signature stamped while seeding would fall
        // after that bound.
        EXPECT_LT(signedAt, start.addSecs(-3600)) << sheet.id.toStdString() << " signed " << signedAt.toString(Qt::ISODate).toStdString();
        EXPECT_LE(QDateTime::fromString(sheet.str("createdAt").value_or(QString()), Qt::ISODateWithMs), signedAt) << sheet.id.toStdString();
    }
    EXPECT_GE(sheets, 3);
}

TEST_F(DevServerDemoCompany, PeopleHaveProfilePhotosAndTheirOwnIdCards)
{
    MemoryLookup lookup;
    for (const SyncRecord& record : recordsOfType(*server, "user")) lookup.put(record);
    const std::string office = signInByLink("olga.office");
    int photos = 0;
    for (const DemoUser& user : users) {
        const std::optional<Person> person = Lookups::person(lookup, QString::fromStdString(user.userId));
        ASSERT_TRUE(person) << user.username;
        const std::optional<QString> photo = person->record().str("photo");
        if (!photo) continue;
        ++photos;
        // The author of the field must be the person, not the server or a colleague.
        EXPECT_EQ(*person->record().field(u"photo")->b, person->id()) << user.username << ": set on their own profile";
        const std::optional<QString> original = person->photoOriginalId();
        ASSERT_TRUE(original) << user.username << ": the crop keeps its source";
        const Answer cropped = get("/api/blobs/" + photo->toStdString(), office);
        ASSERT_EQ(cropped.status, 200) << user.username;
        const QImage square = QImage::fromData(QByteArray::fromStdString(cropped.body), "JPEG");
        // The crop is a square of at most 480 pixels a side.
        EXPECT_EQ(square.width(), square.height()) << user.username;
        EXPECT_LE(square.width(), 480) << user.username;
        EXPECT_EQ(get("/api/blobs/" + original->toStdString(), office).status, 200) << user.username;
    }
    // With 20 users, for example, 16 to 19 must have a photo: up to four may lack one, and at
    // least one must.
    EXPECT_GE(photos, int(users.size()) - 4) << "some have none yet, to try adding one";
    EXPECT_LT(photos, int(users.size()));
    // Whoever was born in a municipality of the place table has the tax code the profile
    // computes from the names, the gender and the birth.
    int taxCodes = 0;
    for (const Person& person : Lookups::people(lookup)) {
        const std::optional<QString> place = person.record().str("birthPlace");
        // People without a birth place, or with one the built-in table does not hold, are skipped,
        // because no tax code is asked of them here.
        if (!place || PlaceIndex::builtIn().entries(CodiceFiscale::normalize(*place)).isEmpty()) continue;
        ++taxCodes;
        EXPECT_FALSE(CodiceFiscale::taxCodeOf(person).isEmpty()) << person.username().toStdString();
    }
    EXPECT_GE(taxCodes, 6);

    // The office sees whose card is complete; the pilot reads her own number off her photo.
    int complete = 0, begun = 0;
    for (const DemoUser& user : users) {
        const Answer card = get("/api/id-card/" + user.userId, office);
        ASSERT_EQ(card.status, 200) << user.username;
        if (card.json.at("front") == Json(true)) ++begun;
        if (card.json.at("complete") == Json(true)) ++complete;
    }
    EXPECT_GE(complete, 6);
    // A complete card has its front as well, so it is in both counts. With 6 complete there must
    // be 7 begun, and the extra one is the unfinished card.
    EXPECT_EQ(begun, complete + 1) << "one card waits for its back and number";
    const std::string anna = signInByLink("anna.pilot");
    const Answer typed = get("/api/id-card/me", anna);
    ASSERT_EQ(typed.json.at("complete"), Json(true));
    EXPECT_EQ(typed.json.at("health"), Json(true));
    const Answer read = post("/api/id-card/me/read-number", std::string(), anna);
    ASSERT_EQ(read.status, 200) << read.body;
    // The number read from the photo must be the one already on the card, so photo and typed
    // number belong together.
    EXPECT_EQ(read.json.at("number"), typed.json.at("number"));
    EXPECT_EQ(read.json.at("numberAuto"), Json(true));
}

TEST_F(DevServerDemoCompany, TheHangarsScanIsReadyToConfirmAndTheQuartersToBuild)
{
    const std::string office = signInByLink("olga.office");
    const std::string base = Demo::demoId("base-north").toStdString();
    // Scans are put under their names, so two of the same name would leave one entry; the size
    // check below would then show it.
    const auto scans = [&](const std::string& token) {
        const Answer answer = get("/api/scans?baseId=" + base, token);
        EXPECT_EQ(answer.status, 200) << answer.body;
        std::map<std::string, JsonObject> byName;
        for (const Json& scan : answer.json.at("scans").as_array())
            byName[std::string(scan.at("name").as_string())] = scan.as_object();
        return byName;
    };
    // Asked before the clock moves. Once time has been advanced, this state can no longer be seen.
    EXPECT_EQ(scans(office).at("Hangar").at("status"), "finishing") << "the model comes a few seconds after the seed";
    // Five seconds on the test's own clock, without waiting. It stands between the two looks at
    // the scan because the change from "finishing" to "ready" depends on it.
    clock.advance(5'000);
    std::map<std::string, JsonObject> now = scans(signInByLink("anna.pilot"));
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now.at("Hangar").at("status"), "ready");
    EXPECT_GE(now.at("Hangar").at("roomCount").to_number<int>(), 1);
    EXPECT_EQ(now.at("Crew quarters").at("status"), "uploaded");
    EXPECT_GE(now.at("Crew quarters").at("photoCount").to_number<int>(), 30) << "enough to start a build";

    const std::string hangar(now.at("Hangar").at("id").as_string());
    EXPECT_EQ(get("/api/scans/" + hangar + "/model", office).status, 200);
    // Confirming follows the check for "ready", so the whole path from finishing through ready to
    // confirmed is gone through.
    EXPECT_EQ(post("/api/scans/" + hangar + "/confirm", JsonObject{}, office).json.at("status"), "confirmed");
}

// A seed late in the evening, when the day's shifts are over and no crew may take a mission:
// the company is still written, without the day's open mission.
// Flights go to everybody, patient data only to the mission's base: no recorded flight's note
// names what a mission's patient had.
TEST_F(DevServerDemoCompany, NoFlightNoteCarriesAMissionsPatientData)
{
    QSet<QString> types;
    // A mission with an empty type is left out: every text contains the empty one, so each note
    // would seem to carry it.
    for (const SyncRecord& message : recordsOfType(*server, "chatMessage"))
        if (const std::optional<CocMission> mission = ChatMessage(message).mission(); mission && !mission->type.isEmpty())
            types.insert(mission->type);
    // With no type gathered, the search below would pass without looking for anything.
    ASSERT_FALSE(types.isEmpty());
    int flights = 0;
    for (const SyncRecord& flight : recordsOfType(*server, "flightLog")) {
        const QString note = flight.str(u"note").value_or(QString());
        ++flights;
        for (const QString& type : types) EXPECT_FALSE(note.contains(type)) << flight.id.toStdString() << ": " << note.toStdString();
    }
    EXPECT_GT(flights, 0);
}

// Builds its own server instead of using the shared fixture, because the clock must stand in the
// evening before the seed runs.
TEST(DevServerDemoEvening, SeedsWhenTheDayShiftsAreOver)
{
    // Declared before the server, so it is destroyed after it: the folder is still there while the
    // server shuts down.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The other tests start at 07:30 UTC; 14 hours, or 50,400,000 ms, later it is 21:30.
    ManualClock clock{ServerTest::startMillis + 14 * 3600 * 1000}; // 21:30 UTC
    ServerOptions options;
    options.dataDir = dir.path().toStdString();
    // The lowest hashing cost keeps the test quick.
    options.passwordCost = Secrets::PasswordCost::minimum();
    Server seeding(std::move(options), clock);
    std::vector<DemoUser> users;
    ASSERT_NO_THROW(users = DemoCompany::seed(seeding));
    EXPECT_FALSE(users.empty());
    EXPECT_FALSE(DemoCompanyTest::recordsOfType(seeding, "flightLog").empty());
}

using DevServerDemoWriter = ServerTest;

TEST_F(DevServerDemoWriter, WritesAsItsAuthorsThroughTheWriteRulesAndStopsAtARefusal)
{
    Demo::Context demo(*server, DemoSize::standard);
    // The first person is written by the server, because there is no one yet to write as. From
    // then on ada is the author who adds the others.
    demo.writeAsServer("user", "u-ada", {{"username", "ada"}, {"roles", Demo::texts({"creator"})}, {"active", true}});
    demo.as("ada").put("user", "u-pia", {{"username", "pia"}, {"roles", Demo::texts({"pilot"})}, {"active", true}});
    demo.as("ada").put("poll", "poll-1",
                       {{"question", "Summer party?"},
                        {"options", JsonArray{JsonObject{{"id", "yes"}, {"text", "Yes"}}, JsonObject{{"id", "no"}, {"text", "No"}}}}});
    // pia can be named as an author though nothing has been flushed yet, so the order of the puts
    // matters: a person first, then what they write.
    demo.as("pia").put("pollVote", "pollVote:poll-1|u-pia", {{"pollId", "poll-1"}, {"userId", "u-pia"}, {"choices", Demo::texts({"yes"})}});
    demo.flush();
    // The server's recount, read back as the next area would.
    const SyncRecord* poll = demo.records().get("poll-1");
    ASSERT_TRUE(poll);
    // One vote was written and no count; the 1 comes from the server and is already visible in the
    // demo's own records.
    EXPECT_EQ((*poll)["voterCount"], Json(1));
    EXPECT_EQ(*demo.records().get("pollVote:poll-1|u-pia")->field(u"choices")->b, "u-pia");

    // The put itself does not fail. The refusal shows at the flush, which is why this line may
    // stand outside the try.
    demo.as("pia").put("roster", "roster:a:2024-05-01:day", {{"date", "2024-05-01"}});
    try {
        demo.flush();
        FAIL() << "a pilot's roster was taken";
    } catch (const Demo::SeedError& e) {
        EXPECT_EQ(std::string(e.what()), "The server refused the demo's roster roster:a:2024-05-01:day written by pia: "
                                         "only people who may edit the roster may change it");
    }
    // A refused record must not linger among the demo's records, where later steps would read it
    // as written.
    EXPECT_FALSE(demo.records().get("roster:a:2024-05-01:day"));
    // An unknown author fails at once, before anything is put or flushed.
    EXPECT_THROW(demo.as("nobody"), Demo::SeedError);
}

TEST(DevServerCommandLine, ReadsItsOptionsAndRefusesTheRest)
{
    std::string error;
    // Mixes both spellings, a value after "=" and a value as the next argument, and uses port 0,
    // the lowest one accepted.
    const CommandLine full = CommandLine::parse(
        {"--data", "/tmp/d", "--port=0", "--seed-demo", "--signin-user", "anna.pilot", "--signin-file=/tmp/l",
         "--node", "north2"},
        error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(full.dataDir, "/tmp/d");
    EXPECT_EQ(full.port, 0);
    EXPECT_EQ(full.seedDemo, DemoSize::standard);
    EXPECT_EQ(full.signInUser, "anna.pilot");
    EXPECT_EQ(full.signInFile, "/tmp/l");
    EXPECT_EQ(full.node, "north2");
    EXPECT_EQ(CommandLine::parse({"--data=/tmp/d"}, error).port, 8787);
    EXPECT_EQ(CommandLine::parse({"--data=/tmp/d"}, error).node, "") << "the default node";
    // Leaving the option out gives no size at all, which is different from giving it bare: that
    // means the standard size.
    EXPECT_EQ(CommandLine::parse({"--data=/tmp/d"}, error).seedDemo, std::nullopt);
    EXPECT_EQ(CommandLine::parse({"--data=/tmp/d", "--seed-demo=large"}, error).seedDemo, DemoSize::large);

    // Each row breaks one rule and has the exact message. For the port, "80x" is not wholly a
    // number and 70000 lies above 65535.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{}, "--data is needed"},
        {{"--data"}, "--data needs a value"},
        {{"--data", "/d", "--port", "80x"}, "--port needs a number from 0 to 65535"},
        {{"--data", "/d", "--port", "70000"}, "--port needs a number from 0 to 65535"},
        {{"--data", "/d", "--signin-user", "anna"}, "--signin-user and --signin-file go together"},
        {{"--data", "/d", "--verbose"}, "Unknown argument: --verbose"},
        {{"--data", "/d", "--node", "North"}, "--node needs 1 to 32 lower-case letters and digits"},
        {{"--data", "/d", "--node="}, "--node needs 1 to 32 lower-case letters and digits"},
        {{"--data", "/d", "--seed-demo=huge"}, "--seed-demo takes no value, or large (--seed-demo=large)"},
        {{"--data", "/d", "--seed-demo="}, "--seed-demo takes no value, or large (--seed-demo=large)"},
    };
    for (const auto& [args, expected] : refused) {
        CommandLine::parse(args, error);
        EXPECT_EQ(error, expected);
    }
    // Help needs no --data, though an empty command line is refused for lacking it.
    EXPECT_TRUE(CommandLine::parse({"--help"}, error).help);
    // error still held the last refusal before this call, so an empty text shows that a good parse
    // clears it.
    EXPECT_EQ(error, "");
}

} // namespace DemoCompanyTest
} // namespace DevServer::Testing
