/*
 * Decodes each input as UTF-8 and parses it as a METAR, dropping the result.
 */
#include "fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)Metar::parse(text);
    return 0;
}
