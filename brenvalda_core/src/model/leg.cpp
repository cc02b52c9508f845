#include "model/leg.h"

#include "util/dates.h"

#include <array>

bool Leg::timesComplete() const
{
    // Interned once, and read without making the normal form: reports check the four times of
    // every leg of years.
    static const std::array<InternedKey, 4> keys{InternedKey(QStringLiteral("blockOff")), InternedKey(QStringLiteral("takeoff")),
                                                 InternedKey(QStringLiteral("landing")), InternedKey(QStringLiteral("blockOn"))};
    for (const InternedKey& key : keys) {
        const auto t = record().str(key);
        if (!t || !minutesOfDay(*t)) return false;
    }
    return true;
}

int Leg::whole(FieldKey key, int absent) const
{
    const auto n = record().whole(key);
    return n ? static_cast<int>(*n) : absent;
}
