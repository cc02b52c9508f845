/*
 * Checks how changes become stamped record fields, how the in-memory lookup merges them, and how
 * ids are composed. PatchBuilder turns a list of keys and values into a SyncRecord and draws a
 * stamp for each field from the HlcClock it is given, so the clock's order carries over to the
 * fields. MemoryLookup merges what is put or patched into its own stored copy and hands out
 * pointers to that copy.
 */
#include "model/ids.h"
#include "model/memory_lookup.h"
#include "model/patch_builder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <limits>

TEST(PatchBuilder, StampsEveryFieldWithItsOwnStampAndTheAuthor)
{
    // The wall clock stands still, so the stamps drawn at this time differ only by their counters.
    HlcClock clock("dev", [] { return qint64(1000); });
    PatchBuilder builder(clock, QStringLiteral("user-7"));
    const SyncRecord p = builder.patch("duty", "d1",
        {{"name", "Day"}, {"count", 3}, {"gone", nullptr}, {"name", "Night"}});
    EXPECT_EQ(p.id, "d1");
    EXPECT_EQ(p.type, "duty");
    // Four pairs give three fields: name came twice, and gone is kept as a field although its
    // value is null.
    ASSERT_EQ(p.fields().size(), 3u);
    EXPECT_EQ(p["name"], Json("Night")) << "a repeated key keeps its first place and last value";
    QString previous;
    for (const auto& e : p.fields()) {
        EXPECT_LT(previous, e.value.t);
        previous = e.value.t;
        EXPECT_EQ(e.value.b, "user-7");
    }
    EXPECT_EQ(Hlc::parse(p.field(u"name")->t).atMillis, 1000);

    // No author is given here; the node id at the end of the stamp still comes from the clock.
    HlcClock editor("editor");
    const SyncRecord unsaved = PatchBuilder(editor).patch("procedure", "x", {{"a", 1}});
    EXPECT_FALSE(unsaved.field(u"a")->b.has_value());
    EXPECT_TRUE(unsaved.field(u"a")->t.text().endsWith("-editor"));

    // Time 500 lies before the 1000 already issued. Used as it is, it would give the later edit a
    // stamp that sorts below the earlier ones.
    const SyncRecord typedEarlier = builder.patchAt(500, "duty", "d1", {{"x", 1}});
    EXPECT_GT(typedEarlier.field(u"x")->t, previous) << "never below an issued stamp";
}

TEST(PatchBuilder, MakesValuesStorable)
{
    // JSON has no form for NaN or infinity, so storable has to turn them into null, also inside
    // lists and nested maps. Other values pass through unchanged.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<Json, Json>> cases = {
        {nullptr, nullptr},
        {"text", "text"},
        {true, true},
        {12, 12},
        {2.5, 2.5},
        {nan, nullptr},
        {inf, nullptr},
        {-inf, nullptr},
        {JsonArray{1, nan, "a"}, JsonArray{1, nullptr, "a"}},
        {JsonObject{{"w", inf}, {"n", JsonObject{{"x", nan}}}}, JsonObject{{"w", nullptr}, {"n", JsonObject{{"x", nullptr}}}}},
    };
    for (const auto& [in, out] : cases) {
        const Json stored = PatchBuilder::storable(in);
        EXPECT_EQ(JsonText::serializeStd(stored), JsonText::serializeStd(out));
        // Reading the text back shows that the stored value is valid JSON.
        EXPECT_TRUE(JsonText::tryParse(JsonText::serializeStd(stored)).has_value());
    }
}

TEST(MemoryLookup, PutMergesIntoTheStoredCopyAndKeepsInsertionOrder)
{
    SyncRecord form("form:ofp:template", "form");
    form.setField("f.a", FieldValue{"[A]", "0000000000000:00000:template", std::nullopt});
    SyncRecord heli("helicopter:template", "helicopter");
    heli.setField("registration", FieldValue{"[Registration]", "0000000000000:00000:template", std::nullopt});
    MemoryLookup lookup({form, heli, SyncRecord("form:b", "form")});

    EXPECT_EQ(lookup.ofType("form").size(), 2);
    EXPECT_EQ(lookup.ofType("form").front()->id, "form:ofp:template");
    EXPECT_TRUE(lookup.ofType("leg").isEmpty());
    EXPECT_EQ(lookup.get("nothing"), nullptr);

    // Taken before put, so the checks below also show that a pointer handed out earlier stays
    // usable and sees the merged fields.
    const SyncRecord* stored = lookup.get("form:ofp:template");
    form.setField("f.a", FieldValue{"older", "", std::nullopt});
    form.setField("f.b", FieldValue{"[B]", "0000000000000:00000:template", std::nullopt});
    // The merge goes field by field: f.a keeps [A], and f.b, which the stored copy lacked, is
    // added. The id is already known, so the size stays 3.
    lookup.put(form);
    EXPECT_EQ(lookup.get("form:ofp:template"), stored) << "the stored record is never replaced";
    EXPECT_EQ(stored->str(u"f.a"), "[A]");
    EXPECT_EQ(stored->str(u"f.b"), "[B]");
    EXPECT_EQ(lookup.size(), 3u);
}

TEST(MemoryLookup, PatchAndRemoveWorkLikeTheStore)
{
    MemoryLookup lookup;
    lookup.patch("user", "u1", {});
    EXPECT_EQ(lookup.get("u1"), nullptr) << "an empty change map does nothing";
    lookup.setAuthor(QStringLiteral("me"));
    // The first patch with a change creates the record; the next one touches weight alone and
    // leaves firstName as it is.
    lookup.patch("user", "u1", {{"firstName", "Ada"}, {"weight", 61}});
    lookup.patch("user", "u1", {{"weight", nullptr}});
    // Removal goes through the RecordLookup interface, as it would in code that knows only the
    // interface.
    RecordLookup& store = lookup;
    store.remove("user", "u1");
    const SyncRecord* u = lookup.get("u1");
    ASSERT_NE(u, nullptr);
    // Removal marks the record instead of dropping it: get still finds it and its fields can be
    // read.
    EXPECT_TRUE(u->isDeleted());
    EXPECT_EQ(u->str(u"firstName"), "Ada");
    // A field patched to null counts as absent for has().
    EXPECT_FALSE(u->has(u"weight"));
    EXPECT_EQ(u->field(u"firstName")->b, "me");
    EXPECT_FALSE(lookup.hasPending("u1"));
}

TEST(Ids, NewIdIsARandomVersion4Uuid)
{
    // Lower-case hex in groups of 8-4-4-4-12. The fixed 4 is the UUID version, and [89ab] holds
    // the variant, whose two top bits are 10.
    const QRegularExpression shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = newId();
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
}

TEST(Ids, CompositeIds)
{
    EXPECT_EQ(Ids::duty("a1", "2024-03-05", "day"), "duty:a1:2024-03-05:day");
    // Number 1 gives the same id as duty() without a number, while number 3 adds #3.
    EXPECT_EQ(Ids::dutyN("a1", "2024-03-05", "day", 1), "duty:a1:2024-03-05:day");
    EXPECT_EQ(Ids::dutyN("a1", "2024-03-05", "night", 3), "duty:a1:2024-03-05:night#3");
    // An extra duty takes over the end of the roster id, here x-k9, so both share that part. An id
    // without such a form, like plain, is used whole.
    EXPECT_EQ(Ids::extraDuty("a1", "2024-03-05", "roster:a1:2024-03-05:x-k9"), "duty:a1:2024-03-05:x-k9");
    EXPECT_EQ(Ids::extraDuty("a1", "2024-03-05", "plain"), "duty:a1:2024-03-05:plain");
    EXPECT_EQ(Ids::roster("a1", "2024-03-05", "night"), "roster:a1:2024-03-05:night");
    // The x- before the key keeps an extra entry apart from a shift entry such as night on the
    // same day.
    EXPECT_EQ(Ids::extraRoster("a1", "2024-03-05", "k9"), "roster:a1:2024-03-05:x-k9");
    EXPECT_EQ(Ids::dayStatus("2024-03-05"), "dayStatus:2024-03-05");
    EXPECT_EQ(Ids::scopedForm("loadsheet", "leg-1"), "form:loadsheet:leg-1");
    EXPECT_EQ(Ids::document("form:x"), "doc:form:x");
    EXPECT_EQ(Ids::settings, "settings");
    EXPECT_EQ(Ids::builtInAdmin, "user-admin");
}
