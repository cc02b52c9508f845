/*
 * Checks how a BuildingScan is read from the server's JSON and written back. Reading has three
 * outcomes: input that is no scan gives an empty optional, a number field holding text throws
 * ScanFormatError, and other unusable values fall back to a default. Writing produces the full set
 * of fields in a fixed order, which reads back as an equal scan.
 */
#include "scan/building_scan.h"

#include <gtest/gtest.h>

namespace {

Json scanJson(std::string_view text) { return JsonText::parse(text); }

TEST(BuildingScan, AnObjectWithOnlyItsIdsTakesEveryDefault)
{
    const auto scan = BuildingScan::fromJson(scanJson(R"({"id":"s1","baseId":"b1"})"));
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->name, "");
    // A missing status counts as failed, the same result that an unknown status name gets.
    EXPECT_EQ(scan->status, ScanStatus::failed);
    EXPECT_EQ(scan->photoCount, 0);
    EXPECT_EQ(scan->progress, 0);
    EXPECT_EQ(scan->ceilingHeight, 2.7);
    EXPECT_FALSE(scan->flipUp);
    EXPECT_EQ(scan->builder, "server");
    EXPECT_EQ(scan->roomCount + scan->triangles + scan->modelBytes, 0);
    EXPECT_EQ(scan->rawDeleteAt, "");
}

TEST(BuildingScan, FieldsAreReadStrictlyAsTheServerMustWriteThem)
{
    // Conversions differ by field. The name accepts the number 5 as text and counts are cut to
    // whole numbers, so 3.9 rooms become 3, but flipUp needs a real boolean and builder the exact
    // lower-case word.
    const auto scan = BuildingScan::fromJson(scanJson(
        R"({"id":"s1","baseId":"b1","name":5,"status":"ready","photoCount":12.0,"roomCount":3.9,
            "ceilingHeight":3,"flipUp":"true","builder":"LOCAL","stage":null,"message":"ok"})"));
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->name, "5");
    EXPECT_EQ(scan->status, ScanStatus::ready);
    EXPECT_EQ(scan->photoCount, 12);
    EXPECT_EQ(scan->roomCount, 3);
    EXPECT_EQ(scan->ceilingHeight, 3.0);
    EXPECT_FALSE(scan->flipUp);
    EXPECT_EQ(scan->builder, "server");
    EXPECT_EQ(scan->stage, "");
    EXPECT_EQ(scan->message, "ok");

    const auto local = BuildingScan::fromJson(scanJson(R"({"id":"s","baseId":"b","builder":"local","flipUp":true})"));
    EXPECT_EQ(local->builder, "local");
    EXPECT_TRUE(local->flipUp);
}

TEST(BuildingScan, StatusNamesMatchExactly)
{
    const std::pair<const char*, ScanStatus> cases[] = {
        {R"("ready")", ScanStatus::ready},      {R"("Ready")", ScanStatus::failed},
        {R"("finishing")", ScanStatus::finishing}, {"3", ScanStatus::failed},
        {"null", ScanStatus::failed},           {R"("confirmed")", ScanStatus::confirmed},
    };
    for (const auto& [text, status] : cases) EXPECT_EQ(parseScanStatus(scanJson(text)), status) << text;
    EXPECT_EQ(label(ScanStatus::processing), "Building the 3D model");
    EXPECT_EQ(label(ScanStatus::confirmed), "Complete");
}

TEST(BuildingScan, WhatIsNoScanGivesNothingAndABadNumberFails)
{
    // Both ids are required, and unlike the name an id must already be text: the number 1 is
    // refused, not converted.
    for (const char* text : {"[]", R"("s1")", R"({"baseId":"b"})", R"({"id":1,"baseId":"b"})"})
        EXPECT_FALSE(BuildingScan::fromJson(scanJson(text))) << text;
    EXPECT_THROW(BuildingScan::fromJson(scanJson(R"({"id":"s","baseId":"b","photoCount":"12"})")), ScanFormatError);
}

TEST(BuildingScan, ItsJsonReadsBackEqualInTheTableOrder)
{
    const auto scan = BuildingScan::fromJson(scanJson(
        R"({"id":"s1","baseId":"b1","name":"Hangar","status":"processing","photoCount":44,"progress":0.25,
            "ceilingHeight":3.1,"flipUp":true,"builder":"local","modelBytes":3145728,"rawDeleteAt":"2024-06-01T00:00:00Z"})"));
    const JsonObject json = scan->toJson();
    // All 19 fields are written, including those the input above left out, such as the stage and
    // the message.
    ASSERT_EQ(json.size(), 19u);
    EXPECT_EQ(json.begin()->key(), "id");
    EXPECT_EQ((json.end() - 1)->key(), "rawDeleteAt");
    // The number types matter as well as the values: progress stays a floating-point number and
    // the photo count an integer.
    EXPECT_TRUE(json.at("progress").is_double());
    EXPECT_TRUE(json.at("photoCount").is_int64());
    EXPECT_EQ(BuildingScan::fromJson(json), scan);
}

} // namespace
