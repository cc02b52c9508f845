/*
 * Checks equipment items whose fields are defined by a type record: reading the definitions,
 * deriving warnings from dates and states, and finding, numbering and ordering the items. The
 * fixture stores one type with a field of each kind the rules need, and items hold their values
 * under "f." plus the field id. Warnings are computed for a day passed in as text, so no test
 * depends on today's date.
 */
#include "maintenance/gear.h"
#include "model/person.h"
#include "support/entity_fixture.h"

#include <gtest/gtest.h>

namespace {

struct GearFixture : EntityFixture {
    GearFixture()
    {
        // The last field has no id and is dropped on reading, so five of the six remain.
        put(GearType::recordType, "gearType:ext",
            {{"name", " Extinguishers "},
             {"fields", JsonText::parse(std::string_view(R"([
                {"id": "no", "kind": "itemNumber"},
                {"id": "model", "label": "Model", "kind": "text"},
                {"id": "exp", "label": "Extinguisher", "kind": "expiry", "warnDays": 30},
                {"id": "state", "kind": "status"},
                {"id": "where", "kind": "position"},
                {"label": "no id"}])"))}});
    }
    GearType type() const { return GearType(*store.get("gearType:ext")); }
    // The caller's fields are applied after the type id, so a test could override the type as
    // well.
    GearItem item(const char* id, const JsonObject& fields)
    {
        JsonObject all{{"typeId", "gearType:ext"}};
        for (const auto& kv : fields) all[kv.key()] = kv.value();
        return GearItem(put(GearItem::recordType, id, all));
    }
};

} // namespace

TEST(GearRulesTest, ExpiryFlagsByCalendarDays)
{
    // The warning period is inclusive: 1 May is 31 days before 1 June and gives nothing, 2 May is
    // 30 days before and gives a caution. Whole calendar days matter because 31 March 2024 has
    // only 23 hours where European summer time begins, which would round down to zero days. The
    // stamp 00:30+02:00 is still 31 March in UTC, yet it counts as 1 April. An unreadable date
    // raises no flag.
    struct Case {
        const char* day;
        const char* expiry;
        QList<GearFlag> flags;
    } cases[] = {
        {"2024-05-01", "2024-06-01", {}},
        {"2024-05-02", "2024-06-01", {{GearSeverity::caution, "Extinguisher: expires in 30 days"}}},
        {"2024-06-01", "2024-06-01", {{GearSeverity::caution, "Extinguisher: expires today"}}},
        {"2024-05-31", "2024-06-01", {{GearSeverity::caution, "Extinguisher: expires tomorrow"}}},
        {"2024-03-06", "2024-03-05", {{GearSeverity::alert, "Extinguisher: expired 05/03/2024"}}},
        // Across the spring clock change.
        {"2024-03-31", "2024-04-01", {{GearSeverity::caution, "Extinguisher: expires tomorrow"}}},
        {"2024-04-01", "2024-03-31", {{GearSeverity::alert, "Extinguisher: expired 31/03/2024"}}},
        {"2024-03-31", "2024-04-01T00:30:00+02:00", {{GearSeverity::caution, "Extinguisher: expires tomorrow"}}},
        {"2024-05-01", "next year", {}},
    };
    for (const Case& c : cases) {
        GearFixture f;
        EXPECT_EQ(GearRules::flags(f.type(), f.item("gear:1", {{"f.exp", c.expiry}}), c.day), c.flags) << c.day << " " << c.expiry;
    }
    GearFixture f;
    const GearItem bad = f.item("gear:2", {{"f.exp", "2024-03-05"}, {"f.state", "defective"}});
    // The expired date and the defective state each raise their own alert; neither hides the
    // other.
    EXPECT_EQ(GearRules::flags(f.type(), bad, "2024-05-01"),
              (QList<GearFlag>{{GearSeverity::alert, "Extinguisher: expired 05/03/2024"}, {GearSeverity::alert, "Defective"}}));
    const GearItem revision = f.item("gear:3", {{"f.exp", "2024-05-02"}, {"f.state", "dueRevision"}});
    // Expiry tomorrow and a due revision together remain a caution, so a due revision does not
    // rank as an alert.
    EXPECT_EQ(GearRules::worst(f.type(), revision, "2024-05-01"), GearSeverity::caution);
    EXPECT_FALSE(GearRules::worst(f.type(), f.item("gear:4", {{"f.state", "ok"}}), "2024-05-01"));
}

TEST(GearRulesTest, FieldsPositionsAndLabels)
{
    // A negative or textual warning period falls back to 30 days, and 7.9 is cut to 7. A missing
    // label is replaced by the id, an unknown kind becomes text, and blank or non-text options are
    // dropped.
    struct Case {
        const char* json;
        std::optional<GearField> field;
    } cases[] = {
        {R"({"id": "e", "kind": "expiry", "warnDays": -1})", GearField{"e", "e", GearFieldKind::expiry, 30, {}}},
        {R"({"id": "e", "kind": "expiry", "warnDays": "7"})", GearField{"e", "e", GearFieldKind::expiry, 30, {}}},
        {R"({"id": "e", "kind": "expiry", "warnDays": 7.9})", GearField{"e", "e", GearFieldKind::expiry, 7, {}}},
        {R"({"id": "t", "label": " Size ", "kind": "colour"})", GearField{"t", "Size", GearFieldKind::text, 30, {}}},
        {R"({"id": "c", "kind": "choice", "options": [" a ", "", 3, "b"]})", GearField{"c", "c", GearFieldKind::choice, 30, {"a", "b"}}},
        {R"({"label": "x"})", std::nullopt},
        {R"({"id": ""})", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(GearField::fromJson(JsonText::parse(std::string_view(c.json))), c.field) << c.json;
    // The warning period and options are set here but not written, because a text field uses
    // neither.
    EXPECT_EQ(JsonText::serializeStd(GearField{"t", "T", GearFieldKind::text, 5, {"x"}}.toJson()), R"({"id":"t","label":"T","kind":"text"})");

    // An empty base id counts as none, so the coordinates are used. Latitude given as text is
    // rejected, and a real base id is kept even when coordinates are present.
    const auto point = GearPosition::fromJson(JsonObject{{"baseId", ""}, {"lat", 41.5}, {"lon", 15.5}});
    ASSERT_TRUE(point && point->point);
    EXPECT_EQ(point->point->lat, 41.5);
    EXPECT_FALSE(GearPosition::fromJson(JsonObject{{"lat", "41.5"}, {"lon", 15.5}}));
    EXPECT_EQ(GearPosition::fromJson(JsonObject{{"baseId", "b1"}, {"lat", 1}, {"lon", 2}})->baseId, "b1");

    GearFixture f;
    EXPECT_EQ(f.type().name(), "Extinguishers");
    EXPECT_EQ(f.type().fields().size(), 5);
    // The label joins the item number and the trimmed model; an item with neither falls back to
    // the name of its type.
    EXPECT_EQ(f.item("gear:1", {{"f.no", 12}, {"f.model", " X200 "}}).label(f.type()), "#12 · Model X200");
    EXPECT_EQ(f.item("gear:2", {}).label(f.type()), "Extinguishers");
    EXPECT_EQ(GearType::newFieldId({}), "field");
    // With "field" and "field-2" taken, the next free suffix is 3.
    EXPECT_EQ(GearType::newFieldId({GearField{"field"}, GearField{"field-2"}}), "field-3");
    EXPECT_EQ(GearLookups::gearPoint(f.store, f.item("gear:3", {{"f.where", JsonObject{{"lat", 46.0}, {"lon", 11.0}}}}))->lon, 11.0);
    // A base that is not in the store gives no point.
    EXPECT_FALSE(GearLookups::gearPoint(f.store, f.item("gear:4", {{"f.where", JsonObject{{"baseId", "base:missing"}}}})));
}

TEST(GearLookupsTest, NumbersOrderAndAttention)
{
    GearFixture f;
    f.put(GearType::recordType, "gearType:plain", {{"name", "Bags"}, {"order", -1}});
    // Each item tests one rule: "1,0" is a number with a decimal comma, "gear:c" has no number,
    // "gear:top" is removed again, and the orphan's type does not exist.
    f.item("gear:a", {{"f.no", 3}, {"f.state", "defective"}});
    f.item("gear:b", {{"f.no", "1,0"}, {"f.exp", "2024-05-10"}});
    f.item("gear:c", {});
    f.item("gear:top", {{"f.no", 9}});
    f.store.remove(GearItem::recordType, "gear:top");
    f.put(GearItem::recordType, "gear:orphan", {{"typeId", "gearType:gone"}, {"f.exp", "2000-01-01"}});

    // The removed item's 9 still counts, so its number is not handed out again; the live items
    // alone would give 4.
    EXPECT_EQ(GearLookups::nextGearNumber(f.store, "gearType:ext"), 10);
    EXPECT_EQ(GearLookups::nextGearNumber(f.store, "gearType:plain"), 1);
    const FieldChanges numbered = GearLookups::newGearFields(f.store, "gearType:ext");
    EXPECT_EQ(numbered.size(), 2);
    EXPECT_EQ(*numbered.find(u"f.no"), Json(10));
    // This type has no item number field, so a new item gets no number and one change fewer.
    EXPECT_EQ(GearLookups::newGearFields(f.store, "gearType:plain").size(), 1);

    QStringList ids;
    for (const GearItem& i : GearLookups::gearItems(f.store)) ids.append(i.id());
    // The item without a known type comes first, then number 1, number 3 and the unnumbered one.
    EXPECT_EQ(ids, (QStringList{"gear:orphan", "gear:b", "gear:a", "gear:c"}));
    EXPECT_EQ(GearLookups::gearTypes(f.store).first().id(), "gearType:plain");

    QStringList attention;
    for (const auto& a : GearLookups::gearAttention(f.store, "2024-05-01")) attention.append(a.item.id());
    // The defective item precedes the one that expires in nine days, although its number is
    // higher. The orphan is absent despite its date in 2000, since without a type no field is
    // known to be an expiry.
    EXPECT_EQ(attention, (QStringList{"gear:a", "gear:b"}));

    f.put("user", "u-sw", {{"roles", JsonArray{"softwareSpecialist"}}});
    f.put("user", "u-pilot", {{"roles", JsonArray{"pilot"}}});
    EXPECT_TRUE(GearRules::canEdit(Person(*f.store.get("u-sw"))));
    EXPECT_FALSE(GearRules::canEdit(Person(*f.store.get("u-pilot"))));
}
