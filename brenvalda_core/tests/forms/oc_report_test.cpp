/*
 * Derives the message to an operation centre from a flight's form record and the duty, activity,
 * base, helicopter and legs behind it. The same records decide the report's state, from waiting
 * for the flight through confirmation to sent or failed, and which flights still need confirming.
 * Tests patch single fields and then fetch the report again. Where a linked record is absent, the
 * text keeps its frame and leaves the value out.
 */
#include "forms/oc_report.h"
#include "support/duty_fixture.h"

#include <gtest/gtest.h>

namespace {

// A base reporting to its operation centre, a duty with its commander, one flight.
struct OcReportFixture : DutyFixture {
    OcReportFixture()
    {
        // The spaces around the address are there on purpose: the recipient must come out without
        // them.
        put("base", "b1", {{"name", "North"}, {"callsign", "Eagle 1"}, {"ocEmail", "  coc@north.example  "}});
        put("activity", "a1", {{"name", "HEMS"}, {"baseId", "b1"}, {"ocReport", true}});
        put("activity", "a2", {{"name", "Taxi"}, {"baseId", "b1"}, {"ocReport", false}});
        put("helicopter", "h1", {{"registration", "I-ABCD"}, {"model", "AW169"}});
        put("user", "u1", {{"roles", JsonArray{"pilot"}}, {"firstName", "Anna"}, {"lastName", "Rossi"}});
        duty("d1", "a1", "2024-03-05", "night", {{"helicopterId", "h1"}, {"crew.commander", seat("u1")}});
        put("form", "f1", {{"formType", "ofp"}, {"dutyId", "d1"}, {"createdAt", "2024-03-05T18:00:00Z"}});
    }
    // The links to flight and duty and the index are written last, so they replace the same keys
    // in more.
    void leg(const QString& id, int index, JsonObject more)
    {
        more["flightId"] = "f1";
        more["dutyId"] = "d1";
        more["index"] = index;
        put("leg", id, more);
    }
    // Fetches the report from the store again on each call, so a patch made before it is seen. The
    // flight f1 has to exist, since the result is dereferenced.
    OcReport report() { return *OcReport::byId(store, "f1"); }
};

// The four times are written in three styles, with no separator, with a point and with a colon,
// and the last digits give a block time of 45 minutes.
JsonObject flownLeg(const char* lid, const char* from, const char* to)
{
    return JsonObject{{"lid", lid},          {"from", from},         {"to", to},         {"blockOff", "0900"},
                      {"takeoff", "9.05"},   {"landing", "09:40"},   {"blockOn", "0945"}};
}

} // namespace

TEST(OcReport, SubjectNamesActivityCallsignDateAndLids)
{
    OcReportFixture f;
    f.leg("l1", 1, flownLeg("123", "LIBN", "Site"));
    f.leg("l2", 2, flownLeg("124", "Site", "LIBN"));
    // A leg without a lid adds nothing to the subject's list.
    f.leg("l3", 3, {{"from", "LIBN"}});
    EXPECT_EQ(f.report().subject(), QStringLiteral("Brenvalda - HEMS North - Eagle 1 - 05/03/2024 - LID 123/124"));
    EXPECT_EQ(f.report().recipient(), QStringLiteral("coc@north.example"));

    // Without activity, callsign or LIDs only the date is left.
    DutyFixture bare;
    // The duty points to an activity that is not in the store, so neither its name nor its base
    // can be found.
    bare.duty("d9", "gone", "2024-03-05", "day");
    bare.put("form", "f9", {{"formType", "ofp"}, {"dutyId", "d9"}});
    EXPECT_EQ(OcReport::byId(bare.store, "f9")->subject(), QStringLiteral("Brenvalda - 05/03/2024"));
    EXPECT_EQ(OcReport::byId(bare.store, "f9")->recipient(), QString());
}

TEST(OcReport, BodyListsCrewLegsTotalsNoteAndConfirmation)
{
    OcReportFixture f;
    f.leg("l1", 1, [] {
        JsonObject l = flownLeg("123", "LIBN", "Site");
        // The flight passes midnight: 23:50 to 00:20 has to count as 30 minutes, not as a negative
        // time.
        l["takeoff"] = "23:50";
        l["landing"] = "00:20";
        l["paxA"] = 2;
        l["paxI"] = 1;
        return l;
    }());
    // 25:00 is no time of day, so it prints as --:-- and adds nothing to the totals, which stay at
    // 0:30 and 0:45. With no passenger counts the pax part is left out too.
    f.leg("l2", 2, {{"from", "Site"}, {"to", "LIBN"}, {"blockOn", "25:00"}});
    f.store.patch("form", "f1", {{"oc.note", "Patient handed over"}});
    // Confirmed at 17:30 UTC is 18:30 in the company's zone in March.
    const QString body = f.report().body("2024-03-05T17:30:00Z", "Anna Rossi");
    EXPECT_EQ(body, QStringLiteral("Base: HEMS North (Eagle 1)\n"
                                   "Date: 05/03/2024 - night shift\n"
                                   "Helicopter: I-ABCD (AW169)\n"
                                   "\n"
                                   "Crew:\n"
                                   "  Commander: Anna Rossi\n"
                                   "\n"
                                   "Legs:\n"
                                   "  LID 123  LIBN -> Site  off 09:00  t/o 23:50  ldg 00:20  on 09:45  pax: 2 adult(s), 1 infant(s)\n"
                                   "  LID -  Site -> LIBN  off --:--  t/o --:--  ldg --:--  on --:--\n"
                                   "Flight time 0:30, block time 0:45\n"
                                   "\n"
                                   "Note of the commander: Patient handed over\n"
                                   "\n"
                                   "Confirmed by Anna Rossi on 05/03/2024 at 18:30.\n"
                                   "Sent by Brenvalda Ops.\n"));
    // A confirmation time that does not read drops only that line.
    EXPECT_TRUE(f.report().body("soon", "Anna Rossi").endsWith(QStringLiteral("Patient handed over\n\nSent by Brenvalda Ops.\n")));
}

TEST(OcReport, BodyWithoutDutyAndWithTypedCrewName)
{
    DutyFixture bare;
    bare.put("form", "f9", {{"formType", "ofp"}, {"dutyId", "missing"}});
    // Headings and totals stay when the duty cannot be found, but the helicopter's line goes. The
    // empty confirmation time drops the line that would name x.
    EXPECT_EQ(OcReport::byId(bare.store, "f9")->body("", "x"),
              QStringLiteral("Base: \nDate:  -  shift\n\nCrew:\n\nLegs:\nFlight time 0:00, block time 0:00\n\nSent by Brenvalda Ops.\n"));

    OcReportFixture f;
    // A seat without a user id shows the name typed in it, and a seat set to null is not listed.
    f.store.patch("duty", "d1", {{"crew.commander", JsonObject{{"name", "Guest Pilot"}}}, {"crew.nurse", nullptr}});
    const QString body = f.report().body("", "");
    EXPECT_TRUE(body.contains(QStringLiteral("Crew:\n  Commander: Guest Pilot\n\nLegs:")));

    // Seats in crew order whatever the field order; a user who is gone leaves the typed name.
    f.store.patch("duty", "d1", {{"crew.alpine_rescuer", JsonObject{{"userId", "gone"}}},
                                 {"crew.nurse", JsonObject{{"userId", "gone"}, {"name", "Nurse Typed"}}},
                                 {"crew.tcm", seat("u1")}});
    // The rescuer's user is gone and no name was typed, so the seat is still listed, with nothing
    // after the colon.
    EXPECT_TRUE(f.report().body("", "").contains(QStringLiteral(
        "Crew:\n  Commander: Guest Pilot\n  HEMS technical crew: Anna Rossi\n  Nurse: Nurse Typed\n  Alpine rescuer: \n\nLegs:")));
}

TEST(OcReport, StatesFollowTheFieldsAlone)
{
    OcReportFixture f;
    EXPECT_EQ(f.report().state(), OcReportState::waitingForFlight); // no legs yet
    f.leg("l1", 1, flownLeg("1", "A", "B"));
    // This leg has left its blocks but not returned, so the flight is not finished although the
    // first leg is.
    f.leg("l2", 2, {{"blockOff", "10:00"}});
    EXPECT_FALSE(f.report().due());
    // The block-on time completes the last open leg. Being due depends on the time being there:
    // 9.30 lies before the 10:00 of block-off and still counts.
    f.store.patch("leg", "l2", {{"blockOn", "9.30"}});
    EXPECT_TRUE(f.report().due());
    EXPECT_EQ(f.report().state(), OcReportState::toConfirm);

    // An empty text is treated like no confirmation at all.
    f.store.patch("form", "f1", {{"oc.confirmedAt", ""}});
    EXPECT_FALSE(f.report().confirmed());
    f.store.patch("form", "f1", {{"oc.confirmedAt", "2024-03-05T10:00:00.000Z"}, {"oc.confirmedBy", "u1"}});
    EXPECT_TRUE(f.report().pending());
    EXPECT_EQ(f.report().state(), OcReportState::waitingToSend);
    // An error takes a confirmed report out of the pending ones, and it stays failed until the
    // field is cleared.
    f.store.patch("form", "f1", {{"oc.error", "mailbox full"}});
    EXPECT_EQ(f.report().state(), OcReportState::failed);
    EXPECT_FALSE(f.report().pending());
    // Sent means that sentFor names the confirmation it answers: both are 10:00 here, so the
    // report is done.
    f.store.patch("form", "f1", {{"oc.sentAt", "2024-03-05T10:01:00.000Z"}, {"oc.sentFor", "2024-03-05T10:00:00.000Z"},
                                 {"oc.error", nullptr}});
    EXPECT_TRUE(f.report().sent());
    EXPECT_EQ(f.report().state(), OcReportState::sent);

    // A new confirmation is unsent until the server stamps it.
    f.store.patch("form", "f1", {{"oc.confirmedAt", "2024-03-05T11:00:00.000Z"}});
    EXPECT_FALSE(f.report().sent());
    EXPECT_TRUE(f.report().pending());

    // The second activity does not report, and that outweighs the confirmation and sending fields
    // still on the form.
    f.store.patch("duty", "d1", {{"activityId", "a2"}});
    EXPECT_EQ(f.report().state(), OcReportState::notApplicable);
}

TEST(OcReports, ToConfirmListsDueUnconfirmedFlightsOfReportingActivitiesOldestFirst)
{
    OcReportFixture f;
    const auto ids = [&f] {
        QStringList out;
        for (const OcReport& r : OcReports::ocReportsToConfirm(f.store, f.dutyView("d1"))) out << r.record().id();
        return out;
    };
    f.leg("l1", 1, flownLeg("1", "A", "B"));
    // Created at 08:00, ten hours before f1 but stored after it, so the expected order shows
    // sorting by creation time.
    f.put("form", "f0", {{"formType", "ofp"}, {"dutyId", "d1"}, {"createdAt", "2024-03-05T08:00:00Z"}});
    // Written with put because the fixture's leg function would tie the leg to f1.
    f.put("leg", "l0", [] {
        JsonObject l = flownLeg("0", "B", "A");
        l["flightId"] = "f0";
        l["dutyId"] = "d1";
        return l;
    }());
    // A deleted flight and a form of another type on the same duty; neither may appear in the
    // list.
    f.put("form", "fx", {{"formType", "ofp"}, {"dutyId", "d1"}, {"_deleted", true}});
    f.put("form", "fl", {{"formType", "loadsheet"}, {"dutyId", "d1"}});
    EXPECT_EQ(ids(), (QStringList{"f0", "f1"}));
    f.store.patch("form", "f0", {{"oc.confirmedAt", "2024-03-05T10:00:00.000Z"}});
    EXPECT_EQ(ids(), (QStringList{"f1"}));
    f.store.patch("duty", "d1", {{"activityId", "a2"}});
    EXPECT_TRUE(ids().isEmpty());

    // A deleted form, the id of a duty and an unknown id all give an empty result.
    EXPECT_FALSE(OcReport::byId(f.store, "fx"));
    EXPECT_FALSE(OcReport::byId(f.store, "d1"));
    EXPECT_FALSE(OcReport::byId(f.store, "none"));
}
