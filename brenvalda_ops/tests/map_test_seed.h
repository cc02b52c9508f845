#pragma once

#include "services/repo.h"
#include "util/json.h"

// The base and helicopter most map tests start from: Napoli with I-ABCD stationed there.
namespace MapTestSeed {

inline void napoliBase(Repo& r)
{
    r.patch(QStringLiteral("base"), QStringLiteral("b-nap"),
            {{QStringLiteral("name"), toJson(QStringLiteral("Napoli"))}, {QStringLiteral("lat"), Json(40.884)},
             {QStringLiteral("lon"), Json(14.29)}});
}

inline void napoliHelicopter(Repo& r)
{
    r.patch(QStringLiteral("helicopter"), QStringLiteral("h-abcd"),
            {{QStringLiteral("registration"), toJson(QStringLiteral("I-ABCD"))}, {QStringLiteral("baseId"), toJson(QStringLiteral("b-nap"))},
             {QStringLiteral("active"), Json(true)}});
}

} // namespace MapTestSeed
