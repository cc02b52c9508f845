#include "http/answer_text.h"
#include "store/record_store.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace DevServer::Testing {
namespace {

// The members a walk finds, each value read back as JSON; "failed" when the walk stops short.
std::vector<std::pair<std::string, Json>> walked(std::string_view text, bool& failed)
{
    std::vector<std::pair<std::string, Json>> out;
    AnswerText::Members members(text);
    std::string_view key;
    std::string_view value;
    while (members.next(key, value)) {
        EXPECT_FALSE(value.empty() || std::isspace(static_cast<unsigned char>(value.front())) ||
                     std::isspace(static_cast<unsigned char>(value.back())))
            << "the value of " << key << " is \"" << value << "\"";
        out.emplace_back(std::string(key), JsonText::parse(value));
    }
    failed = members.failed();
    return out;
}

// The walk finds the members JSON reading finds, at the top level only, with their values whole.
TEST(DevServerAnswerText, AWalkOfAnObjectsMembersFindsWhatReadingItFinds)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", "{}"},
        {"scalars", R"({"a":1,"b":-2.5e3,"c":true,"d":false,"e":null,"f":"x"})"},
        {"nested", R"({"a":{"b":{"c":[1,{"d":"}"}]},"e":"]"},"f":[[],{}],"g":{}})"},
        {"quotes and backslashes", R"({"a":"\"","b":"\\","c":"\\\"}\\","d":"x\\\\","e":{"f":"\\"},"g":1})"},
        {"keys inside texts", R"({"a":"\"b\":1,\"c\":2","b":{"v":"{\"c\":3}"}})"},
        {"spaces", " {\t\"a\" :\n{ \"b\" : [ 1 , 2 ] } ,\r\n\"c\": \"d\" , \"e\" :7 } "},
        {"escapes past ASCII", R"({"a":"\u00e4\n","b":"\u20ac"})"},
        // Texts read eight bytes at a time: quotes and backslashes at every place of a word.
        {"long texts", R"({"a":"0123456789abcdef","b":"01234567\"9}","c":"0123456\\","d":"012345678901234\\\"x\"",)"
                       R"("e":{"v":"abcdefgh"},"f":"\"\"\"\"\"\"\"\"\"","g":"abcdefg\\\\","h":[]})"},
    };
    for (const auto& [name, text] : cases) {
        bool failed = true;
        const auto members = walked(text, failed);
        EXPECT_FALSE(failed) << name;
        const JsonObject read = JsonText::parse(text).as_object();
        ASSERT_EQ(members.size(), read.size()) << name;
        std::size_t i = 0;
        for (const auto& member : read) {
            EXPECT_EQ(members[i].first, std::string_view(member.key())) << name;
            EXPECT_EQ(members[i].second, member.value()) << name << " " << members[i].first;
            ++i;
        }
    }
    // A key written with an escape is not compared by its bytes: the walk stops there.
    bool failed = false;
    const auto members = walked(R"({"a":1,"k\u0065y":2,"c":3})", failed);
    EXPECT_TRUE(failed);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].first, "a");
}

// A record written from its parts is the bytes of serializing it, whatever its id and type
// hold: bytes that need an escape at every place of an eight-byte word, and those that do not.
TEST(DevServerAnswerText, ARecordWrittenFromItsPartsIsItsSerializedForm)
{
    const std::vector<std::string> specials = {"\"", "\\", std::string(1, '\0'), "\x01", "\n", "\x1f",
                                               " ",  "\x7f", "\xc3\xa4", "\xe2\x82\xac", "/"};
    const std::string_view fields = R"({"a":{"v":1}})";
    const JsonObject fieldsRead = JsonText::parse(fields).as_object();
    const auto check = [&](const std::string& id, const std::string& type, const std::string& shown) {
        for (const std::int64_t seq : {std::int64_t{42}, std::int64_t{0}, std::numeric_limits<std::int64_t>::max()}) {
            // After what the answer already holds.
            std::string written = "[", expected = "[";
            AnswerText::appendRecord(written, id, type, seq, fields);
            expected += JsonText::serializeStd(StoredRecord{id, type, seq, fieldsRead}.toJson());
            EXPECT_EQ(written, expected) << shown << " seq " << seq;
        }
    };
    // In texts shorter than a word, of one, and longer.
    for (const std::string& special : specials) {
        for (const std::size_t around : {0, 1, 6, 7, 8, 17}) {
            for (std::size_t at = 0; at <= around; ++at) {
                const std::string text = std::string(at, 'a') + special + std::string(around - at, 'b');
                const std::string shown = JsonText::serializeStd(Json(std::string_view(text)));
                check(text, "chatMessage", "id at " + std::to_string(at) + " of " + shown);
                check("m-1", text, "type at " + std::to_string(at) + " of " + shown);
            }
        }
    }
    check("", "", "empty");
    // Heads too long to be written in one piece.
    for (const std::size_t size : {150, 200, 400}) {
        check(std::string(size, 'i'), "chatMessage", "id of " + std::to_string(size));
        check("m-1", std::string(size, 't'), "type of " + std::to_string(size));
        check(std::string(size, 'i') + "\"", std::string(size, 't'), "both of " + std::to_string(size));
    }
}

} // namespace
} // namespace DevServer::Testing
