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
