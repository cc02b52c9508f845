/*
 * Feeds arbitrary bytes, decoded as UTF-8, to the item 18 splitter and setter and drops both
 * results.
 */
#include "fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)FplCodes::splitItem18(text);
    (void)FplCodes::setItem18(text, QStringLiteral("DOF"), QStringLiteral("240314"));
    return 0;
}
