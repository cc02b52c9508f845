/*
 * Pins down how gear types and items become list lines, tags and tones, how a type's field list is
 * edited, and how typed text becomes a stored value. The fixture puts one base and two gear types
 * into the store; tests add items, read them back through GearLookups and hand them to GearLists
 * with a fixed day. The field list edits return a new list, so a test has to assign the result
 * back before the next step sees it. The functions for new types and items return field changes
 * instead, and one test patches these into the store to read them back.
 */
#include "support/entity_fixture.h"
#include "gear/gear_lists.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct GearListsFixture : EntityFixture {
    // Passed to every call that depends on the day, so the expiry texts don't change with the
    // clock: 2024-05-13 stays 3 days away.
    QString today = QStringLiteral("2024-05-10");
    GearListsFixture()
    {
        put("base", "b1", {{"name", "Pralto"}});
        // An item stores its value under "f." plus the field id, so the field "exp" is read from
        // "f.exp". Renaming an id here means renaming the keys in the items below.
        const JsonArray fields{JsonObject{{"id", "no"}, {"label", "Item number"}, {"kind", "itemNumber"}},
                               JsonObject{{"id", "st"}, {"label", "Status"}, {"kind", "status"}},
                               JsonObject{{"id", "exp"}, {"label", "Expiry"}, {"kind", "expiry"}, {"warnDays", 30}}};
        put("gearType", "gearType:1", {{"name", "Helmets"}, {"fields", fields}});
        put("gearType", "gearType:2", {{"name", "Ropes"}, {"fields", JsonArray{JsonObject{{"id", "where"}, {"label", "Where"}, {"kind", "position"}}}}});
    }
    // Both helpers dereference the lookup result unchecked, so the id must already have been put
    // in the store.
    GearType type(const char* id) { return *GearLookups::gearType(store, QString::fromLatin1(id)); }
    GearItem item(const char* id) { return *GearLookups::gearItem(store, QString::fromLatin1(id)); }
};

} // namespace

TEST(GearListsTest, TypeIconsFollowTheFirstMatchingKeywordRow)
{
    struct Case {
        const char* name;
        const char* icon;
    } cases[] = {{"Casco pilota", "sports_motorsports"}, {"Night vision goggles", "visibility"}, {"Flight suit", "accessibility_new"},
                 {"Toolkit", "medical_services"},      {"Tablet charger", "tablet_android"},   {"", "inventory_2"},
                 {"Gear", "inventory_2"},              {"verricello", "vertical_align_bottom"}, {"Life vest", "safety_divider"},
                 {"Gloves", "checkroom"},              {"Windsock", "air"},                     {"Oxygen bottle", "air"}};
    // An empty name and a name without a keyword, such as "Gear", both end at inventory_2. The
    // name is streamed because the rows share this one expectation.
    for (const Case& c : cases) EXPECT_EQ(GearLists::gearTypeIcon(QString::fromUtf8(c.name)), c.icon) << c.name;
}

TEST(GearListsTest, PlacesTypeLinesAndItemRows)
{
    GearListsFixture f;
    EXPECT_EQ(GearLists::gearPlace(f.store, std::nullopt), "No position");
    EXPECT_EQ(GearLists::gearPlace(f.store, GearPosition{.baseId = QString("b1")}), "Pralto");
    // A base id that is not in the store still gives a readable text instead of an empty one.
    EXPECT_EQ(GearLists::gearPlace(f.store, GearPosition{.baseId = QString("b9")}), "Unknown base");
    // Latitude comes first, and both numbers are padded to five decimals, so -0.5 reads -0.50000.
    EXPECT_EQ(GearLists::gearPlace(f.store, GearPosition{.point = GeoPoint{-0.5, 120}}), "-0.50000, 120.00000");

    // Expiry is 3 days after today and the type warns from 30 days, so this item needs checking
    // although its status is ok.
    f.put("gear", "gear:soon", {{"typeId", "gearType:1"}, {"f.no", 1}, {"f.st", "ok"}, {"f.exp", "2024-05-13"}});
    // Its expiry is years away, so the status alone is what raises the alert.
    f.put("gear", "gear:bad", {{"typeId", "gearType:1"}, {"f.no", 2}, {"f.st", "defective"}, {"f.exp", "2030-01-01"}});
    f.put("gear", "gear:fine", {{"typeId", "gearType:1"}, {"f.no", 3}, {"f.st", "ok"}});
    f.put("gear", "gear:plain", {{"typeId", "gearType:2"}, {"f.where", JsonObject{{"baseId", "b1"}}}});
    // "gear:soon" and "gear:bad" are the two to check out of three. The second type has one item
    // and nothing to check, so the noun is singular and the second half is dropped.
    EXPECT_EQ(GearLists::typeLine(f.store, f.type("gearType:1"), f.today), "3 items · 2 to check");
    EXPECT_EQ(GearLists::typeLine(f.store, f.type("gearType:2"), f.today), "1 item");

    using T = GearLists::GearTone;
    // Without an expiry date the subtitle is empty and the status gives the tag. A type with
    // neither status nor expiry stays neutral, has no tag and shows its place as subtitle.
    struct Case {
        const char* item;
        const char* type;
        T dot;
        const char* subtitle;
        const char* tag;
        T tagTone;
    } cases[] = {
        {"gear:soon", "gearType:1", T::caution, "Expiry 13/05/2024", "expires in 3 days", T::caution},
        {"gear:bad", "gearType:1", T::alert, "Expiry 01/01/2030", "Defective", T::alert},
        {"gear:fine", "gearType:1", T::ok, "", "OK", T::ok},
        {"gear:plain", "gearType:2", T::neutral, "Pralto", "", T::neutral},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const GearLists::GearItemRow row = GearLists::itemRow(f.store, f.type(c.type), f.item(c.item), f.today);
        EXPECT_EQ(row.dot, c.dot);
        EXPECT_EQ(row.subtitle, c.subtitle);
        EXPECT_EQ(row.tag, c.tag);
        EXPECT_EQ(row.tagTone, c.tagTone);
    }
    const auto attention = GearLookups::gearAttention(f.store, f.today);
    // Stops the test here on a wrong size, since the lines below index both entries. The items
    // that are fine or have no status are left out.
    ASSERT_EQ(attention.size(), 2);
    EXPECT_EQ(attention[0].item.id(), "gear:bad") << "alerts first";
    // The type of these items has no position field, hence "No position".
    EXPECT_EQ(GearLists::attentionSubtitle(f.store, attention[0]), "Defective · No position");
    EXPECT_EQ(GearLists::attentionSubtitle(f.store, attention[1]), "Expiry: expires in 3 days · No position");
}

TEST(GearListsTest, FieldListEditsKeepTheUniqueKindsAndIds)
{
    const auto field = [](const char* id, GearFieldKind kind) { return GearField{.id = id, .label = id, .kind = kind}; };
    QList<GearField> fields{field("itemNo", GearFieldKind::itemNumber), field("status", GearFieldKind::status),
                            field("notes", GearFieldKind::notes)};
    // The index names the field being edited. Item number and status belong to other fields of the
    // list, so they are not offered to the notes field.
    const QList<GearFieldKind> forNotes = GearLists::offeredKinds(fields, 2);
    EXPECT_FALSE(forNotes.contains(GearFieldKind::itemNumber));
    EXPECT_FALSE(forNotes.contains(GearFieldKind::status));
    // Counts every kind still on offer, so this number changes when the set of offered kinds does.
    EXPECT_EQ(forNotes.size(), 8);
    // Here the edited field is the status itself, so its own kind must stay on offer while the
    // item number, held by field 0, does not.
    const QList<GearFieldKind> forStatus = GearLists::offeredKinds(fields, 1);
    EXPECT_TRUE(forStatus.contains(GearFieldKind::status));
    EXPECT_TRUE(forStatus.contains(GearFieldKind::position));
    EXPECT_FALSE(forStatus.contains(GearFieldKind::itemNumber));

    // The first new field takes the id "field"; the second finds it taken and gets "field-2".
    fields = GearLists::addField(GearLists::addField(fields));
    EXPECT_EQ(fields[3].id, "field");
    EXPECT_EQ(fields[4].id, "field-2");
    EXPECT_EQ(fields[3].label, "New field");
    EXPECT_EQ(fields[3].kind, GearFieldKind::text);
    // Removing index 3 frees "field" while "field-2" stays, so the next new field gets "field"
    // again. An id is unique only among the fields now in the list.
    fields = GearLists::addField(GearLists::removeField(fields, 3));
    EXPECT_EQ(fields.last().id, "field");
    fields = GearLists::moveField(fields, 0, -1);
    EXPECT_EQ(fields[0].id, "itemNo") << "the first cannot move up";
    fields = GearLists::moveField(fields, 0, 1);
    EXPECT_EQ(fields[0].id, "status");
    // Items keep their values under the field id, so taking over "other" would cut the field off
    // from what is already stored. The result is not assigned back, so fields[0] is still the
    // status field below.
    const GearField replaced = GearLists::replaceField(fields, 0, field("other", GearFieldKind::text))[0];
    EXPECT_EQ(replaced.id, "status") << "the id never changes";

    // A blank label keeps the old one; other labels are trimmed.
    EXPECT_EQ(GearLists::withLabel(fields[0], "  ").label, "status");
    EXPECT_EQ(GearLists::withLabel(fields[0], " State ").label, "State");
    // Each line is one option; lines are trimmed and empty ones dropped.
    EXPECT_EQ(GearLists::withOptions(fields[0], "A\n\n  B  ").options, QStringList({"A", "B"}));
    GearField expiry = field("exp", GearFieldKind::expiry);
    expiry.warnDays = 10;
    // Text that is not a number leaves the previous 10 in place.
    EXPECT_EQ(GearLists::withWarnDays(expiry, "soon").warnDays, 10);
    EXPECT_EQ(GearLists::withWarnDays(expiry, " 45 ").warnDays, 45);
    // The negative number is kept in memory and only replaced on reading the JSON, so the value
    // before saving and the value after loading differ.
    const GearField negative = GearLists::withWarnDays(expiry, "-5");
    EXPECT_EQ(negative.warnDays, -5);
    EXPECT_EQ(GearField::fromJson(Json(negative.toJson()))->warnDays, 30) << "read back as the default";
}

TEST(GearListsTest, NewTypesAndItemsAndTypedValues)
{
    GearListsFixture f;
    const FieldChanges type = GearLists::newTypeFields(4);
    EXPECT_EQ(*type.find(u"order"), Json(4));
    EXPECT_EQ(*type.find(u"name"), Json("New gear type"));
    // The record starts empty, so the fields read back below come from the patch alone.
    f.put("gearType", "gearType:new", {});
    f.store.patch("gearType", "gearType:new", type);
    const QList<GearField> fields = f.type("gearType:new").fields();
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0].kind, GearFieldKind::itemNumber);
    EXPECT_EQ(fields[1].kind, GearFieldKind::status);
    EXPECT_EQ(fields[2].kind, GearFieldKind::notes);

    f.put("gear", "gear:1", {{"typeId", "gearType:1"}, {"f.no", 1}});
    f.put("gear", "gear:2", {{"typeId", "gearType:1"}, {"f.no", 2}});
    // The highest number belongs to a deleted item. Counting only the two live items would give 3,
    // while the expected next number is 6.
    f.put("gear", "gear:5", {{"typeId", "gearType:1"}, {"f.no", 5}, {"_deleted", true}});
    const FieldChanges item = GearLists::newItemFields(f.store, "gearType:1");
    EXPECT_EQ(*item.find(u"f.no"), Json(6)) << "removed numbers are not given again";
    EXPECT_EQ(*item.find(u"f.st"), Json("ok"));
    // A position has no starting value, so the changes do not contain the field at all, rather
    // than holding a null.
    EXPECT_EQ(GearLists::newItemFields(f.store, "gearType:2").find(u"f.where"), nullptr);

    // A comma is accepted as the decimal sign. An item number drops the fraction, so "7,9" gives 7
    // and is not rounded to 8.
    EXPECT_EQ(GearLists::valueOf(GearFieldKind::number, "12,5"), Json(12.5));
    EXPECT_EQ(GearLists::valueOf(GearFieldKind::itemNumber, "7,9"), Json(7));
    // This is 2^53 + 1, the first whole number a double cannot hold. Parsing by way of a double
    // would change its last digit.
    EXPECT_EQ(GearLists::valueOf(GearFieldKind::itemNumber, "9007199254740993"), Json(qint64(9007199254740993)))
        << "a whole number keeps every digit";
    EXPECT_EQ(GearLists::valueOf(GearFieldKind::itemNumber, "12345678901234567890"), Json(std::numeric_limits<qint64>::max()))
        << "one too large stops at the largest, never wraps to a negative";
    // Qt's number parsing accepts "nan", but JSON has no such number, so it must be turned away
    // like any other text.
    EXPECT_TRUE(GearLists::valueOf(GearFieldKind::number, "nan").is_null());
    EXPECT_TRUE(GearLists::valueOf(GearFieldKind::number, "many").is_null());
    // Blank text counts as no value, so null is given and not an empty string.
    EXPECT_TRUE(GearLists::valueOf(GearFieldKind::text, "   ").is_null());
    EXPECT_EQ(GearLists::valueOf(GearFieldKind::notes, " dented "), Json("dented"));
}
