/*
 * Runs the line booking endpoints against a test server over HTTP and then checks the same
 * database the server uses. The fixture puts flights, a duty and a manifest straight into the
 * store, so each test starts from known bookings and the requests under test are the first to
 * recount anything. Tests act either through post and get with a user's token, or by calling
 * LineBookings directly under the database lock. Results are read back from the manifests, from
 * the counters on the flight records and from the mails the server kept. Many steps build on the
 * state left by the step before, so their order within a test matters.
 */
#include "http/http_error.h"
#include "line/booking.h"
#include "routes/booking_manifests.h"
#include "routes/line_bookings.h"
#include "server_fixture.h"
#include "store/record_store.h"

#include <gtest/gtest.h>

namespace DevServer::Testing {
namespace LineBookingsTest {

// Three accounts cover the rights: ada is the office, while pia and otto are both pilots and
// differ only in the duty stored for pia. The helpers lock the database themselves, so call them
// without holding a lock from the test.
class DevServerLineBookings : public ServerTest {
public:
    void SetUp() override
    {
        // The base SetUp comes first because the calls after it need the running server and its
        // database.
        ServerTest::SetUp();
        addUser("ada", "ada's password", {}, {"creator"});
        addUser("pia", "pia's password", {}, {"pilot"});
        addUser("otto", "otto's password", {}, {"pilot"});
        // Gives the office user a first and last name; the list of cancelled passengers shows them
        // later as cancelledByName.
        store("u-ada", "user", {{"firstName", "Ada"}, {"lastName", "Berg"}});
        // Flight a is full: 3 seats and 3 booked adults. The counter is written by hand to match
        // the three travellers of the manifest below, because storing a manifest here goes past
        // the booking code.
        store("lineFlight:a", "lineFlight",
              {{"departAt", "2024-05-01T08:00:00.000Z"}, {"helicopterId", "h1"}, {"maxPax", 3}, {"status", "open"}, {"bookedAdults", 3}});
        // Flight b has two seats and no manifest or counters yet, so the first booking also has to
        // cope with a flight nobody has booked.
        store("lineFlight:b", "lineFlight", {{"departAt", "2024-05-01T10:00:00.000Z"}, {"maxPax", 2}, {"status", "open"}});
        // A draft has seats enough for any move in these tests, so a refusal to move someone here
        // comes from its status.
        store("lineFlight:draft", "lineFlight", {{"departAt", "2024-05-01T11:00:00.000Z"}, {"maxPax", 6}, {"status", "draft"}});
        // The duty ties u-pia to helicopter h1 on the day of flight a. That is what lets this
        // pilot see the passengers of flight a while otto, with the same role, is refused.
        store("duty:1", "duty", {{"date", "2024-05-01"}, {"helicopterId", "h1"}, {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
        // B1 is an office booking of two travellers who share one address, W7 a booking of one
        // traveller with its own reference. In the raw string the \n in the last address is a JSON
        // escape, so the parsed address holds a real line break. Document d1 belongs to t1 and
        // thereby to flight a.
        manifest("lineFlight:a", R"([{"id":"t1","bookingId":"B1","bookingRef":"OFFICE","name":"Greta Lanz","massKg":82,"email":"greta@example.org"},)"
                                 R"({"id":"t2","bookingId":"B1","bookingRef":"OFFICE","name":"Karl Lanz","massKg":96,"email":"greta@example.org"},)"
                                 R"({"id":"t3","bookingId":"W7","bookingRef":"W7K2","name":"Jon Frei","massKg":90,"email":"jon@example.org\nbcc: x@y.z"}])",
                 R"([{"id":"d1","travellerId":"t1","kind":"ID card","type":"application/pdf"}])");
        for (const char* name : {"ada", "pia", "otto"}) tokens[name] = signIn(name, std::string(name) + "'s password");
    }

    // Merges the values into the record if it exists and creates it otherwise; fields not named
    // stay as they were. A test can therefore change only the status of a flight and keep its
    // seats and counters. The type is used only for a new record.
    void store(const std::string& id, const std::string& type, const JsonObject& values)
    {
        auto db = server->database().lock();
        StoredRecord record = RecordStore::load(db, id).value_or(StoredRecord{id, type, 0, {}});
        // Each field is stored as an object with the value under "v" and a stamp under "t";
        // field() below unwraps the "v" again. Every write here carries the same stamp.
        for (const auto& v : values) record.fields[v.key()] = JsonObject{{"v", v.value()}, {"t", "00000lvmtqo00-00000-test"}};
        RecordStore::save(db, record, "test", startMillis);
    }
    // Writes the manifest without the booking code, so bookedAdults and the other counters do not
    // follow. A test that needs them must store them or make a booking afterwards.
    void manifest(const std::string& flightId, const char* passengers, const char* documents = "[]")
    {
        auto db = server->database().lock();
        BookingManifests::put(db, flightId, JsonText::parse(std::string_view(passengers)).as_array(),
                              JsonText::parse(std::string_view(documents)).as_array());
    }
    // Names in the order of the manifest, which the tests compare as well. A flight without a
    // manifest gives an empty list.
    std::vector<std::string> namesOn(const std::string& flightId)
    {
        auto db = server->database().lock();
        std::vector<std::string> out;
        // The loop binds to a member of the temporary manifest, which keeps the whole temporary
        // alive until the loop ends.
        for (const Json& p : BookingManifests::get(db, flightId).value_or(BookingManifests::Manifest{}).passengers)
            out.emplace_back(p.as_object().at("name").as_string());
        return out;
    }
    // Returns a null value when the record or the field is missing, so a comparison with an
    // expected value fails cleanly instead of throwing. A stored null looks the same as a missing
    // field.
    Json field(const std::string& id, const char* key)
    {
        auto db = server->database().lock();
        const std::optional<StoredRecord> r = RecordStore::load(db, id);
        const Json* f = r ? r->fields.if_contains(key) : nullptr;
        return f ? f->as_object().at("v") : Json();
    }

    // Session tokens by user name, filled at the end of SetUp.
    std::map<std::string, std::string> tokens;
};

TEST_F(DevServerLineBookings, TheOfficeBooksAPassengerAndTheFlightsCountersFollow)
{
    // A pilot is known but may not book, which gives 403; the same request without a token gives
    // 401. Neither may leave a passenger behind, as the manifest is later expected to hold exactly
    // two.
    const Answer refused = post("/api/booking/flights/lineFlight%3Ab/book", JsonObject{{"name", "Eva"}, {"category", "adult"}}, tokens.at("pia"));
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(post("/api/booking/flights/lineFlight%3Ab/book", JsonObject{{"name", "Eva"}}).status, 401);

    // The name comes with blanks around it and is stored trimmed. The declared 64 kg become 74 kg
    // on the manifest, so the allowance here is 10 kg.
    const Answer booked = post("/api/booking/flights/lineFlight%3Ab/book",
                               JsonObject{{"name", "  Eva Moser "}, {"category", "adult"}, {"declaredKg", 64}}, tokens.at("ada"));
    ASSERT_EQ(booked.status, 200) << booked.body;
    // The infant's booking must name its adult by the id the server gave out, so this answer is
    // needed before the next request.
    const std::string eva(booked.json.at("travellerId").as_string());
    ASSERT_EQ(post("/api/booking/flights/lineFlight%3Ab/book", JsonObject{{"name", "Leo Moser"}, {"category", "infant"}, {"withTravellerId", eva}},
                   tokens.at("ada"))
                  .status,
              200);
    {
        // The block ends the lock before field() below takes its own.
        auto db = server->database().lock();
        // Reads the manifest through ManifestPax, so the test also shows that what the booking
        // stored can be parsed into that type.
        const QList<ManifestPax> pax = ManifestPax::listFromJson(Json(BookingManifests::get(db, "lineFlight:b")->passengers));
        ASSERT_EQ(pax.size(), 2);
        EXPECT_EQ(pax[0].name, "Eva Moser");
        EXPECT_EQ(pax[0].bookingRef, "OFFICE");
        EXPECT_EQ(pax[0].massKg.toDouble(), 74) << "the weight given plus the allowance";
        EXPECT_EQ(pax[1].withAdultId, QString::fromStdString(eva));
        EXPECT_EQ(pax[1].massKg.toDouble(), 0) << "an infant's standard mass";
    }
    // The counters split by category: one adult and one infant. The mass is 74 + 0 = 74 kg.
    EXPECT_EQ(field("lineFlight:b", "bookedAdults"), Json(1));
    EXPECT_EQ(field("lineFlight:b", "bookedInfants"), Json(1));
    EXPECT_EQ(field("lineFlight:b", "paxMassKg"), Json(74.0));
    EXPECT_TRUE(field("lineFlight:b", "bookedUpdatedAt").is_string());

    // Refusals with the server's words.
    const struct {
        const char* what;
        const char* path;
        JsonObject body;
        int status;
        const char* error;
    } cases[] = {
        {"a full flight", "/api/booking/flights/lineFlight%3Aa/book", {{"name", "Max"}}, 409, "No free seat left on this flight"},
        {"no name", "/api/booking/flights/lineFlight%3Ab/book", {{"name", " "}}, 400, "A name is needed"},
        {"a weight out of range", "/api/booking/flights/lineFlight%3Ab/book", {{"name", "Max"}, {"declaredKg", 900}}, 400,
         "\"declaredKg\" must be a mass in kilograms"},
        {"an infant's adult elsewhere", "/api/booking/flights/lineFlight%3Ab/book", {{"name", "Lia"}, {"withTravellerId", "t1"}}, 400,
         "The adult of the infant is not on this flight"},
        {"no such flight", "/api/booking/flights/lineFlight%3Anone/book", {{"name", "Max"}}, 404, "No such line flight"},
    };
    // All cases are sent with the office token, so the refusals concern the request and not the
    // rights. Flight b still has one of its two seats free, because the infant takes none; its
    // refusals are therefore not about a full flight. Traveller t1 exists, but on flight a, and so
    // cannot be the adult of an infant on flight b.
    for (const auto& c : cases) {
        const Answer a = post(c.path, c.body, tokens.at("ada"));
        EXPECT_EQ(a.status, c.status) << c.what;
        EXPECT_EQ(a.error(), c.error) << c.what;
    }
    // Only the status changes. A seat is still free, so the refusal can come from nothing but the
    // cancelled status.
    store("lineFlight:b", "lineFlight", {{"status", "cancelled"}});
    EXPECT_EQ(post("/api/booking/flights/lineFlight%3Ab/book", JsonObject{{"name", "Max"}}, tokens.at("ada")).error(),
              "A cancelled or flown flight cannot be booked");
}

TEST_F(DevServerLineBookings, TheExpectedPassengersAreTheBookingsWithoutTheirNames)
{
    store("lineFlight:c", "lineFlight", {{"departAt", "2024-05-01T12:00:00.000Z"}, {"maxPax", 4}, {"status", "open"}});
    // This passenger has no booking id and is marked walkIn. It stays on the manifest throughout,
    // so every count below shows whether it was wrongly included.
    manifest("lineFlight:c", R"([{"id":"k1","name":"Walk In","massKg":70,"walkIn":true}])");
    // Books passengers the way a caller inside the server does, without HTTP, and returns the new
    // booking's id. The lock belongs to the call and is released on a throw as well, which the
    // refused bookings below rely on.
    const auto take = [&](const char* passengers) {
        auto db = server->database().lock();
        return LineBookings::takeBooking(*server, db, "lineFlight:c", JsonText::parse(std::string_view(passengers)).as_array());
    };
    const std::string website = take(R"([{"id":"w1","name":"Ute Berg","massKg":80,"fromStop":1,"seat":"s2","special":true,"bagKg":12},
                                          {"id":"w2","name":"Ole Berg","category":"infant","massKg":9,"withAdultId":"w1"}])");
    // rfind with position 0 can only match at the very start, so this asks whether the id begins
    // with "bk-".
    EXPECT_EQ(website.rfind("bk-", 0), 0u);
    const Answer office = post("/api/booking/flights/lineFlight%3Ac/book", JsonObject{{"name", "Eva Moser"}, {"declaredKg", 64}}, tokens.at("ada"));
    ASSERT_EQ(office.status, 200) << office.body;

    // The walk-in is the desk's: neither counted nor expected, and the keys skip it.
    EXPECT_EQ(field("lineFlight:c", "expectedPax"),
              JsonText::parse(std::string_view(R"([{"s":"p1","c":"adult","kg":80,"bag":12,"seat":"s2","special":true,"from":1},
                                                   {"s":"p2","c":"infant","kg":9,"with":"p1"},
                                                   {"s":"p3","c":"adult","kg":74}])")));
    // In the expected list above, w1 has become p1, and the infant's "with" has changed from w1 to
    // p1 along with it. Fields that were not given, such as the seat of the office passenger, are
    // absent rather than null.
    EXPECT_EQ(field("lineFlight:c", "bookedAdults"), Json(2));
    EXPECT_EQ(field("lineFlight:c", "bookedInfants"), Json(1));
    // 80 + 9 for the first booking and 64 + 10 for the office one make 163 kg. Neither the 70 kg
    // of the walk-in nor the 12 kg bag is part of it.
    EXPECT_EQ(field("lineFlight:c", "paxMassKg"), Json(163.0));

    // Taking off the office booking must rebuild the list and the sums from what remains: two
    // passengers and 80 + 9 = 89 kg.
    ASSERT_EQ(post("/api/booking/bookings/" + std::string(office.json.at("bookingId").as_string()) + "/cancel", JsonObject{},
                   tokens.at("ada"))
                  .status,
              200);
    EXPECT_EQ(field("lineFlight:c", "expectedPax").as_array().size(), 2u);
    EXPECT_EQ(field("lineFlight:c", "paxMassKg"), Json(89.0));

    // A booking from elsewhere is refused whole: a passenger without an id, one already booked,
    // more passengers than seats.
    const struct {
        // In the second case the first passenger, w9, would be fine alone; it shows that one bad
        // passenger keeps the whole booking out. In the third, four passengers meet a flight of
        // four seats of which one adult already holds one.
        const char* passengers;
        int status;
        const char* error;
    } refused[] = {
        {R"([{"name":"No Id"}])", 400, "Every passenger of a booking needs an id"},
        {R"([{"id":"w9","massKg":70},{"id":"w1","massKg":80}])", 409, "This passenger is already booked on this flight"},
        {R"([{"id":"w5"},{"id":"w6"},{"id":"w7"},{"id":"w8"}])", 409, "No free seat left on this flight"},
    };
    for (const auto& r : refused) {
        // A refusal arrives as an HttpError carrying the status and text. Returning normally is
        // the failure, hence the explicit ADD_FAILURE after the call.
        try {
            take(r.passengers);
            ADD_FAILURE() << r.passengers << " was taken";
        } catch (const HttpError& e) {
            EXPECT_EQ(e.status(), r.status) << r.passengers;
            EXPECT_EQ(std::string(e.what()), r.error) << r.passengers;
        }
    }
    // Still the two passengers of the first booking, so none of the refused ones was stored even
    // in part.
    EXPECT_EQ(field("lineFlight:c", "expectedPax").as_array().size(), 2u);
}

// On a route of three stops each leg counts the seats taken on it: a passenger sits from the
// stop of boarding up to, not on, the stop of leaving; an infant sits on a lap.
TEST_F(DevServerLineBookings, EachLegOfTheRouteCountsTheSeatsTakenOnIt)
{
    // legSeats holds one expected number per leg, that is one fewer than there are stops.
    struct Case {
        const char* what;
        const char* passengers;
        JsonArray legSeats;
    };
    // A missing fromStop means the first stop and a missing toStop the last. For fromStop 1
    // without toStop the passenger sits from stop 1 up to stop 2, so leg 0 counts 0 and leg 1
    // counts 1. In the last case two passengers never sit together, and each leg counts 1 instead
    // of 2.
    const Case cases[] = {
        {"from stop 0 to stop 1", R"([{"id":"p1","fromStop":0,"toStop":1}])", {1, 0}},
        {"from stop 1 to the end", R"([{"id":"p1","fromStop":1}])", {0, 1}},
        {"an adult and an infant over both legs", R"([{"id":"p1"},{"id":"p2","category":"infant","withAdultId":"p1"}])", {1, 1}},
        {"two passengers, one leg each", R"([{"id":"p1","toStop":1},{"id":"p2","fromStop":1,"toStop":2}])", {1, 1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a flight of its own, r1 to r4, so seats taken in one case cannot add to
        // the next.
        const std::string id = "lineFlight:r" + std::to_string(++n);
        store(id, "lineFlight",
              {{"departAt", "2024-05-01T12:00:00.000Z"}, {"maxPax", 4}, {"status", "open"}, {"route", "valley"},
               {"routeType", JsonObject{{"stops", JsonArray{"pralto", "fenice", "valdora"}}}}});
        {
            // The lock ends with this block, before field() locks again.
            auto db = server->database().lock();
            LineBookings::takeBooking(*server, db, id, JsonText::parse(std::string_view(c.passengers)).as_array());
        }
        EXPECT_EQ(field(id, "legSeats"), Json(c.legSeats));
    }
}

// Follows a cancellation from the request to the list the office reads, including who may cancel,
// who may read the list and how far back it goes.
TEST_F(DevServerLineBookings, OnlyOfficeBookingsAreTakenOffAndTheyShowAsCancelled)
{
    EXPECT_EQ(post("/api/booking/bookings/B1/cancel", JsonObject{}, tokens.at("pia")).status, 403);
    // W7 carries its own reference instead of OFFICE. The office user has the right to cancel, so
    // the answer is a conflict (409) and not a missing right (403).
    const Answer website = post("/api/booking/bookings/W7/cancel", JsonObject{}, tokens.at("ada"));
    EXPECT_EQ(website.status, 409);
    EXPECT_EQ(website.error(), "Only office bookings can be taken off here");
    ASSERT_EQ(post("/api/booking/bookings/B1/cancel", JsonObject{}, tokens.at("ada")).status, 200);
    EXPECT_EQ(namesOn("lineFlight:a"), std::vector<std::string>{"Jon Frei"}) << "both travellers of the booking";
    // The counter falls from 3 to 1 because both travellers left with the one booking.
    EXPECT_EQ(field("lineFlight:a", "bookedAdults"), Json(1));
    // Cancelling again finds no passenger of B1 on a manifest any more, so a repeated request
    // gives 404 instead of a second pair of entries in the list.
    EXPECT_EQ(post("/api/booking/bookings/B1/cancel", JsonObject{}, tokens.at("ada")).status, 404);

    {
        auto db = server->database().lock();
        // Records a cancellation directly to give it a time in the past: 8 times 86,400,000 ms
        // before the start. Its flight has no record in the store, and the entry is still listed
        // when the period is long enough.
        LineBookings::recordCancellation(db, {"W9", "t9", "lineFlight:gone", JsonObject{{"name", "Ida"}, {"category", "child"}, {"bookingRef", "W9Z"}},
                                              "passenger", "", startMillis - 8 * 86'400'000LL});
    }
    EXPECT_EQ(get("/api/booking/cancelled-passengers?days=7", tokens.at("pia")).status, 403);
    const Answer list = get("/api/booking/cancelled-passengers?days=7", tokens.at("ada"));
    ASSERT_EQ(list.status, 200) << list.body;
    const JsonArray& rows = list.json.at("passengers").as_array();
    ASSERT_EQ(rows.size(), 2u) << "a cancellation of eight days ago is left out";
    // The fields checked come from several places: name and reference from the manifest entry that
    // was removed, the canceller's name from the user record, and the time from the test clock,
    // half an hour before the flight's departure.
    EXPECT_EQ(rows[0].as_object().at("name"), Json("Greta Lanz"));
    EXPECT_EQ(rows[0].as_object().at("flightId"), Json("lineFlight:a"));
    EXPECT_EQ(rows[0].as_object().at("ref"), Json("OFFICE"));
    EXPECT_EQ(rows[0].as_object().at("cancelledBy"), Json("office"));
    EXPECT_EQ(rows[0].as_object().at("cancelledByName"), Json("Ada Berg"));
    EXPECT_EQ(rows[0].as_object().at("cancelledAt"), Json("2024-05-01T07:30:00.000Z"));
    // Nine days reach back past the entry of eight days ago, so it joins the two of today. A value
    // that is not a number is refused instead of being replaced by a default.
    EXPECT_EQ(get("/api/booking/cancelled-passengers?days=9", tokens.at("ada")).json.at("passengers").as_array().size(), 3u);
    EXPECT_EQ(get("/api/booking/cancelled-passengers?days=x", tokens.at("ada")).status, 400);
}

// Goes through a move as the office does it: resolve the passengers, fetch a draft mail for their
// bookings, then send it. The mail steps accept only bookings that an earlier resolve touched, so
// the order of the requests is part of what is tested.
TEST_F(DevServerLineBookings, MovedPassengersAreToldByTheMailOfTheirBookingsOnly)
{
    // Flight b has two seats: the booking B1 fits, all three travellers do not.
    const Answer tooMany = post("/api/booking/flights/lineFlight%3Aa/resolve",
                                JsonObject{{"action", "move"}, {"travellerIds", JsonArray{"t1", "t2", "t3"}}, {"toFlightId", "lineFlight:b"}},
                                tokens.at("ada"));
    EXPECT_EQ(tooMany.status, 409);
    EXPECT_EQ(tooMany.error(), "Too few free seats on that flight");
    // Six seats are free on the draft flight, so its status alone causes the conflict.
    EXPECT_EQ(post("/api/booking/flights/lineFlight%3Aa/resolve",
                   JsonObject{{"action", "move"}, {"travellerIds", JsonArray{"t1"}}, {"toFlightId", "lineFlight:draft"}}, tokens.at("ada"))
                  .status,
              409);
    EXPECT_EQ(post("/api/booking/flights/lineFlight%3Aa/resolve",
                   JsonObject{{"action", "move"}, {"travellerIds", JsonArray{"t1"}}, {"toFlightId", "lineFlight:b"}}, tokens.at("pia"))
                  .status,
              403);
    EXPECT_EQ(post("/api/booking/flights/lineFlight%3Aa/resolve", JsonObject{{"action", "cancel"}, {"travellerIds", JsonArray{"t7"}}}, tokens.at("ada"))
                  .error(),
              "Not every passenger given is booked on this flight");

    // The ids are given as t2, t1, yet flight b ends up with t1 before t2, the order of the old
    // manifest. The booking they share is reported once. That both fit also shows that the refused
    // moves above took no seats on flight b.
    const Answer moved = post("/api/booking/flights/lineFlight%3Aa/resolve",
                              JsonObject{{"action", "move"}, {"travellerIds", JsonArray{"t2", "t1"}}, {"toFlightId", "lineFlight:b"}},
                              tokens.at("ada"));
    ASSERT_EQ(moved.status, 200) << moved.body;
    EXPECT_EQ(moved.json.at("bookingIds"), Json(JsonArray{"B1"}));
    EXPECT_EQ(namesOn("lineFlight:a"), std::vector<std::string>{"Jon Frei"});
    EXPECT_EQ(namesOn("lineFlight:b"), (std::vector<std::string>{"Greta Lanz", "Karl Lanz"}));
    EXPECT_EQ(field("lineFlight:a", "bookedAdults"), Json(1));
    EXPECT_EQ(field("lineFlight:b", "bookedAdults"), Json(2));

    // The ids of the answer go into the bookings parameter. Two travellers were moved, but they
    // share one booking and address, so there is one recipient.
    const Answer draft = get("/api/booking/flights/lineFlight%3Aa/notice-mail?bookings=B1&to=lineFlight%3Ab&reason=weather", tokens.at("ada"));
    ASSERT_EQ(draft.status, 200) << draft.body;
    EXPECT_EQ(draft.json.at("recipients"), Json(1)) << "one booking account";
    EXPECT_NE(std::string(draft.json.at("text").as_string()).find("moved due to weather to the flight"), std::string::npos)
        << draft.json.at("text").as_string();
    // Booking ids the move did not touch are refused: the mail reaches only those concerned.
    const Answer other = get("/api/booking/flights/lineFlight%3Aa/notice-mail?bookings=B1,W7&reason=", tokens.at("ada"));
    EXPECT_EQ(other.status, 400);
    EXPECT_EQ(other.error(), "The booking W7 was not moved or cancelled from this flight");
    // The line break in the subject is what is refused here; the booking itself is one that was
    // moved.
    EXPECT_EQ(post("/api/booking/flights/lineFlight%3Aa/notice-mail",
                   JsonObject{{"bookingIds", JsonArray{"B1"}}, {"subject", "Changed\nBcc: x@y.z"}, {"text", "Hello"}}, tokens.at("ada"))
                  .error(),
              "The subject must be one line");

    // The text keeps its leading blank and the line break at its end, unlike passenger names,
    // which are trimmed.
    const Answer sent = post("/api/booking/flights/lineFlight%3Aa/notice-mail",
                             JsonObject{{"bookingIds", JsonArray{"B1"}}, {"subject", "Your flight has changed"}, {"text", " New time \n"}},
                             tokens.at("ada"));
    ASSERT_EQ(sent.status, 200) << sent.body;
    EXPECT_EQ(sent.json.at("sent"), Json(1));
    EXPECT_EQ(sent.json.at("failed"), Json(0));
    const std::vector<Mail> mails = server->mail().sent();
    // Counts all mails the server has sent in this test, so it also shows that the refused request
    // above sent none.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, "greta@example.org");
    EXPECT_EQ(mails[0].text, " New time \n") << "as typed";

    // A cancellation of a passenger whose stored address is not one plain address: no mail to it.
    ASSERT_EQ(post("/api/booking/flights/lineFlight%3Aa/resolve", JsonObject{{"action", "cancel"}, {"travellerIds", JsonArray{"t3"}}}, tokens.at("ada"))
                  .status,
              200);
    EXPECT_TRUE(namesOn("lineFlight:a").empty());
    // The cancellation has made W7 one of the bookings concerned, so the request that was refused
    // before is now answered. Its address contains a line break, which leaves 0 recipients.
    EXPECT_EQ(get("/api/booking/flights/lineFlight%3Aa/notice-mail?bookings=W7&reason=", tokens.at("ada")).json.at("recipients"), Json(0));
}

// Both pilots have the same role; only pia has the duty with the helicopter of flight a. The
// office user may do everything here, so the remaining refusals concern the ids and values sent.
TEST_F(DevServerLineBookings, CheckInTicksAndDocumentsFollowTheRightToSeeThePassengers)
{
    {
        auto db = server->database().lock();
        // Stores only the content. The link from d1 to a traveller, and so to a flight and its
        // crew, is in the manifest from SetUp.
        LineBookings::putDocument(db, "d1", "%PDF-1.4 fake", "application/pdf");
    }
    EXPECT_EQ(post("/api/booking/bookings/B1/checkin", JsonObject{{"travellerId", "t1"}, {"checkedIn", true}}, tokens.at("otto")).status, 403);
    ASSERT_EQ(post("/api/booking/bookings/B1/checkin", JsonObject{{"travellerId", "t1"}, {"checkedIn", true}}, tokens.at("pia")).status, 200);
    {
        auto db = server->database().lock();
        // Takes a copy, because the manifest returned by get is a temporary that is gone after
        // this statement.
        const JsonArray pax = BookingManifests::get(db, "lineFlight:a")->passengers;
        EXPECT_EQ(pax[0].as_object().at("checkedIn"), Json(true));
        EXPECT_EQ(pax[1].as_object().if_contains("checkedIn"), nullptr) << "only that traveller";
    }
    ASSERT_EQ(post("/api/booking/bookings/B1/checkin", JsonObject{{"travellerId", "t1"}, {"checkedIn", false}}, tokens.at("ada")).status, 200);
    // t3 is on the same flight but belongs to W7, so within B1 there is no such traveller.
    EXPECT_EQ(post("/api/booking/bookings/B1/checkin", JsonObject{{"travellerId", "t3"}, {"checkedIn", true}}, tokens.at("ada")).status, 404);
    // checkedIn must be a JSON boolean; a text is refused rather than read as true.
    EXPECT_EQ(post("/api/booking/bookings/B1/checkin", JsonObject{{"travellerId", "t1"}, {"checkedIn", "yes"}}, tokens.at("ada")).status, 400);

    auto c = client();
    // Uses the HTTP client directly because the test also needs the Content-Type header of the
    // answer.
    const auto doc = c.Get("/api/booking/documents/d1", headers(tokens.at("pia")));
    // The result is empty when no answer came at all; reading the status then would be invalid, so
    // this must stop the test.
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->status, 200);
    EXPECT_EQ(doc->body, "%PDF-1.4 fake");
    // Compares only the beginning, so parameters after the media type are allowed.
    EXPECT_EQ(doc->get_header_value("Content-Type").rfind("application/pdf", 0), 0u);
    EXPECT_EQ(get("/api/booking/documents/d1", tokens.at("otto")).status, 403);
    // Asked with the office token, an unknown id gives 404; the missing document is then the only
    // reason for the refusal.
    EXPECT_EQ(get("/api/booking/documents/d9", tokens.at("ada")).status, 404);
}

} // namespace LineBookingsTest
} // namespace DevServer::Testing
