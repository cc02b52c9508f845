// Who may write what through "/api/sync": authors and the rules of each record type.

#include "flight/flight_log.h"
#include "personnel/authority.h"
#include "personnel/paycheck.h"
#include "rules/read_filters.h"
#include "rules/write_rules.h"
#include "safety/poll.h"
#include "server_fixture.h"
#include "skills/training.h"
#include "store/schema.h"
#include "store/sync_exchange.h"
#include "sync_device.h"

namespace DevServer::Testing {
namespace WriteRightsTest {

using DevServerAuthors = ServerTest;

// The one refusal of an answer as "Record <index> (<id>): <reason>"; "" when none or more.
std::string refusalText(const Answer& answer)
{
    // A status other than 200 and a post with two refusals also give the empty text. Where a test
    // has to be sure that a patch was taken, it looks at the status or at the stored record as
    // well.
    const Json* refused = answer.json.if_contains("refused");
    if (answer.status != 200 || !refused || !refused->is_array() || refused->as_array().size() != 1) return {};
    const JsonObject& entry = refused->as_array()[0].as_object();
    // The index is the record's place in the post and not in the store. Tests that post a single
    // record therefore expect "Record 0".
    return "Record " + std::to_string(entry.at("index").as_int64()) + " (" + std::string(entry.at("id").as_string()) +
           "): " + std::string(entry.at("reason").as_string());
}

// Runs four forgeries through the same post: another author, another author beside the user's own
// field, no author, and an author who is no user. In each round the forged record is refused
// whole, and the honest record sent with it is stored.
TEST_F(DevServerAuthors, EveryFieldMustBeAuthoredByTheSignedInUser)
{
    const std::string anna = addUser("anna", "a fine password");
    const std::string bert = addUser("bert", "another password");
    const std::string token = signIn("anna", "a fine password");
    const std::string before = canonical(serverRecords(*server));
    // The forged fields are stamped by a clock with a device name of its own. It reads the
    // fixture's manual clock, so its times agree with those of the honest device.
    HlcClock clock2(QStringLiteral("anna000002"), [this] { return clock.nowMillis(); });
    struct Case {
        const char* name;
        std::optional<QString> author;
        // The forged field sits among the user's own fields of the same record.
        bool mixed;
    } cases[] = {
        {"another user", toQString(bert), false},
        {"another user, one field of several", toQString(bert), true},
        {"nobody", std::nullopt, false},
        {"an author that names no user", QStringLiteral("u-ghost"), true},
    };
    int round = 0;
    for (const Case& c : cases) {
        {
            // The honest note is taken out of the store before each round. Otherwise the copy
            // stored by the round before would satisfy the check that the rest of the post is
            // taken.
            auto db = server->database().lock();
            RecordStore::remove(db, "n-own");
        }
        // A device of its own per case: the same patch from the same device is answered as
        // applied already, and not applied again.
        Device device(*this, token, QStringLiteral("annacase%1").arg(++round));
        device.patch("note", "n-own", {{"text", "Anna's own"}});
        // The patch is built by hand because a device would author it as its own user. An author
        // of nullopt builds a field that names nobody.
        SyncRecord forged = PatchBuilder(clock2, c.author).patch("note", "n-forged", {{"text", "forged"}});
        if (c.mixed) {
            SyncRecord own = PatchBuilder(clock2, toQString(anna)).patch("note", "n-forged", {{"own", "Anna's"}});
            // Joins the two patches into one record with the fields "own" and "text". The refusal
            // names "text", so the user's own field neither hides the forged one nor gets stored
            // without it.
            own.mergeFrom(forged);
            forged = own;
        }
        // Put straight into the outbox, so the record travels in the same post as the honest note.
        // The refusal is expected at index 0 although the note was patched first.
        device.outbox.emplace(forged.id, forged);
        const Answer answer = device.sync();
        EXPECT_EQ(answer.status, 200) << c.name;
        EXPECT_EQ(refusalText(answer), "Record 0 (n-forged): field \"text\" is not authored by the signed-in user")
            << c.name;
        const auto stored = serverRecords(*server);
        EXPECT_FALSE(stored.contains(QStringLiteral("n-forged"))) << c.name;
        EXPECT_TRUE(stored.contains(QStringLiteral("n-own"))) << c.name << ": the rest of the post is taken";
    }
    Device device(*this, token, "anna000001");
    device.patch("note", "n-own", {{"text", "Anna's own"}});
    device.syncAll();
    const auto stored = serverRecords(*server);
    // Asserted before the next line, where at() would throw for a missing record.
    ASSERT_TRUE(stored.contains(QStringLiteral("n-own")));
    EXPECT_EQ(stored.at(QStringLiteral("n-own")).field(QStringLiteral("text"))->b, toQString(anna));
}

// Gives the write rule tests a fixed cast: three pilots, an office secretary, creators, technical
// crew and a technician, all made anew for each test. A test picks a writer by name and posts one
// record through postAs. The rule under test then shows in the refusal text and in what the server
// holds afterwards.
class DevServerWriteRules : public ServerTest {
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        addUser("pia", "pia's password", {}, {"pilot"});
        addUser("otto", "otto's password", {}, {"pilot"});
        addUser("olga", "olga's password", {}, {"secretary"});
        addUser("cora", "cora's password", {}, {"creator"});
        addUser("carl", "carl's password", {}, {"creator"});
        // Only ever changed, never signed in.
        addUser("dora", "dora's password", {}, {"pilot"});
        addUser("cleo", "cleo's password", {}, {"creator"});
        // A pilot who edits the roster and the bases, and is no people manager.
        addUser("bea", "bea's password", {}, {"pilot"});
        addUser("tina", "tina's password", {}, {"tcm"});
        addUser("teo", "teo's password", {}, {"technician"});
        {
            auto db = server->database().lock();
            // The load is dereferenced without a check, which works because addUser made the
            // account just above. The change goes straight to the store and does not pass the
            // write rules.
            StoredRecord teo = *RecordStore::load(db, "u-teo");
            // The release test rests on these values: the authorisation runs from 2024-01-01 to
            // 2024-12-31 under the code CA-7. A release on 2024-05-10 falls inside it and one on
            // 2025-02-01 outside.
            teo.fields["skill.ca"] = JsonText::parse(std::string_view(
                R"({"v":{"taken":"2024-01-01","expires":"2024-12-31","code":"CA-7"},"t":"00000lvmtqo00-00000-test"})"));
            RecordStore::save(db, teo, "test", startMillis);
        }
        {
            auto db = server->database().lock();
            StoredRecord bea = *RecordStore::load(db, "u-bea");
            // The extra right is written into the record itself. It makes bea the writer who
            // passes the roster, base and activity rules below while still failing the rules kept
            // for people managers.
            bea.fields["accessAdd"] = JsonText::parse(std::string_view(R"({"v":["fn.manageBases"],"t":"00000lvmtqo00-00000-test"})"));
            RecordStore::save(db, bea, "test", startMillis);
        }
        // Dora and Cleo are left out of this list, so a test that tried to post as one of them
        // would stop at tokens.at().
        for (const char* name : {"pia", "otto", "olga", "cora", "carl", "bea", "tina", "teo"})
            tokens[name] = signIn(name, std::string(name) + "'s password");
    }

    // Posts one record as that user, authored by that user unless another author is given.
    Answer postAs(const std::string& name, const QString& type, const QString& id, const FieldChanges& changes,
                  std::optional<QString> author = std::nullopt)
    {
        // The device name is the user's name filled up to ten characters: "pia" gives "pia0000001"
        // and "olga" gives "olga000000". One user thus has the same device name in each call.
        // Tests that need a second device for somebody make one under another name.
        Device device(*this, tokens.at(name), QString::fromStdString(name + "0000001").left(10));
        // The device's own author is kept unless the caller gives one. A forged author is sent
        // with the forger's token, so the session and the author of the fields disagree.
        if (author) device.author = author;
        device.patch(type, id, changes);
        return device.sync();
    }

    std::map<std::string, std::string> tokens;
};

// The same patch, refused for one user with nothing stored, taken from one entitled to it.
TEST_F(DevServerWriteRules, ForgedPatchesAreRefusedAndTheSamePatchesFromEntitledUsersPass)
{
    // A list field is replaced as a whole, so raising the roles means sending the full list with
    // "creator" added to "pilot".
    JsonArray raisedRoles{"pilot", "creator"};
    JsonArray managePeople{"fn.managePeople"};
    JsonArray wishes{"2024-05-03"};
    struct Case {
        const char* name;
        const char* forger;
        const char* entitled;
        QString type;
        QString id;
        FieldChanges changes;
        const char* reason;
        // Most rows leave this out, and the forger then writes under their own name. It applies to
        // the forger's post alone: the entitled user sends the same changes as their own author.
        std::optional<QString> forgedAuthor = std::nullopt;
    } cases[] = {
        {"another user deactivated", "pia", "olga", "user", "u-dora", {{"active", false}},
         "you may not switch this account on or off"},
        {"a creator deactivated by the office", "olga", "carl", "user", "u-cleo", {{"active", false}},
         "you may not switch this account on or off"},
        {"another person's details", "pia", "olga", "user", "u-dora", {{"phone", "+39 000"}},
         "you may not change another person's record"},
        {"another person's private details", "pia", "olga", "user", "u-dora",
         {{"taxCode", "DRODRA80A41F205X"}, {"address.city", "Lodi"}}, "you may not change another person's record"},
        {"another person's logbook", "pia", "otto", "logEntry", "logEntry:u-otto:k1",
         {{"userId", "u-otto"}, {"date", "2024-05-01"}, {"m.total", 90}},
         "only the person themself or a people manager may write a logbook"},
        {"a logbook entry moved to another person", "pia", "olga", "logEntry", "logEntry:u-pia:k2",
         {{"userId", "u-otto"}, {"date", "2024-05-01"}},
         "only the person themself or a people manager may write a logbook"},
        {"a forged author", "pia", "otto", "note", "note:1", {{"text", "Otto says"}},
         "field \"text\" is not authored by the signed-in user", QStringLiteral("u-otto")},
        {"another user's reading confirmation", "pia", "otto", "readingConfirm", "reading:u-otto:2024-05-01:x1",
         {{"excerptId", "x1"}, {"date", "2024-05-01"}}, "only the person themself may write their reading confirmations"},
        {"another user's position", "pia", "otto", "liveLocation", "liveLocation:u-otto",
         {{"sharing", true}, {"lat", 46.1}, {"lon", 11.1}}, "only the person themself may write their position"},
        {"the roster edited", "pia", "olga", "roster", "roster:a1:2024-05-01:day", {{"p.u-pia", true}},
         "only people who may edit the roster may change it"},
        {"a company setting", "pia", "olga", "settings", "settings", {{"dayStartHour", 6}},
         "only the office may change \"dayStartHour\""},
        {"another person's signature", "pia", "otto", "form", "form:1",
         {{"sig.commander", JsonObject{{"userId", "u-otto"}, {"at", "2024-05-01T08:00:00.000Z"}}}},
         "you may not sign or unsign \"sig.commander\" for another person"},
        {"an alpine rescue report written by another crew member", "pia", "cora", "form",
         "form:alpine_report:duty:a1:2024-05-01:day", {{"f.report", "Two hoists at the glacier"}},
         "only the alpine rescuer of the duty may write the alpine rescue report"},
        {"a tasking sent", "pia", "olga", "tasking", "tasking:1", {{"helicopterId", "h-1"}},
         "you may not send taskings"},
        {"a chat message in another's name", "pia", "otto", "chatMessage", "chatMessage:1",
         {{"chatId", "dm:u-otto|u-pia"}, {"kind", "text"}, {"from", "u-otto"}, {"text", "Otto says"}},
         "\"from\" must name the signed-in user"},
        {"the company chat written by a pilot", "pia", "olga", "chatMessage", "chatMessage:2",
         {{"chatId", "company:brenvalda"}, {"kind", "text"}, {"text", "To all"}}, "you may not write in this chat"},
        {"feedback in another's name", "pia", "otto", "feedback", "feedback:1",
         {{"authorId", "u-otto"}, {"title", "Map is slow"}, {"status", "sent"}}, "\"authorId\" must name the signed-in user"},
        {"feedback moved on by its author", "pia", "cora", "feedback", "feedback:1", {{"status", "done"}},
         "only creators may change \"status\""},
        {"a poll made by a pilot", "pia", "olga", "poll", "poll:p0", {{"question", "Lunch?"}},
         "only people managers may change polls"},
        {"a vote in another's name", "pia", "otto", "pollVote", "pollVote:poll:none|u-otto",
         {{"pollId", "poll:none"}, {"userId", "u-otto"}, {"seenAt", "2024-05-01T08:00:00.000Z"}},
         "only the person themself may write their votes"},
        {"a notification in another's name", "pia", "olga", "notification", "notification:1",
         {{"userId", "u-otto"}, {"title", "Roster changed"}, {"by", "u-olga"}}, "\"by\" must name the signed-in user"},
        // What the roster board writes, taken from whoever edits the roster.
        {"a team roster edited", "pia", "bea", "teamRoster", "teamRoster:crew:t1:2024-05-01", {{"p.u-pia", true}},
         "only people who may edit the roster may change it"},
        {"a shift edited by a base manager", "pia", "bea", "roster", "roster:a1:2024-05-02:day", {{"p.u-otto", true}},
         "only people who may edit the roster may change it"},
        {"a roster event", "pia", "bea", "rosterEvent", "rosterEvent:meeting:2024-05-01",
         {{"kind", "meeting"}, {"date", "2024-05-01"}}, "only people who may edit the roster may change it"},
        {"a roster label", "pia", "bea", "rosterLabel", "rosterLabel:rosterEvent:meeting:2024-05-01",
         {{"text", "Briefing"}}, "only people who may edit the roster may change it"},
        {"a day state", "pia", "bea", "dayStatus", "dayStatus:2024-05-01", {{"date", "2024-05-01"}, {"s.u-otto", "off"}},
         "only people who may edit the roster may change day states"},
        {"a roster notice to another person", "pia", "bea", "notification", "notification:r1",
         {{"userId", "u-otto"}, {"kind", "roster"}, {"title", "Your roster changed on 01/05"}},
         "only people who may edit the roster may tell others of roster changes"},
        {"another person's roster wish", "pia", "bea", "user", "u-dora", {{"pref.mustOff", wishes}},
         "only the person themself or those who edit the roster may change roster wishes"},
        {"another person's details by a base manager", "bea", "olga", "user", "u-dora", {{"phone", "+39 222"}},
         "you may not change another person's record"},
        {"a form's template changed by the office", "olga", "carl", "formTemplate", "formTemplate:loadsheet",
         {{"hidden", JsonArray{"pic_sig"}}}, "only administrators may change the forms' templates"},
        {"a defect reported by a pilot", "pia", "tina", "defect", "defect:1",
         {{"machineId", "h-1"}, {"description", "Landing light out"}, {"status", "open"}},
         "only technicians, technical crew and administrators may report defects"},
        {"a defect deferred by technical crew", "tina", "teo", "defect", "defect:2",
         {{"machineId", "h-1"}, {"melItemId", "melItem:1"}, {"deferredOn", "2024-05-01"}},
         "only technicians and administrators may compare defects with the MEL"},
        {"a MEL item edited by technical crew", "tina", "teo", "melItem", "melItem:1",
         {{"title", "Cabin heater"}, {"category", "B"}}, "only technicians and administrators may change the MEL"},
        {"a daily check confirmed by a pilot", "pia", "teo", "dailyCheck", "dailyCheck:h-1:2024-05-01",
         {{"helicopterId", "h-1"}, {"date", "2024-05-01"}, {"done", true}, {"doneBy", "u-teo"}},
         "only technicians may confirm daily checks"},
        {"an expiry added by a pilot", "pia", "teo", "mxItem", "mxItem:1",
         {{"kind", "expiry"}, {"helicopterId", "h-1"}, {"title", "Fire bottle"}},
         "only technicians and the office may change maintenance data"},
        {"a part ordered by technical crew", "tina", "olga", "mxPart", "mxPart:1", {{"name", "Filter"}, {"status", "ordered"}},
         "only technicians and the office may change maintenance data"},
        {"airframe hours by a pilot", "pia", "teo", "mxHours", "mxHours:h-1", {{"hours", 1250.5}, {"date", "2024-05-01"}},
         "only technicians and the office may change maintenance data"},
        {"a maintenance place by a technician", "teo", "olga", "mxSite", "mxSite:1", {{"name", "Hangar 2"}, {"level", "major"}},
         "only the office may change maintenance places"},
        {"the expiry thresholds by a technician", "teo", "olga", "settings", "settings",
         {{"mxWarn", JsonObject{{"inspection", JsonObject{{"daysSoon", 20}}}}}}, "only the office may change \"mxWarn\""},
        {"an equipment type", "teo", "cora", "gearType", "gearType:1", {{"name", "Extinguishers"}},
         "you may not edit equipment"},
        {"an equipment item", "pia", "cora", "gear", "gear:1", {{"typeId", "gearType:1"}, {"f.no", 1}},
         "you may not edit equipment"},
        // Recorded flights: made in one's own name, changed by their recorder or a people manager.
        {"a recorded flight in another's name", "pia", "otto", "flightLog", "flightLog:f1",
         {{"recordedBy", "u-otto"}, {"helicopterId", "h-1"}, {"startedAt", "2024-05-01T08:00:00.000Z"}},
         "\"recordedBy\" must name the signed-in user"},
        {"another's recorded flight changed", "pia", "olga", "flightLog", "flightLog:f1", {{"t.takeoff", "2024-05-01T08:05:00.000Z"}},
         "only its recorder or a people manager may change a recorded flight"},
        // Line flights and terminals.
        {"a line flight planned by a pilot", "pia", "olga", "lineFlight", "lineFlight:plan-2024-05-02-0930",
         {{"departAt", "2024-05-02T07:30:00.000Z"}, {"status", "open"}, {"maxPax", 6}},
         "only those who plan the line may change line flights"},
        {"a cancellation marked handled in another's name", "olga", "cora", "lineFlight", "lineFlight:plan-2024-05-02-0930",
         {{"decisionHandled.0", JsonObject{{"decision", "cancelled"}, {"by", "u-cora"}, {"at", "2024-05-01T08:00:00.000Z"}}}},
         "\"decisionHandled.0\" must name the signed-in user"},
        {"a terminal set up by a pilot", "pia", "bea", "terminal", "terminal:1", {{"name", "Pralto desk"}, {"order", 99}},
         "only those who manage the bases may change terminals"},
        {"another user's chat marks", "pia", "otto", "chatRead", "chatRead:u-otto",
         {{"c.company:brenvalda", "2024-05-01T08:00:00.000Z"}}, "only the person themself may write their chat marks"},
        {"the fallback steps changed by a pilot", "pia", "olga", "ocFallback", "ocFallback:checklist", {{"draft", false}},
         "only people managers may change the fallback steps"},
        {"a fallback run by a pilot", "pia", "olga", "ocFallback", "ocFallback:run:r1",
         {{"baseId", "b-1"}, {"startedBy", "u-olga"}, {"startedAt", "2024-05-01T08:00:00.000Z"}},
         "only the operation centre may run the phone fallback"},
        {"a company frequency entered by a pilot", "pia", "olga", "frequency", "frequency:f1",
         {{"name", "Company VHF"}, {"mhz", "122.825"}, {"order", 0}}, "only people managers may change the company frequencies"},
        // Last, as they raise their targets.
        {"own rights raised", "pia", "olga", "user", "u-pia", {{"accessAdd", managePeople}},
         "only people managers may change rights"},
        {"the office makes a creator", "olga", "cora", "user", "u-otto", {{"roles", raisedRoles}},
         "you may not give or take the role \"Creator\""},
        {"own roles raised", "pia", "cora", "user", "u-pia", {{"roles", raisedRoles}},
         "you may not give or take the role \"Creator\""},
    };
    // The rows run in order on one server, and some build on earlier ones. The recorded flight
    // flightLog:f1 is made by Otto in one row and is then the flight that Pia may not change and
    // Olga may. The same holds for the line flight whose cancellation is marked handled.
    for (const Case& c : cases) {
        // The whole store is compared in its canonical text before and after the refusal, so a
        // stray change to a different record would show up too.
        const std::string before = canonical(serverRecords(*server));
        const Answer refused = postAs(c.forger, c.type, c.id, c.changes, c.forgedAuthor);
        EXPECT_EQ(refusalText(refused), "Record 0 (" + c.id.toStdString() + "): " + c.reason) << c.name;
        EXPECT_EQ(canonical(serverRecords(*server)), before) << c.name << ": nothing is stored";

        // Moves the time on, so that the entitled user's patch is later than the refused one.
        clock.advance(1000);
        const Answer taken = postAs(c.entitled, c.type, c.id, c.changes);
        EXPECT_EQ(taken.status, 200) << c.name << ": " << taken.body;
        const auto stored = serverRecords(*server);
        // The loop below reads the record with at() and follows the field pointer, so a missing
        // record has to end the test here.
        ASSERT_TRUE(stored.contains(c.id)) << c.name;
        // Compares each field that was sent with the stored one. A patch that was answered with
        // 200 but taken in part would fail at the field that is missing.
        for (const auto& change : c.changes)
            EXPECT_EQ(stored.at(c.id).field(change.first)->v, change.second) << c.name << " " << change.first.toStdString();
        clock.advance(1000);
    }
}

// The Duty tab's test gesture marks other people's signatures on their behalf: only a creator
// may, only on a duty whose people are all sample data, and a plain signature is untouched.
TEST_F(DevServerWriteRules, TestSignaturesForOthersComeOnlyFromACreatorOnASampleDuty)
{
    {
        // Marks Pia and Otto as sample people and leaves Dora real. The day duty below then has a
        // crew of sample people, and the night duty is mixed.
        auto db = server->database().lock();
        for (const char* id : {"u-pia", "u-otto"}) {
            StoredRecord user = *RecordStore::load(db, id);
            user.fields["sample"] = JsonText::parse(std::string_view(R"({"v":true,"t":"00000lvmtqo00-00000-test"})"));
            RecordStore::save(db, user, "test", startMillis);
        }
    }
    const JsonObject pia{{"userId", "u-pia"}};
    const JsonObject otto{{"userId", "u-otto"}};
    const JsonObject dora{{"userId", "u-dora"}};
    ASSERT_EQ(postAs("pia", "duty", "duty:a1:2024-05-01:day", {{"crew.commander", pia}, {"crew.copilot", otto}}).status, 200);
    ASSERT_EQ(postAs("pia", "duty", "duty:a1:2024-05-01:night", {{"crew.commander", pia}, {"crew.copilot", dora}}).status, 200);
    // Builds a signature that says whom it stands for, who really set it and that it is a test. A
    // plain signature, as Otto gives at the end, has neither of the last two.
    auto testMark = [](const char* signer, const char* by) {
        return JsonObject{{"userId", signer}, {"at", "2024-05-01T08:00:00.000Z"}, {"onBehalfBy", by}, {"test", true}};
    };
    struct Case {
        const char* name;
        const char* writer;
        QString form;
        QString duty;
        JsonObject mark;
        const char* reason; // empty: taken
    } cases[] = {
        {"a pilot on the sample duty", "pia", "form:t1", "duty:a1:2024-05-01:day", testMark("u-otto", "u-pia"),
         "only a creator may sign \"sig.copilot\" for testing, and only on a duty of sample people"},
        {"a creator on a duty with a real person", "cora", "form:t2", "duty:a1:2024-05-01:night", testMark("u-dora", "u-cora"),
         "only a creator may sign \"sig.copilot\" for testing, and only on a duty of sample people"},
        {"a creator naming another as the one who signed", "cora", "form:t3", "duty:a1:2024-05-01:day", testMark("u-otto", "u-carl"),
         "only a creator may sign \"sig.copilot\" for testing, and only on a duty of sample people"},
        {"a creator on the sample duty", "cora", "form:t4", "duty:a1:2024-05-01:day", testMark("u-otto", "u-cora"), ""},
    };
    for (const Case& c : cases) {
        clock.advance(1000);
        const Answer answer = postAs(c.writer, "form", c.form, {{"dutyId", toJson(c.duty)}, {"sig.copilot", c.mark}});
        // Tests the first character: an empty reason stands for a patch that has to be taken. The
        // tables further down use the same sign.
        if (*c.reason) {
            EXPECT_EQ(refusalText(answer), "Record 0 (" + c.form.toStdString() + "): " + c.reason) << c.name;
            // Each row writes to a form of its own, so the absence of the form proves that this
            // patch was refused whole, including its "dutyId".
            EXPECT_FALSE(serverRecords(*server).contains(c.form)) << c.name;
        } else {
            EXPECT_EQ(refusalText(answer), "") << c.name;
            EXPECT_EQ(serverRecords(*server).at(c.form).field(QStringLiteral("sig.copilot"))->v, Json(c.mark)) << c.name;
        }
    }
    // The signer replaces the test mark with their own signature.
    clock.advance(1000);
    // The replacement carries Otto's id alone and comes from Otto. It passes on the form that the
    // creator had marked, so a test mark does not block the real signature.
    EXPECT_EQ(refusalText(postAs("otto", "form", "form:t4", {{"sig.copilot", otto}})), "");
}

// Walks through the conditions of a signature one by one: the writer's role, the name in
// "signedBy", the date within the authorisation and the matching staff code. Four patches each
// break one of them, and the fifth keeps them all and is stored.
TEST_F(DevServerWriteRules, AReleaseIsSignedOnlyInOnesOwnNameWithAnAuthorisationValidOnItsDate)
{
    // The fields signing writes.
    const auto release = [](const char* date, const char* signer, const char* code = "CA-7") {
        return FieldChanges{{"_deleted", false}, {"helicopterId", "h-1"}, {"date", date}, {"time", "07:05"}, {"signedBy", signer},
                            {"signedByName", "T. Teo"}, {"caCode", code}, {"defects", JsonArray{}}};
    };
    struct Case {
        const char* name;
        const char* writer;
        QString id;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"by technical crew", "tina", "mxRelease:h-1:2024-05-11", release("2024-05-11", "u-tina"),
         "only technicians may sign or withdraw a release"},
        {"in another's name", "teo", "mxRelease:h-1:2024-05-10", release("2024-05-10", "u-tina"),
         "\"signedBy\" must name the signed-in user"},
        {"after the authorisation expired", "teo", "mxRelease:h-1:2025-02-01", release("2025-02-01", "u-teo"),
         "No certifying staff authorisation valid on 01/02/2025: the release cannot be signed."},
        {"with another person's code", "teo", "mxRelease:h-1:2024-05-10", release("2024-05-10", "u-teo", "CA-1"),
         "\"caCode\" must be the signer's certifying staff code"},
    };
    // Two of the refused rows use the id that is signed successfully afterwards. The check that
    // nothing is stored under it shows that the later record owes nothing to a refused patch.
    for (const Case& c : cases) {
        const Answer refused = postAs(c.writer, "mxRelease", c.id, c.changes);
        // The expiry message writes 2025-02-01 as 01/02/2025, with the day first.
        EXPECT_EQ(refusalText(refused), "Record 0 (" + c.id.toStdString() + "): " + c.reason) << c.name;
        EXPECT_FALSE(serverRecords(*server).contains(c.id)) << c.name;
        clock.advance(1000);
    }
    const Answer taken = postAs("teo", "mxRelease", "mxRelease:h-1:2024-05-10", release("2024-05-10", "u-teo"));
    EXPECT_EQ(taken.status, 200) << taken.body;
    EXPECT_TRUE(serverRecords(*server).contains(QStringLiteral("mxRelease:h-1:2024-05-10")));
    // Once signed, the signature is what holds the snapshot together.
    clock.advance(1000);
    // This patch changes "defects" and "date" without a new signature. Teo signed the release
    // himself and is still refused, so the rule looks at the kind of change and not just at the
    // writer.
    EXPECT_EQ(refusalText(postAs("teo", "mxRelease", "mxRelease:h-1:2024-05-10", {{"defects", JsonArray{}}, {"date", "2024-05-09"}})),
              "Record 0 (mxRelease:h-1:2024-05-10): a release changes only by a new signature or its withdrawal");
}

// One post carries three records: Pia's own profile, her note, and the switching off of Otto's
// account. The server answers 200, lists one refusal and keeps the other two.
TEST_F(DevServerWriteRules, OneRefusedRecordLeavesTheRestOfThePostAndPeopleKeepTheirOwnFields)
{
    // A pilot's own profile passes; a forged change of another account in the same post does not.
    Device pia(*this, tokens.at("pia"), "pia0000001");
    pia.patch("user", "u-pia", {{"phone", "+39 111"}, {"weight", 82}});
    pia.patch("note", "note:pia", {{"text", "own note"}});
    pia.patch("user", "u-otto", {{"active", false}});
    const Answer answer = pia.sync();
    ASSERT_EQ(answer.status, 200) << answer.body;
    // The count is read from the answer itself, as refusalText gives the reason but not the bare
    // number. The next line makes sure that the refused entry is Otto's account.
    EXPECT_EQ(answer.json.at("refused").as_array().size(), 1u);
    EXPECT_EQ(answer.json.at("refused").as_array()[0].at("id").as_string(), "u-otto");
    const auto stored = serverRecords(*server);
    EXPECT_EQ(stored.at(QStringLiteral("u-pia")).str("phone"), "+39 111");
    EXPECT_TRUE(stored.contains(QStringLiteral("note:pia")));
    // The account does exist, as SetUp made it. The check relies on serverRecords leaving it out
    // as long as no posted change of it was taken.
    EXPECT_FALSE(stored.contains(QStringLiteral("u-otto"))) << "Otto's account is left as it was";
    // Otto was never signed out.
    EXPECT_EQ(post("/api/sync", std::string(R"({"seq":0})"), tokens.at("otto")).status, 200);
}

// The counterpart to the refusals above: wishes for a day off and a roster notice are open to
// anyone as long as they concern the writer. Pia does not edit the roster, and both records carry
// her own id.
TEST_F(DevServerWriteRules, AnyoneKeepsTheirOwnRosterWishesAndRosterNotices)
{
    Device pia(*this, tokens.at("pia"), "pia0000001");
    pia.patch("user", "u-pia", {{"pref.preferOff", JsonArray{"2024-05-04"}}});
    pia.patch("notification", "notification:own", {{"userId", "u-pia"}, {"kind", "roster"}, {"title", "Reminder"}});
    const Answer answer = pia.sync();
    ASSERT_EQ(answer.status, 200) << answer.body;
    // The answer may leave out "refused" or hold an empty list, and both mean that nothing was
    // refused. at() is reached only when the key is there.
    EXPECT_FALSE(answer.json.contains("refused") && !answer.json.at("refused").as_array().empty()) << answer.body;
    const auto stored = serverRecords(*server);
    EXPECT_EQ(stored.at(QStringLiteral("u-pia")).strings(QStringLiteral("pref.preferOff")), QStringList{"2024-05-04"});
    EXPECT_TRUE(stored.contains(QStringLiteral("notification:own")));
}

// A mission sent by the office to one crew: another crew member's forged changes are refused
// and change nothing; its sender changes the sheet and the recipient closes it.
TEST_F(DevServerWriteRules, AMissionIsChangedOnlyByThoseItsRightsAdmit)
{
    const QString id = QStringLiteral("chatMessage:m1");
    // The mission's sheet names base b-1, so the base is stored before the mission is sent.
    ASSERT_EQ(refusalText(postAs("olga", "base", "b-1", {{"name", "Bari"}})), "");
    clock.advance(1000);
    const JsonObject sheet{{"baseId", "b-1"}, {"type", "Cardiac"}};
    Answer sent = postAs("olga", "chatMessage", id,
                         {{"chatId", "company:brenvalda"}, {"kind", "mission"}, {"from", "u-olga"},
                          {"at", "2024-05-01T08:00:00.000Z"}, {"mission", sheet}, {"recipients", JsonArray{"u-otto"}}});
    // The status is asserted before the refusal text, since an answer with another status would
    // also give an empty text.
    ASSERT_EQ(sent.status, 200) << sent.body;
    ASSERT_EQ(refusalText(sent), "");
    clock.advance(1000);
    const JsonObject forgedSheet{{"baseId", "b-1"}, {"type", "Other"}};
    struct Case {
        const char* name;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"the sheet rewritten", {{"mission", forgedSheet}}, "you may not change this mission"},
        {"closed by one it was not sent to", {{"closedAt", "2024-05-01T09:00:00.000Z"}}, "you may not close this mission"},
        {"taken for another", {{"takenBy", JsonObject{{"userId", "u-otto"}}}}, "you may not take this mission"},
        {"read for another", {{"read.u-otto", "2024-05-01T09:00:00.000Z"}}, "you may mark a mission read only for yourself"},
        {"its text changed", {{"text", "forged"}}, "only its sender may change this message"},
    };
    for (const Case& c : cases) {
        // Taken anew in each round, so every forged patch is measured against the store as it was
        // just before that patch.
        const std::string before = canonical(serverRecords(*server));
        EXPECT_EQ(refusalText(postAs("pia", "chatMessage", id, c.changes)), "Record 0 (" + id.toStdString() + "): " + c.reason)
            << c.name;
        EXPECT_EQ(canonical(serverRecords(*server)), before) << c.name << ": nothing is stored";
        clock.advance(1000);
    }
    // Olga sent the mission and may rewrite its sheet. This is the same change that was refused to
    // Pia in the first row.
    EXPECT_EQ(refusalText(postAs("olga", "chatMessage", id, {{"mission", forgedSheet}})), "");
    clock.advance(1000);
    EXPECT_EQ(refusalText(postAs("otto", "chatMessage", id, {{"closedAt", "2024-05-01T09:00:00.000Z"}})), "")
        << "a recipient closes a mission nobody took";
    // Read after both accepted patches: the sheet is the sender's new one and the closing time is
    // the recipient's.
    const auto stored = serverRecords(*server);
    EXPECT_EQ(stored.at(id).field(QStringLiteral("mission"))->v, Json(forgedSheet));
    EXPECT_TRUE(stored.at(id).has(QStringLiteral("closedAt")));
}

// A secret poll: each voter's device holds only its own vote, everybody gets the counts and
// only people managers the names of the voters.
TEST_F(DevServerWriteRules, SecretVotesStayOnTheServerAndOnlyTheCountsArePublished)
{
    const QString poll = QStringLiteral("poll:p1");
    // The poll is posted with a question and options and nothing that says how it is to be
    // counted. The test expects such a poll to be secret.
    const JsonArray options{JsonObject{{"id", "a"}, {"text", "Yes"}}, JsonObject{{"id", "b"}, {"text", "No"}}};
    ASSERT_EQ(refusalText(postAs("olga", "poll", poll, {{"question", "New roster?"}, {"options", options}})), "");
    clock.advance(1000);
    const auto vote = [&](const char* name, const char* userId, JsonArray choices) {
        // The id is made from the poll and the voter, so a second vote of the same person lands on
        // the same record and replaces the first. Cora's empty choice below uses this to take her
        // vote back.
        const QString id = PollVote::idFor(poll, QString::fromLatin1(userId));
        return refusalText(postAs(name, "pollVote", id, {{"pollId", toJson(poll)}, {"userId", userId}, {"choices", choices}}));
    };
    EXPECT_EQ(vote("pia", "u-pia", {"a"}), "");
    clock.advance(1000);
    EXPECT_EQ(vote("otto", "u-otto", {"b"}), "");
    clock.advance(1000);
    EXPECT_EQ(vote("cora", "u-cora", {"a"}), "");
    clock.advance(1000);
    EXPECT_EQ(vote("cora", "u-cora", {}), "") << "a vote taken back";
    clock.advance(1000);
    // Olga made the poll and may change it, yet a tally sent by her is refused. The counts below
    // therefore come from the votes alone.
    EXPECT_EQ(refusalText(postAs("olga", "poll", poll, {{"tally", JsonObject{{"a", 9}}}})),
              "Record 0 (poll:p1): only the server counts \"tally\"");
    clock.advance(1000);

    // A device that starts with no records, under another name than the one postAs gives to Otto.
    // What it holds after syncing is what the server is willing to send him.
    Device ottoAgain(*this, tokens.at("otto"), "otto000009");
    ottoAgain.syncAll();
    ASSERT_TRUE(ottoAgain.records.contains(poll));
    const Poll counted(ottoAgain.records.at(poll));
    // Option a was chosen by Pia and Cora and then given up by Cora, so it stands at 1 and not at
    // 2. Otto's vote gives b its 1.
    EXPECT_EQ(counted.tally(), (QList<std::pair<QString, qint64>>{{"a", 1}, {"b", 1}}));
    // Three people voted, and the one whose choices are now empty no longer counts.
    EXPECT_EQ(counted.voterCount(), 2);
    EXPECT_TRUE(counted.voters().isEmpty()) << "a secret poll names no voters";
    EXPECT_TRUE(ottoAgain.records.contains(PollVote::idFor(poll, "u-otto")));
    EXPECT_FALSE(ottoAgain.records.contains(PollVote::idFor(poll, "u-pia"))) << "another's secret vote never arrives";

    // The same synchronisation for a people manager. The poll record is the same on the server, so
    // the difference between the two devices comes from what each reader may read.
    Device olga(*this, tokens.at("olga"), "olga000009");
    olga.syncAll();
    EXPECT_TRUE(olga.records.contains(PollVote::idFor(poll, "u-pia"))) << "people managers may see the voters";
    EXPECT_EQ(Poll(olga.records.at(poll)).voters(), (QList<std::pair<QString, QStringList>>{{"a", {"u-pia"}}, {"b", {"u-otto"}}}))
        << "and the poll names them, the vote taken back left out";

    // A record of another type posted over the poll's id puts the device's copy back to the
    // poll as this reader may read it, without the names.
    const Answer over = postAs("pia", "note", poll, {{"text", "mine"}});
    ASSERT_EQ(over.status, 200) << over.body;
    const JsonArray& reset = over.json.at("reset").as_array();
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(reset[0].at("type").as_string(), "poll");
    // The reset goes to Pia and passes the same reading rule as an ordinary synchronisation: the
    // number of voters is in it and their names are not.
    EXPECT_TRUE(reset[0].at("f").as_object().contains("voterCount"));
    EXPECT_FALSE(reset[0].at("f").as_object().contains("voters"));
}

// A medical sheet reaches and is written by the medical crew of its duty and the office only.
TEST_F(DevServerWriteRules, AMedicalSheetReachesOnlyThoseEntitled)
{
    // The common cast has no nurse, so one is added here. The token goes into the same map, so
    // postAs works for her as for the others.
    addUser("nina", "nina's password", {}, {"nurse"});
    tokens["nina"] = signIn("nina", "nina's password");
    ASSERT_EQ(refusalText(postAs("bea", "duty", "d-1", {{"date", "2024-05-01"}, {"crew.nurse", JsonObject{{"userId", "u-nina"}}},
                                                        {"crew.commander", JsonObject{{"userId", "u-pia"}}}})),
              "");
    clock.advance(1000);
    const QString sheet = QStringLiteral("medical:chatMessage:m1:1");
    // The creation time is taken from the manual clock and written as UTC text, so it agrees with
    // the server's own idea of now. One set of fields is used for the refused and for the accepted
    // post.
    const FieldChanges fields{{"dutyId", "d-1"}, {"createdAt", toJson(FlightTime::isoUtc(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC)))},
                              {"diagnosis", "Fracture"}};
    EXPECT_EQ(refusalText(postAs("pia", "medicalSheet", sheet, fields)),
              "Record 0 (" + sheet.toStdString() + "): only the medical crew of the duty and the office may write this medical sheet");
    clock.advance(1000);
    ASSERT_EQ(refusalText(postAs("nina", "medicalSheet", sheet, fields)), "");
    clock.advance(1000);

    Device piaSecond(*this, tokens.at("pia"), "pia0000009");
    piaSecond.syncAll();
    // The duty arrives, so the device did synchronise. Without this line the missing sheet could
    // also mean that nothing was received.
    EXPECT_TRUE(piaSecond.records.contains(QStringLiteral("d-1")));
    EXPECT_FALSE(piaSecond.records.contains(sheet)) << "the commander's second device never receives the sheet";
    Device olga(*this, tokens.at("olga"), "olga000009");
    olga.syncAll();
    EXPECT_TRUE(olga.records.contains(sheet));
}

// The hook through which records of a restricted audience are served only to those entitled.
TEST(DevServerReadFilters, ARecordOfAFilteredTypeIsServedOnlyToThoseTheFilterAdmits)
{
    ManualClock clock{ServerTest::startMillis};
    Database database(":memory:");
    CommsChannel comms(clock);
    ReadFilters filters;
    // The sheet is admitted for the person it names and for people managers. The reader is checked
    // before it is used, as the request may come without one.
    filters.addAudience(QStringLiteral("sheet"), {.keys = {QStringLiteral("personId")}}, [](const ReadRequest& r) {
        return r.record.str("personId") == r.readerId || (r.reader && r.reader->canManagePeople());
    });
    // The filters are handed over after the audience was added, together with the standard write
    // rules. The readers below send no records, so only the reading side is used.
    SyncExchange exchange(database, clock, comms, SyncLimits{100, 100, 60'000, 1u << 20}, WriteRules::standard(), filters);
    {
        auto db = database.lock();
        // The tables have to exist before the first record is saved into the new database.
        createSchema(db);
        auto field = [](const char* value) {
            JsonObject f;
            f["v"] = value;
            f["t"] = "00000lvmtqo00-00000-test";
            return f;
        };
        // Takes the next sequence number for each record. With five saves in a new database the
        // last one is 5, which is the cursor that the readers are expected to get.
        auto save = [&](const char* id, const char* type, JsonObject fields) {
            RecordStore::save(db, StoredRecord{id, type, RecordStore::takeSeq(db), std::move(fields)}, "test",
                              ServerTest::startMillis);
        };
        JsonObject office;
        office["roles"] = JsonText::parse(std::string_view(R"({"v":["secretary"],"t":"00000lvmtqo00-00000-test"})"));
        save("u-office", "user", office);
        save("u-anna", "user", {{"username", field("anna")}});
        save("u-bert", "user", {{"username", field("bert")}});
        save("sheet:anna", "sheet", {{"personId", field("u-anna")}});
        save("note:1", "note", {{"text", field("for all")}});
    }
    // Runs one synchronisation from the start for a reader and gathers the ids that were served. A
    // set is enough, as the order of the records does not matter here.
    auto servedTo = [&](const char* userId) {
        JsonObject request;
        request["seq"] = 0;
        const JsonObject answer = exchange.run(request, Caller{userId, "s", false});
        std::set<std::string> ids;
        for (const Json& record : answer.at("records").as_array()) ids.insert(std::string(record.at("id").as_string()));
        // Bert gets four records and still the sequence number 5. If the cursor stopped at the
        // last record he may read, he would ask for the one left out again and again.
        EXPECT_EQ(answer.at("seq").as_int64(), 5) << "a record left out still moves the cursor";
        return ids;
    };
    const std::set<std::string> all{"u-office", "u-anna", "u-bert", "sheet:anna", "note:1"};
    std::set<std::string> withoutSheet = all;
    withoutSheet.erase("sheet:anna");
    // Anna reads the sheet because it names her, the office because its role manages people, and
    // Bert fails both conditions.
    EXPECT_EQ(servedTo("u-anna"), all);
    EXPECT_EQ(servedTo("u-office"), all);
    EXPECT_EQ(servedTo("u-bert"), withoutSheet);
}

// The booking service's counters never come from a device, and a flight it has sold seats on
// is cancelled, not removed, whatever the device's own counters say.
TEST_F(DevServerWriteRules, BookingCountersStayTheServersAndABookedFlightIsNotRemoved)
{
    // Sending 0 is refused as well. The rule is about the field and not about its value, so a
    // device cannot reset the counters either.
    EXPECT_EQ(refusalText(postAs("olga", "lineFlight", "lineFlight:x", {{"bookedAdults", 0}})),
              "Record 0 (lineFlight:x): only the booking service may change \"bookedAdults\"");
    EXPECT_EQ(refusalText(postAs("pia", "lineFlight", "lineFlight:x", {{"cargo", JsonArray{}}})),
              "Record 0 (lineFlight:x): only the check-in desk may change \"cargo\"");
    // The two refused patches above left no flight behind, and this one makes it. The status is
    // asserted because the block below loads the record without a check.
    ASSERT_EQ(postAs("olga", "lineFlight", "lineFlight:x", {{"departAt", "2024-05-02T07:30:00.000Z"}}).status, 200);
    {
        auto db = server->database().lock();
        // The counter is written straight to the store, because a post from a user may not touch
        // it. One infant is enough to make the flight a booked one.
        StoredRecord flight = *RecordStore::load(db, "lineFlight:x");
        flight.fields["bookedInfants"] = JsonText::parse(std::string_view(R"({"v":1,"t":"00000lvmtqo00-00000-test"})"));
        RecordStore::save(db, flight, "test", startMillis);
    }
    clock.advance(1000);
    EXPECT_EQ(refusalText(postAs("olga", "lineFlight", "lineFlight:x", {{"_deleted", true}})),
              "Record 0 (lineFlight:x): a line flight with bookings cannot be removed: cancel it instead");
    clock.advance(1000);
    // The cancelling patch changes the status on the same flight and is taken, so the bookings
    // stand in the way of the removal alone.
    EXPECT_EQ(refusalText(postAs("olga", "lineFlight", "lineFlight:x", {{"status", "cancelled"}})), "");
}

// A patient summary is kept by the crew of its duty and the office; others are refused.
TEST_F(DevServerWriteRules, APatientIsWrittenByItsDutysCrewAndTheOffice)
{
    ASSERT_EQ(refusalText(postAs("bea", "duty", "d-7", {{"date", "2024-05-01"}, {"crew.commander", JsonObject{{"userId", "u-pia"}}}})),
              "");
    clock.advance(1000);
    const QString patient = QStringLiteral("medsum:d-7:1");
    const FieldChanges fields{{"dutyId", "d-7"}, {"missionId", "d-7"}, {"patientNo", 1}, {"sex", "F"}};
    EXPECT_EQ(refusalText(postAs("otto", "medicalSummary", patient, fields)),
              "Record 0 (" + patient.toStdString() + "): only the crew of the duty and the office may write this patient");
    clock.advance(1000);
    EXPECT_EQ(refusalText(postAs("pia", "medicalSummary", patient, fields)), "");
    clock.advance(1000);
    // Otto now sends another duty id for a patient that already exists. He is refused with the
    // same reason as before, so writing a different duty into the patch does not decide who may
    // write it.
    EXPECT_EQ(refusalText(postAs("otto", "medicalSummary", patient, {{"dutyId", "d-other"}})),
              "Record 0 (" + patient.toStdString() + "): only the crew of the duty and the office may write this patient")
        << "moving the patient to another duty does not help";
    clock.advance(1000);
    // The office adds a weight without being on the duty and without naming it in the patch.
    EXPECT_EQ(refusalText(postAs("olga", "medicalSummary", patient, {{"weightKg", 70}})), "");
}

// Roster planning: the presentation team's sample people are made only by people managers
// and keep their sample mark; a roster notice carries no self-declared author.
TEST_F(DevServerWriteRules, SamplePeopleNeedAPeopleManagerAndRosterNoticesNameNoAuthor)
{
    const QString id = QStringLiteral("sample-presentation-tavio");
    // These fields are complete for a sample person. The refused variants below differ from them
    // in the writer or in the mark, so the reason for each refusal is clear.
    const FieldChanges sample{{"firstName", "Tavio"}, {"lastName", "Rundelak"}, {"roles", JsonArray{"pilot"}},
                              {"active", true}, {"sample", true}};
    EXPECT_EQ(refusalText(postAs("bea", "user", id, sample)),
              "Record 0 (sample-presentation-tavio): only people managers may make sample people")
        << "editing the roster is not enough";
    EXPECT_FALSE(serverRecords(*server).contains(id));
    clock.advance(1000);
    // A copy with the mark set to false. Olga is entitled to make sample people, so this refusal
    // comes from the mark and not from the writer.
    FieldChanges unmarked = sample;
    unmarked.set(QStringLiteral("sample"), false);
    EXPECT_EQ(refusalText(postAs("olga", "user", id, unmarked)),
              "Record 0 (sample-presentation-tavio): a presentation person keeps the sample mark");
    clock.advance(1000);
    // The first patch that keeps both conditions. It has to be taken, because the next step tries
    // to remove the mark from the stored person.
    ASSERT_EQ(refusalText(postAs("olga", "user", id, sample)), "");
    EXPECT_TRUE(serverRecords(*server).at(id).flag(u"sample"));
    clock.advance(1000);
    // A null value clears a field. Clearing the mark later is refused in the same words as leaving
    // it out at the start.
    EXPECT_EQ(refusalText(postAs("olga", "user", id, {{"sample", Json()}})),
              "Record 0 (sample-presentation-tavio): a presentation person keeps the sample mark");

    clock.advance(1000);
    const FieldChanges notice{{"userId", "u-pia"}, {"kind", "roster"}, {"title", "Your roster changed on 2 days"}};
    // The same notice with one more field, a name the writer gave themself. It is refused for that
    // field, and the plain notice then passes from the same writer.
    FieldChanges named = notice;
    named.set(QStringLiteral("byName"), QStringLiteral("The Chief Pilot"));
    EXPECT_EQ(refusalText(postAs("bea", "notification", "notification:named", named)),
              "Record 0 (notification:named): a roster notice names no author: its author is the one who wrote it");
    clock.advance(1000);
    EXPECT_EQ(refusalText(postAs("bea", "notification", "notification:plain", notice)), "");
    EXPECT_EQ(serverRecords(*server).at(QStringLiteral("notification:plain")).field(u"title")->b, QStringLiteral("u-bea"));
}

// Training flights: a trainee cannot make themself examiner, nor grade their own check; a
// grade comes from a grader the office qualified, in their own name.
TEST_F(DevServerWriteRules, ATraineeCannotGradeTheirOwnCheckAndGradersNeedTheOfficesQualification)
{
    const QString duty = QStringLiteral("duty:act-training:2024-05-01:training-1");
    ASSERT_EQ(refusalText(postAs("pia", "duty", duty,
                                 {{"activityId", "act-training"}, {"date", "2024-05-01"}, {"generic", "training"},
                                  {"crew.commander", JsonObject{{"userId", "u-pia"}}},
                                  {"crew.copilot", JsonObject{{"userId", "u-otto"}}}})),
              "");
    // Grades one item with the result "sat" in the name of the given person. The writer is chosen
    // separately in the table, so a step can grade under a name that is not the writer's.
    const auto grade = [](const char* by) {
        return FieldChanges{{"training.t.opc.s1.i1", JsonObject{{"result", "sat"}, {"by", by}, {"at", "2024-05-01T08:00:00.000Z"}}}};
    };
    const QString pilotQual = QStringLiteral("skill.qual-instructor");
    // The qualification runs to the end of 2026 and so covers the flight of 1 May 2024. Without
    // this the refusals could also come from an expired entry.
    const JsonObject held{{"taken", "2024-01-01"}, {"expires", "2026-12-31"}};
    const std::string prefix = "Record 0 (" + duty.toStdString() + "): ";
    // The order of the steps matters, since each starts from what the earlier ones left. Pia's
    // grade is refused while she is instructor without a qualification, and the same patch is
    // taken once Cora has given her one.
    struct Step {
        const char* name;
        const char* writer;
        QString type;
        // Two kinds of records are written: the duty for roles and grades, and the user for the
        // qualification. The type and the id therefore travel with each step.
        QString id;
        FieldChanges changes;
        std::string reason; // empty: taken
    } steps[] = {
        {"the trainee makes themself examiner", "otto", "duty", duty, {{"training.role.u-otto", "examiner"}},
         prefix + "only people managers may make someone instructor or examiner"},
        {"the trainee's role may be set by the crew", "pia", "duty", duty, {{"training.role.u-otto", "trainee"}}, ""},
        {"the trainee grades their own check", "otto", "duty", duty, grade("u-otto"),
         prefix + "only a qualified instructor or examiner of the flight may grade it, never a trainee"},
        {"the office makes the commander instructor", "cora", "duty", duty, {{"training.role.u-pia", "instructor"}}, ""},
        {"an instructor without the qualification grades", "pia", "duty", duty, grade("u-pia"),
         prefix + "only a qualified instructor or examiner of the flight may grade it, never a trainee"},
        {"the instructor qualifies themself", "pia", "user", "u-pia", {{pilotQual, held}},
         "Record 0 (u-pia): only people managers may give instructor and examiner qualifications"},
        {"the office qualifies the instructor", "cora", "user", "u-pia", {{pilotQual, held}}, ""},
        {"the instructor grades in another's name", "pia", "duty", duty, grade("u-otto"),
         prefix + "a grade must name the signed-in user"},
        {"the qualified instructor grades", "pia", "duty", duty, grade("u-pia"), ""},
        {"the trainee clears the grade", "otto", "duty", duty, {{"training.t.opc.s1.i1", nullptr}},
         prefix + "only a qualified instructor or examiner of the flight may grade it, never a trainee"},
        {"the trainee takes away the instructor", "otto", "duty", duty, {{"training.role.u-pia", nullptr}},
         prefix + "only people managers may make someone instructor or examiner"},
    };
    for (const Step& step : steps) {
        clock.advance(1000);
        EXPECT_EQ(refusalText(postAs(step.writer, step.type, step.id, step.changes)), step.reason) << step.name;
    }
    // The last two steps tried to clear the grade and to take away the instructor. What is read
    // here shows that both were left as they were.
    const SyncRecord stored = serverRecords(*server).at(duty);
    const std::optional<TrainingResult> result = TrainingResult::fromJson(stored["training.t.opc.s1.i1"]);
    // The result is optional, as a stored value might not read as a grade. It is asserted before
    // its author is compared.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->by, QStringLiteral("u-pia"));
    EXPECT_EQ(stored.str("training.role.u-otto"), QStringLiteral("trainee"));
    EXPECT_EQ(stored.str("training.role.u-pia"), QStringLiteral("instructor"));
}

// Checklists: the office edits them; every crew member ticks the shared run, only in their own
// name; a power check is changed by who recorded it and by the office.
TEST_F(DevServerWriteRules, ChecklistsRunsAndPowerChecksKeepTheirWriters)
{
    // A tick says who made it and when. Pia sends both of these, so the second is a tick in
    // another person's name.
    const JsonObject piaTick{{"by", "u-pia"}, {"at", "2024-05-01T07:30:00.000Z"}};
    const JsonObject ottoTick{{"by", "u-otto"}, {"at", "2024-05-01T07:30:00.000Z"}};
    // Clearing differs from ticking: Otto may empty Pia's tick in the shared run, because a null
    // value names nobody. The run also checks its own shape, refusing an option that is not true
    // or false and a field it does not know.
    struct Case {
        const char* name;
        const char* writer;
        QString type;
        QString id;
        FieldChanges changes;
        const char* reason; // "" when taken
    } cases[] = {
        {"a checklist made by a pilot", "pia", "checklist", "checklist:c1", {{"name", "Start"}}, "only the office may change checklists"},
        {"a checklist made by the office", "olga", "checklist", "checklist:c1", {{"name", "Start"}}, ""},
        {"a tick in one's own name", "pia", "checklistRun", "checklistRun:h1", {{"t.c1.s1.a", piaTick}}, ""},
        {"a tick in another's name", "pia", "checklistRun", "checklistRun:h1", {{"t.c1.s1.b", ottoTick}},
         "a tick must name the signed-in user"},
        {"someone else's tick cleared", "otto", "checklistRun", "checklistRun:h1", {{"t.c1.s1.a", Json()}}, ""},
        {"an option switched", "otto", "checklistRun", "checklistRun:h1", {{"opt.hoist", false}}, ""},
        {"an option that is no switch", "otto", "checklistRun", "checklistRun:h1", {{"opt.hoist", "off"}},
         "\"opt.hoist\" must be on or off"},
        {"a stray field in a run", "otto", "checklistRun", "checklistRun:h1", {{"owner", "u-otto"}},
         "a checklist run holds no \"owner\""},
        {"a power check in another's name", "pia", "powerCheck", "powerCheck:p1", {{"helicopterId", "h1"}, {"recordedBy", "u-otto"}},
         "\"recordedBy\" must name the signed-in user"},
        {"a power check that names nobody", "pia", "powerCheck", "powerCheck:p0", {{"helicopterId", "h1"}},
         "only who recorded a power check and the office may change it"},
        {"a power check recorded", "pia", "powerCheck", "powerCheck:p1", {{"helicopterId", "h1"}, {"recordedBy", "u-pia"}}, ""},
        {"its values typed by its recorder", "pia", "powerCheck", "powerCheck:p1", {{"e1.itt", 750}}, ""},
        {"its values changed by another pilot", "otto", "powerCheck", "powerCheck:p1", {{"e1.itt", 700}},
         "only who recorded a power check and the office may change it"},
        {"its values corrected by the office", "olga", "powerCheck", "powerCheck:p1", {{"e1.itt", 740}}, ""},
    };
    for (const Case& c : cases) {
        clock.advance(1000);
        // The row gives the bare reason and the prefix is added here. A taken patch is expected to
        // give an empty text.
        const std::string expected = *c.reason ? "Record 0 (" + c.id.toStdString() + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, c.type, c.id, c.changes)), expected) << c.name;
    }
    const auto stored = serverRecords(*server);
    const SyncRecord& run = stored.at(QStringLiteral("checklistRun:h1"));
    // The refused tick was sent to a run that already existed, so the record is there and the
    // single field has to be missing.
    EXPECT_EQ(run.field(QStringLiteral("t.c1.s1.b")), nullptr) << "the forged tick left nothing";
    // Pia typed 750, Otto's 700 was refused and the office corrected the value to 740, which has
    // to be the last one standing.
    EXPECT_EQ(stored.at(QStringLiteral("powerCheck:p1")).whole(QStringLiteral("e1.itt")), 740);
}

// Flight procedures.
TEST_F(DevServerWriteRules, FlightProceduresAreWrittenOnlyByPeopleManagers)
{
    ASSERT_EQ(refusalText(postAs("olga", "procedure", "procedure:p1", {{"name", "RNP 24"}, {"kind", "approach"}})), "");
    // An empty list of fixes would wipe the path, which is why changing an existing procedure is
    // tried as well as making a new one.
    ASSERT_EQ(refusalText(postAs("pia", "procedure", "procedure:p1", {{"fixes", JsonArray{}}})),
              "Record 0 (procedure:p1): only people managers may change flight procedures")
        << "a forged patch from a pilot does not replace the path";
    ASSERT_EQ(refusalText(postAs("pia", "procedure", "procedure:p2", {{"name", "Mine"}})),
              "Record 0 (procedure:p2): only people managers may change flight procedures");
    ASSERT_EQ(refusalText(postAs("pia", "procedure", "procedure:p1", {{"_deleted", true}})),
              "Record 0 (procedure:p1): only people managers may change flight procedures");
    const auto stored = serverRecords(*server);
    EXPECT_EQ(stored.at(QStringLiteral("procedure:p1")).str(u"name"), "RNP 24");
    // A removal is a field on the record, so the record has to be there and the mark has to be
    // absent or false.
    EXPECT_FALSE(stored.at(QStringLiteral("procedure:p1")).isDeleted());
    EXPECT_FALSE(stored.contains(QStringLiteral("procedure:p2")));
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// Fleet administration: helicopters, types and the hangar are changed by administrators only;
// the kits fitted and the valid combinations by the creator alone.
namespace DevServer::Testing {
namespace WriteRightsTest {

// There are two levels of rights in one table. The fleet's records are open to the software
// specialist and the creator, while the fields "kits" and "validCombos" are refused to the
// specialist too and taken from the creator.
TEST_F(DevServerWriteRules, FleetRecordsAreChangedOnlyByAdministratorsAndKitsOnlyByTheCreator)
{
    // Added here because the common cast has no administrator below the creator. With creators
    // alone, the two levels could not be told apart.
    addUser("sami", "sami's password", {}, {"softwareSpecialist"});
    tokens["sami"] = signIn("sami", "sami's password");
    const JsonArray envelope{JsonArray{3300, 5206, 5426}, JsonArray{4800, 5120, 5464}};
    // A configuration is a nested object with lists inside. It is sent as one field and replaced
    // as a whole.
    const JsonArray configs{JsonObject{{"id", "c1"}, {"name", "HEMS"}, {"mb", JsonObject{{"emptyMass", 3603.5}, {"envelope", envelope}}}}};
    struct Case {
        const char* name;
        const char* forger;
        const char* entitled;
        QString type;
        QString id;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"a type's configurations", "pia", "sami", "heliType", "t-1", {{"configs", configs}}, "only administrators may change the fleet"},
        {"a helicopter's registration", "olga", "sami", "helicopter", "h-1", {{"registration", "I-FAKE"}},
         "only administrators may change the fleet"},
        {"a helicopter removed", "pia", "cora", "helicopter", "h-2", {{"_deleted", true}}, "only administrators may change the fleet"},
        {"a hangar aircraft", "tina", "sami", "aircraft", "a-1", {{"active", true}}, "only administrators may change the fleet"},
        {"a simulator", "teo", "cora", "simulator", "s-1", {{"name", "AW169 FFS"}}, "only administrators may change the fleet"},
        {"the kits fitted", "sami", "cora", "helicopter", "h-3", {{"kits", JsonArray{"aw169-gw4800"}}},
         "only the creator may change \"kits\""},
        {"the valid combinations", "sami", "cora", "heliType", "t-2", {{"validCombos", JsonArray{"HEMS|Hoist"}}},
         "only the creator may change \"validCombos\""},
    };
    for (const Case& c : cases) {
        // Adds the row's name to each failure inside the loop body, so the checks below need not
        // repeat it.
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        EXPECT_EQ(refusalText(postAs(c.forger, c.type, c.id, c.changes)),
                  "Record 0 (" + c.id.toStdString() + "): " + c.reason);
        {
            auto db = server->database().lock();
            // Reads the store directly. No record at all and a record without fields both count as
            // nothing stored, and the pointer is tested before it is followed.
            const auto stored = RecordStore::load(db, c.id.toStdString());
            EXPECT_TRUE(!stored || stored->fields.empty()) << "nothing of a refused patch is stored";
        }
        clock.advance(1000);
        // The same patch from the entitled user. The row that removes a helicopter names one that
        // was not made before, and the removal is still taken.
        EXPECT_EQ(refusalText(postAs(c.entitled, c.type, c.id, c.changes)), "");
    }
}

// Comms (mission cards): a closed mission is archived and unarchived by those who may reopen it.
TEST_F(DevServerWriteRules, AClosedMissionIsArchivedByThoseWhoMayReopenIt)
{
    const QString id = QStringLiteral("chatMessage:archive");
    ASSERT_EQ(refusalText(postAs("olga", "base", "b-1", {{"name", "Bari"}})), "");
    clock.advance(1000);
    ASSERT_EQ(refusalText(postAs("olga", "chatMessage", id,
                                 {{"chatId", "company:brenvalda"}, {"kind", "mission"}, {"from", "u-olga"},
                                  {"at", "2024-05-01T08:00:00.000Z"}, {"mission", JsonObject{{"baseId", "b-1"}}},
                                  {"recipients", JsonArray{"u-otto"}}})),
              "");
    clock.advance(1000);
    // The closing has to be stored first, since the test is about archiving a closed mission.
    ASSERT_EQ(refusalText(postAs("olga", "chatMessage", id, {{"closedAt", "2024-05-01T09:00:00.000Z"}, {"closedBy", "u-olga"}})), "");
    clock.advance(1000);
    EXPECT_EQ(refusalText(postAs("pia", "chatMessage", id, {{"archivedAt", "2024-05-01T09:05:00.000Z"}})),
              "Record 0 (" + id.toStdString() + "): you may not archive this mission");
    clock.advance(1000);
    EXPECT_EQ(refusalText(postAs("olga", "chatMessage", id, {{"archivedAt", "2024-05-01T09:05:00.000Z"}})), "")
        << "the sender archives her closed mission";
    clock.advance(1000);
    // Unarchiving clears the time with a null value and needs no separate request.
    EXPECT_EQ(refusalText(postAs("olga", "chatMessage", id, {{"archivedAt", nullptr}})), "") << "and unarchives it";
}

// Flight (cancel-flight dialog): a planned flight is cancelled only by the operations centre or
// the crew on duty on its helicopter, never by any signed-in user.
TEST_F(DevServerWriteRules, APlannedFlightIsCancelledOnlyByThoseWhoMayCloseIt)
{
    const QString id = QStringLiteral("tasking:cancel-check");
    ASSERT_EQ(refusalText(postAs("olga", "tasking", id,
                                 {{"helicopterId", "h-9"}, {"plannedAt", "2024-05-03T10:00:00.000Z"}, {"sentBy", "u-olga"}})),
              "");
    // The three fields that the cancellation writes go in one patch, so it is refused or taken as
    // one.
    const FieldChanges cancel{{"status", "cancelled"}, {"cancelReason", "crew"}, {"cancelledAt", "2024-05-01T09:00:00.000Z"}};
    clock.advance(1000);
    EXPECT_EQ(refusalText(postAs("pia", "tasking", id, cancel)),
              "Record 0 (" + id.toStdString() + "): only the operations centre or the crew on duty may change this tasking");
    {
        auto db = server->database().lock();
        const auto stored = RecordStore::load(db, id.toStdString());
        // The tasking itself exists, as Olga planned it. The check is therefore about the single
        // field "status", which the planning did not set.
        ASSERT_TRUE(stored);
        EXPECT_FALSE(stored->fields.contains("status")) << "the forged cancellation is not stored";
    }
    clock.advance(1000);
    EXPECT_EQ(refusalText(postAs("olga", "tasking", id, cancel)), "") << "the operations centre cancels it";
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// Category A: only administrators set a landing site's Category A choices; the site's other
// fields stay open as before.
namespace DevServer::Testing {
namespace WriteRightsTest {

// Category A choices are guarded field by field. The office may keep the site's notes but is not
// in the group that sets the choices, and a patch that carries both is judged by its strictest
// field.
TEST_F(DevServerWriteRules, CategoryAChoicesOfALandingSiteAreSetOnlyByAdministrators)
{
    const QString id = QStringLiteral("landingSite:catA");
    ASSERT_EQ(refusalText(postAs("olga", "landingSite", id, {{"name", "Ospedale"}, {"kind", "hospital"}})), "");
    // The choices are kept per helicopter type inside one object, so setting them for one type
    // sends the whole "catA" field.
    const JsonObject choice{{"AW139", JsonObject{{"takeoff", "aw139.to.shortfield"}, {"takeoffFt", 120}}}};
    // Otto's row sends a harmless note beside the choice. It is refused as a whole, and the note
    // with the same text is stored later through Olga's row.
    const struct {
        const char* name;
        const char* writer;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"a pilot's forged choice", "pia", {{"catA", choice}}, "only administrators may change the Category A choices"},
        {"a technician clearing the choices", "teo", {{"catA", nullptr}}, "only administrators may change the Category A choices"},
        {"a forged choice beside an open field", "otto", {{"notes", "pad lit"}, {"catA", choice}},
         "only administrators may change the Category A choices"},
        {"the office's note on the site", "olga", {{"notes", "pad lit"}}, ""},
        {"an administrator's choice", "cora", {{"catA", choice}}, ""},
        {"an administrator's clearing", "cora", {{"catA", nullptr}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const std::string expected = *c.reason ? "Record 0 (" + id.toStdString() + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, "landingSite", id, c.changes)), expected);
    }
    const auto stored = serverRecords(*server);
    const SyncRecord& site = stored.at(id);
    // Clearing leaves the field in the record with a null value and does not drop it. A null
    // pointer here would mean that the administrator's two patches had not arrived.
    ASSERT_NE(site.field(u"catA"), nullptr);
    EXPECT_TRUE(site.field(u"catA")->v.is_null()) << "only the administrator's changes are kept";
    EXPECT_EQ(site.str(u"notes"), "pad lit");
}

// Line boarding: boarding sets and line-passenger corrections of a duty and preset routes come
// only from the crews and those who edit the roster.
TEST_F(DevServerWriteRules, BoardingOfADutyAndPresetRoutesComeFromTheCrews)
{
    // An operations-centre desk: office only, and no manager of the bases.
    addUser("cocco", "cocco's password", {}, {"coc"});
    tokens["cocco"] = signIn("cocco", "cocco's password");
    // Two fields of one duty are changed together: a boarding set, and a correction that switches
    // off a passenger of a line flight. The key of each field says which set or passenger it
    // belongs to.
    const FieldChanges boarding{{"board.mv-other_a", JsonObject{{"kind", "embark"}, {"legId", "planned"}, {"members", JsonArray{"other.a"}},
                                                            {"at", "2024-05-01T09:00:00.000Z"}}},
                                {"lpax.lineFlight:1.p2", JsonObject{{"off", true}}}};
    const FieldChanges route{{"name", "Valdora - Lago"}, {"points", JsonArray{JsonObject{{"lat", 46.5}, {"lon", 11.3}}}}, {"kind", "saved"}};
    const struct {
        const char* name;
        const char* writer;
        QString type;
        QString id;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"the operations centre's forged boarding", "cocco", "duty", "duty:line-1", boarding,
         "only the crews and those who edit the roster may change duties and flights"},
        {"the operations centre's forged route", "cocco", "presetRoute", "presetRoute:r1", route,
         "only the crews and those who edit the roster may change preset routes"},
        {"a pilot's boarding", "pia", "duty", "duty:line-1", boarding, ""},
        {"a pilot's route", "pia", "presetRoute", "presetRoute:r1", route, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const std::string expected = *c.reason ? "Record 0 (" + c.id.toStdString() + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, c.type, c.id, c.changes)), expected);
        if (*c.reason) {
            // This holds because the accepted rows for the same ids come later in the table.
            const auto stored = serverRecords(*server);
            EXPECT_FALSE(stored.contains(c.id)) << "nothing of the refused patch is stored";
        }
    }
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// Personnel: a month's pay is written by its owner and the reviewers as the review allows, and
// reaches nobody else; a person's own pay change comes from reviewers only.
namespace DevServer::Testing {
namespace WriteRightsTest {

// One month is taken through its review: draft, sent, accepted and denied. Between these steps the
// table tries what the current state forbids. Afterwards, three devices show who receives the
// month and the pay rates.
TEST_F(DevServerWriteRules, PaychecksFollowTheReviewAndStayPrivate)
{
    // The id holds the person and the month. The fields "userId" and "month" have to agree with
    // it, which the second row breaks by sending Pia's fields under Otto's id.
    const QString id = QStringLiteral("paycheck:u-pia:2024-03");
    // Adds the person and the month to whatever a row changes, so each patch agrees with its id
    // and is judged by the field the row is about.
    const auto changes = [](FieldChanges more) {
        FieldChanges c{{"userId", "u-pia"}, {"month", "2024-03"}};
        for (const auto& [key, value] : more) c.set(key, value);
        return c;
    };
    // One day is one field, named by its date. The same day is sent by different writers in
    // different states, so a changed answer is due to the state or to the writer.
    const FieldChanges day{{"d.2024-03-04", JsonObject{{"services", JsonArray{"st-1"}}}}};
    // Read the rows in order. While the month is a draft its owner writes the days; once it is
    // sent a reviewer may and the owner may not; once it is accepted not even a reviewer may. The
    // owner may sign only together with sending, and cannot take back an accepted month, whereas a
    // reviewer may still deny it.
    const struct {
        const char* name;
        const char* writer;
        QString id;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"another pilot's day", "otto", id, changes(day), "you may not write another person's paycheck"},
        {"a paycheck filed under someone else's id", "pia", QStringLiteral("paycheck:u-otto:2024-03"), changes(day),
         "a paycheck's \"userId\" and \"month\" must match its id"},
        {"the owner's day", "pia", id, changes(day), ""},
        {"the server's PDF stamp", "pia", id, changes({{"pdfAt", "2024-04-01T00:00:00.000Z"}}), "only the server writes \"pdfAt\""},
        {"a field it does not hold", "pia", id, changes({{"bonus", 1000}}), "a paycheck holds no \"bonus\""},
        {"an accept of one's own draft", "pia", id, changes({{"status", "accepted"}}),
         "you may not move this paycheck from \"Draft\" to \"Accepted\""},
        {"a status that does not exist", "pia", id, changes({{"status", "paid"}}), "no paycheck status is called \"paid\""},
        {"a signature without sending", "pia", id, changes({{"sentSignature", "blob-1"}}),
         "only the owner signs a paycheck, when sending it"},
        {"the owner signs and sends", "pia", id, changes({{"status", "sent"}, {"sentSignature", "blob-1"}}), ""},
        {"the owner's day once sent", "pia", id, changes(day), "you may not change the days of this paycheck now"},
        {"the owner's review note", "pia", id, changes({{"reviewNote", "fine"}}), "only reviewers write the review note"},
        {"a reviewer's correction of a sent day", "olga", id, changes(day), ""},
        {"a reviewer's accept", "olga", id, changes({{"status", "accepted"}, {"reviewNote", nullptr}}), ""},
        {"a reviewer's day once accepted", "bea", id, changes(day), "you may not change the days of this paycheck now"},
        {"the owner taking an accepted month back", "pia", id, changes({{"status", "draft"}}),
         "you may not move this paycheck from \"Accepted\" to \"Draft\""},
        {"a reviewer's deny of an accepted month", "bea", id, changes({{"status", "denied"}, {"reviewNote", "receipt"}}), ""},
        {"the owner's own pay rates", "pia", QStringLiteral("u-pia"), {{"payRates", JsonObject{{"service", JsonObject{{"pct", 50}}}}}},
         "only reviewers may change a person's pay rates"},
        {"a reviewer's change of them", "olga", QStringLiteral("u-pia"), {{"payRates", JsonObject{{"service", JsonObject{{"pct", 5}}}}}}, ""},
        {"the owner's own vehicle", "pia", QStringLiteral("u-pia"), {{"vehicle.v1", JsonObject{{"plate", "AB123CD"}, {"type", "Car"}}}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        // Most rows write the month, and a few write the person. The type follows from the id: one
        // that begins with "u-" is a user.
        const QString type = c.id.startsWith(u"u-") ? QStringLiteral("user") : QStringLiteral("paycheck");
        const std::string expected = *c.reason ? "Record 0 (" + c.id.toStdString() + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, type, c.id, c.changes)), expected);
    }
    const auto stored = serverRecords(*server);
    EXPECT_FALSE(stored.contains(QStringLiteral("paycheck:u-otto:2024-03")));
    // Built on the record inside the map, which stays alive to the end of the test.
    const Paycheck p(stored.at(id));
    EXPECT_EQ(p.status(), PaycheckStatus::denied);
    // The accepting row cleared the note and the denying row wrote "receipt", so the last state
    // and the last note belong together.
    EXPECT_EQ(p.reviewNote(), "receipt");
    EXPECT_FALSE(p.record().has(u"bonus"));

    Device otto(*this, tokens.at("otto"), "otto000019");
    otto.syncAll();
    // The month is absent from Otto's device, while the person it belongs to is there. The
    // restriction on the month thus does not hide the colleague.
    EXPECT_FALSE(otto.records.contains(id)) << "another pilot never receives the month";
    ASSERT_TRUE(otto.records.contains(QStringLiteral("u-pia")));
    // Here single fields of a record are held back: Otto receives Pia's record without the pay
    // rates but with the vehicle. The line after it shows that the record was not simply emptied.
    EXPECT_FALSE(otto.records.at(QStringLiteral("u-pia")).has(u"payRates"));
    EXPECT_TRUE(otto.records.at(QStringLiteral("u-pia")).has(u"vehicle.v1"));
    // The owner and a reviewer, the two sides that are entitled to read. Both receive the month
    // and also the rates that the server kept from Otto.
    for (const char* name : {"pia", "olga"}) {
        Device d(*this, tokens.at(name), QString::fromLatin1(name) + "0000019");
        d.syncAll();
        EXPECT_TRUE(d.records.contains(id)) << name;
        EXPECT_TRUE(d.records.at(QStringLiteral("u-pia")).has(u"payRates")) << name;
    }
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// Personnel: authority templates are the office's; a request is filled by its person, the
// training crew of its duty and the office, confirmed in the writer's own name, sent by the server.
namespace DevServer::Testing {
namespace WriteRightsTest {

// One request is followed from its making to being ready. The person fills in and confirms, the
// office decides on the template, the subject and the status, and the sending time is refused even
// to the office.
TEST_F(DevServerWriteRules, AuthorityRequestsAreFilledByThoseEntitledAndSentByTheServer)
{
    const QString id = QStringLiteral("authorityDoc:r1");
    // The confirmation names its writer. The row before it in the table sends the same shape with
    // Otto's id and is refused.
    const JsonObject piaConfirms{{"userId", "u-pia"}, {"at", "2024-05-01T08:00:00.000Z"}};
    // A pilot may start a request about themself with "templateId", "subjectId" and "status" in
    // it. Later the same pilot is refused a change of the status, so those fields are open to the
    // person only while the request is being made.
    const struct {
        const char* name;
        const char* writer;
        QString type;
        QString id;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"a pilot's template", "pia", "authorityTemplate", "authorityTemplate:t1", {{"name", "Mine"}},
         "only the office may change authority templates"},
        {"the office's template", "olga", "authorityTemplate", "authorityTemplate:t1", {{"name", "ENAC"}}, ""},
        {"a pilot's request about another", "pia", "authorityDoc", id,
         {{"templateId", "authorityTemplate:t1"}, {"subjectId", "u-otto"}, {"status", "draft"}}, "only the office may change \"templateId\""},
        {"a pilot's own new request", "pia", "authorityDoc", id,
         {{"templateId", "authorityTemplate:t1"}, {"subjectId", "u-pia"}, {"status", "draft"}}, ""},
        {"another pilot's value", "otto", "authorityDoc", id, {{"v.nome", "Otto"}}, "you may not fill in this request"},
        {"the subject moved to its writer", "otto", "authorityDoc", id, {{"subjectId", "u-otto"}},
         "only the office may change \"subjectId\""},
        {"the person's own value", "pia", "authorityDoc", id, {{"v.nome", "Pia Pilota"}}, ""},
        {"a confirmation in another's name", "pia", "authorityDoc", id,
         {{"confirmed", JsonObject{{"userId", "u-otto"}, {"at", "2024-05-01T08:00:00.000Z"}}}},
         "a confirmation must name the signed-in user"},
        {"the person's confirmation", "pia", "authorityDoc", id, {{"confirmed", piaConfirms}}, ""},
        {"a forged sending", "olga", "authorityDoc", id, {{"sentAt", "2024-05-02T08:00:00.000Z"}}, "only the server writes \"sentAt\""},
        {"the person marking it ready", "pia", "authorityDoc", id, {{"status", "ready"}}, "only the office may change \"status\""},
        {"the office marking it ready", "olga", "authorityDoc", id, {{"status", "ready"}}, ""},
        {"a field it does not hold", "olga", "authorityDoc", id, {{"fee", 1}}, "a request holds no \"fee\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const std::string expected = *c.reason ? "Record 0 (" + c.id.toStdString() + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, c.type, c.id, c.changes)), expected);
    }
    const auto stored = serverRecords(*server);
    const AuthorityDoc doc(stored.at(id));
    // Otto tried to move the request to himself. The subject has to be the one from the first
    // accepted patch.
    EXPECT_EQ(doc.subjectId(), "u-pia");
    EXPECT_EQ(doc.value("nome").value_or(""), "Pia Pilota");
    EXPECT_EQ(doc.status(), AuthorityStatus::ready);
    // The sending time stays empty, as no mail is sent in this test and the forged time was
    // refused.
    EXPECT_FALSE(doc.sentAt());
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// Fuel: uplifts by those who record fuel and corrected by the office; base tanks by base
// managers; readings and deliveries by either, removed only by base managers; always in the
// writer's own name.
namespace DevServer::Testing {
namespace WriteRightsTest {

// Three kinds of fuel records have different keepers. Teo as a technician records uplifts and
// readings, Bea as a base manager makes tanks and removes readings, and Olga corrects an uplift.
// Pia is refused throughout.
TEST_F(DevServerWriteRules, FuelUpliftsTanksAndReadingsFollowTheirRights)
{
    // The rows for one id build on each other: the reading tankLog:1 is refused twice, then taken
    // from Teo, then kept when he tries to remove it, and at last removed by Bea.
    struct Case {
        const char* name;
        const char* writer;
        QString type;
        QString id;
        FieldChanges changes;
        const char* reason; // empty: taken
    } cases[] = {
        {"an uplift recorded by a pilot", "pia", "fuel", "u1", {{"helicopterId", "h-1"}, {"recordedBy", "u-pia"}},
         "only technicians and fuel technicians record fuel uplifts"},
        {"an uplift in another's name", "teo", "fuel", "u1", {{"helicopterId", "h-1"}, {"recordedBy", "u-pia"}},
         "\"recordedBy\" must name the signed-in user"},
        {"an uplift recorded by a technician", "teo", "fuel", "u1", {{"helicopterId", "h-1"}, {"recordedBy", "u-teo"}}, ""},
        {"an uplift corrected by a pilot", "pia", "fuel", "u1", {{"liters", 400}},
         "only technicians, fuel technicians and the office change fuel uplifts"},
        {"an uplift corrected by the office", "olga", "fuel", "u1", {{"liters", 410}}, ""},
        {"a tank added by a technician", "teo", "fuelTank", "fuelTank:1", {{"name", "Tank 1"}, {"baseId", "b-1"}},
         "only those who manage the bases may change fuel tanks"},
        {"a tank added by a base manager", "bea", "fuelTank", "fuelTank:1", {{"name", "Tank 1"}, {"baseId", "b-1"}}, ""},
        {"a reading by a pilot", "pia", "tankLog", "tankLog:1", {{"tankId", "fuelTank:1"}, {"liters", 2000}, {"recordedBy", "u-pia"}},
         "only fuel staff and base managers record tank readings"},
        {"a reading in another's name", "teo", "tankLog", "tankLog:1",
         {{"tankId", "fuelTank:1"}, {"liters", 2000}, {"recordedBy", "u-bea"}}, "\"recordedBy\" must name the signed-in user"},
        {"a reading by a technician", "teo", "tankLog", "tankLog:1", {{"tankId", "fuelTank:1"}, {"liters", 2000}, {"recordedBy", "u-teo"}},
         ""},
        {"a reading removed by a technician", "teo", "tankLog", "tankLog:1", {{"_deleted", true}},
         "only those who manage the bases may remove tank readings"},
        {"a reading removed by a base manager", "bea", "tankLog", "tankLog:1", {{"_deleted", true}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        // Needed for the refused rows on records that already exist. There the absence of the
        // record proves nothing, but an unchanged store does.
        const std::string before = canonical(serverRecords(*server));
        const Answer answer = postAs(c.writer, c.type, c.id, c.changes);
        if (*c.reason) {
            EXPECT_EQ(refusalText(answer), "Record 0 (" + c.id.toStdString() + "): " + c.reason);
            EXPECT_EQ(canonical(serverRecords(*server)), before) << "nothing is stored";
        } else {
            EXPECT_EQ(refusalText(answer), "");
            const auto stored = serverRecords(*server);
            // The removed reading is expected here too. Removing sets "_deleted" on the record and
            // leaves it in the store, so the field can be compared like any other.
            ASSERT_TRUE(stored.contains(c.id));
            for (const auto& change : c.changes) EXPECT_EQ(stored.at(c.id).field(change.first)->v, change.second);
        }
    }
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// Duty tab: a duty is closed only by the server's closing of its day; a device may clear the
// mark (reopening the day) but never set it, not even the office's.
namespace DevServer::Testing {
namespace WriteRightsTest {

// The duty is open when the rows start. Setting the closing time or the closing name is refused to
// the captain and to the office, while clearing both is allowed to the captain.
TEST_F(DevServerWriteRules, ADutyIsMarkedClosedOnlyByTheServersClosingOfItsDay)
{
    const QString id = QStringLiteral("duty:a-1:2024-05-01:day");
    ASSERT_EQ(refusalText(postAs("pia", "duty", id,
                                 {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"},
                                  {"crew.commander", JsonObject{{"userId", "u-pia"}}}})),
              "");
    // The same text is expected from each forged closing, so it is built once with the duty's id.
    const std::string refused = "Record 0 (" + id.toStdString() + "): a duty is closed only through the closing of its day on the server";
    // The third row hides the closing name beside a valid change of the copilot and is refused
    // whole. The last row then sends that crew change alone and it passes.
    const struct {
        const char* name;
        const char* writer;
        FieldChanges changes;
        std::string expected;
    } cases[] = {
        {"the captain's forged closing", "pia", {{"closedAt", "2024-05-01T18:00:00.000Z"}}, refused},
        {"the office's forged closing", "olga", {{"closedAt", "2024-05-01T18:00:00.000Z"}, {"closedBy", "Olga"}}, refused},
        {"a closing name beside a seat change", "pia", {{"crew.copilot", JsonObject{{"userId", "u-otto"}}}, {"closedBy", "Pia"}}, refused},
        {"reopening the day clears the mark", "pia", {{"closedAt", nullptr}, {"closedBy", nullptr}}, ""},
        {"an ordinary change of the crew", "pia", {{"crew.copilot", JsonObject{{"userId", "u-otto"}}}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        EXPECT_EQ(refusalText(postAs(c.writer, "duty", id, c.changes)), c.expected);
    }
    const auto stored = serverRecords(*server);
    const SyncRecord& duty = stored.at(id);
    // After the clearing row the field may be there without a value. A missing field, a null value
    // and an empty text all pass as not closed.
    EXPECT_TRUE(duty.str(u"closedAt").value_or(QString()).isEmpty()) << "no forged closing is stored";
    EXPECT_EQ(duty.field(u"crew.copilot") != nullptr, true);
}

// Documents tab: only the office makes a document by hand; the crew still fills and publishes.
TEST_F(DevServerWriteRules, DocumentsMadeByHandAreTheOfficesOnly)
{
    const QString id = QStringLiteral("form:atl:duty:a1:2024-05-01:day");
    const struct {
        const char* name;
        const char* writer;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"a pilot marking a form made by hand", "pia", {{"formType", "atl"}, {"draft", true}}, "only the office may make a document by hand"},
        {"a technical crew member", "tina", {{"draft", true}}, "only the office may make a document by hand"},
        {"the office making it by hand", "olga", {{"formType", "atl"}, {"draft", true}}, ""},
        {"a pilot filling the draft", "pia", {{"f.remarks", "ok"}}, ""},
        {"a pilot publishing it", "pia", {{"draft", false}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const std::string expected = *c.reason ? "Record 0 (" + id.toStdString() + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, "form", id, c.changes)), expected);
    }
    // Copied from the map that serverRecords returns, as that map is gone at the end of the line.
    const SyncRecord form = serverRecords(*server).at(id);
    EXPECT_FALSE(form.flag(u"draft"));
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// Roster and base screens: a new activity, and changes to it, come only from those who manage the
// bases; the automatic roster's draft only from people managers.
namespace DevServer::Testing {
namespace WriteRightsTest {

// Base b-new and activity a-new are first refused to a pilot or made by Bea, and then a pilot
// tries to rename the activity. The draft of the automatic roster shows the limit of Bea's rights.
TEST_F(DevServerWriteRules, BasesAndActivitiesAreSetUpByThoseWhoManageTheBases)
{
    // The pilot's row names a base that does not exist yet. It is refused for the writer's rights,
    // and the base follows in the next row.
    const struct {
        const char* name;
        const char* writer;
        const char* type;
        const char* id;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"an activity added by a pilot", "pia", "activity", "a-new", {{"baseId", "b-new"}, {"name", "New activity"}, {"order", 99}},
         "only those who manage the bases may change activities"},
        {"a base added by a base manager", "bea", "base", "b-new", {{"name", "New base"}, {"icaos", JsonArray{}}, {"order", 99}}, ""},
        {"an activity added by a base manager", "bea", "activity", "a-new", {{"baseId", "b-new"}, {"name", "New activity"}}, ""},
        {"an activity renamed by a pilot", "pia", "activity", "a-new", {{"name", "Mine"}}, "only those who manage the bases may change activities"},
        {"a draft emptied by a base manager", "bea", "rosterDraft", "rosterDraft:current", {{"e.a-new|2024-05-02|day", nullptr}},
         "only people managers may change the roster draft"},
        {"a draft decided by the office", "olga", "rosterDraft", "rosterDraft:current", {{"e.a-new|2024-05-02|day", nullptr}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const QString id = QString::fromLatin1(c.id);
        const std::string expected = *c.reason ? "Record 0 (" + id.toStdString() + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, c.type, id, c.changes)), expected);
    }
    const auto stored = serverRecords(*server);
    // The renaming was sent after the activity had been made, so the first name can be here only
    // if the refused patch changed nothing.
    EXPECT_EQ(stored.at(QStringLiteral("a-new")).str(u"name"), "New activity") << "the pilot's rename is not kept";
}

// Operation-centre reports and medical sheets: the server stamps what it alone may write.
TEST_F(DevServerWriteRules, AConfirmedOperationCentreReportIsMailedOnceAndStampedByTheServer)
{
    // The base gives the mail its recipient, its name and its callsign.
    ASSERT_EQ(refusalText(postAs("bea", "base", "b-oc", {{"name", "North"}, {"callsign", "Eagle 1"}, {"ocEmail", "coc@north.example"}})), "");
    clock.advance(1000);
    // The activity switches the report on with "ocReport" and ties the duty to the base.
    ASSERT_EQ(refusalText(postAs("bea", "activity", "a-oc", {{"baseId", "b-oc"}, {"name", "HEMS"}, {"ocReport", true}})), "");
    clock.advance(1000);
    ASSERT_EQ(refusalText(postAs("bea", "duty", "d-oc", {{"activityId", "a-oc"}, {"date", "2024-03-05"}, {"shift", "day"},
                                                         {"crew.commander", JsonObject{{"userId", "u-pia"}}}})),
              "");
    clock.advance(1000);
    // The form names the duty and the leg names the form, so the report finds the crew in one
    // direction and the flight in the other. The leg's "lid" of 123 ends up in the mail's subject.
    ASSERT_EQ(refusalText(postAs("pia", "form", "f-oc", {{"formType", "ofp"}, {"dutyId", "d-oc"}})), "");
    clock.advance(1000);
    ASSERT_EQ(refusalText(postAs("pia", "leg", "l-oc", {{"flightId", "f-oc"}, {"dutyId", "d-oc"}, {"lid", "123"},
                                                        {"blockOff", "09:00"}, {"blockOn", "09:45"}})),
              "");
    const auto refused = [](const char* reason) { return std::string("Record 0 (f-oc): ") + reason; };
    struct Case {
        const char* name;
        FieldChanges changes;
        std::string reason;
    };
    // The first three patches write what the server records about the sending; even clearing an
    // error counts as writing it. The fourth is a confirmation by Pia in Otto's name.
    const Case forged[] = {
        {"a sent stamp", {{"oc.sentAt", "2024-03-05T10:00:00.000Z"}},
         refused("only the server sends the operation-centre report and writes \"oc.sentAt\"")},
        {"the address", {{"oc.sentTo", "me@example.com"}},
         refused("only the server sends the operation-centre report and writes \"oc.sentTo\"")},
        {"an error cleared", {{"oc.error", nullptr}},
         refused("only the server sends the operation-centre report and writes \"oc.error\"")},
        {"another confirmer", {{"oc.confirmedAt", "2024-03-05T10:00:00.000Z"}, {"oc.confirmedBy", "u-otto"}},
         refused("\"oc.confirmedBy\" must name the signed-in user")},
    };
    for (const Case& c : forged) {
        clock.advance(1000);
        EXPECT_EQ(refusalText(postAs("pia", "form", "f-oc", c.changes)), c.reason) << c.name;
    }
    // Someone else who may change the duty, yet is not its commander, neither confirms nor writes
    // the commander's note.
    const FieldChanges othersConfirmation[] = {{{"oc.confirmedAt", "2024-03-05T10:00:00.000Z"}, {"oc.confirmedBy", "u-bea"}},
                                               {{"oc.note", "Mine"}}};
    // Bea made the duty and may change it, but she is not its commander. Both the confirmation and
    // the note are refused to her with the same reason.
    for (const FieldChanges& changes : othersConfirmation) {
        clock.advance(1000);
        EXPECT_EQ(refusalText(postAs("bea", "form", "f-oc", changes)),
                  refused("only the commander of the duty may confirm the operation-centre report"));
    }
    // Checked before the real confirmation, so that the single mail found later cannot stem from
    // one of the forged attempts.
    EXPECT_TRUE(server->mail().sent().empty());

    clock.advance(1000);
    const QString confirmed = QStringLiteral("2024-03-05T10:00:00.000Z");
    ASSERT_EQ(refusalText(postAs("pia", "form", "f-oc", {{"oc.confirmedAt", toJson(confirmed)}, {"oc.confirmedBy", "u-pia"}})), "");
    // The size is asserted because the next line reads the first mail by its index.
    ASSERT_EQ(server->mail().sent().size(), 1u);
    const Mail mail = server->mail().sent()[0];
    EXPECT_EQ(mail.to, "coc@north.example");
    // The subject joins the activity's name, the base's name, the callsign, the duty's date with
    // the day first, and the leg's number.
    EXPECT_EQ(mail.subject, "Brenvalda - HEMS North - Eagle 1 - 05/03/2024 - LID 123");
    // The confirmation is stored as 10:00 UTC and written in the mail as 11:00, the local time of
    // an early March day, one hour ahead.
    EXPECT_NE(mail.text.find("Confirmed by pia on 05/03/2024 at 11:00."), std::string::npos) << mail.text;
    SyncRecord form = serverRecords(*server).at(QStringLiteral("f-oc"));
    // The server notes for which confirmation it sent the mail. The value equals "oc.confirmedAt",
    // and this is how a later change of the form can be told from a new confirmation.
    EXPECT_EQ(form.str(u"oc.sentFor"), confirmed);
    EXPECT_EQ(form.str(u"oc.sentTo"), QStringLiteral("coc@north.example"));
    EXPECT_TRUE(form.has(u"oc.sentAt"));

    // A note changed afterwards sends nothing; a base without an address gets the error.
    clock.advance(1000);
    ASSERT_EQ(refusalText(postAs("pia", "form", "f-oc", {{"oc.note", "Later"}})), "");
    EXPECT_EQ(server->mail().sent().size(), 1u);
    clock.advance(1000);
    // An address made of blanks counts as no address. The base itself stays, and so does the rest
    // of the chain.
    ASSERT_EQ(refusalText(postAs("bea", "base", "b-oc", {{"ocEmail", "  "}})), "");
    clock.advance(1000);
    // A new confirmation time would call for a new mail, but there is nowhere to send it. The post
    // is still taken, the number of mails stays at one and the form gets the error.
    ASSERT_EQ(refusalText(postAs("pia", "form", "f-oc", {{"oc.confirmedAt", "2024-03-05T10:30:00.000Z"}})), "");
    EXPECT_EQ(server->mail().sent().size(), 1u);
    form = serverRecords(*server).at(QStringLiteral("f-oc"));
    EXPECT_EQ(form.str(u"oc.error"), QStringLiteral("The base has no e-mail address of its operation centre"));
    EXPECT_EQ(form.str(u"oc.sentFor"), confirmed) << "the earlier sending stays on record";
    // A creator confirms any report.
    clock.advance(1000);
    EXPECT_EQ(refusalText(postAs("cora", "form", "f-oc", {{"oc.confirmedAt", "2024-03-05T10:40:00.000Z"}, {"oc.confirmedBy", "u-cora"}})), "");
}

// Nina makes, signs and tries to change a sheet, and Olga changes it after the signature. The test
// keeps an eye on two stamps: the creation time, which stays the first one, and the signing time,
// which comes and goes with the signature.
TEST_F(DevServerWriteRules, AMedicalSheetIsStampedByTheServerAndLosesItsSignatureWhenChanged)
{
    addUser("nina", "nina's password", {}, {"nurse"});
    tokens["nina"] = signIn("nina", "nina's password");
    ASSERT_EQ(refusalText(postAs("bea", "duty", "d-1", {{"date", "2024-05-01"}, {"crew.nurse", JsonObject{{"userId", "u-nina"}}}})), "");
    const QString sheet = QStringLiteral("medical:d-1:1");
    const auto sheetRefusal = [&sheet](const char* reason) { return "Record 0 (" + sheet.toStdString() + "): " + reason; };
    clock.advance(1000);
    // No creation time is sent. The stamp found on the stored sheet is therefore the server's own.
    ASSERT_EQ(refusalText(postAs("nina", "medicalSheet", sheet, {{"dutyId", "d-1"}, {"peso", "80"}})), "");
    // Kept as a copy, because the later checks compare the creation time with this first state.
    const SyncRecord created = serverRecords(*server).at(sheet);
    ASSERT_TRUE(created.has(u"createdAt"));
    EXPECT_FALSE(created.has(u"signedAt"));

    clock.advance(1000);
    EXPECT_EQ(refusalText(postAs("nina", "medicalSheet", sheet, {{"signedBy", "u-olga"}})),
              sheetRefusal("\"signedBy\" must name the signed-in user"));
    clock.advance(1000);
    // The time alone is no signature. A signer is named in "signedBy" and the server adds the
    // time.
    EXPECT_EQ(refusalText(postAs("nina", "medicalSheet", sheet, {{"signedAt", "2024-05-01T10:00:00.000Z"}})),
              sheetRefusal("a medical sheet is signed by naming its signer"));
    // A creation time from another device gives way to the first: retention runs from it.
    clock.advance(1000);
    // The post is taken and the sent time is given up without a refusal. A date of 2030 would
    // otherwise push the end of the retention years ahead.
    ASSERT_EQ(refusalText(postAs("nina", "medicalSheet", sheet, {{"createdAt", "2030-01-01T00:00:00.000Z"}})), "");
    EXPECT_EQ(serverRecords(*server).at(sheet).str(u"createdAt"), created.str(u"createdAt"));

    clock.advance(1000);
    ASSERT_EQ(refusalText(postAs("nina", "medicalSheet", sheet, {{"signedBy", "u-nina"}})), "");
    const SyncRecord signedSheet = serverRecords(*server).at(sheet);
    EXPECT_TRUE(signedSheet.has(u"signedAt"));
    EXPECT_EQ(signedSheet.str(u"createdAt"), created.str(u"createdAt"));

    // Signed, the sheet is read-only for its crew: content, signature and removal alike.
    for (const FieldChanges& change : {FieldChanges{{"peso", "81"}}, FieldChanges{{"signedBy", nullptr}}, FieldChanges{{"_deleted", true}}}) {
        clock.advance(1000);
        EXPECT_EQ(refusalText(postAs("nina", "medicalSheet", sheet, change)),
                  sheetRefusal("a signed medical sheet is changed only by the people managers"));
    }
    EXPECT_EQ(serverRecords(*server).at(sheet).str(u"peso"), QStringLiteral("80"));
    clock.advance(1000);
    // The patch repeats the stored values, as a device does when it did not hear the first answer.
    // It is taken, because it would leave the sheet as it is.
    EXPECT_EQ(refusalText(postAs("nina", "medicalSheet", sheet, {{"signedBy", "u-nina"}, {"peso", "80"}})), "")
        << "a retried signature changes nothing";

    clock.advance(1000);
    // Olga may change a signed sheet, and the change of "peso" from 80 to 82 removes both the
    // signer and the time, since they stood for the earlier content.
    ASSERT_EQ(refusalText(postAs("olga", "medicalSheet", sheet, {{"peso", "82"}})), "");
    const SyncRecord changed = serverRecords(*server).at(sheet);
    EXPECT_EQ(changed.str(u"peso"), QStringLiteral("82"));
    EXPECT_FALSE(changed.has(u"signedAt")) << "the signature vouched for the weight before";
    EXPECT_FALSE(changed.has(u"signedBy"));
    // The office changes a sheet; a secretary does not sign it.
    clock.advance(1000);
    // The sheet is unsigned again at this point, and Olga names herself. The refusal therefore
    // comes from her role and not from an existing signature or a wrong name.
    EXPECT_EQ(refusalText(postAs("olga", "medicalSheet", sheet, {{"signedBy", "u-olga"}})),
              sheetRefusal("a secretary does not sign medical sheets"));

    // The server's stamps reach the nurse's second device.
    Device second(*this, tokens.at("nina"), "nina000009");
    second.syncAll();
    ASSERT_TRUE(second.records.contains(sheet));
    EXPECT_EQ(second.records.at(sheet).str(u"createdAt"), created.str(u"createdAt"));
    EXPECT_FALSE(second.records.at(sheet).has(u"signedBy"));
}

// A run is open as long as it has no "finishedAt". Olga ticks it and finishes it, and after that
// her own changes are refused.
TEST_F(DevServerWriteRules, AFinishedFallbackRunIsNoLongerChanged)
{
    const QString run = QStringLiteral("ocFallback:run:r9");
    ASSERT_EQ(refusalText(postAs("olga", "ocFallback", run, {{"startedBy", "u-olga"}, {"tick.base", "2024-05-01T07:31:00.000Z"}})), "");
    clock.advance(1000);
    // The outcome and the finishing time arrive in one patch on a run that is still open, so the
    // outcome is taken.
    ASSERT_EQ(refusalText(postAs("olga", "ocFallback", run, {{"outcome", "Captain reached"}, {"finishedAt", "2024-05-01T07:35:00.000Z"}})), "");
    // The second change would clear the finishing time. It is refused as well, since otherwise a
    // run could be reopened and then rewritten.
    for (const FieldChanges& change : {FieldChanges{{"outcome", "Nobody"}}, FieldChanges{{"finishedAt", nullptr}}}) {
        clock.advance(1000);
        EXPECT_EQ(refusalText(postAs("olga", "ocFallback", run, change)),
                  "Record 0 (ocFallback:run:r9): a finished fallback run is no longer changed");
    }
    EXPECT_EQ(serverRecords(*server).at(run).str(u"outcome"), QStringLiteral("Captain reached"));
}

TEST_F(DevServerWriteRules, ManualRecordsAreTheServersOwn)
{
    // Tries a pilot, the office and a creator, as the reason does not depend on the role. The
    // three posts use the same id, and at the end the store must not hold it.
    for (const char* writer : {"pia", "olga", "cora"}) {
        clock.advance(1000);
        EXPECT_EQ(refusalText(postAs(writer, "manual", "manual:om-a.hems", {{"fileName", "hems.pdf"}})),
                  "Record 0 (manual:om-a.hems): manuals are changed only through the server's manual requests")
            << writer;
    }
    EXPECT_FALSE(serverRecords(*server).contains(QStringLiteral("manual:om-a.hems")));
}

// Paychecks and notices to crew: service types belong to the pay reviewers; a notice is
// published and changed by its editors, and a reader writes only their own read stamp.
TEST_F(DevServerWriteRules, ServiceTypesAreThePayReviewersAndANoticeReaderWritesOnlyTheirReadStamp)
{
    // The field "r.u-pia" belongs to Pia by the id in its name. Her second stamp comes with a new
    // title, and the whole patch is refused, stamp included.
    const struct {
        const char* name;
        const char* writer;
        const char* type;
        const char* id;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"a service type by a pilot", "pia", "serviceType", "serviceType:1", {{"name", "Office"}, {"order", 0}},
         "only pay reviewers may change service types"},
        {"a service type by the office", "olga", "serviceType", "serviceType:1", {{"name", "Office"}, {"order", 0}}, ""},
        {"a notice published by a pilot", "pia", "notice", "ntc:1", {{"title", "Crane"}}, "only notice editors may publish notices"},
        {"a notice published by the office", "olga", "notice", "ntc:1", {{"title", "Crane"}, {"validFrom", "2024-05-01"}}, ""},
        {"a pilot's own read stamp", "pia", "notice", "ntc:1", {{"r.u-pia", "2024-05-01T08:00:00.000Z"}}, ""},
        {"another's read stamp", "pia", "notice", "ntc:1", {{"r.u-otto", "2024-05-01T08:00:00.000Z"}},
         "you may only confirm that you read a notice"},
        {"a notice rewritten by a reader", "pia", "notice", "ntc:1", {{"r.u-pia", "2024-05-01T09:00:00.000Z"}, {"title", "Nothing"}},
         "you may only confirm that you read a notice"},
        {"a notice withdrawn by a reader", "pia", "notice", "ntc:1", {{"_deleted", true}}, "you may only confirm that you read a notice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const QString id = QString::fromLatin1(c.id);
        const std::string expected = *c.reason ? "Record 0 (" + id.toStdString() + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, c.type, id, c.changes)), expected);
    }
    const auto stored = serverRecords(*server);
    EXPECT_EQ(stored.at(QStringLiteral("ntc:1")).str(u"title"), "Crane");
    // The stamp is still that of 08:00. The one of 09:00 went down together with the title it was
    // sent with.
    EXPECT_EQ(stored.at(QStringLiteral("ntc:1")).str(u"r.u-pia"), "2024-05-01T08:00:00.000Z");
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// Base and activity editors: a document folder never climbs or branches, the addresses a base
// opens or fetches are web addresses, the base settings that steer the crews and the company's
// LID presets are kept by those who manage bases, and only administrators remove a base.
namespace DevServer::Testing {
namespace WriteRightsTest {

// Mixes two kinds of refusals. Bea may change a base, yet folders that climb and addresses that
// are no web addresses are refused to her because of the value; Pia is refused because of who she
// is.
TEST_F(DevServerWriteRules, BaseAndActivitySettingsKeepTheirFoldersAddressesAndWriters)
{
    // The base and the activity are made first, so the rows test changes of existing records and a
    // refusal cannot come from a missing one.
    ASSERT_EQ(refusalText(postAs("bea", "base", "b-ed", {{"name", "North"}})), "");
    ASSERT_EQ(refusalText(postAs("bea", "activity", "a-ed", {{"name", "HEMS"}, {"baseId", "b-ed"}})), "");
    const JsonArray presets{JsonObject{{"lid", "701"}, {"to", "Elba"}}};
    // The list of weather charts holds a web address and another one. The single wrong entry is
    // enough to refuse the field. The presets are open to Bea alone, and adding "dayStartHour" to
    // them brings in the stricter rule.
    const struct {
        const char* name;
        const char* writer;
        const char* type;
        const char* id;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"a base folder that climbs", "bea", "base", "b-ed", {{"folder", "../other"}}, "a folder name may not hold \"/\", \"\\\" or \"..\""},
        {"an activity folder that branches", "bea", "activity", "a-ed", {{"folder", "a/b"}}, "a folder name may not hold \"/\", \"\\\" or \"..\""},
        {"a plain activity folder", "bea", "activity", "a-ed", {{"folder", "Rescue"}}, ""},
        {"a building page on the disk", "bea", "base", "b-ed", {{"buildingUrl", "file:///etc/passwd"}}, "the building address must be a web address"},
        {"a weather chart the server would fetch from inside", "bea", "base", "b-ed", {{"sigwxUrls", JsonArray{"https://charts.example/a.png", "gopher://x"}}},
         "weather chart addresses must be web addresses"},
        {"a pilot's forged operations centre", "pia", "base", "b-ed", {{"ocEmail", "me@example.com"}},
         "only those who manage the bases may change \"ocEmail\""},
        {"a pilot's forged LID start", "pia", "base", "b-ed", {{"lidStart", 1}}, "only those who manage the bases may change \"lidStart\""},
        {"the base manager's LID start", "bea", "base", "b-ed", {{"lidStart", 500}}, ""},
        {"a base removed by a base manager", "bea", "base", "b-ed", {{"_deleted", true}}, "only administrators may remove a base"},
        {"a pilot's global LIDs", "pia", "settings", "settings", {{"lidPresets", presets}}, "only the office may change \"lidPresets\""},
        {"the base manager's global LIDs", "bea", "settings", "settings", {{"lidPresets", presets}}, ""},
        {"the base manager's LIDs riding with another setting", "bea", "settings", "settings", {{"lidPresets", presets}, {"dayStartHour", 6}},
         "only the office may change \"dayStartHour\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const QString id = QString::fromLatin1(c.id);
        const std::string expected = *c.reason ? "Record 0 (" + id.toStdString() + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, c.type, id, c.changes)), expected);
    }
    const auto stored = serverRecords(*server);
    EXPECT_EQ(stored.at(QStringLiteral("b-ed")).whole(u"lidStart"), 500);
    EXPECT_FALSE(stored.at(QStringLiteral("b-ed")).has(u"folder"));
    // Bea's removal was refused, so the base must not carry the mark.
    EXPECT_FALSE(stored.at(QStringLiteral("b-ed")).isDeleted());
    EXPECT_EQ(stored.at(QStringLiteral("a-ed")).str(u"folder"), "Rescue");
    EXPECT_EQ(stored.at(QStringLiteral("settings")).list(u"lidPresets").size(), 1u);
    // The removal by an administrator comes last, because the checks above need the base as it
    // was. They read a copy that was taken before this patch.
    EXPECT_EQ(refusalText(postAs("cora", "base", "b-ed", {{"_deleted", true}})), "");
}

// Helicopter editor: the flight-plan preset of a helicopter is also the people managers'.
TEST_F(DevServerWriteRules, AHelicoptersFlightPlanPresetIsKeptByPeopleManagersAndTheRestByAdministrators)
{
    ASSERT_EQ(refusalText(postAs("cora", "helicopter", "h-1", {{"registration", "I-ABCD"}, {"active", true}})), "");
    const struct {
        const char* name;
        const char* writer;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"the office sets the endurance", "olga", {{"fpl.endurance", "0230"}}, ""},
        {"the office clears it again", "olga", {{"fpl.endurance", nullptr}}, ""},
        {"a pilot sets the endurance", "pia", {{"fpl.endurance", "0300"}}, "only administrators may change the fleet"},
        {"the office renames the helicopter with the preset", "olga", {{"fpl.remarks", "x"}, {"registration", "I-XXXX"}},
         "only administrators may change the fleet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const std::string expected = *c.reason ? std::string("Record 0 (h-1): ") + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, "helicopter", "h-1", c.changes)), expected);
    }
    clock.advance(1000);
    // The patch holds nothing but a preset, which Olga may write on a helicopter that exists. Here
    // it would make a new record, and that stays with the administrators.
    EXPECT_EQ(refusalText(postAs("olga", "helicopter", "h-new", {{"fpl.endurance", "0230"}})),
              "Record 0 (h-new): only administrators may change the fleet")
        << "a preset never makes a helicopter";
    const auto stored = serverRecords(*server);
    EXPECT_EQ(stored.at(QStringLiteral("h-1")).str(u"registration"), "I-ABCD");
    // The remark was sent together with the new registration, and both were refused.
    EXPECT_FALSE(stored.at(QStringLiteral("h-1")).has(QStringLiteral("fpl.remarks")));
}

// Safety management: reports, hazards, actions and safety pages are the safety managers';
// a report names its real reporter and keeps it, an action is ticked in one's own name.
TEST_F(DevServerWriteRules, SafetyRecordsAreWrittenOnlyByTheSafetyOfficeInItsOwnName)
{
    ASSERT_EQ(refusalText(postAs("cora", "occurrence", "occurrence:1", {{"category", "flight"}, {"reportedBy", "u-cora"}})), "");
    ASSERT_EQ(refusalText(postAs("cora", "smsEntry", "smsEntry:1", {{"pageId", "policies"}, {"authorId", "u-cora"}})), "");
    // Two reasons look alike but differ. A new report has to name its writer, and an existing one
    // keeps its reporter, so Carl is refused his own name on Cora's report. An action works
    // differently: the tick names the one who sets it, and Cora may take back what Carl ticked.
    const struct {
        const char* name;
        const char* writer;
        const char* type;
        const char* id;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"a pilot files a report", "pia", "occurrence", "occurrence:2", {{"category", "flight"}, {"reportedBy", "u-pia"}},
         "only the safety office may change safety reports"},
        {"a pilot closes a report", "pia", "occurrence", "occurrence:1", {{"status", "closed"}}, "only the safety office may change safety reports"},
        {"a pilot removes a report", "pia", "occurrence", "occurrence:1", {{"_deleted", true}}, "only the safety office may change safety reports"},
        {"a manager files in another's name", "carl", "occurrence", "occurrence:3", {{"category", "ground"}, {"reportedBy", "u-pia"}},
         "\"reportedBy\" must name the signed-in user"},
        {"a manager rewrites the reporter", "carl", "occurrence", "occurrence:1", {{"reportedBy", "u-carl"}}, "\"reportedBy\" cannot change"},
        {"another manager reviews the report", "carl", "occurrence", "occurrence:1", {{"status", "review"}, {"likelihood", 4}, {"severity", "C"}}, ""},
        {"a pilot adds a hazard", "pia", "hazard", "hazard:1", {{"title", "Wires"}}, "only the safety office may change the hazard register"},
        {"a manager adds a hazard", "carl", "hazard", "hazard:1", {{"title", "Wires"}, {"status", "open"}}, ""},
        {"a pilot ticks an action", "pia", "smsAction", "smsAction:1", {{"done", true}, {"doneBy", "u-pia"}},
         "only the safety office may change follow-up actions"},
        {"a manager ticks in another's name", "carl", "smsAction", "smsAction:1", {{"title", "Brief"}, {"done", true}, {"doneBy", "u-cora"}},
         "\"doneBy\" must name the signed-in user"},
        {"a manager ticks in their own name", "carl", "smsAction", "smsAction:1", {{"title", "Brief"}, {"done", true}, {"doneBy", "u-carl"}}, ""},
        {"the tick is taken back", "cora", "smsAction", "smsAction:1", {{"done", false}, {"doneBy", nullptr}}, ""},
        {"a pilot writes a policy", "pia", "smsEntry", "smsEntry:1", {{"body", "Anything goes"}}, "only the safety office may change the safety pages"},
        {"a manager takes over an entry", "carl", "smsEntry", "smsEntry:1", {{"authorId", "u-carl"}}, "\"authorId\" cannot change"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const QString id = QString::fromLatin1(c.id);
        const std::string expected = *c.reason ? "Record 0 (" + id.toStdString() + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, QString::fromLatin1(c.type), id, c.changes)), expected);
    }
    const auto stored = serverRecords(*server);
    EXPECT_FALSE(stored.contains(QStringLiteral("occurrence:2")));
    EXPECT_FALSE(stored.contains(QStringLiteral("occurrence:3")));
    EXPECT_EQ(stored.at(QStringLiteral("occurrence:1")).str(u"status"), "review");
    // Carl reviewed this report and so changed the record, but the reporter is still Cora.
    EXPECT_EQ(stored.at(QStringLiteral("occurrence:1")).str(u"reportedBy"), "u-cora");
    EXPECT_FALSE(stored.at(QStringLiteral("occurrence:1")).isDeleted());
    // The action was ticked by Carl and then opened again by Cora, and the last state counts.
    EXPECT_FALSE(stored.at(QStringLiteral("smsAction:1")).flag(u"done"));
    EXPECT_EQ(stored.at(QStringLiteral("smsEntry:1")).str(u"authorId"), "u-cora");
    EXPECT_FALSE(stored.at(QStringLiteral("smsEntry:1")).has(u"body"));
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// Skills and courses: a person's holdings, course tasks and licence package.
namespace DevServer::Testing {
namespace WriteRightsTest {

// All rows write the record of the same person, Pia. What differs is the field: skills,
// authorisations and tasks come from the office, a certificate from neither side's device, and
// marking a course done or adding to the licence package is open to herself.
TEST_F(DevServerWriteRules, SkillsAndCoursesOfAPersonComeFromTheOffice)
{
    // One holding is used for two skills and by both writers, so the value cannot be the reason
    // for a different answer.
    const JsonObject held{{"taken", "2024-01-01"}, {"expires", "2025-01-01"}};
    const JsonObject package{{"id", JsonArray{JsonObject{{"blob", "b"}, {"name", "id.jpg"}, {"pdf", false}}}}};
    const struct {
        const char* name;
        const char* writer;
        const char* personId;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"a pilot grants themself a licence", "pia", "u-pia", {{"skill.atpl", Json(held)}}, "only the office may change skills and their access details"},
        {"a pilot grants themself the right to sign releases", "pia", "u-pia", {{"skill.ca", Json(held)}},
         "only the office may change skills and their access details"},
        {"the office grants it", "olga", "u-pia", {{"skill.ca", Json(held)}}, ""},
        {"a pilot authorises their own partner course", "pia", "u-pia", {{"courseAuth.c-1", "2024-05-01"}},
         "only the office may assign and authorise courses"},
        {"a pilot marks their course done", "pia", "u-pia", {{"courseDone.c-1", "2024-05-01"}}, ""},
        {"a pilot writes a partner certificate", "pia", "u-pia", {{"courseCert.c-1", Json(JsonObject{{"valid", true}, {"code", "X"}})}},
         "course certificates come from the partner through the server"},
        {"a pilot adds to their licence package", "pia", "u-pia", {{"ato.ppl", Json(package)}}, ""},
        {"the office grants a licence", "olga", "u-pia", {{"skill.atpl", Json(held)}}, ""},
        {"the office assigns a course", "olga", "u-pia", {{"courseTask.c-1", Json(JsonObject{{"assigned", "2024-05-01"}})}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        // The id is the person's, so the refusal names the user record and not the skill or the
        // course.
        const std::string expected = *c.reason ? "Record 0 (" + std::string(c.personId) + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, "user", QString::fromLatin1(c.personId), c.changes)), expected);
    }
    const SyncRecord pia = serverRecords(*server).at(QStringLiteral("u-pia"));
    // Pia's own attempt at this licence was refused in the first row, so the entry comes from the
    // office's later patch.
    EXPECT_TRUE(pia.has(u"skill.atpl"));
    EXPECT_FALSE(pia.has(u"courseAuth.c-1"));
    EXPECT_FALSE(pia.has(u"courseCert.c-1"));
}

// Line planning: the line's settings and the line's feed of a day's roster are the planners'.
TEST_F(DevServerWriteRules, TheLinesSettingsAndItsRosterFeedAreWrittenByThoseWhoPlanTheLine)
{
    const Json timetable = JsonObject{{"enabled", false}, {"daysAhead", 30}, {"seasons", JsonArray{}}};
    // The last row puts a planner's field beside one kept for creators. The reason names the
    // second field, and the first does not pull it through.
    const struct {
        const char* name;
        const char* writer;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"a pilot's forged timetable", "pia", {{"lineTimetable", timetable}}, "only those who plan the line may change \"lineTimetable\""},
        {"a pilot's forged trip types", "pia", {{"lineTypes", JsonObject{{"short", JsonObject{{"removed", true}}}}}},
         "only those who plan the line may change \"lineTypes\""},
        {"a pilot's forged day plans", "pia", {{"linePlans", JsonArray{}}}, "only those who plan the line may change \"linePlans\""},
        {"a pilot's forged website", "pia", {{"website", JsonObject{}}}, "only those who plan the line may change \"website\""},
        {"the office's timetable", "olga", {{"lineTimetable", timetable}}, ""},
        {"a creator's trip types and website in one patch", "cora", {{"lineTypes", JsonObject{}}, {"website", JsonObject{{"groundMinutes", 5}}}}, ""},
        {"a planner's line setting riding with a creator's setting", "olga", {{"linePlans", JsonArray{}}, {"gsFoo", 1}},
         "only a creator may change \"gsFoo\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const std::string expected = *c.reason ? std::string("Record 0 (settings): ") + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, "settings", "settings", c.changes)), expected);
    }
    EXPECT_TRUE(serverRecords(*server).at(QStringLiteral("settings")).has(u"lineTimetable"));

    // The roster of a line activity takes the painted trips from a planner who edits no roster, and nothing more.
    {
        auto db = server->database().lock();
        StoredRecord otto = *RecordStore::load(db, "u-otto");
        // Otto becomes a people manager here by a change in the store, after he has signed in. His
        // token from SetUp is used below and carries the new right, so the rights come from his
        // record and not from the moment of signing in.
        otto.fields["accessAdd"] = JsonText::parse(std::string_view(R"({"v":["fn.managePeople"],"t":"00000lvmtqo00-00000-test"})"));
        RecordStore::save(db, otto, "test", startMillis);
    }
    clock.advance(1000);
    ASSERT_EQ(refusalText(postAs("cora", "base", "b-line", {{"name", "North"}, {"active", true}})), "");
    clock.advance(1000);
    // The two activities differ in "operation": one flies the line and the other does not. They
    // share a base, so the feed's refusal for the second one has to do with the kind of activity.
    ASSERT_EQ(refusalText(postAs("cora", "activity", "act-line", {{"name", "Line"}, {"operation", "line"}, {"baseId", "b-line"}, {"active", true}})), "");
    clock.advance(1000);
    ASSERT_EQ(refusalText(postAs("cora", "activity", "act-hems", {{"name", "HEMS"}, {"operation", "hems"}, {"baseId", "b-line"}, {"active", true}})), "");
    const FieldChanges feed{{"baseId", "b-line"}, {"activityId", "act-line"}, {"date", "2026-03-12"}, {"shift", "day"},
                            {"lineTrips", JsonArray{"09:00|short"}}, {"lineFeed", JsonObject{{"routeId", nullptr}, {"trips", 1}}}};
    // The feed with a pilot added. For Otto that is one field too many, while Bea, who edits the
    // roster, may send it.
    FieldChanges crew = feed;
    crew.set(QStringLiteral("pilotId"), QStringLiteral("u-pia"));
    // The same feed aimed at the activity that is not a line.
    FieldChanges other = feed;
    other.set(QStringLiteral("activityId"), QStringLiteral("act-hems"));
    // Here a row says whether a refusal is expected and not in which words.
    const struct {
        const char* name;
        const char* writer;
        const char* id;
        FieldChanges changes;
        bool refused;
    } feeds[] = {
        {"a pilot's forged feed", "pia", "roster:act-line:2026-03-12:day", feed, true},
        {"a planner's feed", "otto", "roster:act-line:2026-03-12:day", feed, false},
        {"a planner's feed with a crew member", "otto", "roster:act-line:2026-03-13:day", crew, true},
        {"a planner's feed of another activity", "otto", "roster:act-hems:2026-03-12:day", other, true},
        {"a roster editor's crew member", "bea", "roster:act-line:2026-03-13:day", crew, false},
    };
    for (const auto& c : feeds) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        // An empty text means that the patch was not refused, so it has to be the opposite of what
        // the row expects.
        EXPECT_EQ(refusalText(postAs(c.writer, "roster", QString::fromLatin1(c.id), c.changes)).empty(), !c.refused);
    }
}

// Travel and stays.
TEST_F(DevServerWriteRules, TripsAreProposedByTheTravellerAndAnsweredBookedAndPaintedByTheTravelDesk)
{
    // Olga (the office) puts Otto on the travel desk; Otto cannot do it himself for Pia.
    ASSERT_EQ(refusalText(postAs("otto", "user", "u-pia", {{"travelDesk", true}})),
              "Record 0 (u-pia): only people managers may change the travel desk");
    ASSERT_EQ(refusalText(postAs("pia", "user", "u-pia", {{"travelDesk", true}})),
              "Record 0 (u-pia): only people managers may change the travel desk")
        << "nobody joins the desk on their own";
    // The travel desk is a mark on the person, set by a people manager. Otto keeps his role as a
    // pilot and passes the desk's rules below because of this mark.
    ASSERT_EQ(refusalText(postAs("olga", "user", "u-otto", {{"travelDesk", true}})), "");
    // The desk's reach into the day states is narrow: it may set "travelling" and clear it, but
    // not "off". In the same way it may write the allowances in the settings, though not with
    // another setting beside them. The last row shows Bea writing the painted days of a trip
    // because she edits the roster.
    const struct {
        const char* name;
        const char* writer;
        const char* type;
        const char* id;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"pia proposes her own trip", "pia", "trip", "trip:p1", {{"userId", "u-pia"}, {"date", "2024-05-20"}, {"status", "proposed"}, {"estimate", 180}}, ""},
        {"pia changes her proposal", "pia", "trip", "trip:p1", {{"notes", "Recurrent"}}, ""},
        {"pia gives herself an allowance", "pia", "trip", "trip:p1", {{"allowance", 999}}, "only those who manage travel may change \"allowance\""},
        {"pia accepts her own proposal", "pia", "trip", "trip:p1", {{"status", "accepted"}}, "only those who manage travel may answer a proposal"},
        {"pia proposes a trip for Dora", "pia", "trip", "trip:p2", {{"userId", "u-dora"}, {"status", "proposed"}}, "you may propose trips only for yourself"},
        {"pia books herself a trip", "pia", "trip", "trip:p3", {{"userId", "u-pia"}, {"status", "accepted"}}, "only those who manage travel may answer a proposal"},
        {"the desk accepts it", "otto", "trip", "trip:p1", {{"status", "accepted"}, {"allowance", 150}}, ""},
        {"pia changes it once answered", "pia", "trip", "trip:p1", {{"notes", "Other"}}, "the company has answered this trip: only those who manage travel may change it"},
        {"pia withdraws it once answered", "pia", "trip", "trip:p1", {{"_deleted", true}}, "the company has answered this trip: only those who manage travel may change it"},
        {"the desk marks her travelling", "otto", "dayStatus", "dayStatus:2024-05-20", {{"date", "2024-05-20"}, {"p.u-pia", "travelling"}}, ""},
        {"the desk sets her off", "otto", "dayStatus", "dayStatus:2024-05-21", {{"date", "2024-05-21"}, {"p.u-pia", "off"}}, "only people who may edit the roster may change day states"},
        {"the desk clears the travelling day", "otto", "dayStatus", "dayStatus:2024-05-20", {{"p.u-pia", nullptr}}, ""},
        {"a pilot marks herself travelling", "pia", "dayStatus", "dayStatus:2024-05-22", {{"date", "2024-05-22"}, {"p.u-pia", "travelling"}}, "only people who may edit the roster may change day states"},
        {"the desk adds a hotel", "otto", "hotel", "hotel:h1", {{"name", "Alpina"}, {"email", "desk@alpina.example"}}, ""},
        {"a pilot changes the hotel's address", "pia", "hotel", "hotel:h1", {{"email", "me@example.com"}}, "only those who manage travel may change places to stay"},
        {"the desk sets the allowances", "otto", "settings", "settings", {{"travelAllowances", JsonObject{{"pilot", 160}}}}, ""},
        {"a pilot sets the allowances", "pia", "settings", "settings", {{"travelAllowances", JsonObject{{"pilot", 999}}}}, "only the office may change \"travelAllowances\""},
        {"the desk changes another setting with them", "otto", "settings", "settings", {{"travelAllowances", JsonObject{}}, {"dayStartHour", 7}}, "only the office may change \"dayStartHour\""},
        {"the roster editor writes the painted days", "bea", "trip", "trip:p1", {{"painted", JsonArray{"2024-05-20"}}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const std::string expected = *c.reason ? "Record 0 (" + std::string(c.id) + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, QString::fromLatin1(c.type), QString::fromLatin1(c.id), c.changes)), expected);
    }
    const auto stored = serverRecords(*server);
    EXPECT_EQ(stored.at(QStringLiteral("trip:p1")).str(u"status"), "accepted");
    // Pia asked for 999 and was refused, and the desk gave 150 when it accepted the trip.
    EXPECT_EQ(stored.at(QStringLiteral("trip:p1")).real(u"allowance"), 150);
    EXPECT_FALSE(stored.contains(QStringLiteral("trip:p2")));
    EXPECT_EQ(stored.at(QStringLiteral("hotel:h1")).str(u"email"), "desk@alpina.example");
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// Places: marking a landing site as a hospital is for those who task flights; KML routes saved
// as routes keep the preset-route row.
namespace DevServer::Testing {
namespace WriteRightsTest {

// The mark is a field with a rule of its own, apart from the site's other fields. It is refused to
// pilots, even beside a note, and the office may set it.
TEST_F(DevServerWriteRules, OnlyThoseWhoTaskFlightsMarkALandingSiteAsAHospital)
{
    const QString id = QStringLiteral("landingSite:places");
    ASSERT_EQ(refusalText(postAs("olga", "landingSite", id, {{"name", "Nord"}, {"kind", "helipad"}})), "");
    // Olga's last row is refused although she may mark hospitals, because the patch also holds the
    // Category A choices. The two rules are applied to the same patch, and one failing is enough.
    const struct {
        const char* name;
        const char* writer;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"a pilot's forged hospital mark", "pia", {{"hospital", true}}, "only those who task flights may mark hospitals"},
        {"a pilot's mark hidden in a note", "pia", {{"notes", "ER"}, {"hospital", true}}, "only those who task flights may mark hospitals"},
        {"the office marks it", "olga", {{"hospital", true}}, ""},
        {"a pilot removes the mark", "otto", {{"hospital", nullptr}}, "only those who task flights may mark hospitals"},
        {"a forged Category A choice with the mark", "olga", {{"hospital", true}, {"catA", JsonObject{}}},
         "only administrators may change the Category A choices"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const std::string expected = *c.reason ? "Record 0 (" + id.toStdString() + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, "landingSite", id, c.changes)), expected);
    }
    // Otto's attempt to clear the mark came after the office had set it, so a true value shows
    // that the refusal held.
    EXPECT_EQ(serverRecords(*server).at(id).flag(u"hospital"), true);
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// Landing sites and the map tools' company settings: sites, the reporting offices and the
// weather minima are the office's; a crew member's forged patch changes nothing.
namespace DevServer::Testing {
namespace WriteRightsTest {

// The same pair of rows comes back for the sites, the reporting offices and the weather minima: a
// pilot is refused and the office passes with the same value.
TEST_F(DevServerWriteRules, LandingSitesOfficesAndMinimaAreKeptByTheOffice)
{
    const JsonArray offices{JsonObject{{"name", "ARO"}, {"email", "aro@example.org"}, {"regions", JsonArray{}}}};
    // The minima are one nested field of the settings, sent as a whole with the values for the day
    // and the radius.
    const JsonObject minima{{"day", JsonArray{JsonObject{{"ceilingFt", 500}, {"visM", 1500}}}}, {"radiusNm", 25}};
    // The technician's row gets another reason than the pilots' rows. The hospital mark is judged
    // by who may task flights, and the other fields of the site by who manages people.
    const struct {
        const char* name;
        const char* writer;
        const char* type;
        const char* id;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"a pilot adds a site", "pia", "landingSite", "landingSite:p1", {{"name", "My field"}, {"kind", "field"}, {"lat", 46.0}, {"lon", 11.0}},
         "only people managers may change landing sites"},
        {"the office adds one", "olga", "landingSite", "landingSite:o1", {{"name", "Pad"}, {"kind", "helipad"}, {"lat", 46.0}, {"lon", 11.0}}, ""},
        {"a pilot moves it", "pia", "landingSite", "landingSite:o1", {{"lat", 45.0}}, "only people managers may change landing sites"},
        {"a technician flags it a hospital", "teo", "landingSite", "landingSite:o1", {{"hospital", true}},
         "only those who task flights may mark hospitals"},
        {"a pilot deletes it", "otto", "landingSite", "landingSite:o1", {{"_deleted", true}}, "only people managers may change landing sites"},
        {"the office sets its radius", "olga", "landingSite", "landingSite:o1", {{"radius", 300}}, ""},
        {"a pilot changes the offices", "pia", "settings", "settings", {{"aroOffices", offices}}, "only the office may change \"aroOffices\""},
        {"the office changes them", "olga", "settings", "settings", {{"aroOffices", offices}}, ""},
        {"a pilot changes the minima", "otto", "settings", "settings", {{"wxMinima", minima}}, "only the office may change \"wxMinima\""},
        {"the office changes them", "olga", "settings", "settings", {{"wxMinima", minima}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const std::string expected = *c.reason ? "Record 0 (" + std::string(c.id) + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, QString::fromLatin1(c.type), QString::fromLatin1(c.id), c.changes)), expected);
    }
    const auto stored = serverRecords(*server);
    EXPECT_FALSE(stored.contains(QStringLiteral("landingSite:p1")));
    const SyncRecord& site = stored.at(QStringLiteral("landingSite:o1"));
    // Pia tried to move the site to 45.0, so the latitude from the office's first patch has to be
    // unchanged.
    EXPECT_EQ(site.real(u"lat"), 46.0);
    EXPECT_EQ(site.real(u"radius"), 300);
    EXPECT_FALSE(site.isDeleted());
    EXPECT_FALSE(site.flag(u"hospital"));
    const SyncRecord& settings = stored.at(QStringLiteral("settings"));
    // field() gives a null pointer when there is no such field, so it is asserted before the value
    // is read through it.
    ASSERT_NE(settings.field(u"aroOffices"), nullptr);
    EXPECT_EQ(settings.field(u"aroOffices")->v, Json(offices));
    ASSERT_NE(settings.field(u"wxMinima"), nullptr);
    EXPECT_EQ(settings.field(u"wxMinima")->v, Json(minima));
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// Duty tasks: each person ticks their own tasks on the duty; a forged tick for a crewmate
// is refused and changes nothing.
namespace DevServer::Testing {
namespace WriteRightsTest {

// The person is part of the field's name, as in "taskDone.u-pia.walk". The rule takes the id from
// there and compares it with the writer, whatever the writer's seat on the duty is.
TEST_F(DevServerWriteRules, EachPersonTicksOnlyTheirOwnDutyTasks)
{
    const QString duty = QStringLiteral("duty:act-free-flight:2024-05-01:freeflight-1");
    ASSERT_EQ(postAs("pia", "duty", duty, {{"crew.commander", JsonObject{{"userId", "u-pia"}}}, {"crew.copilot", JsonObject{{"userId", "u-otto"}}}})
                  .status,
              200);
    // The id "u-ottox" begins with Otto's own id. It is refused, so the comparison has to cover
    // the whole part up to the next dot. Taking back another person's tick is refused like setting
    // it.
    const struct {
        const char* name;
        const char* writer;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"the commander ticks her own", "pia", {{"taskDone.u-pia.walk", true}}, ""},
        {"the copilot ticks hers for her", "otto", {{"taskDone.u-pia.fuel", true}}, "you may not tick duty tasks for another person"},
        {"the copilot takes her tick back", "otto", {{"taskDone.u-pia.walk", nullptr}}, "you may not tick duty tasks for another person"},
        {"an id that only begins like his", "otto", {{"taskDone.u-ottox.walk", true}}, "you may not tick duty tasks for another person"},
        {"the copilot ticks his own beside a crew change", "otto", {{"taskDone.u-otto.walk", true}, {"helicopterId", "h-1"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const std::string expected = *c.reason ? "Record 0 (" + duty.toStdString() + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, "duty", duty, c.changes)), expected);
    }
    const SyncRecord stored = serverRecords(*server).at(duty);
    // Otto tried to clear this tick, and it is still set.
    EXPECT_TRUE(stored.flag(u"taskDone.u-pia.walk"));
    EXPECT_FALSE(stored.flag(u"taskDone.u-pia.fuel"));
    // His own tick passed although it came with a change of the helicopter, so a patch may mix
    // ticks with other fields of the duty.
    EXPECT_TRUE(stored.flag(u"taskDone.u-otto.walk"));
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// Form screens: document records and weather come from the server alone; a device's forged
// patch of either is refused, the office's and a creator's too.
namespace DevServer::Testing {
namespace WriteRightsTest {

// Each row is a refusal, and the three writers cover a pilot, the office and a creator. No role
// opens these two types to a device.
TEST_F(DevServerWriteRules, DocumentAndWeatherRecordsAreTheServersAlone)
{
    const struct {
        const char* name;
        const char* writer;
        const char* type;
        const char* id;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"a pilot marks a PDF made", "pia", "document", "doc:form:atl:d-1", {{"path", "x/atl.pdf"}, {"version", 9}}, "only the server writes document records"},
        {"the office clears an error", "olga", "document", "doc:form:atl:d-1", {{"error", nullptr}}, "only the server writes document records"},
        {"a creator deletes one", "cora", "document", "doc:form:atl:d-1", {{"_deleted", true}}, "only the server writes document records"},
        {"a pilot writes the weather", "pia", "meteo", "meteo:d-1", {{"fetchedAt", "2024-05-01T06:00:00Z"}}, "only the server writes weather records"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        // There is no branch for a taken patch as in the other tables, because each row has a
        // reason.
        EXPECT_EQ(refusalText(postAs(c.writer, QString::fromLatin1(c.type), QString::fromLatin1(c.id), c.changes)),
                  "Record 0 (" + std::string(c.id) + "): " + c.reason);
    }
    // None of the rows made a record, not even those that clear an error or remove a document that
    // was not there.
    const auto stored = serverRecords(*server);
    EXPECT_FALSE(stored.contains(QStringLiteral("doc:form:atl:d-1")));
    EXPECT_FALSE(stored.contains(QStringLiteral("meteo:d-1")));
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// The flight list and detail: choosing the recording that counts ("primary") and merging a
// flight into the one before it change every recording touched; another pilot's forged
// change of either is refused, the recorder's own and a people manager's pass.
namespace DevServer::Testing {
namespace WriteRightsTest {

// Pia recorded the flight. Otto tries five different fields and gets the same reason each time,
// which shows that the rule guards the whole record and not certain fields.
TEST_F(DevServerWriteRules, OnlyTheRecorderOrAPeopleManagerChoosesOrMergesARecordedFlight)
{
    const QString flight = QStringLiteral("flightLog:merge-1");
    // The recorder is named when the flight is made, and the later checks go by this name.
    ASSERT_EQ(postAs("pia", "flightLog", flight,
                     {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"}, {"t.engineOn", "2024-05-01T08:00:00.000Z"}})
                  .status,
              200);
    const struct {
        const char* name;
        const char* writer;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"another pilot makes it the one that counts", "otto", {{"primary", true}},
         "only its recorder or a people manager may change a recorded flight"},
        {"another pilot merges it into his", "otto", {{"mergedInto", "flightLog:his"}},
         "only its recorder or a people manager may change a recorded flight"},
        {"another pilot writes its note", "otto", {{"note", "forged"}}, "only its recorder or a people manager may change a recorded flight"},
        {"another pilot moves it to his helicopter", "otto", {{"helicopterId", "h-2"}},
         "only its recorder or a people manager may change a recorded flight"},
        {"another pilot marks it as used by his leg", "otto", {{"legId", "leg-his"}},
         "only its recorder or a people manager may change a recorded flight"},
        {"its recorder", "pia", {{"primary", true}, {"note", "Hoist"}}, ""},
        {"a people manager", "olga", {{"primary", nullptr}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const std::string expected = *c.reason ? "Record 0 (" + flight.toStdString() + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, "flightLog", flight, c.changes)), expected);
    }
    // The map is kept in a variable, because the next line holds a reference into it.
    const auto records = serverRecords(*server);
    const SyncRecord& stored = records.at(flight);
    EXPECT_FALSE(stored.has(u"mergedInto"));
    // Pia set the mark and Olga cleared it. The note from Pia's patch is still there, as clearing
    // one field leaves the others alone.
    EXPECT_FALSE(stored.flag(u"primary"));
    EXPECT_EQ(stored.str(u"note"), QStringLiteral("Hoist"));
    EXPECT_EQ(stored.str(u"helicopterId"), QStringLiteral("h-1"));
    EXPECT_FALSE(stored.has(u"legId"));
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// People chart: a person's branch is set by people managers only, their own included; the
// branches themselves are the office's settings.
namespace DevServer::Testing {
namespace WriteRightsTest {

// A person's place is a field on their own record, yet they may not set it themself. The branches
// are a company setting with a rule of their own, which the office passes and a pilot does not.
TEST_F(DevServerWriteRules, OnlyPeopleManagersMovePeopleInTheChart)
{
    const JsonArray branches{JsonObject{{"id", "company"}, {"name", "Company"}, {"icon", "company"}},
                             JsonObject{{"id", "n-pilots"}, {"name", "Pilots"}, {"parent", "company"}, {"icon", "flight"}}};
    // The third row clears the branch and changes the phone in one patch, and both are refused.
    // The last row sends a phone number alone and passes, so the branch was the reason.
    const struct {
        const char* name;
        const char* writer;
        const char* type;
        const char* id;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"a pilot moves herself", "pia", "user", "u-pia", {{"chartNode", "n-pilots"}}, "only people managers may move people in the chart"},
        {"a pilot moves a colleague", "pia", "user", "u-otto", {{"chartNode", "n-pilots"}}, "only people managers may move people in the chart"},
        {"a pilot changes her own phone beside it", "pia", "user", "u-pia", {{"phone", "+39 1"}, {"chartNode", nullptr}},
         "only people managers may move people in the chart"},
        {"a pilot changes the branches", "pia", "settings", "settings", {{"peopleChart", branches}}, "only the office may change \"peopleChart\""},
        {"the office moves a pilot", "olga", "user", "u-otto", {{"chartNode", "n-pilots"}}, ""},
        {"the office adds a branch", "olga", "settings", "settings", {{"peopleChart", branches}}, ""},
        {"a pilot's own phone alone", "pia", "user", "u-pia", {{"phone", "+39 2"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const std::string expected = *c.reason ? "Record 0 (" + std::string(c.id) + "): " + c.reason : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, QString::fromLatin1(c.type), QString::fromLatin1(c.id), c.changes)), expected);
    }
    const auto stored = serverRecords(*server);
    // str() gives no value for a field that is missing or has been refused, and this reads as
    // false.
    EXPECT_FALSE(stored.at(QStringLiteral("u-pia")).str(u"chartNode"));
    // The number ending in 1 was refused with the branch, so the one ending in 2 is the one that
    // is stored.
    EXPECT_EQ(stored.at(QStringLiteral("u-pia")).str(u"phone"), QStringLiteral("+39 2"));
    EXPECT_EQ(stored.at(QStringLiteral("u-otto")).str(u"chartNode"), QStringLiteral("n-pilots"));
    ASSERT_NE(stored.at(QStringLiteral("settings")).field(u"peopleChart"), nullptr);
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing

// Mission tab, passengers card: the medical crew's boarding is the duty's crew's and the office's.
namespace DevServer::Testing {
namespace WriteRightsTest {

// The duty has Pia as its commander and no one else. The field names a seat, and the seat has to
// be a medical one: "paxcrew.nurse" passes and "paxcrew.commander" does not, even for her.
TEST_F(DevServerWriteRules, MedicalCrewBoardingIsTheDutysCrewsAndTheOffices)
{
    ASSERT_EQ(refusalText(postAs("bea", "duty", "d-9", {{"date", "2024-05-01"}, {"crew.commander", JsonObject{{"userId", "u-pia"}}}})),
              "");
    const JsonObject trip{{"on", "flight:1"}, {"off", "last"}};
    // Otto is refused twice with different reasons. The boarding field has a rule of its own, and
    // the duty's other fields fall under the general one about who may change a duty.
    const struct {
        const char* name;
        const char* writer;
        FieldChanges changes;
        const char* reason;
    } cases[] = {
        {"a pilot of another duty", "otto", {{"paxcrew.doctor", trip}}, "only the crew of the duty and the office may change where its medical crew boards"},
        {"the duty's commander", "pia", {{"paxcrew.nurse", trip}}, ""},
        {"a seat that is not medical", "pia", {{"paxcrew.commander", trip}}, "\"paxcrew.commander\" names no medical seat"},
        {"the office", "olga", {{"paxcrew.alpine_rescuer", trip}}, ""},
        {"a pilot of another duty on other fields", "otto", {{"note", "x"}},
         "only the crew of the duty, those who manage bases or people and the operation centre of its region may change it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        const std::string expected = *c.reason ? "Record 0 (d-9): " + std::string(c.reason) : std::string();
        EXPECT_EQ(refusalText(postAs(c.writer, QStringLiteral("duty"), QStringLiteral("d-9"), c.changes)), expected);
    }
    const auto stored = serverRecords(*server);
    // The duty itself exists, so only the refused seat is checked for absence, and the nurse's
    // seat shows that accepted boarding is kept.
    EXPECT_EQ(stored.at(QStringLiteral("d-9")).field(u"paxcrew.doctor"), nullptr);
    EXPECT_NE(stored.at(QStringLiteral("d-9")).field(u"paxcrew.nurse"), nullptr);
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing
