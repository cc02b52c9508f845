#include "model/packed_fields.h"
#include "model/field_copy.h"
#include "model/sync_record.h"
#include "sync/record_text.h"
#include "support/json_edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string_view viewOf(const QByteArray& bytes) { return toStdView(bytes); }

// Every kind of value, stamps packed, repeated, kept as text, past the packed range and
// absent, authors absent, repeated and not ASCII, keys short, long and not ASCII.
SyncRecord everyKind()
{
    std::vector<Json> values = JsonEdges::values();
    for (Json extra : {Json(80.5), Json(5e-324), Json("a \"quoted\" \\ text\n on two lines"),
                       Json(JsonObject{{"", "empty member name"}, {"ä", JsonArray{JsonArray{JsonObject{{"deep", true}}}}}}),
                       // A track: points of reals, small and large numbers, short and long texts.
                       Json(JsonArray{JsonObject{{"lat", 46.5}, {"lon", 11.25}, {"alt", 1200}, {"t", -3}, {"big", std::uint64_t(1) << 63},
                                                 {"n", std::string(200, 'x')}, {"s", "ab"}, {"e", ""}},
                                      JsonArray{std::int64_t(1) << 40, -1, 0.0, std::string(127, 'y'), std::string(128, 'z'), true, nullptr}})})
        values.push_back(std::move(extra));
    const QString stamps[] = {
        QStringLiteral("00000m2k3x9qo-00004-a8d0k2m1zq"),
        QStringLiteral("00000m2k3x9qo-00004-a8d0k2m1zq"), // the previous field's
        QStringLiteral("00000m2k3x9qp-00000-seed"),
        QStringLiteral("0002htner8qnz-00000-late"), // past the packed range: kept as text
        QStringLiteral("z-0-old"),
        QString(),
    };
    const std::optional<QString> authors[] = {std::nullopt, QStringLiteral("u-anna"), QStringLiteral("u-anna"),
                                               QStringLiteral("ü-ser")};
    SyncRecord record(QStringLiteral("r-1"), QStringLiteral("duty"), 3);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QString key = i == 1 ? QString(256, QChar('k')) : i == 2 ? QStringLiteral("ключ") : QStringLiteral("f.%1").arg(i);
        record.setField(key, FieldValue{values[i], stamps[i % std::size(stamps)], authors[i % std::size(authors)]});
    }
    return record;
}

TEST(PackedFields, EveryValueStampAndAuthorComesBackAsItWent)
{
    const SyncRecord record = everyKind();
    const QByteArray packed = PackedFields::encode(record.fields());
    FieldStamp latest;
    ASSERT_TRUE(PackedFields::check(viewOf(packed), &latest));
    ASSERT_NE(record.latestStamp(), nullptr);
    EXPECT_EQ(latest, *record.latestStamp());

    const SyncRecord back = SyncRecord::fromPacked(record.id, record.type, record.seq, viewOf(packed));
    EXPECT_TRUE(back.fields().isPacked());
    EXPECT_EQ(back.packedFields(), packed) << "a record never read gives its bytes back as they are";
    EXPECT_EQ(RecordText::encode(back), RecordText::encode(record));
    EXPECT_FALSE(back.fields().isPacked());
    EXPECT_TRUE(back == record);
    // The -0 real keeps its sign, which comparing values does not tell.
    EXPECT_TRUE(std::signbit(back[u"f.9"].as_double()));
}

// Fields read from their JSON straight into the packed form are the fields the record's JSON
// gives; kept to the clock's fixed form, the fields of other stamps or none are left out.
TEST(PackedFields, JsonFieldsPackAsTheirRecordReadsThem)
{
    const Json record = JsonText::parse(std::string_view(
        R"({"id":"r","type":"duty","f":{)"
        R"("a":{"v":{"x":[1,2.5,null]},"t":"00000m2k3x9qo-00004-a8d0k2m1zq","b":"u-anna"},)"
        R"("b":{"v":"same stamp","t":"00000m2k3x9qo-00004-a8d0k2m1zq","b":"u-anna"},)"
        R"("c":{"v":true,"t":"00000m2k3x9qz-00000-seed","b":"ü-ser"},)"
        R"("d":{"v":-3,"t":"z-0-old"},)"
        R"("e":{"v":"late","t":"0002htner8qnz-00000-late","b":"u-anna"},)"
        R"("f":{"t":null,"b":null},)"
        R"("g":{"v":"back to the first","t":"00000m2k3x9qo-00004-a8d0k2m1zq"}}})"));
    const JsonObject& fields = record.at("f").as_object();
    std::string error;
    const std::optional<QByteArray> all = PackedFields::encodeJson(fields, error);
    ASSERT_TRUE(all) << error;
    ASSERT_TRUE(PackedFields::check(viewOf(*all)));
    EXPECT_TRUE(PackedFields::decode(viewOf(*all)) == SyncRecord::fromJson(record).fields());

    const std::optional<QByteArray> kept = PackedFields::encodeJson(fields, error, true);
    ASSERT_TRUE(kept) << error;
    ASSERT_TRUE(PackedFields::check(viewOf(*kept)));
    SyncRecord expected = SyncRecord::fromJson(record);
    expected.removeField(u"d");
    expected.removeField(u"f");
    EXPECT_TRUE(PackedFields::decode(viewOf(*kept)) == expected.fields()) << "the fields of odd or no stamps are left out";

    const Json wrong = JsonText::parse(std::string_view(R"({"k":{"v":1,"b":7}})"));
    EXPECT_FALSE(PackedFields::encodeJson(wrong.as_object(), error));
    EXPECT_EQ(error, R"(field "k": "b" must be a text or null)");
}

// The latest stamp is the greatest of the ones found and the one given.
TEST(PackedFields, TheCheckKeepsTheGreatestStamp)
{
    SyncRecord record(QStringLiteral("r"), QStringLiteral("t"));
    record.setField(QStringLiteral("a"), FieldValue{1, QStringLiteral("00000m2k3x9qo-00004-b")});
    record.setField(QStringLiteral("b"), FieldValue{2, QStringLiteral("00000m2k3x9qo-00004-a")});
    const QByteArray packed = PackedFields::encode(record.fields());
    FieldStamp latest(QStringLiteral("00000m2k3x9qo-00004-aa"));
    ASSERT_TRUE(PackedFields::check(viewOf(packed), &latest));
    EXPECT_EQ(latest.text(), QStringLiteral("00000m2k3x9qo-00004-b"));
    FieldStamp later(QStringLiteral("00000m2k3x9qz-00000-a"));
    ASSERT_TRUE(PackedFields::check(viewOf(packed), &later));
    EXPECT_EQ(later.text(), QStringLiteral("00000m2k3x9qz-00000-a"));
}

// Bytes that are not a whole packed form are refused, wherever they stop or go wrong.
TEST(PackedFields, CutOrUnknownBytesAreRefused)
{
    const QByteArray packed = PackedFields::encode(everyKind().fields());
    for (std::size_t n = 0; n < viewOf(packed).size(); ++n) ASSERT_FALSE(PackedFields::check(viewOf(packed).substr(0, n))) << n;
    EXPECT_FALSE(PackedFields::check(viewOf(packed + '\0')));

    const auto bytes = [](std::initializer_list<int> list) {
        std::string out;
        for (const int b : list) out.push_back(static_cast<char>(b));
        return out;
    };
    const auto nested = [](int depth) {
        std::string out{1, 0, 0, 1, 1, 'a', 0, 0};
        for (int i = 0; i < depth; ++i) out += std::string{7, 1};
        out.push_back(0);
        return out;
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"one field holding null", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 0}), true},
        {"another version", bytes({2, 0, 0, 1, 1, 'a', 0, 0, 0}), false},
        {"a node of base-36 digits", bytes({1, 1, 1, 'q', 0, 1, 1, 'a', 2, 5, 0, 0, 0}), true},
        {"a node in upper case", bytes({1, 1, 1, 'Q', 0, 1, 1, 'a', 2, 5, 0, 0, 0}), false},
        {"a stamp naming no node", bytes({1, 1, 1, 'q', 0, 1, 1, 'a', 2, 5, 1, 0, 0}), false},
        {"the first field repeating a stamp", bytes({1, 0, 0, 1, 1, 'a', 1, 0, 0}), false},
        {"an unknown stamp", bytes({1, 0, 0, 1, 1, 'a', 4, 0, 0}), false},
        {"an author that is not listed", bytes({1, 0, 1, 1, 'u', 1, 1, 'a', 0, 2, 0}), false},
        {"an unknown value", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 11}), false},
        {"a list with its length", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 9, 3, 2, 0, 0}), true},
        {"a map with its length", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 10, 4, 1, 1, 'k', 2}), true},
        {"a list with its length inside a list", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 7, 1, 9, 2, 1, 0}), true},
        {"a length covering more than its list", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 9, 3, 1, 0, 0}), false},
        {"a length cutting its list", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 9, 1, 2, 0, 0}), false},
        {"a length cutting its map's name", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 10, 3, 1, 1, 'k', 2}), false},
        {"a length longer than the bytes", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 9, 50, 1, 0}), false},
        {"a list longer than the bytes", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 7, 100, 0}), false},
        {"a number of eleven bytes", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 4, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0}), false},
        {"a list of a real, a number and a text", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 7, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 6, 1, 'x'}), true},
        {"a list whose real is cut", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 7, 1, 5, 0, 0, 0, 0, 0, 0, 0}), false},
        {"a list whose text is longer than the bytes", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 7, 1, 6, 5, 'x'}), false},
        {"a map whose name is longer than the bytes", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 8, 1, 9, 'k', 0}), false},
        {"a list whose number runs past the bytes", bytes({1, 0, 0, 1, 1, 'a', 0, 0, 7, 1, 3, 0x80}), false},
        {"lists ten deep", nested(10), true},
        {"lists two hundred deep", nested(200), false},
    };
    for (const Case& c : cases) EXPECT_EQ(PackedFields::check(c.bytes), c.valid) << c.name;
}

// A packed record reads, copies and changes like any other; what it was made from stays as it was.
TEST(PackedFields, APackedRecordCopiesAndChangesLikeAnyOther)
{
    const SyncRecord plain = everyKind();
    const QByteArray packed = PackedFields::encode(plain.fields());
    const SyncRecord original = SyncRecord::fromPacked(plain.id, plain.type, plain.seq, viewOf(packed));

    SyncRecord copy = original;
    EXPECT_TRUE(copy.fields().isPacked());
    copy.setField(QStringLiteral("f.3"), FieldValue{Json("changed"), QStringLiteral("00000m2k3x9qz-00000-a")});
    copy.removeField(u"f.4");
    EXPECT_TRUE(original.fields().isPacked());
    EXPECT_EQ(copy.str(u"f.3"), QStringLiteral("changed"));
    EXPECT_EQ(copy.field(u"f.4"), nullptr);
    EXPECT_EQ(copy.fields().size(), plain.fields().size() - 1);
    EXPECT_TRUE(original == plain);

    SyncRecord merged = SyncRecord::fromPacked(plain.id, plain.type, plain.seq, viewOf(packed));
    SyncRecord mergedPlain = plain;
    SyncRecord incoming(plain.id, plain.type, 9);
    incoming.setField(QStringLiteral("f.5"), FieldValue{Json(5), QStringLiteral("00000m2k3x9qz-00000-a")});
    incoming.setField(QStringLiteral("new"), FieldValue{Json(6), QStringLiteral("00000m2k3x9qz-00000-a")});
    EXPECT_EQ(merged.mergeFrom(incoming), mergedPlain.mergeFrom(incoming));
    EXPECT_TRUE(merged == mergedPlain);
    EXPECT_EQ(merged.packedFields(), PackedFields::encode(mergedPlain.fields()));
}

// A peek reads the fields asked for of a packed record from its bytes, value, stamp and author,
// and leaves the record packed; once the record is unpacked, peeks read the same.
TEST(PackedFields, APeekReadsSomeFieldsAndLeavesTheRecordPacked)
{
    const SyncRecord plain = everyKind();
    const QByteArray packed = PackedFields::encode(plain.fields());
    // Every second field, the long key and the one not in ASCII among them; the track, the last
    // field, stepped over in one half and read in the other.
    for (const int half : {0, 1}) {
        const SyncRecord record = SyncRecord::fromPacked(plain.id, plain.type, plain.seq, viewOf(packed));
        std::vector<std::string> wanted;
        std::vector<FieldMap::Entry> expected;
        int i = 0;
        for (const auto& entry : plain.fields())
            if (i++ % 2 == half || entry.key.size() > 100) {
                wanted.push_back(entry.key.toStdString());
                expected.push_back(FieldMap::Entry{entry.key, entry.value});
            }
        const auto asked = [&](std::string_view key) { return std::find(wanted.begin(), wanted.end(), key) != wanted.end(); };
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<FieldMap::Entry> peeked = record.fields().peek(asked);
            ASSERT_EQ(peeked.size(), expected.size());
            for (std::size_t f = 0; f < peeked.size(); ++f) {
                EXPECT_EQ(peeked[f].key, expected[f].key);
                EXPECT_TRUE(peeked[f].value == expected[f].value) << expected[f].key.toStdString();
            }
            EXPECT_TRUE(record.fields().peek([](std::string_view key) { return key == "absent"; }).empty());
            EXPECT_EQ(record.fields().isPacked(), pass == 0);
            EXPECT_EQ(record.fields().size(), plain.fields().size());
        }
    }
}

// A copy of the named fields takes each of them, whether the names repeat (several readers'
// names together), start keys, or name keys the record does not hold, packed or not.
TEST(PackedFields, ACopyOfNamedFieldsTakesEveryNamedField)
{
    const SyncRecord plain = everyKind();
    const QByteArray packed = PackedFields::encode(plain.fields());
    const std::string last = "f." + std::to_string(plain.fields().size() - 1);
    const std::vector<FieldCopy::Names> table{
        {"f.0"},
        {last},
        {"f.5", "f.5", last},
        {"absent", "f.4"},
        {"f.1*", "f.0"},
        {"ключ", "f.3", "absent", "f.3", "f.0"},
        {"absent"},
        {},
    };
    for (const FieldCopy::Names& names : table) {
        std::vector<std::string> expected;
        for (const auto& entry : plain.fields())
            if (FieldCopy::named(names, entry.key.toStdString())) expected.push_back(entry.key.toStdString());
        for (const bool isPacked : {true, false}) {
            const SyncRecord record = isPacked ? SyncRecord::fromPacked(plain.id, plain.type, plain.seq, viewOf(packed)) : plain;
            const SyncRecord copy = FieldCopy::of(record, names);
            std::vector<std::string> got;
            for (const auto& entry : copy.fields()) {
                got.push_back(entry.key.toStdString());
                EXPECT_TRUE(entry.value == *plain.fields().find(entry.key)) << entry.key.toStdString();
            }
            EXPECT_EQ(got, expected) << (names.empty() ? std::string("none") : names.front()) << (isPacked ? " packed" : " unpacked");
        }
    }
    // A reader that has what it needs stops: the first fields it wants, no more.
    for (const bool isPacked : {true, false}) {
        const SyncRecord record = isPacked ? SyncRecord::fromPacked(plain.id, plain.type, plain.seq, viewOf(packed)) : plain;
        for (const std::size_t enough : {std::size_t{0}, std::size_t{2}}) {
            std::vector<std::string> got;
            for (const auto& entry : record.fields().peek([](std::string_view) { return true; }, enough)) got.push_back(entry.key.toStdString());
            std::vector<std::string> expected;
            for (const auto& entry : plain.fields())
                if (expected.size() < enough) expected.push_back(entry.key.toStdString());
            EXPECT_EQ(got, expected) << enough << (isPacked ? " packed" : " unpacked");
        }
    }
}

// A field's large list or map goes with its byte length, from a record and from JSON alike, and
// a reader of the fields after it steps over it; a large list without one, as the store wrote
// them before, reads the same.
TEST(PackedFields, ALargeListOrMapGoesWithItsLength)
{
    JsonArray nulls;
    for (int i = 0; i < 200; ++i) nulls.emplace_back(nullptr);
    JsonObject members;
    for (int i = 0; i < 30; ++i) members[std::to_string(100 + i)] = i;
    SyncRecord record(QStringLiteral("r"), QStringLiteral("flightLog"));
    record.setField(QStringLiteral("small"), FieldValue{Json(JsonArray{1, 2}), QString()});
    record.setField(QStringLiteral("track"), FieldValue{Json(nulls), QString()});
    record.setField(QStringLiteral("map"), FieldValue{Json(members), QString()});
    record.setField(QStringLiteral("after"), FieldValue{Json(true), QString()});
    const QByteArray packed = PackedFields::encode(record.fields());
    ASSERT_TRUE(PackedFields::check(viewOf(packed)));
    // version, no nodes, no authors, four fields; each field: key, no stamp (then the previous
    // field's), no author, value.
    const std::string head{1, 0, 0, 4};
    const std::string small = std::string{5} + "small" + std::string{0, 0, 7, 2, 3, 2, 3, 4};
    // 200 nulls after their count of two bytes: 202 bytes, whose length takes two.
    const std::string track = std::string{5} + "track" + std::string{1, 0, 9, char(0xca), 1, char(0xc8), 1} + std::string(200, '\0');
    ASSERT_EQ(viewOf(packed).substr(0, head.size() + small.size() + track.size()), head + small + track);
    EXPECT_EQ(static_cast<unsigned char>(packed[qsizetype(head.size() + small.size() + track.size() + 6)]), 10) << "the map";
    EXPECT_TRUE(PackedFields::decode(viewOf(packed)) == record.fields());

    JsonObject json;
    for (const auto& entry : record.fields()) json[entry.key.toStdString()] = JsonObject{{"v", entry.value.v}};
    std::string error;
    EXPECT_EQ(PackedFields::encodeJson(json, error), packed);

    // The same record as the store wrote it before: the track a plain list.
    std::string before(viewOf(packed));
    before.replace(head.size() + small.size(), track.size(),
                   std::string{5} + "track" + std::string{1, 0, 7, char(0xc8), 1} + std::string(200, '\0'));
    ASSERT_TRUE(PackedFields::check(before));
    EXPECT_TRUE(PackedFields::decode(before) == record.fields());

    for (const std::string& bytes : {std::string(viewOf(packed)), before}) {
        const std::vector<FieldMap::Entry> after = PackedFields::fieldsOf(bytes, [](std::string_view key) { return key == "after"; });
        ASSERT_EQ(after.size(), 1u);
        EXPECT_TRUE(after[0].value.v.as_bool());
    }
}

// The first read of a packed record may come from several threads at once: each sees it whole.
TEST(PackedFields, ThreadsReadingAPackedRecordFirstEachSeeItWhole)
{
    SyncRecord plain(QStringLiteral("r"), QStringLiteral("leg"));
    for (int i = 0; i < 40; ++i)
        plain.setField(QStringLiteral("k%1").arg(i), FieldValue{Json(i), QStringLiteral("00000m2k3x9qo-00004-a8d0k2m1zq")});
    const QByteArray packed = PackedFields::encode(plain.fields());
    for (int round = 0; round < 50; ++round) {
        const SyncRecord record = SyncRecord::fromPacked(plain.id, plain.type, 0, viewOf(packed));
        std::vector<int> seen(6, -1);
        std::vector<std::thread> readers;
        for (std::size_t t = 0; t < seen.size(); ++t)
            readers.emplace_back([&, t] {
                int sum = 0;
                for (const auto& entry : record.fields()) sum += static_cast<int>(entry.value.v.as_int64());
                seen[t] = record.fields().size() == 40 && record.whole(u"k39") == 39 ? sum : -2;
            });
        for (std::thread& reader : readers) reader.join();
        for (const int sum : seen) ASSERT_EQ(sum, 39 * 40 / 2) << "round " << round;
    }
}

} // namespace
