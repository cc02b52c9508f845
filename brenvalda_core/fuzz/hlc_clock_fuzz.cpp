// Stamps and the device clock: any text either reads as a stamp that packs back to the same
// text or is refused, and whatever the wall clock does and whatever stamps arrive, every stamp
// the clock issues is above everything it issued, received or restored before.

#include "model/hlc.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {

void checkText(const QString& text)
{
    const std::optional<Hlc> stamp = Hlc::tryParse(text);
    if (!stamp) return;
    if (stamp->pack() != text || Hlc::parse(stamp->pack()) != *stamp) __builtin_trap();
}

// A stamp near the edges: the fuzzer picks the parts, not only their text.
Hlc pickStamp(FuzzedDataProvider& in)
{
    static const qint64 millis[] = {0, 1, 1714548600000, Hlc::maxMillis - 1, Hlc::maxMillis, Hlc::maxMillis + 1, -1};
    static const qint64 counters[] = {0, 1, Hlc::maxCounter - 1, Hlc::maxCounter, Hlc::maxCounter + 1, -1};
    Hlc stamp;
    stamp.atMillis = in.ConsumeBool() ? in.PickValueInArray(millis) + in.ConsumeIntegralInRange<qint64>(-3, 3)
                                      : in.ConsumeIntegral<qint64>();
    stamp.counter = in.ConsumeBool() ? in.PickValueInArray(counters) : in.ConsumeIntegral<qint64>();
    stamp.node = QString::fromStdString(in.ConsumeRandomLengthString(40));
    return stamp;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    qint64 wall = in.ConsumeIntegral<qint64>();
    HlcClock clock(QStringLiteral("fuzznode1"), [&wall] { return wall; },
                   in.ConsumeIntegralInRange<qint64>(0, HlcClock::defaultMaxLeadMillis));
    std::optional<Hlc> floor; // everything issued or taken in so far
    auto raise = [&floor](const Hlc& seen) {
        if (!floor || *floor < seen) floor = seen;
    };

    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            checkText(QString::fromStdString(in.ConsumeRandomLengthString(64)));
            break;
        case 1: { // the wall clock jumps, forwards or back
            const qint64 step = in.ConsumeIntegralInRange<qint64>(-100000, 100000);
            if (!in.ConsumeBool()) wall = in.ConsumeIntegral<qint64>();
            else if (__builtin_add_overflow(wall, step, &wall)) wall = step < 0 ? INT64_MIN : INT64_MAX;
            break;
        }
        case 2:
        case 3: {
            const bool at = in.ConsumeBool();
            const qint64 typed = in.ConsumeIntegral<qint64>();
            Hlc stamp;
            try {
                stamp = at ? clock.nowAt(typed) : clock.now();
            } catch (const std::overflow_error&) {
                // Only when no later stamp exists at all.
                const std::optional<Hlc> last = clock.last();
                if (!last || last->atMillis < Hlc::maxMillis) __builtin_trap();
                break;
            }
            if (floor && !(*floor < stamp)) __builtin_trap();
            if (stamp.node != clock.node() || Hlc::tryParse(stamp.pack()) != stamp) __builtin_trap();
            raise(stamp);
            break;
        }
        case 4: {
            const Hlc stamp = pickStamp(in);
            const bool packed = in.ConsumeBool();
            const std::optional<Hlc> before = clock.last();
            const bool taken = packed ? clock.receive(stamp.pack()) : clock.receive(stamp);
            // A refused stamp leaves the clock as it was.
            if (!taken && clock.last() != before) __builtin_trap();
            if (clock.last() != before) raise(stamp);
            break;
        }
        case 5: {
            const Hlc stamp = pickStamp(in);
            const std::optional<Hlc> before = clock.last();
            clock.restore(stamp);
            if (before && clock.last() && *clock.last() < *before) __builtin_trap();
            if (clock.last() != before) raise(stamp);
            break;
        }
        }
    }
    return 0;
}
