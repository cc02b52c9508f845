#include "sync/record_text.h"
#include "util/json.h"

#include <gtest/gtest.h>

#include <limits>

TEST(RecordText, WritesTheSameBytesAsTheJsonForm)
{
    SyncRecord plain("duty:act-1:2024-05-01:day", "duty", 120);
    plain.setField("status", FieldValue{Json("open"), "00000lve7h1b4-00000-abc", QStringLiteral("u-1")});
    plain.setField("count", FieldValue{Json(-3), "t2", std::nullopt});
    plain.setField("big", FieldValue{Json(std::numeric_limits<std::uint64_t>::max()), "t3", std::nullopt});
    plain.setField("real", FieldValue{Json(0.1), "t4", std::nullopt});
    plain.setField("gone", FieldValue{Json(nullptr), "t5", std::nullopt});
    plain.setField("flag", FieldValue{Json(false), "", std::nullopt});
    plain.setField("list", FieldValue{JsonArray{1, "a", JsonObject{{"k", nullptr}}}, "t6", std::nullopt});

    SyncRecord tricky("id \"quoted\" \\ back", "note", 0);
    tricky.setField(QStringLiteral("Zürich ✈"), FieldValue{toJson(QStringLiteral("line\nbreak\ttab \x01 \"q\" 山")),
                                                          QStringLiteral("t\"1"), QStringLiteral("ü-user")});
    tricky.setField("ctl\x02key", FieldValue{Json("\\"), "t", QStringLiteral("b\\")});

    for (const SyncRecord& record : {plain, tricky, SyncRecord("empty", "x")}) {
        EXPECT_EQ(RecordText::encode(record), JsonText::serialize(record.toJson())) << record.id.toStdString();
        EXPECT_EQ(SyncRecord::fromJson(JsonText::parse(RecordText::encode(record))), record);
    }
}

// Texts that are no UTF-8 (a damaged store file's packed fields hold any bytes) are written with
// the replacement character, alone and inside lists and maps: the text form always reads back.
TEST(RecordText, WhatIsNoUtf8IsWrittenSoThatItReadsBack)
{
    const std::string broken("a\xb1z", 3);
    const std::string lone("\xc3", 1);
    SyncRecord damaged("r-1", "duty", 4);
    damaged.setField("text", FieldValue{Json(boost::json::string_view(broken)), "t1", std::nullopt});
    damaged.setField("list", FieldValue{JsonArray{Json(boost::json::string_view(lone)), 1}, "t2", std::nullopt});
    damaged.setField("map", FieldValue{JsonObject{{boost::json::string_view(lone), Json(boost::json::string_view(broken))}}, "t3", std::nullopt});
    const SyncRecord read = SyncRecord::fromText(toStdView(RecordText::encode(damaged)));
    EXPECT_EQ(read[u"text"], Json("a\xef\xbf\xbdz"));
    EXPECT_EQ(read[u"list"], (JsonArray{"\xef\xbf\xbd", 1}));
    EXPECT_EQ(read[u"map"], (JsonObject{{"\xef\xbf\xbd", "a\xef\xbf\xbdz"}}));
}

// A real that is no number or past the range of one (the JSON library reads 0e600 and 1e999 so)
// is written as null, alone and inside lists and maps: JSON has no form for it.
TEST(RecordText, RealsThatAreNoNumberAreWrittenAsNull)
{
    const double inf = std::numeric_limits<double>::infinity();
    SyncRecord odd("r-1", "duty", 4);
    odd.setField("nan", FieldValue{Json(std::numeric_limits<double>::quiet_NaN()), "t1", std::nullopt});
    odd.setField("list", FieldValue{JsonArray{inf, 1.5, "NaN"}, "t2", std::nullopt});
    odd.setField("map", FieldValue{JsonObject{{"low", -inf}}, "t3", std::nullopt});
    const SyncRecord read = SyncRecord::fromText(toStdView(RecordText::encode(odd)));
    EXPECT_TRUE(read[u"nan"].is_null());
    EXPECT_EQ(read[u"list"], (JsonArray{nullptr, 1.5, "NaN"}));
    EXPECT_EQ(read[u"map"], (JsonObject{{"low", nullptr}}));
}
