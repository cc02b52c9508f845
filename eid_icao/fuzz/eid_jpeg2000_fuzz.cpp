// JPEG 2000 pictures from the fuzzer: every input decodes to a consistent picture or fails with a
// FormatError; anything else ends the run.
#include "eid_errors.h"
#include "jpeg2000.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const DecodedImage image = decodeJpeg2000(bytes);
        if (image.channels < 1 || image.channels > 4 || image.width < 1 || image.height < 1
            || image.pixels.size() != qsizetype(image.width) * image.height * image.channels)
            std::abort();
    } catch (const FormatError&) {
    }
    return 0;
}
