/*
 * Checks how duties are started, numbered, timed and crewed from activities, settings and rosters.
 * Functions that start or ensure a duty write through the fixture's patcher, which records the ids
 * it touched, while the ones that propose values return field changes that a test must patch in
 * itself. Many tests hold a reference to a stored record and wrap it anew after a patch, so they
 * see the updated fields. Expected lists are compared in order, which makes sorting part of what
 * is checked.
 */
#include "support/duty_fixture.h"
#include "model/lookups.h"

#include <gtest/gtest.h>

namespace {

const QString act = QStringLiteral("a1");

// Keeps the order of the input, so comparing the result checks sorting as well as membership.
QStringList idsOf(const QList<Duty>& duties)
{
    QStringList out;
    for (const Duty& d : duties) out.append(d.id());
    return out;
}

// The number passed in is the position in the list, starting at 1, and not the sequence number
// stored on the duty. It therefore counts through day, extra and night duties together.
QStringList labelsOf(const QList<Duty>& duties)
{
    QStringList out;
    for (int i = 0; i < duties.size(); ++i) out.append(DutyNumbers::label(duties[i], i + 1));
    return out;
}

} // namespace

TEST(DutyStartTimes, StartAndPlannedEndFromWindowsAndSettings)
{
    DutyFixture f;
    // The night window is complete, the day window has a start only. This separates the lookup of
    // a start from the lookup of an end, which fall back to the settings independently.
    f.put("activity", "windowed",
          {{"shiftTimes", JsonObject{{"night", JsonObject{{"start", "20:00"}, {"end", "08:00"}}},
                                     {"day", JsonObject{{"start", "07:15"}}}}}});
    f.put("activity", "plain", {{"name", "Plain"}});
    // One hour is text with a decimal comma and the other a number; both have to read as whole
    // hours, 7 and 19.
    f.put("settings", Ids::settings, {{"dayStartHour", "7,0"}, {"nightStartHour", 19}});

    struct Case {
        const char* activity;
        const char* date;
        const char* shift;
        std::optional<QDateTime> end;
        const char* why;
    };
    // An end that is not later than its start belongs to the next day: the night window from 20:00
    // to 08:00 on 31 March ends on 1 April at 08:00. Without a window the shifts meet at the
    // settings hours, so the day ends at 19:00 and the night at 07:00 the next morning, also
    // across a month or a year.
    const Case ends[] = {
        {"windowed", "2024-03-31", "night", localTime(2024, 4, 1, 8), "the window's end lies on the next day"},
        {"windowed", "2024-03-31", "day", localTime(2024, 3, 31, 19), "a day window without end falls back"},
        {"plain", "2024-03-31", "night", localTime(2024, 4, 1, 7), "night ends at dayStartHour across the month end"},
        {"plain", "2024-03-31", "day", localTime(2024, 3, 31, 19), "day ends at nightStartHour"},
        {"missing", "2024-12-31", "night", localTime(2025, 1, 1, 7), "no activity: settings hours"},
        {"plain", "31/03/2024", "day", std::nullopt, "a date that does not read"},
    };
    for (const Case& c : ends) {
        // The id joins activity, date and shift, and the end of this test looks up two of these
        // duties by such ids. Changing the pattern here means changing it there.
        const SyncRecord& duty = f.duty(QStringLiteral("d-") + c.activity + c.date + c.shift, c.activity, c.date, c.shift);
        EXPECT_EQ(DutyStart::plannedEnd(f.store, Duty(duty)), c.end) << c.why;
    }

    EXPECT_EQ(DutyStart::startTime(f.store, Roster(f.roster("windowed", "2024-03-31", "day", {}))),
              localTime(2024, 3, 31, 7, 15));
    EXPECT_EQ(DutyStart::startTime(f.store, Roster(f.roster("plain", "2024-03-31", "night", {}))),
              localTime(2024, 3, 31, 19));
    // The month lacks its leading zero. Such a date is not read leniently; there is simply no
    // start time.
    EXPECT_FALSE(DutyStart::startTime(f.store, Roster(f.roster("plain", "2024-3-31", "day", {}))));

    // Extra rosters use their own start, never the activity's window.
    const SyncRecord& extra = f.put("roster", "roster:windowed:2024-03-31:x-1",
                                    {{"activityId", "windowed"}, {"date", "2024-03-31"}, {"extra", true}, {"start", "13.30"}});
    // The dot in 13.30 is accepted as a separator between hours and minutes.
    EXPECT_EQ(DutyStart::startTime(f.store, Roster(extra)), localTime(2024, 3, 31, 13, 30));
    f.store.patch("roster", extra.id, {{"start", "soon"}});
    // The fallback is 07:00 from the settings and not 07:15 from the activity's day window, which
    // shows that the window is left out even when the roster's own start cannot be read.
    EXPECT_EQ(DutyStart::startTime(f.store, Roster(extra)), localTime(2024, 3, 31, 7)) << "a bad start: dayStartHour";

    // Hours that are no hours of a day fall back to the defaults.
    f.store.patch("settings", Ids::settings, {{"dayStartHour", "x"}, {"nightStartHour", 31}});
    // Text that is no number and 31 are both rejected, which leaves 8 and 20: the night of 31
    // March ends at 08:00 on 1 April, the day at 20:00. The duties are read again by id because
    // only the settings have changed.
    EXPECT_EQ(DutyStart::plannedEnd(f.store, f.dutyView("d-plain2024-03-31night")), localTime(2024, 4, 1, 8));
    EXPECT_EQ(DutyStart::plannedEnd(f.store, f.dutyView("d-plain2024-03-31day")), localTime(2024, 3, 31, 20));
}

TEST(DutyNumbering, SeveralDutiesOnOneShift)
{
    DutyFixture f;
    const Activity activity(f.put("activity", act, {{"baseId", "b1"}}), std::nullopt);
    const QString date = QStringLiteral("2024-05-02");
    const QString first = Ids::duty(act, date, "day");

    EXPECT_EQ(DutyStart::startNewDuty(f.store, f.patcher(), activity, date, Shift::day), first);
    EXPECT_FALSE(f.store.get(first)->has("seq")) << "the first duty carries no number";
    // Further duties of the same shift append their number to the plain id, so the id itself shows
    // the sequence from 2 upwards.
    EXPECT_EQ(DutyStart::startNewDuty(f.store, f.patcher(), activity, date, Shift::day), first + "#2");
    EXPECT_EQ(DutyStart::startNewDuty(f.store, f.patcher(), activity, date, Shift::day), first + "#3");
    EXPECT_EQ(f.dutyView(first + "#3").seq(), 3);

    // ensureDuty hands out the latest live duty and writes nothing.
    f.patchedIds.clear();
    // Clearing the recorded ids just before this call is what makes the empty list below
    // meaningful; the three starts above had filled it.
    EXPECT_EQ(DutyStart::ensureDuty(f.store, f.patcher(), activity, date, Shift::day), first + "#3");
    EXPECT_TRUE(f.patchedIds.isEmpty());

    // A gap is reused only when it was the highest number.
    f.store.remove("duty", first + "#3");
    EXPECT_EQ(DutyStart::startNewDuty(f.store, f.patcher(), activity, date, Shift::day), first + "#3");
    f.store.remove("duty", first + "#2");
    // The next number is the highest live one plus one. After #3 was deleted the highest was 2,
    // which gave #3 again; with #2 deleted the highest is still 3, which gives #4 and leaves the
    // gap open.
    EXPECT_EQ(DutyStart::startNewDuty(f.store, f.patcher(), activity, date, Shift::day), first + "#4");

    // A finished latest duty is still the shift's duty; a further one comes only on request.
    f.store.patch("duty", first + "#4", {{"finishedAt", "2024-05-02T15:00:00Z"}});
    EXPECT_EQ(DutyStart::ensureDuty(f.store, f.patcher(), activity, date, Shift::day), first + "#4");

    // Listed by sequence: the deleted #2 is missing, while #4 is included although it is finished.
    EXPECT_EQ(idsOf(DutyNumbers::ofShift(f.store, act, date, Shift::day)),
              (QStringList{first, first + "#3", first + "#4"}));
    EXPECT_EQ(DutyNumbers::latestOfShift(f.store, act, date, Shift::night), std::nullopt);
}

TEST(DutyNumbering, DayExtraAndNightInStartOrder)
{
    DutyFixture f;
    const Activity activity(f.put("activity", act, {{"name", "HEMS"}}), std::nullopt);
    const QString date = QStringLiteral("2024-05-02");
    const SyncRecord& extraRoster =
        f.put("roster", Ids::extraRoster(act, date, "7"),
              {{"activityId", toJson(act)}, {"date", toJson(date)}, {"extra", true}, {"name", " Tour "}, {"start", "13:00"}, {"end", "15:00"}});

    // The night duty is started first on purpose of the check below: the numbering has to follow
    // start times and not the order of creation.
    const QString night = DutyStart::ensureDuty(f.store, f.patcher(), activity, date, Shift::night);
    const QString extra = DutyStart::ensureExtraDuty(f.store, f.patcher(), activity, date, Roster(extraRoster));
    // The two variable names run against the sequence: this first call receives the plain id and
    // the next one #2. Both ids appear in that order in the numbered list.
    const QString day2 = DutyStart::startNewDuty(f.store, f.patcher(), activity, date, Shift::day);
    const QString day1 = DutyStart::startNewDuty(f.store, f.patcher(), activity, date, Shift::day);
    EXPECT_EQ(day2, Ids::duty(act, date, "day")) << "the first started is the plain id";

    const Duty extraDuty = f.dutyView(extra);
    EXPECT_EQ(extra, "duty:a1:2024-05-02:x-7");
    EXPECT_EQ(extraDuty.shift(), Shift::day) << "an extra duty is always a day duty";
    EXPECT_EQ(extraDuty.extraId(), extraRoster.id);
    // The stored name is trimmed and followed by the roster's start and end, joined by an en dash.
    EXPECT_EQ(extraDuty.extraName(), "Tour 13:00–15:00");

    // Day 08:00 (by sequence), extra 13:00, night 20:00.
    const QList<Duty> numbered = DutyNumbers::of(f.store, act, date);
    EXPECT_EQ(idsOf(numbered), (QStringList{day2, day1, extra, night}));
    // One count runs through the whole date. The extra duty is labelled extra although its shift
    // is day, and the night duty gets 4 although it is the first of its shift.
    EXPECT_EQ(labelsOf(numbered), (QStringList{"Duty 1 day", "Duty 2 day", "Duty 3 extra", "Duty 4 night"}));

    // An extra duty is found again while it lives and comes back when deleted.
    f.patchedIds.clear();
    EXPECT_EQ(DutyStart::ensureExtraDuty(f.store, f.patcher(), activity, date, Roster(extraRoster)), extra);
    EXPECT_TRUE(f.patchedIds.isEmpty());
    f.store.remove("duty", extra);
    EXPECT_EQ(DutyStart::ensureExtraDuty(f.store, f.patcher(), activity, date, Roster(extraRoster)), extra);
    // The id follows from the roster, so a deleted extra duty is revived under its old id and no
    // second record appears.
    EXPECT_FALSE(f.store.get(extra)->isDeleted());
}

TEST(DutyNumbering, EnsureDutyRevivesADeletedFirstDuty)
{
    DutyFixture f;
    const Activity activity(f.put("activity", act, {}), std::nullopt);
    const QString id = Ids::duty(act, "2024-05-02", "night");
    // The deleted record occupies the plain id of this shift. The notes show whether it is patched
    // back to life or replaced by a fresh record.
    f.duty(id, act, "2024-05-02", "night", {{"notes", "kept"}, {"_deleted", true}});
    EXPECT_EQ(DutyStart::ensureDuty(f.store, f.patcher(), activity, "2024-05-02", Shift::night), id);
    // Exactly one write, and it goes to the old id.
    EXPECT_EQ(f.patchedIds, QList<QString>{id});
    EXPECT_FALSE(f.dutyView(id).isDeleted());
    EXPECT_EQ(f.dutyView(id).notes(), "kept") << "the old fields stay";
}

TEST(DutyStartValues, NewDutyFieldsAndDefaultHelicopter)
{
    DutyFixture f;
    // The preferred configuration is the second in the list, so a result of pax cannot come from
    // taking the first entry. The configurations belong to the type, which the helicopter reaches
    // through typeId.
    f.put("heliType", "t169", {{"name", "AW169"}, {"configs", JsonArray{JsonObject{{"id", "hems"}}, JsonObject{{"id", "pax"}}}},
                               {"preferredConfig", "pax"}});
    f.put("helicopter", "h-base", {{"registration", "I-BASE"}, {"typeId", "t169"}, {"baseId", "b1"}});
    f.put("helicopter", "h-gone", {{"registration", "I-GONE"}, {"_deleted", true}});
    f.put("helicopter", "h-off", {{"registration", "I-OFF"}, {"active", false}});
    f.put("helicopter", "h-used", {{"registration", "I-USED"}});
    const Activity activity(f.put("activity", act, {{"baseId", "b1"}}), std::nullopt);

    FieldChanges values = DutyStart::newDutyValues(f.store, activity, "2024-05-02", Shift::night);
    // The changes are walked in their own order, so the comparison below fixes the order of the
    // fields as well as their names.
    QStringList keys;
    for (const auto& [k, v] : values) keys.append(k);
    EXPECT_EQ(keys, (QStringList{"activityId", "baseId", "date", "shift", "helicopterId", "heliConfig", "_deleted"}));
    EXPECT_EQ(*values.find(u"helicopterId"), Json("h-base")) << "no duty yet: the first helicopter of the base";
    EXPECT_EQ(*values.find(u"heliConfig"), Json("pax")) << "the preferred configuration";
    // Written as an explicit false, so that patching these values over a deleted record also
    // clears its mark.
    EXPECT_EQ(*values.find(u"_deleted"), Json(false));

    // The newest duty naming a live helicopter wins; deleted and inactive ones are passed over.
    f.duty("d-new", act, "2024-05-01", "day", {{"helicopterId", "h-gone"}});
    f.duty("d-mid", act, "2024-04-30", "night", {{"helicopterId", "h-off"}});
    f.duty("d-old", act, "2024-04-30", "day", {{"helicopterId", "h-used"}});
    // From the newest duty back: h-gone is deleted, h-off is inactive, h-used is the first that
    // qualifies. It has no base and still wins over h-base, because an earlier use counts before
    // the activity's own base.
    EXPECT_EQ(DutyStart::defaultHelicopter(f.store, activity), "h-used");
    values = DutyStart::newDutyValues(f.store, activity, "2024-05-02", Shift::day);
    // The key is present with a null value, not left out, so patching it replaces a configuration
    // left from another helicopter.
    EXPECT_EQ(*values.find(u"heliConfig"), Json(nullptr)) << "a helicopter without configurations";

    // Elsewhere only the helicopters without a base are offered.
    const Activity elsewhere(f.put("activity", "a-far", {{"baseId", "b9"}}), std::nullopt);
    // This activity has no duties to look back on and no helicopter at b9. h-base is tied to b1,
    // which leaves h-used as the one without a base.
    EXPECT_EQ(DutyStart::defaultHelicopter(f.store, elsewhere), "h-used");
    // Now both live and active helicopters belong to b1, so nothing can be offered at b9 and the
    // new duty gets a null helicopter.
    f.store.patch("helicopter", "h-used", {{"baseId", "b1"}});
    EXPECT_EQ(*DutyStart::newDutyValues(f.store, elsewhere, "2024-05-02", Shift::day).find(u"helicopterId"), Json(nullptr));
}

TEST(CrewFromRoster, SeatsTheRosterOnTheDuty)
{
    DutyFixture f;
    const QString date = QStringLiteral("2024-05-02");
    // The list limits which crew seats may be filled: there is no doctor in it, and an entry that
    // is no known role must do no harm to the rest.
    const Activity activity(f.put("activity", act, {{"roles", JsonArray{"commander", "copilot", "tcm", "nope"}}}), std::nullopt);
    f.person("cap", {"pilot"});
    f.person("pilot2", {"pilot_other"});
    f.person("pilot3", {"pilot"});
    f.person("tech", {"tcm"});
    f.person("doc", {"doctor"});
    // Here the configurations sit on the helicopter itself and none is marked as preferred; the
    // single entry c1 is taken.
    f.put("helicopter", "h-roster", {{"registration", "I-ROST"}, {"configs", JsonArray{JsonObject{{"id", "c1"}}}}});
    // Fields in this order: the people without a team slot follow the team in field order.
    f.roster(act, date, "day", {"doc", "pilot3", "cap", "tech", "pilot2", "ghost"},
             {{"team.captain", "cap"},
              {"team.technician", "tech"},
              {"team.medic", "nobody-rostered"},
              {"helicopterId", "h-roster"},
              {"g.g2", JsonObject{{"name", "Zoe"}}},
              {"g.g1", JsonObject{{"name", "Anna"}, {"weight", "61,5"}, {"kind", "passenger"}}}});
    const SyncRecord& duty = f.duty(Ids::duty(act, date, "day"), act, date, "day");
    const Roster roster = *Lookups::roster(f.store, act, date, Shift::day);
    // A fixed moment in UTC makes the time stamped on each other entry predictable, milliseconds
    // included.
    const QDateTime now = QDateTime(QDate(2024, 5, 2), QTime(6, 0), Qt::UTC);

    // Only returns the proposed changes; the duty stays empty until they are patched in further
    // down.
    const FieldChanges changes = DutyStart::crewFromRoster(f.store, roster, activity, Duty(duty), now);
    EXPECT_EQ(*changes.find(u"helicopterId"), Json("h-roster"));
    EXPECT_EQ(*changes.find(u"heliConfig"), Json("c1"));
    EXPECT_EQ(*changes.find(u"crew.commander"), Json(seat("cap"))) << "the captain's team slot";
    EXPECT_EQ(*changes.find(u"crew.tcm"), Json(seat("tech")));
    // pilot3 stands earlier on the roster but gets no seat, since the pilot qualification does not
    // reach the free copilot role by itself. pilot_other does, so pilot2 is seated.
    EXPECT_EQ(*changes.find(u"crew.copilot"), Json(seat("pilot2")))
        << "commander taken: the first free role among the person's own seats";
    EXPECT_FALSE(changes.contains(u"crew.doctor")) << "the activity does not use the doctor seat";

    QStringList otherPeople;
    for (const auto& [k, v] : changes) {
        // Guests are stored under the same prefix but carry no userId, so they have to be passed
        // over before that key is read below.
        if (!k.startsWith("other.") || k.startsWith("other.guest-")) continue;
        otherPeople.append(toQString(v.as_object().at("userId").as_string()));
        EXPECT_EQ(v.as_object().at("at"), Json("2024-05-02T06:00:00.000Z"));
    }
    EXPECT_EQ(otherPeople, (QStringList{"doc", "pilot3"})) << "no seat left; a rostered id without a user is skipped";

    const JsonObject anna = changes.find(u"other.guest-g1")->as_object();
    // The weight text with a decimal comma becomes the number 61.5, and the kind passenger becomes
    // the function shown for the guest.
    EXPECT_EQ(anna, (JsonObject{{"name", "Anna"}, {"weight", 61.5}, {"function", "Passenger"}, {"at", "2024-05-02T06:00:00.000Z"}}));
    EXPECT_EQ(changes.find(u"other.guest-g2")->as_object().size(), 2u) << "name and time only";

    // A second run on the filled duty adds nobody again.
    f.store.patch("duty", duty.id, changes);
    // Naming a different helicopter gives the second run something to propose. People and guests
    // are already on the duty and must not show up again.
    f.store.patch("duty", duty.id, {{"helicopterId", "h-other"}});
    const FieldChanges again = DutyStart::crewFromRoster(f.store, roster, activity, Duty(duty), now);
    QStringList againKeys;
    for (const auto& [k, v] : again) againKeys.append(k);
    EXPECT_EQ(againKeys, (QStringList{"helicopterId", "heliConfig"})) << "the roster helicopter is proposed again";

    // Once the duty has a flight, or the helicopter is in maintenance that day, it stays.
    f.put("dayStatus", Ids::dayStatus(date), {{"h.h-roster", true}});
    // Everyone is already placed, so the helicopter was the last thing left to propose; with it in
    // maintenance the result is empty.
    EXPECT_TRUE(DutyStart::crewFromRoster(f.store, roster, activity, Duty(duty), now).empty());
    // Lifts the maintenance mark first, so that the flight form added next is the only reason left
    // for an empty result.
    f.store.patch("dayStatus", Ids::dayStatus(date), {{"h.h-roster", false}});
    f.put("form", "ofp-1", {{"formType", "ofp"}, {"dutyId", toJson(duty.id)}});
    EXPECT_TRUE(DutyStart::crewFromRoster(f.store, roster, activity, Duty(duty), now).empty());
}

TEST(CrewFromRoster, ActivityWithoutRolesUsesThePilotSeatsOnly)
{
    DutyFixture f;
    const QString date = QStringLiteral("2024-05-02");
    const Activity activity(f.put("activity", act, {}), std::nullopt);
    f.person("doc", {"doctor"});
    f.person("cap", {"pilot"});
    f.person("other-cap", {"pilot"});
    // cap is only qualified as pilot but is named in the copilot slot, while doc holds a medic
    // slot that this activity has no seat for. other-cap has no slot at all.
    f.roster(act, date, "night", {"doc", "cap", "other-cap"}, {{"team.medic", "doc"}, {"team.copilot", "cap"}});
    // The commander seat is already taken on the duty.
    const SyncRecord& duty = f.duty("d1", act, date, "night", {{"crew.commander", seat("boss")}, {"other.x", seat("other-cap")}});

    const FieldChanges changes =
        DutyStart::crewFromRoster(f.store, *Lookups::roster(f.store, act, date, Shift::night), activity, Duty(duty));
    EXPECT_EQ(*changes.find(u"crew.copilot"), Json(seat("cap"))) << "the copilot team slot stands";
    int others = 0;
    for (const auto& [k, v] : changes) {
        // Without a roles list the medic slot does not open a doctor seat, even though the person
        // is qualified for it.
        EXPECT_NE(k, "crew.doctor");
        if (k.startsWith("other.")) {
            ++others;
            EXPECT_EQ(v.as_object().at("userId"), Json("doc"));
        }
    }
    // doc is the single new entry. other-cap is recognised by the userId in an existing other
    // entry, whatever key that entry is stored under.
    EXPECT_EQ(others, 1) << "the doctor becomes an other entry; the one already on the duty is left alone";
}

TEST(CrewFromRoster, APersonInTwoTeamSlotsIsSeatedOnce)
{
    DutyFixture f;
    const Activity activity(f.put("activity", act, {{"roles", JsonArray{"commander", "copilot"}}}), std::nullopt);
    f.person("cap", {"pilot_other"});
    // The copilot slot is written before the captain slot, so seating in field order would make
    // cap the copilot.
    f.roster(act, "2024-05-02", "day", {"cap"}, {{"team.copilot", "cap"}, {"team.captain", "cap"}});
    const SyncRecord& duty = f.duty("d1", act, "2024-05-02", "day");
    const FieldChanges changes =
        DutyStart::crewFromRoster(f.store, *Lookups::roster(f.store, act, "2024-05-02", Shift::day), activity, Duty(duty));
    // One change means that no copilot seat was filled as well, and that a roster naming no
    // helicopter adds no helicopter fields.
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(*changes.find(u"crew.commander"), Json(seat("cap"))) << "the captain slot comes first in slot order";
}

TEST(DutyStartOpen, EarlierOpenDutiesAndTheirMissions)
{
    DutyFixture f;
    f.duty("d-0501-day", act, "2024-05-01", "day");
    f.duty("d-0501-night", act, "2024-05-01", "night");
    f.duty("d-0502-day", act, "2024-05-02", "day");
    f.duty("d-0502-night", act, "2024-05-02", "night");
    f.duty("d-0430-done", act, "2024-04-30", "day", {{"finishedAt", "x"}});
    f.duty("d-0430-closed", act, "2024-04-30", "night", {{"closedAt", "x"}});
    f.duty("d-0430-extra", act, "2024-04-30", "day", {{"extraId", ""}});
    f.duty("d-0430-archived", act, "2024-04-30", "day", {{"archivedFrom", "y"}});
    // Belongs to another activity and must stay out of the lists below, although it is open and
    // earlier.
    f.duty("d-other", "a2", "2024-04-30", "day");
    f.duty("d-extra", act, "2024-05-03", "day", {{"extraId", "roster:a1:2024-05-03:x-1"}});

    EXPECT_EQ(idsOf(DutyStart::earlierOpen(f.store, f.dutyView("d-0502-day"))), (QStringList{"d-0501-day", "d-0501-night"}));
    // Dates run from newest to oldest, but within one date the day comes before the night.
    // Reversing the whole list by start time would therefore give a different order.
    EXPECT_EQ(idsOf(DutyStart::earlierOpen(f.store, f.dutyView("d-0502-night"))),
              (QStringList{"d-0502-day", "d-0501-day", "d-0501-night"}))
        << "the day shift of the same date lies before the night, never the reverse";
    // Two days with open duties lie before this one, yet an extra duty reports none of them.
    EXPECT_TRUE(DutyStart::earlierOpen(f.store, f.dutyView("d-extra")).isEmpty());

    // The fields are taken by value, so the kind can be added to the copy without touching the
    // caller's object.
    const auto mission = [&](const char* id, JsonObject fields) {
        fields["kind"] = "mission";
        f.put("chatMessage", id, fields);
    };
    // The duty that took the mission counts before the one it was addressed to: this one belongs
    // to d-0501-day in spite of its dutyId. The mission taken by d-x below is the reverse case and
    // drops out.
    mission("m-taken", {{"at", "2024-05-01T10:00:00Z"}, {"takenBy", JsonObject{{"dutyId", "d-0501-day"}}}, {"dutyId", "d-x"}});
    mission("m-own", {{"at", "2024-05-01T11:00:00Z"}, {"dutyId", "d-0501-day"}});
    mission("m-taken-elsewhere", {{"at", "2024-05-01T12:00:00Z"}, {"takenBy", JsonObject{{"dutyId", "d-x"}}}, {"dutyId", "d-0501-day"}});
    mission("m-closed", {{"at", "2024-05-01T13:00:00Z"}, {"dutyId", "d-0501-day"}, {"closedAt", "2024-05-01T14:00:00Z"}});
    mission("m-bad-close", {{"at", "2024-05-01T09:00:00Z"}, {"dutyId", "d-0501-day"}, {"closedAt", "later"}});
    mission("m-deleted", {{"dutyId", "d-0501-day"}, {"_deleted", true}});
    f.put("chatMessage", "t-text", {{"kind", "text"}, {"dutyId", "d-0501-day"}});

    QStringList missions;
    for (const ChatMessage& m : DutyStart::openMissionsOf(f.store, f.dutyView("d-0501-day"))) missions.append(m.id());
    // Sorted by their at times, 11:00, 10:00 and 09:00. The closed, the deleted and the plain text
    // message are left out.
    EXPECT_EQ(missions, (QStringList{"m-own", "m-taken", "m-bad-close"})) << "newest first; an unreadable close is open";
}

TEST(DutyStartPreferred, TheDutyWhoseRosterHoldsThePerson)
{
    DutyFixture f;
    f.duty(Ids::duty(act, "2024-05-02", "day"), act, "2024-05-02", "day");
    f.duty(Ids::duty("a2", "2024-05-02", "day"), "a2", "2024-05-02", "day");
    f.roster("a2", "2024-05-02", "day", {"u1"});
    f.roster(act, "2024-05-02", "day", {"u2"});
    const QList<Duty> duties = Lookups::duties(f.store);
    ASSERT_EQ(duties.size(), 2);
    EXPECT_EQ(DutyStart::preferred(f.store, "u1", duties)->activityId(), "a2");
    // Compared with the front of the list instead of a fixed id, so the test does not depend on
    // the order in which the lookup returns the two duties.
    EXPECT_EQ(DutyStart::preferred(f.store, "u3", duties)->id(), duties.front().id()) << "nobody's roster: the first";
    EXPECT_FALSE(DutyStart::preferred(f.store, "u1", {}));

    f.store.remove("roster", Ids::roster("a2", "2024-05-02", "day"));
    EXPECT_EQ(DutyStart::preferred(f.store, "u1", duties)->id(), duties.front().id()) << "a deleted roster holds nobody";
    // A roster leads to the plain id of the first duty with the same activity, date and shift,
    // without looking the duty up.
    EXPECT_EQ(DutyStart::dutyIdOf(Roster(*f.store.get(Ids::roster(act, "2024-05-02", "day")))),
              Ids::duty(act, "2024-05-02", "day"));
}
