#include "http/http_error.h"
#include "http/request_json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace DevServer;

// A flag of a request body is true or false; absent and null take the fallback where the flag
// may be left out, and anything else is a 400 naming the member.
TEST(RequestJson, FlagsAreTrueOrFalse)
{
    struct Case {
        const char* name;
        const char* body;
        std::optional<bool> optional; // optionalFlag with the fallback true; none: refused
        std::optional<bool> required; // requireFlag; none: refused
    };
    const Case cases[] = {
        {"absent", R"({})", true, std::nullopt},
        {"null", R"({"flag":null})", true, std::nullopt},
        {"false", R"({"flag":false})", false, false},
        {"true", R"({"flag":true})", true, true},
        {"a text", R"({"flag":"true"})", std::nullopt, std::nullopt},
        {"a number", R"({"flag":1})", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const JsonObject body = RequestJson::parseObject(c.body);
        const auto read = [&](auto flag) -> std::optional<bool> {
            try {
                return flag();
            } catch (const HttpError& e) {
                EXPECT_EQ(e.status(), 400) << c.name;
                EXPECT_STREQ(e.what(), "\"flag\" must be true or false") << c.name;
                return std::nullopt;
            }
        };
        EXPECT_EQ(read([&] { return RequestJson::optionalFlag(body, "flag", true); }), c.optional) << c.name;
        EXPECT_EQ(read([&] { return RequestJson::requireFlag(body, "flag"); }), c.required) << c.name;
    }
    EXPECT_FALSE(RequestJson::optionalFlag(RequestJson::parseObject("{}"), "flag", false)) << "the fallback is the caller's";
}
