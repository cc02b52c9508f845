// Bounded random inputs for the parsers of chip data and of the zone: mangled copies of real
// structures, so the runs reach deep into them. The libFuzzer target under fuzz/ runs the same
// body without a bound where clang is the compiler.
#include "../../fuzz/tlv_mrz_fuzz_body.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const QList<QByteArray> tlvMrzSeeds{
    QByteArray::fromHex("3114301206 0A04007F0007020204020202010202010D"),
    QByteArray::fromHex("61 0D 5F1F 03 414243 30 80 0201FF 0000"),
    QByteArray::fromHex("871901FB9235F4E4037F2327DCC8964F1F9B8C30F42C8E2FFF224A990290008E08C8B2787EAEA07D74"),
    QByteArray::fromHex("7F6182010030800401AA00007F2E03FFD8FF"),
    QByteArray::fromHex("6B 23 5F0E 06 41423C3C4344 A0 09 5F0F 06 3C433C443C3C 5F2B 04 19850714 5F11 05 413C3C4243"),
    QByteArray("IDD<<T220001293<<<<<<<<<<<<<<<6408125F2010315D<<<<<<<<<<<<<4MUSTERMANN<<ERIKA<<<<<<<<<<<<<"),
    QByteArray("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<L898902C36UTO7408122F1204159ZE184226B<<<<<10"),
};

QByteArray tlvMrzMutate(QByteArray bytes, std::mt19937& rng)
{
    std::uniform_int_distribution<int> kind(0, 5), byte(0, 255);
    for (int n = std::uniform_int_distribution<int>(1, 6)(rng); n > 0; --n) {
        const int at = bytes.isEmpty() ? 0 : std::uniform_int_distribution<int>(0, int(bytes.size()) - 1)(rng);
        switch (kind(rng)) {
        case 0: if (!bytes.isEmpty()) bytes[at] = char(byte(rng)); break;
        case 1: bytes.insert(at, char(byte(rng))); break;
        case 2: bytes.remove(at, 1); break;
        case 3: bytes.truncate(at); break;
        case 4: if (!bytes.isEmpty()) bytes[at] = char(0x80 | byte(rng) % 5); break; // long and indefinite lengths
        default: bytes.insert(at, bytes.mid(at, byte(rng) % 16)); break;
        }
    }
    return bytes;
}

} // namespace

TEST(TlvMrzFuzz, MangledChipDataAndZonesFailOnlyWithTypedErrors)
{
    std::mt19937 rng(71);
    for (const QByteArray& seed : tlvMrzSeeds) ASSERT_EQ(TlvMrzFuzz::tlvMrzFuzzOne(seed), nullptr);
    for (int i = 0; i < 20000; ++i) {
        const QByteArray input = tlvMrzMutate(tlvMrzSeeds[i % tlvMrzSeeds.size()], rng);
        const char* broken = TlvMrzFuzz::tlvMrzFuzzOne(input);
        ASSERT_EQ(broken, nullptr) << broken << " for " << input.toHex().toStdString();
    }
}
