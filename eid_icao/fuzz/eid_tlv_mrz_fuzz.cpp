// BER-TLV, the card access file, protected answers and the zone from the fuzzer (see the body).
#include "tlv_mrz_fuzz_body.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (TlvMrzFuzz::tlvMrzFuzzOne(bytes)) std::abort();
    return 0;
}
