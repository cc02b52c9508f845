/*
 * Fixes the behaviour of SyncRecord, a set of stamped fields from which copies on several nodes
 * must reach the same state. The merge tests show that the later stamp wins field by field,
 * whatever the order of arrival, and how a merge with the server's copy also settles the field
 * order. The reader tests cover how loosely typed values are turned into numbers, texts, flags and
 * lists. The JSON tests hold three ways of loading a record, from a parsed tree, straight from
 * text and into packed fields, to the same result and the same error messages.
 */
#include "model/packed_fields.h"
#include "model/sync_record.h"
#include "model/value_memory.h"
#include "util/string_pool.h"

#include <gtest/gtest.h>

#include <QMap>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

FieldValue fv(Json v, const char* stamp, std::optional<QString> by = std::nullopt)
{
    return FieldValue{std::move(v), QString::fromLatin1(stamp), std::move(by)};
}

// Every patch has the same id and type and carries one field, so each stands for a single write to
// one record.
SyncRecord patchOf(const QString& key, Json value, const char* stamp)
{
    SyncRecord p(QStringLiteral("r1"), QStringLiteral("duty"));
    p.setField(key, fv(std::move(value), stamp));
    return p;
}

// Field content by key, ignoring field order (which follows first arrival).
QMap<QString, QString> contentOf(const SyncRecord& r)
{
    // The stamp and the writer are part of the compared text. Two records with equal values taken
    // from different writes therefore differ, which matters where the test data repeats a value.
    QMap<QString, QString> out;
    for (const auto& e : r.fields())
        out.insert(e.key, e.value.t + u'|' + toQString(JsonText::serializeStd(e.value.v)) + u'|'
                              + e.value.b.value_or(QStringLiteral("-")));
    return out;
}

} // namespace

TEST(SyncRecordMerge, AnyOrderOfTheSameWritesGivesTheSameRecord)
{
    // Each field has its own contest. For "name" the top two stamps differ only in their last
    // part, so b beats a; for "crew" the middle part decides, 00001 over 00000. The null for
    // "note" at 5 beats the text at 4 although it comes first in the list.
    std::vector<SyncRecord> writes = {
        patchOf("name", "first", "0000000000001-00000-a"),
        patchOf("name", "second", "0000000000002-00000-a"),
        patchOf("name", "other node", "0000000000002-00000-b"),
        patchOf("crew", JsonObject{{"x", 1}}, "0000000000003-00000-a"),
        patchOf("crew", JsonObject{{"y", 2}}, "0000000000003-00001-a"),
        patchOf("note", nullptr, "0000000000005-00000-c"),
        patchOf("note", "typed", "0000000000004-00000-a"),
    };
    SyncRecord expected;
    for (const auto& w : writes) expected.mergeFrom(w);
    EXPECT_EQ(expected["name"], Json("other node"));
    EXPECT_EQ(expected["crew"], Json(JsonObject{{"y", 2}})) << "a map value is replaced whole";
    EXPECT_FALSE(expected.has("note")) << "the later clear wins";

    // The fixed seed repeats the same sequence of orders on each run with the same standard
    // library, so a failing round can be reproduced. Each round shuffles the result of the one
    // before.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        std::shuffle(writes.begin(), writes.end(), random);
        SyncRecord merged;
        for (const auto& w : writes) merged.mergeFrom(w);
        EXPECT_EQ(contentOf(merged), contentOf(expected)) << "round " << round;
    }
}

namespace {

QStringList keysOf(const SyncRecord& r)
{
    QStringList keys;
    for (const auto& e : r.fields()) keys << e.key;
    return keys;
}

// A field's value is its own key, so the local and server versions of a field differ by stamp
// alone.
SyncRecord withFields(std::initializer_list<std::pair<const char*, const char*>> fields)
{
    SyncRecord r(QStringLiteral("r1"), QStringLiteral("duty"));
    for (const auto& [key, stamp] : fields) r.setField(QString::fromLatin1(key), fv(Json(key), stamp));
    return r;
}

} // namespace

TEST(SyncRecordMerge, TheServersCopyGivesItsFieldOrderAndUnsentFieldsFollowInTheirs)
{
    const char* s1 = "0000000000001-00000-a";
    const char* s2 = "0000000000002-00000-a";
    const char* s3 = "0000000000003-00000-b";
    // `changed` lists the fields whose server version was taken, and `reordered` tells whether
    // existing local fields had to move or make room. Appending at the end does not count: a, x
    // merged with a, c gives a, c, x and true, while a merged with a, c gives a, c and false.
    // Order and value are settled apart: a local b at s3 beats the server's b at s2, yet still
    // moves behind a.
    struct Case {
        const char* name;
        SyncRecord local;
        SyncRecord server;
        QStringList order;
        QStringList changed;
        bool reordered;
    } cases[] = {
        {"same order", withFields({{"a", s1}, {"b", s1}}), withFields({{"a", s1}, {"b", s1}}), {"a", "b"}, {}, false},
        {"server order wins", withFields({{"b", s1}, {"a", s1}}), withFields({{"a", s1}, {"b", s1}}), {"a", "b"}, {}, true},
        {"unsent fields follow", withFields({{"x", s2}, {"b", s1}, {"y", s2}, {"a", s1}}),
         withFields({{"a", s1}, {"b", s1}}), {"a", "b", "x", "y"}, {}, true},
        {"new server fields come before unsent ones", withFields({{"a", s1}, {"x", s2}}),
         withFields({{"a", s1}, {"c", s3}}), {"a", "c", "x"}, {"c"}, true},
        {"new server fields after the last", withFields({{"a", s1}}), withFields({{"a", s1}, {"c", s3}}), {"a", "c"},
         {"c"}, false},
        {"newer local value keeps the server's place", withFields({{"b", s3}, {"a", s1}}),
         withFields({{"a", s1}, {"b", s2}}), {"a", "b"}, {}, true},
        {"new record", SyncRecord(), withFields({{"b", s1}, {"a", s2}}), {"b", "a"}, {"b", "a"}, false},
        {"same keys, one newer on the server", withFields({{"a", s1}, {"b", s1}}), withFields({{"a", s1}, {"b", s2}}),
         {"a", "b"}, {"b"}, false},
        {"same keys, the server's older", withFields({{"a", s2}, {"b", s3}}), withFields({{"a", s1}, {"b", s2}}),
         {"a", "b"}, {}, false},
    };
    for (Case& c : cases) {
        SyncRecord local = c.local;
        const SyncRecord server = c.server;
        // Starting from the opposite of the expected answer proves that the merge writes the flag
        // in both cases; a call that left it alone would fail.
        bool reordered = !c.reordered;
        // The merge is handed a temporary copy because `server` is needed again for the plain
        // merge below.
        const QStringList changed = local.mergeFromServer(SyncRecord(server), &reordered);
        EXPECT_EQ(keysOf(local), c.order) << c.name;
        EXPECT_EQ(changed, c.changed) << c.name;
        EXPECT_EQ(reordered, c.reordered) << c.name;
        SyncRecord plain = c.local;
        plain.mergeFrom(server);
        EXPECT_EQ(contentOf(local), contentOf(plain)) << c.name << ": the values merge as always";
    }
}

TEST(SyncRecordMerge, EqualStampsKeepTheLocalValue)
{
    // A tie counts as no change, so receiving the same write twice reports nothing and leaves the
    // record as it was.
    SyncRecord local = patchOf("name", "local", "0000000000009-00000-n");
    const QStringList changed = local.mergeFrom(patchOf("name", "incoming", "0000000000009-00000-n"));
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(local["name"], Json("local"));

    EXPECT_TRUE(local.mergeFrom(patchOf("name", "older", "0000000000008-zzzzz-z")).isEmpty());
    EXPECT_EQ(local.mergeFrom(patchOf("name", "newer", "0000000000009-00001-a")), QStringList{"name"});
    EXPECT_EQ(local["name"], Json("newer"));
}

TEST(SyncRecordMerge, ADeleteKeepsTheOtherFields)
{
    SyncRecord r(QStringLiteral("r1"), QStringLiteral("duty"));
    r.mergeFrom(patchOf("name", "Day", "0000000000001-00000-a"));
    r.mergeFrom(patchOf("date", "2024-03-05", "0000000000001-00001-a"));
    EXPECT_FALSE(r.isDeleted());
    // Deletion is an ordinary field that merges by stamp like the others. Nothing is erased, so
    // the record ends with three fields: name, date and the mark itself.
    EXPECT_EQ(r.mergeFrom(patchOf("_deleted", true, "0000000000002-00000-a")), QStringList{"_deleted"});
    EXPECT_TRUE(r.isDeleted());
    EXPECT_EQ(r.str("name"), "Day");
    EXPECT_EQ(r.str("date"), "2024-03-05");
    EXPECT_EQ(r.fields().size(), 3u);
}

TEST(SyncRecordMerge, ReportsChangedKeysAndTakesSequenceAndMissingType)
{
    // The local record lacks a type and has the lower sequence, so it takes "leg" and 9 from the
    // incoming one. Field a stays 1 because its stamp 5 is later than 4. Fields b and c are new
    // and are reported in incoming order, c even though its value is null.
    SyncRecord local(QStringLiteral("r1"), QString(), 4);
    local.setField("a", fv(1, "0000000000005-00000-a"));
    SyncRecord incoming(QStringLiteral("r1"), QStringLiteral("leg"), 9);
    incoming.setField("b", fv(2, "0000000000001-00000-a"));
    incoming.setField("a", fv(3, "0000000000004-00000-a"));
    incoming.setField("c", fv(nullptr, "0000000000001-00000-a"));
    // Taken before any merge, so that the copying and the moving call start from equal input and
    // must give equal results.
    SyncRecord moved = incoming.copy();

    SyncRecord byCopy = local.copy();
    EXPECT_EQ(byCopy.mergeFrom(incoming), (QStringList{"b", "c"}));
    EXPECT_EQ(local.mergeFrom(std::move(moved)), (QStringList{"b", "c"}));
    for (const SyncRecord* r : {&byCopy, &local}) {
        EXPECT_EQ(r->seq, 9);
        EXPECT_EQ(r->type, "leg");
        EXPECT_EQ((*r)["a"], Json(1));
        EXPECT_NE(r->field(u"c"), nullptr) << "a cleared field is kept with its stamp";
        EXPECT_FALSE(r->has(u"c"));
    }
}

TEST(SyncRecordMerge, CopyIsIndependentOfLaterChanges)
{
    SyncRecord live = patchOf("name", "before", "0000000000001-00000-a");
    const SyncRecord snapshot = live.copy();
    // Whoever holds a copy must not see later merges into the live record.
    live.mergeFrom(patchOf("name", "after", "0000000000002-00000-a"));
    EXPECT_EQ(snapshot["name"], Json("before"));
    EXPECT_EQ(live["name"], Json("after"));
}

TEST(SyncRecordReaders, NumberKeepsWholeApartFromRealAndReadsDecimalComma)
{
    struct Case {
        Json value;
        std::optional<Number> expected;
    };
    // Whole and real numbers stay apart: 12 is whole, 3.0 and "1e3" are real. Twenty nines do not
    // fit a 64-bit integer, so that text becomes the real 1e20. One comma may stand for the
    // decimal point and outer spaces are ignored, but a second separator, a hex prefix, trailing
    // letters, "nan" and "inf" give no number. A flag is not read as 0 or 1.
    const std::vector<Case> cases = {
        {12, Number(12)},
        {-3, Number(-3)},
        {12.5, Number(12.5)},
        {3.0, Number(3.0)},
        {"12,5", Number(12.5)},
        {"12.5", Number(12.5)},
        {" 7 ", Number(7)},
        {"-0,25", Number(-0.25)},
        {"1e3", Number(1000.0)},
        {"42", Number(42)},
        {"99999999999999999999", Number(1e20)},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.234,5", std::nullopt},
        {"0x1F", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"12abc", std::nullopt},
        {",", std::nullopt},
        {true, std::nullopt},
        {JsonArray{1}, std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SyncRecord r;
        r.setField("n", fv(c.value, ""));
        EXPECT_EQ(r.number(u"n"), c.expected) << JsonText::serializeStd(c.value);
    }
    SyncRecord r;
    r.setField("n", fv(3.0, ""));
    EXPECT_FALSE(r.number(u"n")->isWhole());
    // The text form drops the empty fraction, although the number itself still counts as real.
    EXPECT_EQ(r.str(u"n"), "3");
    // `setField` replaces the value even though the stamp is the same; the rule that a tie keeps
    // the old value belongs to merging.
    r.setField("n", fv("7,9", ""));
    EXPECT_EQ(r.whole(u"n"), 7);
    EXPECT_DOUBLE_EQ(*r.real(u"n"), 7.9);
    EXPECT_FALSE(r.number(u"missing").has_value());
}

TEST(SyncRecordReaders, ReadWrongKindsAsEmpty)
{
    // One field of each JSON kind, so that every reader can be tried on kinds it does not expect.
    // Those readers answer with an empty result or false and do not throw.
    SyncRecord r(QStringLiteral("r1"), QStringLiteral("user"));
    r.setField("text", fv("hello", "s1"));
    r.setField("whole", fv(12, "s2"));
    r.setField("real", fv(0.1, "s3"));
    r.setField("yes", fv(true, "s4"));
    r.setField("list", fv(JsonArray{"a", 1, "b", nullptr}, "s5"));
    r.setField("map", fv(JsonObject{{"k", "v"}}, "s6"));
    r.setField("cleared", fv(nullptr, "s9"));

    EXPECT_EQ(r.str(u"text"), "hello");
    EXPECT_EQ(r.str(u"whole"), "12");
    EXPECT_EQ(r.str(u"real"), "0.1");
    EXPECT_EQ(r.str(u"yes"), "true");
    // Lists and maps read as text come back as compact JSON; only a null or missing field has no
    // text.
    EXPECT_EQ(r.str(u"list"), R"(["a",1,"b",null])");
    EXPECT_EQ(r.str(u"map"), R"({"k":"v"})");
    EXPECT_FALSE(r.str(u"cleared").has_value());
    EXPECT_FALSE(r.str(u"missing").has_value());

    EXPECT_TRUE(r.flag(u"yes"));
    EXPECT_FALSE(r.flag(u"text"));
    // Only a JSON true sets a flag. The number 12 and the text "hello" do not count as true.
    EXPECT_FALSE(r.flag(u"whole"));
    EXPECT_FALSE(r.flag(u"missing"));

    // `strings` skips the entries that are not texts, the 1 and the null, while `list` below
    // returns all four.
    EXPECT_EQ(r.strings(u"list"), (QStringList{"a", "b"}));
    EXPECT_TRUE(r.strings(u"map").isEmpty());
    EXPECT_TRUE(r.list(u"text").empty());
    EXPECT_EQ(r.list(u"list").size(), 4u);
    EXPECT_TRUE(r.map(u"list").empty());
    EXPECT_EQ(r.map(u"map").at("k"), Json("v"));

    EXPECT_TRUE(r.has(u"text"));
    EXPECT_FALSE(r.has(u"cleared"));
    // Reading by key gives null for a cleared and for a missing field alike; `field` is the call
    // that tells them apart.
    EXPECT_TRUE(r[u"cleared"].is_null());
    EXPECT_TRUE(r[u"missing"].is_null());
    // The latest stamp here belongs to the cleared field, so clearing counts as a change to the
    // record.
    EXPECT_EQ(r.lastStamp(), "s9");
    EXPECT_EQ(SyncRecord().lastStamp(), "");
    // Seven fields were set, but the cleared one is left out of the values.
    EXPECT_EQ(r.values().size(), 6u);
}

TEST(SyncRecordReaders, WithPrefixKeepsFieldOrderAndSkipsNulls)
{
    SyncRecord r;
    r.setField("p.zed", fv(true, "1"));
    r.setField("name", fv("x", "1"));
    r.setField("p.amy", fv(false, "1"));
    r.setField("p.gone", fv(nullptr, "1"));
    r.setField("p.bob", fv(true, "1"));
    // The prefix is cut from the keys. "p.amy" stays although its value is false, since only a
    // null is skipped, and the order is that of insertion, not of the alphabet.
    const JsonObject people = r.withPrefix(u"p.");
    ASSERT_EQ(people.size(), 3u);
    auto it = people.begin();
    EXPECT_EQ(it->key(), "zed");
    EXPECT_EQ((++it)->key(), "amy");
    EXPECT_EQ((++it)->key(), "bob");
}

TEST(SyncRecordFields, LargeRecordsFindEveryKeyAfterInsertsAndRemovals)
{
    SyncRecord r;
    for (int i = 0; i < 200; ++i) r.setField(QStringLiteral("k%1").arg(i), fv(i, "1"));
    // Removes k0, k3 and so on up to k198, 67 of the 200. The fields behind each gap must still be
    // found under their keys.
    for (int i = 0; i < 200; i += 3) EXPECT_TRUE(r.removeField(QStringLiteral("k%1").arg(i)));
    // Field k5 survived the removals, so this overwrites it in place instead of adding a new one.
    r.setField("k5", fv("again", "2"));
    for (int i = 0; i < 200; ++i) {
        const QString key = QStringLiteral("k%1").arg(i);
        if (i % 3 == 0) EXPECT_EQ(r.field(key), nullptr) << i;
        else if (i == 5) EXPECT_EQ(r[key], Json("again"));
        else EXPECT_EQ(r[key], Json(i)) << i;
    }
    EXPECT_EQ(r.fields().begin()->key, "k1") << "insertion order is kept";
}

TEST(SyncRecordJson, RoundTripKeepsFieldOrderAndOmitsDefaults)
{
    // Field z stands before a, and b before a inside its value, so sorting the keys anywhere would
    // break the exact comparison below. Field a names no writer, and that member must be left out
    // of the output, not written as null.
    const char* text =
        R"({"id":"duty:a:2024-03-05:day","type":"duty","seq":17,"f":{)"
        R"("z":{"v":{"b":1,"a":[true,null]},"t":"00000m2k3x9qo-00000-n1","b":"u1"},)"
        R"("a":{"v":"x","t":"00000m2k3x9qo-00001-n1"}}})";
    StringPool pool;
    const SyncRecord r = SyncRecord::fromJson(JsonText::parse(std::string_view(text)), &pool);
    EXPECT_EQ(r.id, "duty:a:2024-03-05:day");
    EXPECT_EQ(r.seq, 17);
    EXPECT_EQ(r.fields().begin()->key, "z");
    EXPECT_EQ(r.field(u"z")->b, "u1");
    EXPECT_FALSE(r.field(u"a")->b.has_value());
    EXPECT_EQ(JsonText::serializeStd(r.toJson()), text);

    // A missing sequence is not written back, but an empty "f" is, even when the input had none.
    const SyncRecord bare = SyncRecord::fromJson(JsonText::parse(std::string_view(R"({"id":"x","type":"t"})")));
    EXPECT_EQ(JsonText::serializeStd(bare.toJson()), R"({"id":"x","type":"t","f":{}})");

    // Reading is lenient about missing parts: 4.9 is cut to 4, and a field without value or stamp
    // becomes null with an empty stamp.
    const SyncRecord loose = SyncRecord::fromJson(JsonText::parse(std::string_view(
        R"({"id":"x","type":"t","seq":4.9,"f":{"k":{}}})")));
    EXPECT_EQ(loose.seq, 4);
    EXPECT_EQ(loose.field(u"k")->t, "");
    EXPECT_TRUE(loose[u"k"].is_null());
}

TEST(SyncRecordJson, RejectsEveryOtherShape)
{
    // The second text is only a part of the message, looked up with `find`, so the wording around
    // it may change.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"([1])", "must be a JSON object"},
        {R"("record")", "must be a JSON object"},
        {R"({"type":"t"})", "\"id\" must be a text"},
        {R"({"id":5,"type":"t"})", "\"id\" must be a text"},
        {R"({"id":"x"})", "\"type\" must be a text"},
        {R"({"id":"x","type":null})", "\"type\" must be a text"},
        {R"({"id":"x","type":"t","seq":"3"})", "\"seq\" must be a number"},
        {R"({"id":"x","type":"t","seq":true})", "\"seq\" must be a number"},
        {R"({"id":"x","type":"t","f":[]})", "\"f\" must be an object"},
        {R"({"id":"x","type":"t","f":"a"})", "\"f\" must be an object"},
        {R"({"id":"x","type":"t","f":{"k":1}})", "field \"k\" must be an object"},
        {R"({"id":"x","type":"t","f":{"k":null}})", "field \"k\" must be an object"},
        {R"({"id":"x","type":"t","f":{"k":{"v":1,"t":5}}})", "\"t\" must be a text"},
        {R"({"id":"x","type":"t","f":{"k":{"v":1,"t":"s","b":7}}})", "\"b\" must be a text or null"},
    };
    for (const auto& [text, message] : cases) {
        try {
            SyncRecord::fromJson(JsonText::parse(std::string_view(text)));
            ADD_FAILURE() << "accepted " << text;
        } catch (const RecordFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << " gave " << e.what();
        }
    }
}

// A record read from its text, or from the tree with its fields packed, is the record its
// parsed tree gives, or fails with the same message: the store's own form, texts in other
// shapes, and texts that are no JSON.
TEST(SyncRecordJson, ReadingTheTextOrPackingTheTreeGivesWhatTheTreeGives)
{
    // No results are listed here, since the parsed tree is the reference. The texts include
    // members in another order, unknown and repeated members, escapes, numbers at the ends of the
    // 64-bit ranges and space around the object.
    const std::vector<std::string> accepted = {
        R"({"id":"duty:a","type":"duty","seq":17,"f":{"z":{"v":{"b":1,"a":[true,null,{"c":[]}]},"t":"00000m2k3x9qo-00000-n1","b":"u1"},"a":{"v":"x","t":"00000m2k3x9qo-00001-n1"}}})",
        R"({"id":"x","type":"t"})",
        R"({"id":"","type":"","seq":null,"f":null})",
        R"({"id":"x","type":"t","f":{}})",
        R"({"f":{"k":{"b":"u2","t":"s","v":1}},"seq":3,"type":"t","id":"x"})",
        R"({"id":"x","type":"t","seq":4.9,"f":{"k":{}}})",
        R"({"id":"x","type":"t","seq":18446744073709551615,"f":{}})",
        R"({"id":"x","type":"t","extra":[1,{"a":2}],"f":{"k":{"v":1,"t":"s","note":"kept out"}}})",
        R"({"id":"x","type":"t","f":{"k":{"v":1,"t":"s"},"k":{"v":2,"t":"r"}}})",
        R"({"id":"x","type":"t","f":{"k":{"v":1,"v":2,"t":"s"}}})",
        R"({"id":"x","id":"y","type":"t"})",
        R"({"id":"x\"\u00e9\n","type":"t\\","f":{"k\u00fc\"y":{"v":"a \"quoted\" text well past the inline size \ud83d\ude00","t":"00000m2k3x9qo-00000-n1","b":"\u00e9"}}})",
        R"({"id":"x","type":"t","f":{"n":{"v":null,"t":null,"b":null},"i":{"v":-9223372036854775808},"u":{"v":18446744073709551615},"d":{"v":-0.0},"e":{"v":1e300},"b":{"v":false},"l":{"v":[[],[[1]],{}]}}})",
        " \n{\"id\":\"x\",\"type\":\"t\"}\t ",
    };
    const std::vector<std::string> refused = {
        R"([1])", R"("record")", R"({"type":"t"})", R"({"id":5,"type":"t"})", R"({"id":"x"})",
        R"({"id":"x","type":null})", R"({"id":"x","type":"t","seq":"3"})", R"({"id":"x","type":"t","seq":true})",
        R"({"id":"x","type":"t","f":[]})", R"({"id":"x","type":"t","f":"a"})", R"({"id":"x","type":"t","f":{"k":1}})",
        R"({"id":"x","type":"t","f":{"k":null}})", R"({"id":"x","type":"t","f":{"k":{"v":1,"t":5}}})",
        R"({"id":"x","type":"t","f":{"k":{"v":1,"t":"s","b":7}}})",
    };
    // In turn: nothing, an unfinished object, a second value after the record, a trailing comma, a
    // comment, an unknown escape and a byte that is not valid UTF-8.
    const std::vector<std::string> noJson = {
        "", "{", R"({"id":"x","type":"t"} {})", R"({"id":"x","type":"t",})", R"({"id":"x","type":"t"/*c*/})",
        R"({"id":"x","type":"t","f":{"k":{"v":"\x"}}})", "{\"id\":\"\xff\",\"type\":\"t\"}",
    };
    StringPool pool;
    for (const std::string& text : accepted) {
        const SyncRecord fromTree = SyncRecord::fromJson(JsonText::parse(std::string_view(text)), &pool);
        const SyncRecord read = SyncRecord::fromText(text, &pool);
        EXPECT_EQ(read, fromTree) << text;
        EXPECT_EQ(JsonText::serializeStd(read.toJson()), JsonText::serializeStd(fromTree.toJson())) << text;
        // Equality says nothing about where a value lives, so the memory resource of each value
        // read from text is checked on its own.
        for (const auto& entry : read.fields())
            EXPECT_EQ(entry.value.v.storage().get(), ValueMemory::storage().get()) << text << " " << entry.key.toStdString();
        const SyncRecord packed = PackedFields::recordFromJson(JsonText::parse(std::string_view(text)), &pool);
        // A record without fields has nothing to pack and must not claim to be packed.
        EXPECT_EQ(packed.fields().isPacked(), !fromTree.fields().empty()) << text;
        EXPECT_EQ(packed, fromTree) << text;
        EXPECT_EQ(JsonText::serializeStd(packed.toJson()), JsonText::serializeStd(fromTree.toJson())) << text;
    }
    for (const std::string& text : refused) {
        std::string expected;
        try {
            SyncRecord::fromJson(JsonText::parse(std::string_view(text)));
        } catch (const RecordFormatError& e) {
            expected = e.what();
        }
        // An empty message means that the tree reader accepted the text. Stopping here keeps the
        // two comparisons below from running without a real message to match.
        ASSERT_FALSE(expected.empty()) << text;
        try {
            SyncRecord::fromText(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const RecordFormatError& e) {
            EXPECT_EQ(std::string(e.what()), expected) << text;
        }
        try {
            PackedFields::recordFromJson(JsonText::parse(std::string_view(text)));
            ADD_FAILURE() << "packed " << text;
        } catch (const RecordFormatError& e) {
            EXPECT_EQ(std::string(e.what()), expected) << text;
        }
    }
    // These texts never become a tree, so only the text reader is tried. It reports broken JSON
    // with the same exception type as a wrong shape, so one handler covers both.
    for (const std::string& text : noJson) EXPECT_THROW(SyncRecord::fromText(text), RecordFormatError) << text;
}
