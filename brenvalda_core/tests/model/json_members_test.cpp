#include "model/json_members.h"

#include <gtest/gtest.h>

#include <optional>

// The text readers of server answers and stored maps: which kinds of value each takes.
TEST(JsonMembers, TextReadersTakeTheKindsTheyPromise)
{
    struct Case {
        const char* name;
        const char* json; // the member "v", or none
        std::optional<QString> string;
        std::optional<QString> nonEmpty;
        QString text;
    };
    const std::optional<QString> none;
    const Case cases[] = {
        {"absent", R"({})", none, none, ""},
        {"null", R"({"v":null})", none, none, ""},
        {"an empty text", R"({"v":""})", QString(""), none, ""},
        {"a text", R"({"v":" Pia "})", QString(" Pia "), QString(" Pia "), " Pia "},
        {"a number", R"({"v":12})", none, none, "12"},
        {"a flag", R"({"v":true})", none, none, "true"},
        {"a map", R"({"v":{"x":1}})", none, none, R"({"x":1})"},
    };
    for (const Case& c : cases) {
        const JsonObject map = JsonText::parse(std::string_view(c.json)).as_object();
        EXPECT_EQ(JsonMembers::string(map, "v"), c.string) << c.name;
        EXPECT_EQ(JsonMembers::stringOr(map, "v", QStringLiteral("-")), c.string.value_or(QStringLiteral("-"))) << c.name;
        EXPECT_EQ(JsonMembers::nonEmpty(map, "v"), c.nonEmpty) << c.name;
        EXPECT_EQ(JsonMembers::text(map, "v"), c.text) << c.name;
    }
}
