#include "model/leg.h"

#include "util/dates.h"

bool Leg::timesComplete() const
{
    for (const char* key : {"blockOff", "takeoff", "landing", "blockOn"}) {
        const auto t = record().str(key);
        if (!t || !normalizeTime(*t)) return false;
    }
    return true;
}

int Leg::whole(FieldKey key, int absent) const
{
    const auto n = record().whole(key);
    return n ? static_cast<int>(*n) : absent;
}
