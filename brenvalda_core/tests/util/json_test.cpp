/*
 * Checks that JSON keeps its member order and Qt text through conversion, and how broken text and
 * values of the wrong kind are reported.
 */
#include "util/json.h"

#include <gtest/gtest.h>

TEST(JsonText, KeepsMemberOrderThroughARoundTrip)
{
    // Neither z, a, m nor y, b is in alphabetical order, so a parser that sorted members would
    // fail here.
    const QByteArray text = R"({"z":1,"a":2,"m":{"y":true,"b":null}})";
    EXPECT_EQ(JsonText::serialize(JsonText::parse(text)), text);
}

TEST(JsonText, RejectsTextThatIsNotJson)
{
    EXPECT_THROW(JsonText::parse(std::string_view("{\"a\":")), std::invalid_argument);
    EXPECT_FALSE(JsonText::tryParse("[1,").has_value());
    EXPECT_TRUE(JsonText::tryParse("[1]").has_value());
}

TEST(JsonText, ConvertsQtTextBothWays)
{
    const QString text = QStringLiteral("Zürich ✈ 山");
    const Json value = toJson(text);
    ASSERT_TRUE(value.is_string());
    EXPECT_EQ(jsonText(value), text);
    EXPECT_FALSE(jsonText(Json(3)).has_value());
    EXPECT_EQ(JsonText::serialize(toJson(QStringList{"a", "b"})), QByteArray(R"(["a","b"])"));
}
