#pragma once

// JSON values at the edges the store's memory and forms treat apart, for tests that must hold
// for every value a field can take.

#include "util/json.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace JsonEdges {

inline Json text(std::size_t size, char c) { return Json(std::string(size, c)); }

// Every kind, and values on both sides of every size the store's memory treats apart: texts
// that still fit in the value itself (14 bytes) and the first that do not, blocks at the
// largest small size (a text's block is its length plus 9) and past it, lists and maps small
// and large, nested.
inline std::vector<Json> values()
{
    std::vector<Json> out = {
        Json(),
        true,
        false,
        0,
        -1,
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max(),
        std::numeric_limits<std::uint64_t>::max(),
        0.1,
        -0.0,
        1e300,
        "",
        text(14, 'a'),
        text(15, 'b'),
        "ünïcödé text that needs a block",
        text(503, 'c'),
        text(504, 'd'),
        text(505, 'e'),
        text(100000, 'f'),
        JsonArray{},
        JsonArray{"u-1", "u-2"},
        JsonObject{},
        JsonObject{{"userId", "u-7"}, {"weight", 80}, {"a long member name past the inline size", 1.5}},
        JsonObject{{"legs", JsonArray{JsonObject{{"from", "LSZH"}, {"to", text(40, 'x')}}, nullptr, 3}}},
    };
    JsonArray big;
    for (int i = 0; i < 300; ++i) big.emplace_back(i % 3 == 0 ? text(20 + static_cast<std::size_t>(i % 7), 'g') : Json(i));
    out.emplace_back(std::move(big));
    return out;
}

} // namespace JsonEdges
