/*
 * Pins down how the JsonMembers readers treat each kind of JSON value under a key. Each test
 * parses small objects from a table, where the member "v" is missing, null or of some kind, and
 * runs a family of readers on the same object. Lenient readers answer with nothing, a fallback or
 * converted text; strict ones throw an error built by the caller; list readers give an empty
 * result for anything but a list.
 */
#include "model/json_members.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

// The text readers of server answers and stored maps: which kinds of value each takes.
TEST(JsonMembers, TextReadersTakeTheKindsTheyPromise)
{
    // The expected results differ in how they treat emptiness: string keeps "", nonEmpty turns it
    // into none, and text gives "" for absent, null and empty alike. Only textOrJson both converts
    // other kinds and still tells absent from empty.
    struct Case {
        const char* name;
        const char* json; // the member "v", or none
        std::optional<QString> string;
        std::optional<QString> nonEmpty;
        QString text;
        std::optional<QString> textOrJson;
    };
    const std::optional<QString> none;
    // The real shows that the two converting readers format differently: 2.5 comes out as "2.5"
    // from text but as "2.5E0" from textOrJson, so one can't replace the other where the text is
    // stored or compared.
    const Case cases[] = {
        {"absent", R"({})", none, none, "", none},
        {"null", R"({"v":null})", none, none, "", none},
        {"an empty text", R"({"v":""})", QString(""), none, "", QString("")},
        {"a text", R"({"v":" Pia "})", QString(" Pia "), QString(" Pia "), " Pia ", QString(" Pia ")},
        {"an accented text", R"({"v":"Forlì"})", QString("Forlì"), QString("Forlì"), "Forlì", QString("Forlì")},
        {"a number", R"({"v":12})", none, none, "12", QString("12")},
        {"a real", R"({"v":2.5})", none, none, "2.5", QString("2.5E0")},
        {"a flag", R"({"v":true})", none, none, "true", QString("true")},
        {"a map", R"({"v":{"x":1}})", none, none, R"({"x":1})", QString(R"({"x":1})")},
    };
    for (const Case& c : cases) {
        // Held by value, because the parsed document is a temporary that ends with this statement.
        const JsonObject map = JsonText::parse(std::string_view(c.json)).as_object();
        EXPECT_EQ(JsonMembers::string(map, "v"), c.string) << c.name;
        // The fallback stands in for a missing text, not for an empty one: "" stays "", while
        // absent, null and the number 12 all give "-".
        EXPECT_EQ(JsonMembers::stringOr(map, "v", QStringLiteral("-")), c.string.value_or(QStringLiteral("-"))) << c.name;
        EXPECT_EQ(JsonMembers::stdStringOr(map, "v", "-"), c.string.value_or(QStringLiteral("-")).toStdString()) << c.name;
        EXPECT_EQ(JsonMembers::nonEmpty(map, "v"), c.nonEmpty) << c.name;
        EXPECT_EQ(JsonMembers::text(map, "v"), c.text) << c.name;
        EXPECT_EQ(JsonMembers::textOrJson(map, "v"), c.textOrJson) << c.name;
    }
}

// The strict readers refuse a member of the wrong kind with the caller's error, naming the key;
// absent and null read as absent.
TEST(JsonMembers, StrictReadersRefuseTheWrongKindWithTheCallersError)
{
    // A type local to this test, so that catching it proves the reader threw the caller's own
    // error and not one from the JSON library.
    struct Refused : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    const auto refuse = [](std::string_view key) { return Refused("wrong " + std::string(key)); };
    struct Case {
        const char* name;
        const char* json;
        bool number, string, flag, list, requiredText, required; // whether each reader refuses it
    };
    // Null and empty set the last two readers apart: required refuses only an absent member, while
    // requiredText also refuses null, "" and every kind that isn't text. strictString accepts "".
    const Case cases[] = {
        {"absent", R"({})", false, false, false, false, true, true},
        {"null", R"({"v":null})", false, false, false, false, true, false},
        {"a number", R"({"v":2.5})", false, true, true, true, true, false},
        {"a text", R"({"v":"2,5"})", true, false, true, true, false, false},
        {"an empty text", R"({"v":""})", true, false, true, true, true, false},
        {"a list", R"({"v":[1]})", true, true, true, false, true, false},
        {"a flag", R"({"v":false})", true, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        const JsonObject map = JsonText::parse(std::string_view(c.json)).as_object();
        // Tells whether a read threw Refused, and checks that the message carries the key. Any
        // other exception passes through and fails the test instead of counting as a refusal.
        const auto refuses = [&](auto read) {
            try {
                read();
            } catch (const Refused& e) {
                EXPECT_STREQ(e.what(), "wrong v") << c.name;
                return true;
            }
            return false;
        };
        EXPECT_EQ(refuses([&] { JsonMembers::strictReal(map, "v", refuse); }), c.number) << c.name;
        EXPECT_EQ(refuses([&] { JsonMembers::strictString(map, "v", refuse); }), c.string) << c.name;
        EXPECT_EQ(refuses([&] { JsonMembers::strictFlag(map, "v", refuse); }), c.flag) << c.name;
        EXPECT_EQ(refuses([&] { JsonMembers::strictList(map, "v", refuse); }), c.list) << c.name;
        EXPECT_EQ(refuses([&] { JsonMembers::requiredText(map, "v", refuse); }), c.requiredText) << c.name;
        EXPECT_EQ(refuses([&] { JsonMembers::required(map, "v", refuse); }), c.required) << c.name;
    }
    // The loop above only looks at refusals and drops the values read; here the values themselves
    // are checked.
    const JsonObject full = JsonText::parse(std::string_view(R"({"n":7,"t":"Pia","l":[1,2],"f":true,"z":null})")).as_object();
    EXPECT_EQ(JsonMembers::strictReal(full, "n", refuse), 7.0);
    EXPECT_EQ(JsonMembers::strictNumber(full, "n", refuse)->as_int64(), 7) << "a whole number stays whole";
    // The object has no "x", so the reader returns an empty optional without calling on the
    // caller's error.
    EXPECT_EQ(JsonMembers::strictReal(full, "x", refuse), std::nullopt);
    EXPECT_EQ(JsonMembers::strictString(full, "t", refuse), QStringLiteral("Pia"));
    EXPECT_EQ(JsonMembers::strictList(full, "l", refuse)->size(), 2u);
    EXPECT_EQ(JsonMembers::requiredText(full, "t", refuse), QStringLiteral("Pia"));
    EXPECT_EQ(JsonMembers::strictFlag(full, "f", refuse), true);
    EXPECT_EQ(JsonMembers::strictFlag(full, "x", refuse), std::nullopt);
    EXPECT_TRUE(JsonMembers::required(full, "z", refuse).is_null()) << "a written null is there";
    EXPECT_EQ(JsonMembers::required(full, "n", refuse).as_int64(), 7);
}

// The list readers take a list and nothing else; the texts of one skip entries of other kinds.
TEST(JsonMembers, ListReadersTakeOnlyLists)
{
    struct Case {
        const char* name;
        const char* json;
        // Counts every entry whatever its kind, so the mixed list gives 7 here but only three
        // strings: "b", "" and "a", in their written order. The empty text is kept, and the "c"
        // inside the nested list is not pulled out.
        std::size_t size;
        QStringList strings;
    };
    const Case cases[] = {
        {"absent", R"({})", 0, {}},
        {"null", R"({"v":null})", 0, {}},
        {"a text", R"({"v":"a"})", 0, {}},
        {"a map", R"({"v":{"a":"b"}})", 0, {}},
        {"an empty list", R"({"v":[]})", 0, {}},
        {"a mixed list", R"({"v":["b",1,null,"",["c"],"a",true]})", 7, {"b", "", "a"}},
    };
    for (const Case& c : cases) {
        const JsonObject map = JsonText::parse(std::string_view(c.json)).as_object();
        EXPECT_EQ(JsonMembers::list(map, "v").size(), c.size) << c.name;
        EXPECT_EQ(JsonMembers::strings(map, "v"), c.strings) << c.name;
    }
}
