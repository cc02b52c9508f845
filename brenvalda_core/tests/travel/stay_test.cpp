/*
 * Checks where people sleep on which night: the value types for places and rooms, the lookups over
 * bases and hotels, the nightly plan, and the booking list and mail derived from it. A night is
 * one field per person in the dayStatus record of its day. The tests put it there with sleep, or
 * by passing the result of stayChanges to write. Guest lists, stays and mails are then read back
 * from the same store, so the order of writes inside a test decides what the later expectations
 * see.
 */
#include "support/entity_fixture.h"
#include "model/ids.h"
#include "travel/stay.h"
#include "util/dates.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// StayNights and not in the unnamed one below. A failed comparison then shows a stay as, for
// example, "u-anna 2026-03-10 x2".
inline void PrintTo(const StayNights& s, std::ostream* os)
{
    *os << s.personId.toStdString() << ' ' << s.checkIn.toStdString() << " x" << s.nights;
}

namespace {

// Seeds records that each bend one lookup rule: a lower-case name for sorting, an inactive base, a
// hotel without a base, a private flat and a deleted hotel whose name would sort first. Several
// expected lists below name all the places, so a new record here changes them.
struct StayFixture : EntityFixture {
    StayFixture()
    {
        put("base", "b1", {{"name", "North"}, {"order", 1}});
        put("base", "b2", {{"name", "South"}, {"order", 2}});
        // Inactive bases are missing from the place lists but are still found by id, so an old
        // night in a closed base keeps its name.
        put("base", "b-off", {{"name", "Closed"}, {"active", false}});
        put("hotel", "hotel:alpina", {{"name", "alpina"}, {"baseId", "b1"}, {"email", "desk@alpina.example"},
                                      {"address", "Via Roma 1"}, {"city", "Sondrio"}});
        // The kind "base" in a hotel record is read as hotel, and with no baseId this hotel can be
        // booked for any base.
        put("hotel", "hotel:zeta", {{"name", "Zeta"}, {"kind", "base"}});
        put("hotel", "hotel:borgo", {{"name", "Borgo"}, {"baseId", "b2"}});
        put("hotel", "hotel:flat", {{"name", "Flat"}, {"kind", "private"}, {"baseId", "b1"}});
        put("hotel", "hotel:gone", {{"name", "Aardvark"}, {"_deleted", true}});
        put("user", "u-anna", {{"firstName", "Anna"}, {"lastName", "Rossi"}});
        put("user", "u-bruno", {{"firstName", "Bruno"}, {"lastName", "Bianchi"}});
        put("user", "u-carla", {{"firstName", "Carla"}, {"lastName", "Verdi"}});
    }

    // Patches one field, so the nights of other people in the same day record stay. Unlike
    // stayChanges it writes no date field.
    void sleep(const QString& personId, const QString& day, const QString& placeId)
    {
        store.patch("dayStatus", Ids::dayStatus(day), {{StayRoster::key(personId), toJson(placeId)}});
    }
    // stayChanges gets no store and only returns fields per day; nothing is saved until this loop
    // patches them in.
    void write(const StayLookups::StayDayChanges& changes)
    {
        for (const auto& [day, fields] : changes) store.patch("dayStatus", Ids::dayStatus(day), fields);
    }
};

// The ids overloads keep the list order, so comparing their result checks the sorting as well as
// the membership.
QStringList ids(const QList<Hotel>& hotels)
{
    QStringList out;
    for (const Hotel& h : hotels) out.append(h.id());
    return out;
}

QStringList ids(const QList<StayPlace>& places)
{
    QStringList out;
    for (const StayPlace& p : places) out.append(p.id);
    return out;
}

QStringList ids(const QList<Person>& people)
{
    QStringList out;
    for (const Person& p : people) out.append(p.id());
    return out;
}

// Covers the parsing of stored kinds and rooms, where bad input falls back to a default or to
// nothing.
TEST(StayValues, KindsAndRooms)
{
    struct KindCase {
        Json stored;
        StayKind kind;
    };
    // Only the exact text "private" gives private accommodation. Other case, a missing value, a
    // number and even "base" all end up as hotel, because a base is told by its record type and
    // not by this field.
    const KindCase kinds[] = {
        {Json("private"), StayKind::privateAccommodation},
        {Json("hotel"), StayKind::hotel},
        {Json("base"), StayKind::hotel},
        {Json("Private"), StayKind::hotel},
        {Json(), StayKind::hotel},
        {Json(1), StayKind::hotel},
    };
    for (const KindCase& c : kinds) EXPECT_EQ(StayKindRules::parse(c.stored), c.kind) << JsonText::serializeStd(c.stored);
    EXPECT_EQ(key(StayKind::privateAccommodation), "private");
    EXPECT_EQ(label(StayKind::base), "Bases");
    EXPECT_EQ(label(StayKind::hotel), "Hotels");
    EXPECT_EQ(label(StayKind::privateAccommodation), "Private accommodation");

    struct RoomCase {
        const char* json;
        std::optional<StayRoom> room;
    };
    // A room needs a non-empty text id, otherwise there is no room at all. The other fields are
    // forgiving: a name that is no text becomes empty, "46,5" is read with a decimal comma as
    // 46.5, and "east" leaves the longitude unset.
    const RoomCase rooms[] = {
        {R"({"id":"r1","name":"Room 1","lat":46.1,"lon":9.8})", StayRoom{"r1", "Room 1", 46.1, 9.8}},
        {R"({"id":"r2"})", StayRoom{"r2", "", std::nullopt, std::nullopt}},
        {R"({"id":"r3","name":12,"lat":"46,5","lon":"east"})", StayRoom{"r3", "", 46.5, std::nullopt}},
        {R"({"id":"","name":"No id"})", std::nullopt},
        {R"({"id":7})", std::nullopt},
        {R"("r4")", std::nullopt},
    };
    for (const RoomCase& c : rooms) EXPECT_EQ(StayRoom::fromJson(JsonText::parse(std::string_view(c.json))), c.room) << c.json;

    // Unset coordinates are left out of the JSON, while an empty name is still written.
    EXPECT_EQ(JsonText::serializeStd(StayRoom{"r2", "", std::nullopt, std::nullopt}.toJson()), R"({"id":"r2","name":""})");
    const StayRoom full{"r1", "Room 1", 46.1, 9.8};
    EXPECT_EQ(StayRoom::fromJson(full.toJson()), full);
}

TEST(StayValues, HotelRecordReadsAndPlaceAddress)
{
    EntityFixture f;
    // Of the four room entries two survive: the object without an id and the bare string "b" are
    // skipped, so "c" moves up to index 1. The price text "85,5" reads as 85.5.
    const Hotel hotel(f.put("hotel", "hotel:1",
                            {{"name", "Alpina"}, {"pricePerNight", "85,5"}, {"phone", "+39 0342"},
                             {"rooms", JsonArray{JsonObject{{"id", "a"}, {"name", "A"}}, JsonObject{{"name", "no id"}},
                                                 "b", JsonObject{{"id", "c"}}}}}));
    EXPECT_EQ(hotel.name(), "Alpina");
    EXPECT_EQ(hotel.address(), "");
    EXPECT_EQ(hotel.phone(), "+39 0342");
    EXPECT_EQ(hotel.pricePerNight()->toDouble(), 85.5);
    EXPECT_EQ(HotelStay::kind(hotel), StayKind::hotel);
    const QList<StayRoom> rooms = HotelStay::rooms(hotel);
    ASSERT_EQ(rooms.size(), 2);
    EXPECT_EQ(rooms[0].name, "A");
    EXPECT_EQ(rooms[1].id, "c");
    // A price that cannot be read counts as no price, not as zero.
    EXPECT_FALSE(Hotel(f.put("hotel", "hotel:2", {{"pricePerNight", "cheap"}})).pricePerNight());
    EXPECT_TRUE(Hotel::newRecordId().startsWith("hotel:"));
    // Six characters for the prefix "hotel:" and 36 for the generated part.
    EXPECT_EQ(Hotel::newRecordId().size(), 6 + 36);

    struct WhereCase {
        QString address, city, where;
    };
    // Address and city are joined with a comma only when both hold more than blanks, so a blank
    // address leaves no leading comma before "Sondrio".
    const WhereCase wheres[] = {
        {"Via Roma 1", "Sondrio", "Via Roma 1, Sondrio"},
        {"  ", "Sondrio", "Sondrio"},
        {"Via Roma 1", "", "Via Roma 1"},
        {"", " ", ""},
    };
    for (const WhereCase& c : wheres) {
        StayPlace place;
        place.address = c.address;
        place.city = c.city;
        EXPECT_EQ(place.where(), c.where) << c.address.toStdString();
    }
}

TEST(StayLookupsTest, PlacesHotelsAndBookableHotels)
{
    StayFixture f;
    // A live record of another type, so that the lookups have to check the type and not just
    // whether the id exists.
    f.put("form", "form:1", {{"name", "not a place"}});

    EXPECT_EQ(ids(TravelLookups::hotels(f.store)),
              QStringList({"hotel:alpina", "hotel:borgo", "hotel:flat", "hotel:zeta"}))
        << "by name ignoring case, deleted left out";
    EXPECT_TRUE(TravelLookups::hotel(f.store, QString("hotel:alpina")));
    EXPECT_FALSE(TravelLookups::hotel(f.store, QString("hotel:gone")));
    EXPECT_FALSE(TravelLookups::hotel(f.store, QString("form:1")));
    EXPECT_FALSE(TravelLookups::hotel(f.store, std::nullopt));

    struct PlaceCase {
        std::optional<QString> id;
        std::optional<StayPlace> place;
    };
    // A base fills only id, kind and name; the rest stays empty. Deleted records, other record
    // types, unknown ids and a missing id all give no place, so callers can pass the result of
    // stayOf straight in.
    const PlaceCase places[] = {
        {"b1", StayPlace{"b1", StayKind::base, "North", "", "", "", std::nullopt}},
        {"b-off", StayPlace{"b-off", StayKind::base, "Closed", "", "", "", std::nullopt}},
        {"hotel:alpina",
         StayPlace{"hotel:alpina", StayKind::hotel, "alpina", "Via Roma 1", "Sondrio", "desk@alpina.example", "b1"}},
        {"hotel:zeta", StayPlace{"hotel:zeta", StayKind::hotel, "Zeta", "", "", "", std::nullopt}},
        {"hotel:flat", StayPlace{"hotel:flat", StayKind::privateAccommodation, "Flat", "", "", "", "b1"}},
        {"hotel:gone", std::nullopt},
        {"form:1", std::nullopt},
        {"nowhere", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const PlaceCase& c : places)
        EXPECT_EQ(StayLookups::stayPlace(f.store, c.id), c.place) << c.id.value_or("none").toStdString();

    struct ListCase {
        std::optional<StayKind> kind;
        QStringList ids;
    };
    // Without a kind the bases come first and the hotels follow by name, private ones mixed in.
    // The closed base b-off is in none of the lists.
    const ListCase lists[] = {
        {std::nullopt, {"b1", "b2", "hotel:alpina", "hotel:borgo", "hotel:flat", "hotel:zeta"}},
        {StayKind::base, {"b1", "b2"}},
        {StayKind::hotel, {"hotel:alpina", "hotel:borgo", "hotel:zeta"}},
        {StayKind::privateAccommodation, {"hotel:flat"}},
    };
    for (const ListCase& c : lists)
        EXPECT_EQ(ids(StayLookups::stayPlaces(f.store, {.kind = c.kind})), c.ids)
            << (c.kind ? key(*c.kind) : QString("any")).toStdString();

    // Added only now, since it would change the lists checked above. An empty baseId has to count
    // like a missing one.
    f.put("hotel", "hotel:aaa", {{"name", "Aaa"}, {"baseId", ""}});
    struct BookableCase {
        std::optional<QString> baseId;
        QStringList ids;
    };
    // Hotels of the asked base come first, then those tied to no base, by name within each group.
    // That is why alpina stands before aaa for b1. The private flat is left out although it
    // belongs to b1, and an unknown base still gets the hotels without a base.
    const BookableCase bookable[] = {
        {"b1", {"hotel:alpina", "hotel:aaa", "hotel:zeta"}},
        {"b2", {"hotel:borgo", "hotel:aaa", "hotel:zeta"}},
        {"b9", {"hotel:aaa", "hotel:zeta"}},
        {std::nullopt, {"hotel:aaa", "hotel:zeta"}},
    };
    for (const BookableCase& c : bookable)
        EXPECT_EQ(ids(StayHotels::bookableHotels(f.store, c.baseId)), c.ids) << c.baseId.value_or("none").toStdString();
}

// Follows one night through booking, moving, clearing and deletion. The steps build on each other
// and cannot be reordered.
TEST(StayNightPlan, WhoSleepsWhereWithAClash)
{
    StayFixture f;
    const QString night = "2026-03-10";
    f.write(StayLookups::stayChanges({"u-anna", "u-bruno"}, {night}, QString("hotel:alpina")));
    f.write(StayLookups::stayChanges({"u-carla"}, {night}, QString("b1")));
    // There is no user record for "ghost", so this night must not add a guest.
    f.sleep("ghost", night, "hotel:alpina");
    // Both fields share the day record with the stays. The first has the stay prefix but a number
    // as value, the second has another prefix; neither may be read as a stay.
    f.store.patch("dayStatus", Ids::dayStatus(night), {{"s.u-other", Json(5)}, {"p.u-anna", toJson(QString("off"))}});

    EXPECT_EQ(ids(StayLookups::guestsOn(f.store, "hotel:alpina", night)), QStringList({"u-anna", "u-bruno"}))
        << "by full name; a field naming no user is ignored";
    EXPECT_EQ(ids(StayLookups::guestsOn(f.store, "b1", night)), QStringList({"u-carla"}));
    EXPECT_EQ(StayLookups::stayOf(f.store, "u-anna", night), QString("hotel:alpina"));
    EXPECT_FALSE(StayLookups::stayOf(f.store, "u-other", night)) << "a value that is no text is no stay";
    EXPECT_FALSE(StayLookups::stayOf(f.store, "u-anna", "2026-03-11"));

    // Clash: Bruno is put into the base on a night he already has a hotel. One field per person
    // and night, so the later write moves him and the hotel no longer counts him.
    f.write(StayLookups::stayChanges({"u-bruno"}, {night}, QString("b1")));
    // The id stored last wins. No second write to clear the hotel is needed, and both guest lists
    // change at once.
    EXPECT_EQ(StayLookups::stayOf(f.store, "u-bruno", night), QString("b1"));
    EXPECT_EQ(ids(StayLookups::guestsOn(f.store, "hotel:alpina", night)), QStringList({"u-anna"}));
    EXPECT_EQ(ids(StayLookups::guestsOn(f.store, "b1", night)), QStringList({"u-bruno", "u-carla"}));

    // Clearing, then the place itself removed: the night points to nothing shown.
    f.write(StayLookups::stayChanges({"u-carla"}, {night}, std::nullopt));
    // Passing no place writes null into the field, which reads as no stay.
    EXPECT_FALSE(StayLookups::stayOf(f.store, "u-carla", night));
    f.store.remove("hotel", "hotel:alpina");
    // Removing a hotel does not touch the nights that point to it: stayOf still returns the id,
    // and it is stayPlace that finds nothing. Code that shows a stay has to handle this pair of
    // results.
    EXPECT_EQ(StayLookups::stayOf(f.store, "u-anna", night), QString("hotel:alpina"));
    EXPECT_FALSE(StayLookups::stayPlace(f.store, StayLookups::stayOf(f.store, "u-anna", night)));

    f.store.remove("dayStatus", Ids::dayStatus(night));
    EXPECT_TRUE(StayLookups::guestsOn(f.store, "b1", night).isEmpty()) << "deleted day record";
    EXPECT_FALSE(StayLookups::stayOf(f.store, "u-bruno", night));
    // Same id pattern and a valid stay field, but stored as a form. The day record is therefore
    // checked by type as well as by id.
    f.put("form", Ids::dayStatus("2026-03-12"), {{"s.u-anna", "b1"}});
    EXPECT_TRUE(StayLookups::guestsOn(f.store, "b1", "2026-03-12").isEmpty()) << "record of another type";
}

TEST(StayNightPlan, ChangesPerDayInTheGivenOrder)
{
    // The repeated 2026-03-11 gives one entry, and the days keep the order in which they were
    // first given instead of being sorted.
    const auto changes = StayLookups::stayChanges({"a", "b"}, {"2026-03-11", "2026-03-10", "2026-03-11"}, std::nullopt);
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0].first, "2026-03-11");
    EXPECT_EQ(changes[1].first, "2026-03-10");
    for (const auto& [day, fields] : changes) {
        ASSERT_EQ(fields.size(), 3u);
        // The fields come as date, s.a, s.b. Each increment below moves on to the next one, so the
        // expectations have to stay in this order.
        auto it = fields.begin();
        EXPECT_EQ(it->first, "date");
        EXPECT_EQ(it->second, toJson(day));
        EXPECT_EQ((++it)->first, "s.a");
        // The null has to be present as a value: a field left out of the patch would keep the old
        // stay.
        EXPECT_TRUE(it->second.is_null());
        EXPECT_EQ((++it)->first, "s.b");
        EXPECT_TRUE(it->second.is_null());
    }
    EXPECT_EQ(StayRoster::key("u1"), "s.u1");
    EXPECT_TRUE(StayLookups::stayChanges({"a"}, {}, QString("b1")).isEmpty());
}

TEST(StayBooking, ListOfStaysTable)
{
    StayFixture f;
    // The gap on the 12th splits Anna's nights into a stay of two and a stay of one.
    for (const char* day : {"2026-03-10", "2026-03-11", "2026-03-13"}) f.sleep("u-anna", day, "hotel:alpina");
    f.sleep("u-bruno", "2026-03-11", "hotel:alpina");
    f.sleep("u-bruno", "2026-03-12", "hotel:alpina");
    f.sleep("u-carla", "2026-03-12", "hotel:borgo");
    f.sleep("ghost", "2026-03-13", "hotel:alpina");
    // These three nights cross the year end. The range starting on 2026-12-31 cuts off the 30th,
    // so two nights are expected.
    f.sleep("u-carla", "2026-12-30", "hotel:alpina");
    f.sleep("u-carla", "2026-12-31", "hotel:alpina");
    f.sleep("u-carla", "2027-01-01", "hotel:alpina");

    using List = QList<StayNights>;
    struct Case {
        const char* first;
        const char* last;
        List stays;
        const char* what;
    };
    // In the first case Anna sleeps on the 10th and 11th, is missing on the 12th and is back on
    // the 13th: stays of 2 and 1 nights. Bruno's 11th and 12th give one stay of 2, sorted between
    // them by check-in. Both ends of the range count, and a reversed range or an unreadable date
    // gives an empty list instead of an error.
    const Case cases[] = {
        {"2026-03-10", "2026-03-13",
         {{"u-anna", "2026-03-10", 2}, {"u-bruno", "2026-03-11", 2}, {"u-anna", "2026-03-13", 1}},
         "a night away ends the stay; other places and people without records ignored"},
        {"2026-03-11", "2026-03-11", {{"u-anna", "2026-03-11", 1}, {"u-bruno", "2026-03-11", 1}},
         "same check-in: by full name"},
        {"2026-03-12", "2026-03-12", {{"u-bruno", "2026-03-12", 1}}, "stays cut at the range"},
        {"2026-12-31", "2027-01-01", {{"u-carla", "2026-12-31", 2}}, "across the year end"},
        {"2026-03-13", "2026-03-10", {}, "last before first"},
        {"2026-03-xx", "2026-03-13", {}, "first no date"},
        {"2026-03-10", "soon", {}, "last no date"},
    };
    for (const Case& c : cases) EXPECT_EQ(StayLookups::stayBookingList(f.store, "hotel:alpina", c.first, c.last), c.stays) << c.what;

    // Bruno's short stay closes first, yet Anna's earlier check-in comes first.
    for (const char* day : {"2026-04-20", "2026-04-21", "2026-04-22"}) f.sleep("u-anna", day, "hotel:zeta");
    f.sleep("u-bruno", "2026-04-21", "hotel:zeta");
    EXPECT_EQ(StayLookups::stayBookingList(f.store, "hotel:zeta", "2026-04-19", "2026-04-23"),
              List({{"u-anna", "2026-04-20", 3}, {"u-bruno", "2026-04-21", 1}}));
}

TEST(StayBooking, RangeCoversAtMost400Nights)
{
    StayFixture f;
    QDate day(2026, 1, 1);
    // The loop leaves day one past the last night slept, hence the addDays(-1) below. 500 nights
    // in a row are stored and asked for, but the stay ends after 400: the range is cut silently,
    // with no error to tell the caller.
    for (int i = 0; i < 500; ++i, day = day.addDays(1)) f.sleep("u-anna", isoDate(day), "b2");
    const QList<StayNights> stays = StayLookups::stayBookingList(f.store, "b2", "2026-01-01", isoDate(day.addDays(-1)));
    EXPECT_EQ(stays, QList<StayNights>({{"u-anna", "2026-01-01", 400}}));
}

TEST(StayBooking, MailTextsAsSent)
{
    StayFixture f;
    for (const char* day : {"2026-03-10", "2026-03-11", "2026-03-13"}) f.sleep("u-anna", day, "hotel:alpina");
    // No user record belongs to this night, so the first mail must neither list it nor let it fill
    // the gap between Anna's two stays.
    f.sleep("u-no-record", "2026-03-12", "hotel:alpina");
    f.sleep("u-bruno", "2026-12-31", "hotel:alpina");

    const StayMail mail = StayLookups::stayBookingMail(f.store, "hotel:alpina", "2026-03-10", "2026-03-13");
    // Check-out is the morning after the last night: check-in on the 10th plus 2 nights gives the
    // 12th. A person with two stays gets two lines, and a single night is written "1 night".
    // Compared as a whole because blank lines and wording are part of what is sent.
    EXPECT_EQ(mail.body.toStdString(), "Good day alpina,\n"
                                       "\n"
                                       "we would like to book these rooms (one single room each):\n"
                                       "- Anna Rossi: check-in 10/03/2026, check-out 12/03/2026 (2 nights)\n"
                                       "- Anna Rossi: check-in 13/03/2026, check-out 14/03/2026 (1 night)\n"
                                       "\n"
                                       "Please confirm by replying to this e-mail.\n"
                                       "\n"
                                       "Kind regards,\n"
                                       "Brenvalda");
    EXPECT_EQ(mail.subject, "Brenvalda: rooms 10/03/2026 - 13/03/2026");
    EXPECT_EQ(mail.to, "desk@alpina.example");

    // Check-out is computed as a date, so the day after 31/12/2026 carries into the next year.
    const StayMail yearEnd = StayLookups::stayBookingMail(f.store, "hotel:alpina", "2026-12-31", "2026-12-31");
    EXPECT_TRUE(yearEnd.body.contains("- Bruno Bianchi: check-in 31/12/2026, check-out 01/01/2027 (1 night)\n"));

    EXPECT_TRUE(StayLookups::stayBookingMail(f.store, "hotel:alpina", "2026-03-12", "2026-03-12")
                    .body.contains("we have no rooms to book from 12/03/2026 to 12/03/2026."))
        << "a stay field naming no user books no room";

    const StayMail none = StayLookups::stayBookingMail(f.store, "hotel:borgo", "2026-03-10", "2026-03-13");
    // With nothing to book the mail is still complete; one sentence replaces the intro and the
    // list.
    EXPECT_EQ(none.body.toStdString(), "Good day Borgo,\n"
                                       "\n"
                                       "we have no rooms to book from 10/03/2026 to 13/03/2026.\n"
                                       "\n"
                                       "Please confirm by replying to this e-mail.\n"
                                       "\n"
                                       "Kind regards,\n"
                                       "Brenvalda");
    // Borgo has no email, so the recipient is empty and the caller has to cope with that.
    EXPECT_EQ(none.to, "");

    struct EdgeCase {
        const char* place;
        const char* first;
        const char* last;
        const char* greeting;
        const char* sentence;
        const char* subject;
        const char* to;
    };
    // A base has a name but no address to write to, and a deleted hotel loses its name in the
    // greeting. "March" is no date: it is repeated as typed in body and subject, and the range
    // gives no stays although Anna sleeps there on the 13th.
    const EdgeCase edges[] = {
        {"b1", "2026-03-10", "2026-03-11", "Good day North,", "we have no rooms to book from 10/03/2026 to 11/03/2026.",
         "Brenvalda: rooms 10/03/2026 - 11/03/2026", ""},
        {"hotel:gone", "2026-03-10", "2026-03-11", "Good day,", "we have no rooms to book from 10/03/2026 to 11/03/2026.",
         "Brenvalda: rooms 10/03/2026 - 11/03/2026", ""},
        {"hotel:alpina", "March", "2026-03-13", "Good day alpina,", "we have no rooms to book from March to 13/03/2026.",
         "Brenvalda: rooms March - 13/03/2026", "desk@alpina.example"},
    };
    for (const EdgeCase& c : edges) {
        const StayMail m = StayLookups::stayBookingMail(f.store, c.place, c.first, c.last);
        const QStringList lines = m.body.split('\n');
        // Greeting, sentence, request, regards and signature with the blank lines between them
        // make eight lines. The check has to stop the test here, since the lines are indexed next.
        ASSERT_EQ(lines.size(), 8) << c.place;
        EXPECT_EQ(lines[0], c.greeting);
        EXPECT_EQ(lines[2], c.sentence);
        EXPECT_EQ(m.subject, c.subject);
        EXPECT_EQ(m.to, c.to) << c.place;
    }
}

} // namespace
