// A chip whose files and answers come from the fuzzer, read end to end: every file header,
// chunk, B1 wrapper, security object and data group either reads or fails with its typed
// error, and nothing is read outside the bytes the chip sent.
#include "icao_access_key.h"
#include "icao_reader.h"
#include "icao_records.h"
#include "simulated_chip.h"

#include <QCoroTask>

#include <cstdint>

namespace {

QCoro::Task<> chipFilesFuzzRead(IcaoReader& reader, const IcaoMrzKey& key)
{
    try {
        (void)co_await reader.read(key, [](double) {});
    } catch (const EidError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The parsers on their own.
    try {
        (void)sodDataGroups(bytes);
    } catch (const FormatError&) {
    }
    try {
        (void)parseDg2(bytes);
    } catch (const FormatError&) {
    }
    try {
        (void)IcaoPersonalDetails::parse(bytes);
    } catch (const FormatError&) {
    }

    // The whole read: the first byte picks the file the input replaces, the rest is its content;
    // the chip answers without suspending, so the read runs to its end right here.
    if (bytes.isEmpty()) return 0;
    SimulatedChip chip = SimulatedChipFiles::standardChip();
    static const int files[] = {0x011D, 0x0101, 0x0102, 0x010B};
    chip.applicationFiles[files[static_cast<unsigned char>(bytes[0]) % 4]] = bytes.mid(1);
    chip.maxAnswer = 1 + static_cast<unsigned char>(bytes[0]) % 64 * 4;
    const IcaoMrzKey key(QStringLiteral("D23145890"), PartialDate(1974, 8, 12), QDate(2012, 4, 15));
    IcaoReader reader(&chip);
    auto task = chipFilesFuzzRead(reader, key);
    return 0;
}
