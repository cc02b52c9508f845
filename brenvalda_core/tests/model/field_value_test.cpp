#include "model/hlc.h"
#include "model/sync_record.h"
#include "sync/record_text.h"
#include "util/string_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

struct StampCase {
    const char* text;
    bool packed;
};

// Clock stamps pack; every other text is kept as it is, whatever it looks like.
const StampCase kStampCases[] = {
    {"00000m2k3x9qo-00004-a8d0k2m1zq", true},
    {"0000000000000-00000-0", true},
    {"00000lvmtqo00-00000-a1", true},
    {"00000lvmtqo00-00000-a10", true},
    {"00000lvmtqo00-00001-a1", true},
    {"00000lvmtqo00-00000-zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", true},
    {"", false},
    {"s", false},
    {"t2", false},
    {"0000000000000:00000:template", false},
    {"00000M2K3X9QO-00004-a8d0k2m1zq", false},                  // upper case
    {"00000m2k3x9qo-00004-", false},                            // no node
    {"00000m2k3x9qo-00004-A1", false},                          // node not lower case
    {"00000m2k3x9qo-00004-zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", false}, // node of 33
    {"0000m2k3x9qo-00004-a1", false},                           // 12 time digits
    {"zzzzzzzzzzzzz-00000-a1", false},                          // time past the packed range
    {"00000lvmtqo00-zzzzz-a1", false},                          // counter past the packed range
    {"00000lvmtqo00-00000-a1 ", false},
    {"stämp-ü", false},
};

TEST(FieldStamp, EveryTextReadsBackAsWrittenAndPacksOnlyClockStamps)
{
    for (const StampCase& c : kStampCases) {
        const QString text = QString::fromUtf8(c.text);
        const QByteArray utf8(c.text);
        const FieldStamp fromText(text);
        const FieldStamp fromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        EXPECT_EQ(fromText.text(), text) << c.text;
        EXPECT_EQ(fromText.toUtf8(), utf8) << c.text;
        EXPECT_EQ(fromText.size(), text.size()) << c.text;
        EXPECT_EQ(fromText.isPacked(), c.packed) << c.text;
        EXPECT_EQ(fromText.isEmpty(), text.isEmpty()) << c.text;
        EXPECT_TRUE(fromText == fromUtf8) << c.text;
        EXPECT_TRUE(fromText == text) << c.text;
        // Readers skip the clock's own check for packed stamps.
        if (fromText.isPacked()) {
            EXPECT_TRUE(Hlc::isCanonical(text)) << c.text;
        }
    }
}

TEST(FieldStamp, OrdersExactlyAsItsTexts)
{
    std::vector<QString> texts;
    for (const StampCase& c : kStampCases) texts.push_back(QString::fromUtf8(c.text));
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            const FieldStamp sa(a);
            const FieldStamp sb(b);
            const int want = QString::compare(a, b);
            const auto got = sa <=> sb;
            EXPECT_EQ(got < 0, want < 0) << a.toStdString() << " vs " << b.toStdString();
            EXPECT_EQ(got == 0, want == 0) << a.toStdString() << " vs " << b.toStdString();
            EXPECT_EQ(sa == sb, a == b) << a.toStdString() << " vs " << b.toStdString();
            EXPECT_EQ(sa < b, a < b) << a.toStdString() << " vs " << b.toStdString();
        }
    }
}

TEST(FieldStamp, PartsGiveTheClocksTextAlsoOutsideThePackedRange)
{
    const struct {
        qint64 millis;
        qint64 counter;
        const char* node;
    } cases[] = {{1714548600000, 0, "k2f8d0a9qz"},
                 {1714548600000, 4194303, "a"},
                 {1714548600000, 4194304, "a"},
                 {Hlc::maxMillis, Hlc::maxCounter, "zz"},
                 {0, 0, "0"}};
    for (const auto& c : cases) {
        const Hlc hlc{c.millis, c.counter, QString::fromLatin1(c.node)};
        const FieldStamp stamp = FieldStamp::fromParts(c.millis, c.counter, hlc.node);
        EXPECT_EQ(stamp.text(), hlc.pack()) << c.millis << " " << c.counter;
        EXPECT_TRUE(stamp == FieldStamp(hlc.pack()));
        if (stamp.isPacked()) {
            EXPECT_EQ(stamp.millis(), c.millis);
            EXPECT_EQ(stamp.counter(), c.counter);
            EXPECT_EQ(stamp.node(), hlc.node);
        }
    }
}

TEST(FieldStamp, CopiesOfAKeptTextOutliveTheOriginal)
{
    std::vector<FieldStamp> copies;
    {
        FieldStamp original(QStringLiteral("0000000000000:00000:template"));
        FieldStamp same = original;
        same = same; // self-assignment keeps the text
        copies.push_back(same);
        copies.push_back(std::move(same));
        EXPECT_TRUE(same.isEmpty());
        original = QStringLiteral("00000lvmtqo00-00000-a1");
        copies.push_back(original);
    }
    copies[0] = copies[1];
    EXPECT_EQ(copies[0].text(), QStringLiteral("0000000000000:00000:template"));
    EXPECT_EQ(copies[1].text(), QStringLiteral("0000000000000:00000:template"));
    EXPECT_EQ(copies[2].text(), QStringLiteral("00000lvmtqo00-00000-a1"));
}

TEST(FieldAuthor, ReadsLikeAnOptionalText)
{
    const FieldAuthor none;
    const FieldAuthor empty(QString(""));
    const FieldAuthor anna(QStringLiteral("u-anna"));
    EXPECT_FALSE(none);
    EXPECT_TRUE(none == std::nullopt);
    EXPECT_TRUE(empty.has_value()) << "an empty author is not the same as none";
    EXPECT_FALSE(empty == none);
    EXPECT_EQ(*anna, QStringLiteral("u-anna"));
    EXPECT_TRUE(anna == QStringLiteral("u-anna"));
    EXPECT_TRUE(anna == std::optional<QString>(QStringLiteral("u-anna")));
    EXPECT_FALSE(anna == std::optional<QString>());
    EXPECT_TRUE(anna == FieldAuthor::fromUtf8("u-anna"));
    EXPECT_EQ(none.value_or(QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_THROW((void)none.value(), std::bad_optional_access);
    const std::optional<QString> back = anna;
    EXPECT_EQ(back, QStringLiteral("u-anna"));
}

// Decoding runs on several threads at once: each text must get one place, readable at once.
TEST(FieldAuthor, ThreadsAddingTheSameTextsShareThem)
{
    constexpr int kThreads = 6;
    constexpr int kTexts = 3000;
    std::vector<std::vector<FieldAuthor>> seen(kThreads);
    std::vector<std::vector<FieldStamp>> stamps(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen, &stamps] {
            for (int i = 0; i < kTexts; ++i) {
                const int n = (i * 7 + t * 13) % kTexts;
                seen[t].push_back(FieldAuthor(QStringLiteral("threaded-author-%1").arg(n)));
                stamps[t].push_back(FieldStamp::fromParts(1714548600000 + n, 0, QStringLiteral("thr%1").arg(n, 0, 36)));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kTexts; ++i) {
            const int n = (i * 7 + t * 13) % kTexts;
            ASSERT_EQ(*seen[t][i], QStringLiteral("threaded-author-%1").arg(n));
            ASSERT_EQ(stamps[t][i].node(), QStringLiteral("thr%1").arg(n, 0, 36));
        }
    }
    // The same text read on two threads is one author.
    for (int i = 0; i < kTexts; ++i) {
        const auto other = std::find_if(seen[1].begin(), seen[1].end(), [&](FieldAuthor a) { return *a == *seen[0][i]; });
        ASSERT_NE(other, seen[1].end());
        EXPECT_TRUE(*other == seen[0][i]) << seen[0][i]->toStdString();
        EXPECT_TRUE(FieldAuthor(*seen[0][i]) == seen[0][i]);
    }
}

// Texts too long for a thread's cache, and texts whose cache places collide, still get one
// place each, on every thread.
TEST(FieldAuthor, LongAndCollidingTextsKeepOnePlace)
{
    const QString longText = QString(200, QLatin1Char('w')) + QStringLiteral("-author");
    std::vector<FieldAuthor> fromThreads(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &fromThreads, &longText] {
            FieldAuthor last;
            // Many short texts in turn through the same few cache places.
            for (int round = 0; round < 50; ++round)
                for (int i = 0; i < 300; ++i) last = FieldAuthor::fromUtf8(QStringLiteral("collide-%1").arg(i).toStdString());
            EXPECT_EQ(*last, QStringLiteral("collide-299"));
            fromThreads[t] = FieldAuthor(longText);
        });
    for (std::thread& thread : threads) thread.join();
    for (const FieldAuthor& author : fromThreads) {
        EXPECT_TRUE(author == fromThreads[0]);
        EXPECT_EQ(*author, longText);
    }
    for (int i = 0; i < 300; ++i) {
        const QString text = QStringLiteral("collide-%1").arg(i);
        EXPECT_EQ(*FieldAuthor::fromUtf8(text.toStdString()), text);
        EXPECT_TRUE(FieldAuthor::fromUtf8(text.toStdString()) == FieldAuthor(text));
    }
}

// A record that arrives by sync and the same record read from the file are stored alike, and
// both write back the bytes they were read from.
TEST(FieldValue, RecordsDecodedWithOrWithoutAPoolAreAlikeAndWriteTheSameBytes)
{
    const std::string text =
        R"({"id":"d1","type":"duty","seq":4,"f":{"status":{"v":"open","t":"00000lvmtqo00-00000-a1","b":"u-1"},)"
        R"("note":{"v":null,"t":"00000lvmtqo00-00000-a1"},"old":{"v":3,"t":"s","b":""},)"
        R"("far":{"v":[1,2],"t":"zzzzzzzzzzzzz-00000-a1","b":"u-2"}}})";
    const Json json = JsonText::parse(std::string_view(text));
    StringPool pool;
    const SyncRecord pooled = SyncRecord::fromJson(json, &pool);
    const SyncRecord plain = SyncRecord::fromJson(json);
    EXPECT_EQ(pooled, plain);
    EXPECT_EQ(RecordText::encode(plain).toStdString(), text);
    EXPECT_EQ(JsonText::serializeStd(plain.toJson()), text);
    EXPECT_TRUE(plain.field(u"status")->t.isPacked());
    EXPECT_FALSE(plain.field(u"far")->t.isPacked());
    EXPECT_TRUE(plain.field(u"old")->b.has_value());
    EXPECT_FALSE(plain.field(u"note")->b.has_value());
    EXPECT_EQ(plain.lastStamp(), QStringLiteral("zzzzzzzzzzzzz-00000-a1"));
}

// The index is one, two or four bytes a slot as the map grows and is kept at most 75 % full;
// lookups hold on both sides of each width and of each growth (a map grown field by field
// takes two-byte slots at 142 fields and four-byte ones at 40 966; a copy, made to measure,
// takes two-byte slots past 192), after a removal, and in copies and moved maps.
TEST(FieldMap, FindsEveryKeyAtEverySize)
{
    for (const int size : {1, 8, 9, 11, 12, 13, 14, 40, 44, 45, 141, 142, 193, 194, 40965, 40966, 70000}) {
        FieldMap map;
        for (int i = 0; i < size; ++i)
            map.appendNew(QStringLiteral("k%1").arg(i), FieldValue{Json(i), QString(), std::nullopt});
        ASSERT_TRUE(map.remove(QStringLiteral("k%1").arg(size / 2))) << size;
        const FieldMap copy = map;
        FieldMap moved = FieldMap(map);
        for (const FieldMap* each : {static_cast<const FieldMap*>(&map), &copy, static_cast<const FieldMap*>(&moved)}) {
            ASSERT_EQ(each->size(), static_cast<std::size_t>(size - 1));
            for (int i = 0; i < size; ++i) {
                const FieldValue* found = each->find(QStringLiteral("k%1").arg(i));
                if (i == size / 2) {
                    ASSERT_EQ(found, nullptr) << size;
                    continue;
                }
                ASSERT_NE(found, nullptr) << size << " " << i;
                ASSERT_EQ(found->v.as_int64(), i) << size;
                ASSERT_EQ(each->find(InternedKey(QStringLiteral("k%1").arg(i))), found) << size;
            }
            EXPECT_EQ(each->find("absent"), nullptr) << size;
            EXPECT_EQ(each->find(InternedKey(QStringLiteral("absent"))), nullptr) << size;
        }
        EXPECT_TRUE(copy == map);
        if (size > 1) {
            EXPECT_EQ(std::next(copy.begin())->key, QStringLiteral("k1"));
        }
    }
}

// Fields handed over whole are taken in their order when their keys differ, and refused, with
// nothing taken, when two share one, in small maps and in indexed ones.
TEST(FieldMap, TakesFieldsWholeOnlyWhenNoKeyRepeats)
{
    for (const int size : {2, 8, 9, 40, 300}) {
        for (const bool repeat : {false, true}) {
            std::vector<FieldMap::Entry> fields;
            for (int i = 0; i < size; ++i)
                fields.push_back({InternedKey(QStringLiteral("f%1").arg(repeat && i == size - 1 ? 0 : i)),
                                  FieldValue{Json(i), QStringLiteral("s")}});
            FieldMap map;
            map.appendNew(QStringLiteral("before"), FieldValue{Json(1), QStringLiteral("s")});
            ASSERT_EQ(map.assignDistinct(fields), !repeat) << size;
            if (repeat) {
                EXPECT_EQ(fields.size(), static_cast<std::size_t>(size));
                EXPECT_EQ(fields.back().value.v, Json(size - 1));
                EXPECT_NE(map.find("before"), nullptr);
                continue;
            }
            EXPECT_TRUE(fields.empty());
            ASSERT_EQ(map.size(), static_cast<std::size_t>(size));
            EXPECT_EQ(map.find("before"), nullptr);
            int i = 0;
            for (const auto& [key, value] : map) {
                EXPECT_EQ(key, QStringLiteral("f%1").arg(i));
                EXPECT_EQ(value.v, Json(i));
                EXPECT_EQ(map.find(key), &value);
                ++i;
            }
        }
    }
}

// A key is held once for the whole program: read from JSON, set by text or found on several
// threads at once, one key is one copy, and its text outlives every record that had it.
TEST(InternedKey, OneCopyPerKeyOnEveryThreadThatOutlivesTheRecords)
{
    constexpr int kThreads = 6;
    constexpr int kKeys = 2000;
    std::vector<std::vector<InternedKey>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < kKeys; ++i) {
                const int n = (i * 11 + t * 17) % kKeys;
                const QString key = QStringLiteral("crew.threaded-%1").arg(n);
                // Half by text, half from UTF-8 as the decoder reads them.
                seen[t].push_back(t % 2 ? InternedKey(key) : InternedKey::fromUtf8(key.toStdString()));
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 1; t < kThreads; ++t)
        for (int i = 0; i < kKeys; ++i) {
            const int n = (i * 11 + t * 17) % kKeys;
            const InternedKey same(QStringLiteral("crew.threaded-%1").arg(n));
            ASSERT_TRUE(seen[t][i] == same) << n;
            ASSERT_EQ(&seen[t][i].text(), &same.text()) << n;
        }

    const QString* kept = nullptr;
    {
        const SyncRecord record = SyncRecord::fromJson(JsonText::parse(std::string_view(
            R"({"id":"d1","type":"duty","f":{"crew.hems":{"v":"u-9","t":"s"},"stämp":{"v":1,"t":"s"}}})")));
        const FieldMap::EntryRef first = *record.fields().begin();
        EXPECT_EQ(&first.key.text(), &InternedKey(QStringLiteral("crew.hems")).text());
        EXPECT_TRUE(std::next(record.fields().begin())->key == QStringLiteral("stämp"));
        EXPECT_NE(record.field(QStringLiteral("stämp")), nullptr);
        kept = &first.key.text();
    }
    EXPECT_EQ(*kept, QStringLiteral("crew.hems"));
}

// Code that reads a field's key as text keeps reading it so: comparisons with every text form
// (either way round), order, and QString's readers.
TEST(InternedKey, ReadsLikeItsText)
{
    SyncRecord record(QStringLiteral("r1"), QStringLiteral("duty"));
    record.setField(QStringLiteral("crew.pilot"), FieldValue{Json("u-7"), QStringLiteral("s")});
    record.setField(QStringLiteral("b"), FieldValue{Json(1), QStringLiteral("s")});
    const InternedKey key = record.fields().begin()->key;
    EXPECT_TRUE(key == u"crew.pilot");
    EXPECT_TRUE(key == "crew.pilot");
    EXPECT_TRUE(QStringLiteral("crew.pilot") == key);
    EXPECT_TRUE(key != QStringLiteral("crew"));
    EXPECT_TRUE(key.startsWith(u"crew."));
    EXPECT_EQ(key.mid(5), QStringLiteral("pilot"));
    EXPECT_EQ(key.toStdString(), "crew.pilot");
    EXPECT_TRUE(std::next(record.fields().begin())->key < key);
    EXPECT_TRUE(key < QStringLiteral("d"));
    EXPECT_TRUE(QStringLiteral("a") < key);
    const QString copy = key;
    EXPECT_EQ(copy, QStringLiteral("crew.pilot"));
    EXPECT_TRUE(InternedKey().isEmpty());
    EXPECT_TRUE(InternedKey() == InternedKey(QString()));
    // A key that was copied in from another record is found by every form of its text.
    SyncRecord other(QStringLiteral("r2"), QStringLiteral("duty"));
    for (const auto& entry : record.fields()) other.setField(entry.key, entry.value);
    EXPECT_TRUE(other.fields() == record.fields());
    EXPECT_NE(other.field("crew.pilot"), nullptr);
    EXPECT_NE(other.field(key), nullptr);
}

} // namespace
