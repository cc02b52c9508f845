/*
 * Checks that an index over records gives the same answers as going through the records one by
 * one, while records come, change and go. A RecordIndexSpec turns a record into keys and an order;
 * MemoryLookup answers queries from its index, and the same call qualified with RecordLookup::
 * gives the filtered answer to compare with. Later tests feed packed records to the specs, drive a
 * RecordIndex by hand through added, changed, removed and retyped, and follow which keys a change
 * touched. Results are expected in store order, so lists are compared as sequences and not as
 * sets.
 */
#include "comms/comms.h"
#include "duty/tasking.h"
#include "flight/flight_log.h"
#include "flight/flight_merge.h"
#include "flight/fuel_uplift.h"
#include "flight/lid.h"
#include "line/booking.h"
#include "model/day_status.h"
#include "model/duty.h"
#include "model/record_changes.h"
#include "model/lookups.h"
#include "model/memory_lookup.h"
#include "model/packed_fields.h"
#include "personnel/paycheck.h"

#include <QDate>

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Ids instead of pointers make a failed comparison readable, and the list keeps the order, which
// is part of what is checked.
QStringList recordIds(const QList<const SyncRecord*>& records)
{
    QStringList out;
    for (const SyncRecord* r : records) out << r->id;
    return out;
}

// Tags as keys: a record under every text of its list "tags".
const RecordIndexSpec& byTag()
{
    // Held in a static because a spec is known by its address: changes and interests use the
    // pointer as their key, and a new object on each call would count as a different index. A tag
    // listed twice is pushed twice; filing the record once is left to the index.
    static const RecordIndexSpec spec("note", [](const SyncRecord& record, std::vector<std::string>& keys) {
        for (const QString& tag : record.strings("tags")) keys.push_back(tag.toStdString());
    });
    return spec;
}

// Notes by tag, in the order of their number "n" (0 without one).
const RecordIndexSpec& byTagInOrder()
{
    // A spec of its own beside byTag, since it also has an order. The order sorts records within a
    // key for counting; find and its kin still answer in store order.
    static const RecordIndexSpec spec(
        "note",
        [](const SyncRecord& record, std::vector<std::string>& keys) {
            for (const QString& tag : record.strings("tags")) keys.push_back(tag.toStdString());
        },
        [](const SyncRecord& record) { return record.whole("n").value_or(0); });
    return spec;
}

} // namespace

// Counts by order within a key as records come, change key or order, tie and go; the
// store's index agrees with filtering the type throughout.
TEST(RecordIndex, OrderedSpecCountsTheRecordsOfASpan)
{
    MemoryLookup store;
    store.patch("note", "n1", {{"tags", JsonArray{"a"}}, {"n", 5}});
    store.patch("note", "n2", {{"tags", JsonArray{"a", "b"}}, {"n", 9}});
    store.patch("note", "n3", {{"tags", JsonArray{"a"}}, {"n", 5}});
    // No "n", so its order is 0 and the span 0..0 of "b" finds it.
    store.patch("note", "n4", {{"tags", JsonArray{"b"}}});
    // Same tag and number as n1 but another type; counting it would turn the 2 for "a" 5..5 into
    // 3.
    store.patch("other", "x1", {{"tags", JsonArray{"a"}}, {"n", 5}});
    const RecordIndexSpec& spec = byTagInOrder();
    struct Span {
        const char* key;
        qint64 from;
        qint64 to;
    };
    // Both ends of a span count. The list has a single order, spans with and without hits, a
    // reversed span (9 to 5), which must give 0, and "c", a key nothing is filed under.
    const Span spans[] = {{"a", 5, 5}, {"a", 0, 100}, {"a", 6, 9}, {"a", 9, 5}, {"b", 0, 0}, {"b", 1, 9}, {"c", 0, 9}};
    // The qualified call goes past the store's override to the base class, which serves as the
    // reference. Running all spans after each step catches an entry left behind under an old key
    // or order.
    const auto expectAgree = [&](const char* step) {
        for (const Span& s : spans)
            EXPECT_EQ(store.indexedCount(spec, s.key, s.from, s.to), store.RecordLookup::indexedCount(spec, s.key, s.from, s.to))
                << step << ": " << s.key << " " << s.from << ".." << s.to;
    };
    EXPECT_EQ(store.indexedCount(spec, "a", 5, 5), 2) << "equal orders both count";
    // n1 and n3 with order 5 and n2 with 9 make three; n4 has only "b" and x1 is no note.
    EXPECT_EQ(store.indexedCount(spec, "a", 0, 100), 3);
    EXPECT_EQ(store.indexedCount(spec, "a", 9, 5), 0);
    expectAgree("built");
    // Only "n" is patched, so the record stays under "a" and moves from order 5 to 7 within it.
    store.patch("note", "n1", {{"n", 7}});
    EXPECT_EQ(store.indexedCount(spec, "a", 5, 5), 1) << "a new order leaves the old one";
    expectAgree("order changed");
    // The key changes and the order stays 5. The entry must leave "a", where n1 (7) and n2 (9)
    // remain, and turn up under "b" with its old order.
    store.patch("note", "n3", {{"tags", JsonArray{"b"}}});
    EXPECT_EQ(store.indexedCount(spec, "a", 0, 100), 2);
    EXPECT_EQ(store.indexedCount(spec, "b", 5, 5), 1);
    expectAgree("key changed");
    // An empty tag list files the record under no key at all, not under the empty text, although
    // the record stays in the store.
    store.patch("note", "n2", {{"tags", JsonArray{}}, {"n", 1}});
    store.patch("note", "n5", {{"tags", JsonArray{"a"}}, {"n", -3}});
    // n1 has order 7 and the new n5 has -3, so orders below zero must sort and count like the
    // others.
    EXPECT_EQ(store.indexedCount(spec, "a", -10, 7), 2);
    expectAgree("keys dropped, a new record");
    // The key filed last leaves with its only record and comes back with it at once.
    store.patch("note", "n6", {{"tags", JsonArray{"e"}}, {"n", 2}});
    // There is no read between the two patches, so the index may not lean on one to tidy up the
    // emptied key.
    store.patch("note", "n6", {{"tags", JsonArray{"e", "f"}}});
    EXPECT_EQ(store.indexedCount(spec, "e", 0, 9), 1);
    expectAgree("a key emptied and filed again");
}

TEST(RecordIndex, AnswersInStoreOrderAsKeysComeAndGo)
{
    MemoryLookup store;
    store.patch("note", "n1", {{"tags", JsonArray{"a", "b"}}});
    store.patch("note", "n2", {{"tags", JsonArray{"b"}}});
    store.patch("note", "n3", {{"tags", JsonArray{"c", "c"}}});
    store.patch("other", "x1", {{"tags", JsonArray{"a"}}});
    EXPECT_EQ(recordIds(store.indexed(byTag(), "a")), QStringList{"n1"});
    // n3 lists "c" twice and must come back once.
    EXPECT_EQ(recordIds(store.indexed(byTag(), "c")), QStringList{"n3"}) << "a key twice files the record once";

    // A record that gains a key takes its place in store order, not the end of the bucket.
    store.patch("note", "n3", {{"tags", JsonArray{"b"}}});
    // The same two tags in another order. Tag order has no bearing on where a record stands in
    // either result.
    store.patch("note", "n1", {{"tags", JsonArray{"b", "a"}}});
    store.patch("note", "n2", {{"tags", JsonArray{}}});
    store.patch("note", "n4", {{"tags", JsonArray{"b"}}});
    // n2 lost its tags, n3 came over from "c" and n4 is new, while n1 kept "b" throughout.
    EXPECT_EQ(recordIds(store.indexed(byTag(), "b")), (QStringList{"n1", "n3", "n4"}));
    // n3 was the only record under "c", so the key has to be empty once it has moved.
    EXPECT_TRUE(store.indexed(byTag(), "c").isEmpty());
    // The key filed last leaves with its only record and comes back with it at once.
    store.patch("note", "n5", {{"tags", JsonArray{"e"}}});
    store.patch("note", "n5", {{"tags", JsonArray{"e", "f"}}});
    EXPECT_EQ(recordIds(store.indexed(byTag(), "e")), QStringList{"n5"});

    // A range gives each record once, in store order.
    EXPECT_EQ(recordIds(store.indexedIn(byTag(), "a", "b")), (QStringList{"n1", "n3", "n4"}));
    // Bounds the wrong way round give nothing, as with the reversed spans for counts.
    EXPECT_TRUE(store.indexedIn(byTag(), "b", "a").isEmpty());
    // The bounds need not be keys in use. "bb" lies between the filed "b" and "e", so the range
    // "bb" to "z" finds n5, which is under both "e" and "f", once. The empty text sorts before all
    // tags, so the range from it to "b" starts at the first.
    for (const auto& [from, to] : std::vector<std::pair<QString, QString>>{{"a", "a"}, {"a", "z"}, {"", "b"}, {"bb", "z"}})
        EXPECT_EQ(recordIds(store.indexedIn(byTag(), from, to)), recordIds(store.RecordLookup::indexedIn(byTag(), from, to)))
            << from.toStdString() << ".." << to.toStdString();
}

TEST(RecordIndex, AnyOfSeveralKeysGivesEachRecordOnceInStoreOrder)
{
    // n2 carries both "a" and "b", so joining the two key lists without removing repeats would
    // give it twice; appending "b" after "a" would put n1 last.
    MemoryLookup store;
    store.patch("note", "n1", {{"tags", JsonArray{"b"}}});
    store.patch("note", "n2", {{"tags", JsonArray{"a", "b"}}});
    store.patch("note", "n3", {{"tags", JsonArray{"c"}}});
    store.patch("note", "n4", {{"tags", JsonArray{"a"}}});
    store.patch("other", "x1", {{"tags", JsonArray{"a"}}});
    // The ids are written out, so the index and the filter are each checked against them and not
    // just against each other. The order and repeats of the keys asked for must not show in the
    // result, an unknown key adds nothing, and no keys give no records.
    struct Case {
        QStringList keys;
        QStringList ids;
    };
    const Case cases[] = {
        {{"a", "b"}, {"n1", "n2", "n4"}},
        {{"b", "a", "b"}, {"n1", "n2", "n4"}},
        {{"c", "zz"}, {"n3"}},
        {{"a"}, {"n2", "n4"}},
        {{"zz"}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recordIds(store.indexedAny(byTag(), c.keys)), c.ids) << c.keys.join(",").toStdString();
        EXPECT_EQ(recordIds(store.RecordLookup::indexedAny(byTag(), c.keys)), c.ids) << c.keys.join(",").toStdString();
    }
    // n3 moves from "c" to "b" after n4 was stored, yet must appear between n2 and n4.
    store.patch("note", "n3", {{"tags", JsonArray{"b"}}});
    EXPECT_EQ(recordIds(store.indexedAny(byTag(), {"a", "b"})), (QStringList{"n1", "n2", "n3", "n4"}))
        << "a record that gains a key keeps its place";
}

TEST(RecordIndex, FieldIndexFilesTheTextFormAndAbsentFieldsAsEmpty)
{
    MemoryLookup store;
    // The values cover the forms a field can take: text, a number, empty text, absent and null.
    // The number 7 is filed as "7", and the last three all share the empty key.
    store.patch("leg", "l1", {{"flightId", "f1"}});
    store.patch("leg", "l2", {{"flightId", 7}});
    store.patch("leg", "l3", {{"flightId", ""}});
    store.patch("leg", "l4", {{"other", 1}});
    store.patch("leg", "l5", {{"flightId", nullptr}});
    const auto& spec = RecordIndexSpec::field("leg", "flightId");
    // Compares addresses, not contents: asking again for the same type and field must return the
    // same object, or each caller would have an index of its own.
    EXPECT_EQ(&spec, &RecordIndexSpec::field("leg", "flightId")) << "one spec per type and field";
    EXPECT_EQ(recordIds(store.indexed(spec, "f1")), QStringList{"l1"});
    EXPECT_EQ(recordIds(store.indexed(spec, "7")), QStringList{"l2"});
    EXPECT_EQ(recordIds(store.indexed(spec, "")), (QStringList{"l3", "l4", "l5"}));
    // The empty key sorts before "0", so this range leaves out the records without a value and
    // finds only "7" and "f1".
    EXPECT_EQ(recordIds(store.indexedIn(spec, "0", "zz")), (QStringList{"l1", "l2"}));
    // Filling in the absent field has to take l4 out of the empty key as well as file it under
    // "f1".
    store.patch("leg", "l4", {{"flightId", "f1"}});
    EXPECT_EQ(recordIds(store.indexed(spec, "f1")), (QStringList{"l1", "l4"}));
    EXPECT_EQ(recordIds(store.indexed(spec, "")), (QStringList{"l3", "l5"}));
}

TEST(RecordIndex, SpecsOfTheModel)
{
    MemoryLookup store;
    // The second crew entry has a name but no "userId", so it names a guest and gives no person to
    // file under.
    store.patch("duty", "d1", {{"crew.commander", JsonObject{{"userId", "u1"}}}, {"crew.tcm", JsonObject{{"name", "Guest"}}}});
    // Two more places a person can stand: a single "other." field and the list "others". The
    // spaces around u1 are trimmed before filing, so the plain id finds the duty.
    store.patch("duty", "d2", {{"other.x", JsonObject{{"userId", " u1 "}}}, {"others", JsonArray{JsonObject{{"userId", "u2"}}}}});
    // "crewx" lacks the dot of the "crew." fields, so its u1 must not bring d3 into the result
    // below.
    store.patch("duty", "d3", {{"crewx", JsonObject{{"userId", "u1"}}}});
    // Spaces beyond ASCII are trimmed as well.
    store.patch("duty", "d4", {{"crew.commander", JsonObject{{"userId", "u5\u00a0"}}}});
    EXPECT_EQ(recordIds(store.indexed(Duty::byPerson(), "u1")), (QStringList{"d1", "d2"}));
    EXPECT_EQ(recordIds(store.indexed(Duty::byPerson(), "u2")), QStringList{"d2"});
    EXPECT_EQ(recordIds(store.indexed(Duty::byPerson(), "u5")), QStringList{"d4"});
    QStringList listed;
    // The list for a person must name the same duties as the index, so d2 with its untrimmed id
    // has to get through both.
    for (const Duty& d : Lookups::dutiesOf(store, "u1", false)) listed << d.id();
    EXPECT_EQ(listed, (QStringList{"d1", "d2"}));

    // A day status without "date" is the day of its id.
    store.patch("dayStatus", "dayStatus:2024-05-01", {{"p.u1", "off"}});
    // The id says May 2 and the field says May 3; the field wins, and the record is found under
    // the third.
    store.patch("dayStatus", "dayStatus:2024-05-02", {{"date", "2024-05-03"}});
    EXPECT_EQ(recordIds(store.indexed(DayStatus::byDay(), "2024-05-01")), QStringList{"dayStatus:2024-05-01"});
    EXPECT_EQ(recordIds(store.indexed(DayStatus::byDay(), "2024-05-03")), QStringList{"dayStatus:2024-05-02"});
}

// Specs that name the fields they read file a record still packed from those fields alone,
// without unpacking it, under the keys and order its whole fields give.
TEST(RecordIndex, SpecsThatNameTheirFieldsFilePackedRecordsAsTheyAre)
{
    // Builds a record straight from its fields, with one stamp and author throughout, so the two
    // forms compared below differ only in being packed.
    const auto record = [](const char* type, const char* id, const FieldChanges& fields) {
        SyncRecord out(QString::fromLatin1(id), QString::fromLatin1(type));
        for (const auto& [key, value] : fields)
            out.setField(key, FieldValue{value, QStringLiteral("00000m2k3x9qo-00004-a8d0k2m1zq"), QStringLiteral("u-9")});
        return out;
    };
    // The spec is a reference and its address is compared further down, so each row must refer to
    // the lasting object its function returns, not to a copy.
    struct Case {
        const char* name;
        const RecordIndexSpec& spec;
        SyncRecord record;
    };
    // Many rows carry fields their spec has no use for, such as the date beside "flightId" or
    // "crewx" in the duty, so that reading a packed record by field name has something to pass
    // over. Others lack the field or hold a value that is not text or not known, where the whole
    // and the packed form could most easily part ways.
    const Case cases[] = {
        {"a field", RecordIndexSpec::field("leg", "flightId"), record("leg", "l1", {{"flightId", "f1"}, {"date", "2024-05-01"}})},
        {"a field that is not text", RecordIndexSpec::field("leg", "flightId"), record("leg", "l2", {{"flightId", 7}})},
        {"an absent field", RecordIndexSpec::field("leg", "flightId"), record("leg", "l3", {{"date", "2024-05-01"}})},
        {"a duty's people", Duty::byPerson(),
         record("duty", "d1", {{"crew.commander", JsonObject{{"userId", "u1"}}}, {"other.x", JsonObject{{"userId", "u2"}}},
                               {"others", JsonArray{JsonObject{{"userId", "u3"}}}}, {"crewx", JsonObject{{"userId", "u4"}}}})},
        {"a day status by its id", DayStatus::byDay(), record("dayStatus", "dayStatus:2024-05-01", {{"p.u1", "off"}})},
        {"a day status by its date", DayStatus::byDay(), record("dayStatus", "dayStatus:2024-05-02", {{"date", "2024-05-03"}})},
        {"a flight by its first time", FlightLog::byDay(),
         record("flightLog", "f1", {{"t.landing", "2024-05-02T09:00:00.000Z"}, {"t.takeoff", "2024-05-01T22:30:00.000Z"},
                                    {"helicopterId", "h1"}})},
        {"a flight by its start", FlightLog::byDay(), record("flightLog", "f2", {{"startedAt", "2024-05-04T10:00:00.000Z"}})},
        {"a leg by its recording", LandingSiteLookups::legsByRecording(), record("leg", "l4", {{"flightLogId", "f1"}})},
        {"a leg without one", LandingSiteLookups::legsByRecording(), record("leg", "l5", {{"flightLogId", ""}})},
        {"a paycheck by its status", Paycheck::byStatus(), record("paycheck", "p1", {{"status", "sent"}, {"userId", "u1"}})},
        {"a paycheck of no known status", Paycheck::byStatus(), record("paycheck", "p2", {{"status", "lost"}})},
        {"a flight by its helicopter's days", FlightMerge::byHelicopterDay(),
         record("flightLog", "f3", {{"helicopterId", "h1"}, {"t.engineOn", "2024-05-01T22:40:00.000Z"},
                                    {"t.landing", "2024-05-02T01:10:00.000Z"}, {"p.landing", JsonObject{{"lat", 46.5}, {"lon", 11.3}}},
                                    {"src.takeoff", "gps"}})},
        {"a flight of a week and more", FlightMerge::byHelicopterDay(),
         record("flightLog", "f4", {{"helicopterId", "h1"}, {"t.takeoff", "2024-05-01T10:00:00.000Z"},
                                    {"t.engineOff", "2024-05-20T10:00:00.000Z"}})},
        {"a leg by its LID day", LidNumbers::legsByDaySource(), record("leg", "l6", {{"lidDay", "2024-05-01"}, {"dutyId", "d1"}})},
        {"a leg by its duty", LidNumbers::legsByDaySource(), record("leg", "l7", {{"dutyId", "d1"}, {"date", "2024-05-01"}})},
        {"an uplift by its UTC day", Lookups::fuelUpliftsByUtcDay(),
         record("fuelUplift", "u1", {{"at", "2024-05-01T23:30:00+02:00"}, {"litres", 300}})},
        {"a line flight by its day of departure", LineFlight::byDepartureDay(),
         record("lineFlight", "lf1", {{"departAt", "2024-05-01T23:30:00+02:00"}, {"arriveAt", "2024-05-02T00:30:00+02:00"}})},
        {"a tasking by its status", Tasking::byStatus(), record("tasking", "t1", {{"status", "done"}, {"helicopterId", "h1"}})},
        {"a tasking of no status", Tasking::byStatus(), record("tasking", "t2", {{"helicopterId", "h1"}})},
        {"a message by its kind", ChatMessage::byKind(), record("chatMessage", "m1", {{"kind", "mission"}, {"chatId", "base:b1"}})},
        {"a message by its recipients", ChatMessage::byRecipient(),
         record("chatMessage", "m2", {{"recipients", JsonArray{"u1", "u2"}}, {"read.u1", "2024-05-01T10:00:00.000Z"}})},
        {"a message by the people of its direct chat", ChatMessage::byDirectPerson(),
         record("chatMessage", "m3", {{"chatId", "dm:u1|u2"}, {"from", "u1"}})},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = PackedFields::encode(c.record.fields());
        // Same id, type and seq as the original. The id matters to the result: a day status
        // without a date takes its day from it.
        const SyncRecord packed = SyncRecord::fromPacked(c.record.id, c.record.type, c.record.seq, toStdView(bytes));
        // One list for each form, because keysOf appends to the list it is given.
        std::vector<std::string> whole, fromPacked;
        c.spec.keysOf(c.record, whole);
        c.spec.keysOf(packed, fromPacked);
        EXPECT_EQ(fromPacked, whole) << c.name;
        // Without this, a row would also pass if both forms gave no keys. Even the leg without
        // "flightId" has one, the empty text.
        EXPECT_FALSE(whole.empty()) << c.name << ": files the record somewhere";
        EXPECT_EQ(c.spec.orderOf(packed), c.spec.orderOf(c.record)) << c.name;
        // Asked last, after keys and order have been read, since it is those reads that must not
        // have unpacked the fields.
        EXPECT_TRUE(packed.fields().isPacked()) << c.name;
    }
    // Filed ahead under every spec at once, as records that arrive are: as each spec alone files it.
    std::vector<const RecordIndexSpec*> specs;
    // Several rows share a spec, the three on "flightId" for example, so each is taken once. The
    // comparison is by address, as that is what tells specs apart.
    for (const Case& c : cases)
        if (std::find(specs.begin(), specs.end(), &c.spec) == specs.end()) specs.push_back(&c.spec);
    for (const Case& c : cases) {
        const QByteArray bytes = PackedFields::encode(c.record.fields());
        const SyncRecord packed = SyncRecord::fromPacked(c.record.id, c.record.type, c.record.seq, toStdView(bytes));
        // One record can have filings under several specs: a leg is read by the field spec, by its
        // recording and by its LID day. Each filing names its spec, which is then run alone on the
        // whole record to give the expected keys and rank.
        for (const RecordIndex::Filing& filing : RecordIndex::filingsOf(packed, specs)) {
            std::vector<std::string> alone;
            filing.spec->keysOf(c.record, alone);
            EXPECT_EQ(filing.keys, alone) << c.name;
            EXPECT_EQ(filing.rank, filing.spec->orderOf(c.record)) << c.name;
        }
    }
}

// Thousands of records, half of them packed: the first query reads them on the work threads,
// and the index gives what filtering gives, in store order, with the orders counted right.
TEST(RecordIndex, AnIndexOfManyRecordsIsBuiltAsFilteringGives)
{
    // The names listed are the fields the two functions read. Since a packed record is filed from
    // the named fields alone, a function that starts to read another field needs it added here.
    static const RecordIndexSpec spec(
        "note", {"tags", "n"},
        [](const SyncRecord& record, std::vector<std::string>& keys) {
            for (const QString& tag : record.strings("tags")) keys.push_back(tag.toStdString());
        },
        [](const SyncRecord& record) { return record.whole("n").value_or(0); });
    QList<SyncRecord> records;
    // The remainders spread records over the tags and produce the odd cases too: record 5 gets no
    // tag, record 3 gets "t3" twice, and record 9 gets "t2" and "t1". Orders run from 0 to 100
    // with many ties.
    for (int i = 0; i < 5000; ++i) {
        SyncRecord record(QStringLiteral("n%1").arg(i), QStringLiteral("note"));
        const auto set = [&](const char* key, Json value) {
            record.setField(QString::fromLatin1(key),
                            FieldValue{std::move(value), QStringLiteral("00000m2k3x9qo-00004-a8d0k2m1zq"), QStringLiteral("u-9")});
        };
        JsonArray tags;
        if (i % 5 != 0) tags.emplace_back(QStringLiteral("t%1").arg(i % 7).toStdString());
        if (i % 3 == 0) tags.emplace_back(QStringLiteral("t%1").arg(i % 4).toStdString());
        set("tags", std::move(tags));
        set("n", (i * 37) % 101);
        set("body", "text");
        // Every second record is replaced by its packed form, so neighbours in store order differ
        // in form. The bytes end with this block while the record lives on, so the record must not
        // depend on them afterwards.
        if (i % 2 == 0) {
            const QByteArray bytes = PackedFields::encode(record.fields());
            record = SyncRecord::fromPacked(record.id, record.type, record.seq, toStdView(bytes));
        }
        records.append(std::move(record));
    }
    // The records go in together and no query has run yet, so the loop below starts with an index
    // built from all 5000 and not from single patches.
    MemoryLookup store(records);
    // Nothing is filed under "none" or the empty text, as the tags run from "t0" to "t6" and a
    // record without tags has no key.
    for (const char* key : {"t0", "t3", "t6", "none", ""})
        EXPECT_EQ(recordIds(store.indexed(spec, key)), recordIds(store.RecordLookup::indexed(spec, key))) << key;
    // Record 9 lies in this range with both its tags and still may come only once.
    EXPECT_EQ(recordIds(store.indexedIn(spec, "t1", "t4")), recordIds(store.RecordLookup::indexedIn(spec, "t1", "t4")));
    // The spans are all orders, a middle part, a single order and a reversed pair.
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{0, 100}, {10, 50}, {37, 37}, {50, 10}})
        EXPECT_EQ(store.indexedCount(spec, "t2", from, to), store.RecordLookup::indexedCount(spec, "t2", from, to))
            << from << ".." << to;
    // Record 4998 is even, so it went in packed, and it is filed under "t0" and "t2". Building the
    // index and answering from it must not have unpacked it.
    EXPECT_TRUE(store.get("n4998")->fields().isPacked()) << "read from a copy of the fields named";
    // A new record after the index is built: it must stand last under "t2" and be counted at order
    // 37.
    store.patch("note", "n5000", {{"tags", JsonArray{"t2"}}, {"n", 37}});
    EXPECT_EQ(store.indexed(spec, "t2").last()->id, "n5000");
    EXPECT_EQ(store.indexedCount(spec, "t2", 37, 37), store.RecordLookup::indexedCount(spec, "t2", 37, 37));
}

// Notices gathered into one keep every key of each; a reader whose spans keep moving ends up
// watching the type whole rather than a list that grows each day.
TEST(RecordIndex, ChangedKeysMergeAndMovingSpansBecomeTheWholeType)
{
    const RecordIndexSpec& byDay = RecordIndexSpec::field("duty", "date");
    RecordChanges first, second;
    first.types = {"duty"};
    first.keys[&byDay] = {"2024-05-01", "2024-05-03"};
    second.types = {"duty"};
    second.keys[&byDay] = {"2024-05-02", "2024-05-03"};
    // 2024-05-03 is in both sets and appears once in the merged one.
    first.merge(second);
    EXPECT_EQ(first.keys[&byDay], (RecordChanges::Keys{"2024-05-01", "2024-05-02", "2024-05-03"}));

    // Each round adds a read of one single day, from 2024-05-02 to 2024-06-10. Somewhere within
    // the forty the separate reads give way to the type as a whole, after which no single reads
    // remain.
    RecordInterest reader;
    for (int day = 1; day <= 40; ++day) {
        const std::string key = QDate(2024, 5, 1).addDays(day).toString(Qt::ISODate).toStdString();
        reader.unite(RecordInterest{.indexReads = {{&byDay, key, key}}});
    }
    EXPECT_TRUE(reader.types.contains("duty"));
    EXPECT_TRUE(reader.indexReads.empty());
    // A day long before all the days read. It concerns the reader only because the whole type is
    // watched by now; the forty single days would not have matched it.
    RecordChanges elsewhere;
    elsewhere.types = {"duty"};
    elsewhere.keys[&byDay] = {"2023-01-01"};
    EXPECT_TRUE(reader.concerns(elsewhere));

    // An index built again still notes what it was asked to.
    SyncRecord duty("d1", "duty");
    duty.setField("date", FieldValue{Json("2024-05-01"), QStringLiteral("00000m2k3x9qo-00004-a8d0k2m1zq"), QStringLiteral("u-9")});
    // The index asks this function for the records when it builds. It hands out a pointer to the
    // local duty, which therefore has to outlive the index's use of it.
    RecordIndex index([&](const QString&) { return QList<const SyncRecord*>{&duty}; });
    // Asked for before the reset, and the index must still remember it when it is built again
    // further down.
    index.noteTouched(byDay);
    index.reset();
    index.changed(duty);
    EXPECT_TRUE(index.takeTouched().empty()) << "nothing built, nothing to note";
    // Called only to have the index built; the result is dropped on purpose. The next line does
    // the same for a second spec that was never passed to noteTouched.
    static_cast<void>(index.find(byDay, "2024-05-01"));
    static_cast<void>(index.find(RecordIndexSpec::field("duty", "note"), ""));
    // Nothing about the duty differs from when it was filed, and its key is noted all the same: a
    // touched key means a record under it was reported changed, not that the key moved.
    index.changed(duty);
    const auto touched = index.takeTouched();
    EXPECT_EQ(touched.size(), 1u) << "an index not asked to note notes nothing";
    ASSERT_TRUE(touched.contains(&byDay));
    EXPECT_EQ(touched.at(&byDay), (RecordChanges::Keys{"2024-05-01"}));
    // Taking the notes empties them, so a reader that takes them has to handle them then.
    EXPECT_TRUE(index.takeTouched().empty()) << "taken once";
}

TEST(RecordIndex, DutiesBetweenIsDutiesOfEachDay)
{
    MemoryLookup store;
    // d1 and d4 lie one day outside the month, d2 and d3 on its first and last day, so both bounds
    // are shown to belong to the range. The ids are not in date order, which keeps store order
    // from passing for date order.
    for (const auto& [id, date] : std::vector<std::pair<QString, QString>>{
             {"d1", "2024-04-30"}, {"d2", "2024-05-01"}, {"d3", "2024-05-31"}, {"d4", "2024-06-01"}, {"d5", "2024-05-15"}})
        store.patch("duty", id, {{"date", toJson(date)}});
    // "archivedFrom" marks this one as an archived copy of d2. It lies inside the month, so only
    // the last argument of dutiesBetween decides whether it is listed.
    store.patch("duty", "d6", {{"date", "2024-05-02"}, {"archivedFrom", "d2"}});
    QStringList month;
    for (const Duty& d : Lookups::dutiesBetween(store, "2024-05-01", "2024-05-31", false)) month << d.id();
    EXPECT_EQ(month, (QStringList{"d3", "d5", "d2"})) << "newest first, as duties() lists them";
    QStringList withArchived;
    for (const Duty& d : Lookups::dutiesBetween(store, "2024-05-01", "2024-05-31", true)) withArchived << d.id();
    // d6 takes its place by date, May 2, between d5 on the 15th and d2 on the 1st.
    EXPECT_EQ(withArchived, (QStringList{"d3", "d5", "d6", "d2"}));
}

// Records that come between two reads are filed at the next read, all at once: what the index
// gives then is what filtering the records in store order gives, whatever came, changed, moved
// to another type and went in between, in batches of one and of many.
TEST(RecordIndex, RecordsThatComeBetweenReadsAreFiledAsFilteringGives)
{
    const RecordIndexSpec& spec = byTagInOrder();
    // live and the index keep pointers to these records. A deque leaves its elements where they
    // are when one is added at the end, while a growing vector would move them.
    std::deque<SyncRecord> owned;
    std::vector<const SyncRecord*> live; // the notes, in store order
    // Reads live at the time of the call, so a build sees what is there then. The type filter also
    // drops a record that has been retyped but still stands in live.
    RecordIndex index([&](const QString& type) {
        QList<const SyncRecord*> out;
        for (const SyncRecord* r : live)
            if (r->type == type) out.append(r);
        return out;
    });
    const auto set = [](SyncRecord& record, const JsonArray& tags, int n) {
        const QString stamp = QStringLiteral("00000m2k3x9qo-00004-a8d0k2m1zq");
        record.setField("tags", FieldValue{Json(tags), stamp, QStringLiteral("u-9")});
        record.setField("n", FieldValue{Json(n), stamp, QStringLiteral("u-9")});
    };
    // The fields are set and the record is in live before the index hears of it. Record 12, for
    // example, gets "t2", "b" and "a" with the order 54.
    const auto add = [&](int i) {
        SyncRecord& record = owned.emplace_back(QStringLiteral("n%1").arg(i), QStringLiteral("note"));
        JsonArray tags{Json(QStringLiteral("t%1").arg(i % 5).toStdString())};
        if (i % 3 == 0) tags.emplace_back("b");
        if (i % 4 == 0) tags.emplace_back("a");
        set(record, tags, (i * 53) % 97);
        live.push_back(&record);
        index.added(record);
    };
    // Works out the expected lists from live with the spec's own files and filesIn, then compares
    // them with find, countIn and findIn. Its calls to find are also the reads that make the index
    // file what has gathered, so where it is called sets the size of each batch.
    const auto expectAgree = [&](const std::string& step) {
        for (const char* key : {"a", "b", "t0", "t3", "z", "none"}) {
            QStringList filtered;
            std::size_t inSpan = 0;
            for (const SyncRecord* r : live)
                if (r->type == u"note" && spec.files(*r, key)) {
                    filtered << r->id;
                    const std::int64_t n = spec.orderOf(*r);
                    // The same closed span as the countIn call below; the two must change
                    // together.
                    if (n >= 20 && n <= 60) ++inSpan;
                }
            EXPECT_EQ(recordIds(index.find(spec, key)), filtered) << step << ' ' << key;
            EXPECT_EQ(index.countIn(spec, key, 20, 60), inSpan) << step << ' ' << key;
        }
        QStringList filtered;
        for (const SyncRecord* r : live)
            if (spec.filesIn(*r, "b", "t2")) filtered << r->id;
        EXPECT_EQ(recordIds(index.findIn(spec, "b", "t2")), filtered) << step;
    };
    // The first read builds the index from a single record, so all that follows is added to an
    // index that already exists.
    add(0);
    expectAgree("built");
    add(1);
    expectAgree("one between reads");
    // No read happens inside this loop, so 398 records gather, together with the changes, removals
    // and retypings made on the way.
    for (int i = 2; i < 400; ++i) {
        add(i);
        // Changed while it waits to be filed, and one filed before.
        if (i % 90 == 0) {
            set(owned[static_cast<std::size_t>(i - 3)], JsonArray{"z", "b"}, 99);
            index.changed(owned[static_cast<std::size_t>(i - 3)]);
            set(owned[1], JsonArray{"z"}, 30 + i % 7);
            index.changed(owned[1]);
        }
        // Gone, or now of another type, while waiting.
        if (i % 130 == 0) {
            // Taking the record out of live does not destroy it; owned keeps it, so the pointer
            // stays good for the index as well.
            const SyncRecord* gone = &owned[static_cast<std::size_t>(i - 1)];
            index.removed(*gone);
            live.erase(std::find(live.begin(), live.end(), gone));
            SyncRecord& moved = owned[static_cast<std::size_t>(i - 2)];
            // The type is changed first and the old one passed along, because the record itself
            // can no longer say where it was filed.
            moved.type = QStringLiteral("other");
            index.retyped(moved, QStringLiteral("note"));
        }
    }
    expectAgree("many between reads");
    // This is the place in store order, not the spec's order, which would be 1 for this record. It
    // stays 399 although records 129, 259 and 389 were removed, so a removal leaves the numbers of
    // later records alone.
    EXPECT_EQ(index.orderOf(spec, owned[399]), std::optional<std::uint64_t>(399));
}
