/*
 * Checks SymmetricCipher, the padding functions and HashAlgorithm against published examples,
 * round trips and refused arguments. In the basic access control example the steps build on one
 * another: keys are derived from a seed, the data is enciphered with one, and the result gets its
 * MAC from the other. Checking each intermediate value shows at which step a change went wrong.
 * encrypt and mac add no padding themselves, so callers use pad or macPadded where the data isn't
 * in whole blocks.
 */
#include "symmetric_cipher.h"

#include "eid_errors.h"
#include "eid_testing.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

QByteArray cipherHex(const char* hex) { return QByteArray::fromHex(hex); }

// Returns a copy of the error so that its name, value and message can be checked. If f finishes
// normally, the runtime_error thrown at the end fails the test.
template <typename F>
EidArgumentError cipherArgumentError(F f)
{
    try {
        f();
    } catch (const EidArgumentError& e) {
        return e;
    }
    throw std::runtime_error("no argument error");
}

} // namespace

TEST(SymmetricCipher, PadsAlwaysAndUnpadsOnlyValidPadding)
{
    // Data that already fills a block gains a whole further one, 80 and seven zeros, so that unpad
    // can always tell padding from data.
    EXPECT_EQ(pad(cipherHex("0102030405060708"), 8), cipherHex("01020304050607088000000000000000"));
    EXPECT_EQ(pad({}, 8), cipherHex("8000000000000000"));
    EXPECT_EQ(pad(cipherHex("01"), 16).size(), 16);

    // Five bytes are no whole number of blocks: unpad looks only for 80 followed by zeros and does
    // not check the length.
    EXPECT_EQ(unpad(cipherHex("4142800000")), cipherHex("4142"));
    EXPECT_EQ(unpad(cipherHex("80")), QByteArray());
    // Refused are inputs with no 80 at all and, in 80FF, one with something other than zeros after
    // it.
    for (const char* bad : {"414200", "", "000000", "4142", "80FF"}) {
        SCOPED_TRACE(bad);
        try {
            unpad(cipherHex(bad));
            ADD_FAILURE() << "accepted";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Bad padding"));
        }
    }
}

// RFC 4493 section 4.
TEST(SymmetricCipher, CmacMatchesTheRfcVectors)
{
    const SymmetricCipher aes = SymmetricCipher::aes128;
    const QByteArray key = cipherHex("2b7e151628aed2a6abf7158809cf4f3c");
    const QByteArray message = cipherHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52ef"
                                         "f69f2445df4f9b17ad2b417be66c3710");
    const struct
    {
        // Covers no data, one full block, a partial last block (40 = 2 * 16 + 8) and four full
        // blocks; CMAC treats a partial last block differently from a full one.
        int length;
        const char* mac;
    } cases[] = {{0, "bb1d6929e9593728 7fa37d129b756746"},
                 {16, "070a16b46b4d4144 f79bdd9dd04a287c"},
                 {40, "dfa66747de9ae630 30ca32611497c827"},
                 {64, "51f0bebf7e3b9d92 fc49741779363cfe"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const QByteArray expected = QByteArray::fromHex(QByteArray(c.mac).replace(' ', ""));
        EXPECT_EQ(aes.cmac(key, message.left(c.length)), expected);
        // mac is the CMAC cut to its first 8 bytes.
        EXPECT_EQ(aes.mac(key, message.left(c.length)), expected.left(8));
    }
    // The AES token is the CMAC of the bare data, not of padded data.
    EXPECT_EQ(aes.authenticationToken(key, message.left(40)), cipherHex("dfa66747de9ae630"));
    // Padding first turns 40 bytes into 48, so the last block differs and so does the MAC.
    EXPECT_NE(aes.macPadded(key, message.left(40)), cipherHex("dfa66747de9ae630"));
}

TEST(SymmetricCipher, RetailMacAndKeysOfTheBasicAccessControlExample)
{
    const SymmetricCipher des = SymmetricCipher::tripleDes;
    const QByteArray seed = cipherHex("239AB9CB282DAF66231DC5A4DF6BFBAE");
    // The counter separates the keys drawn from one seed: 1 for enciphering, 2 for the MAC.
    const QByteArray kEnc = des.deriveKey(seed, 1);
    const QByteArray kMac = des.deriveKey(seed, 2);
    // The example prints its keys with DES parity set; the cipher ignores those bits, so they stay as derived.
    const auto parityFree = [](QByteArray k) {
        // Clears the lowest bit of each byte, the DES parity bit: the printed FD and the derived
        // FC both become FC.
        for (char& b : k) b = char(b & 0xFE);
        return k;
    };
    EXPECT_EQ(parityFree(kEnc), parityFree(cipherHex("AB94FDECF2674FDFB9B391F85D7F76F2")));
    EXPECT_EQ(parityFree(kMac), parityFree(cipherHex("7962D9ECE03D1ACD4C76089DCE131543")));
    // Compared without masking, so deriveKey must not adjust the parity bits.
    EXPECT_EQ(kEnc, cipherHex("AB94FCEDF2664EDFB9B291F85D7F77F2"));
    const QByteArray s = cipherHex("781723860C06C2264608F919887022120B795240CB7049B01C19B33E32804F0B");
    const QByteArray eIfd = des.encrypt(kEnc, s);
    // 32 bytes in, 32 bytes out: encrypt adds no padding of its own.
    EXPECT_EQ(eIfd, cipherHex("72C29C2371CC9BDB65B779B8E8D37B29ECC154AA56A8799FAE2F498F76ED92F2"));
    EXPECT_EQ(des.macPadded(kMac, eIfd), cipherHex("5F1448EEA8AD90A7"));
    EXPECT_EQ(des.decrypt(kEnc, eIfd), s);
}

TEST(SymmetricCipher, DerivesKeysOfEachSuiteFromTheRightDigest)
{
    const QByteArray seed = cipherHex("28768D20701247DAE81804C9E780EDE582A9996DB4A315020B2733197DB84925");
    // The derivation hashes the seed followed by the counter as four big-endian bytes, then cuts
    // the digest to the key length.
    const QByteArray one = seed + cipherHex("00000001");
    EXPECT_EQ(SymmetricCipher(SymmetricCipher::aes256).deriveKey(seed, 1), QCryptographicHash::hash(one, QCryptographicHash::Sha256));
    EXPECT_EQ(SymmetricCipher(SymmetricCipher::aes192).deriveKey(seed, 1), QCryptographicHash::hash(one, QCryptographicHash::Sha256).left(24));
    // Triple DES uses SHA-1 and keeps 16 of its 20 bytes, where the two longer AES keys come from
    // SHA-256.
    EXPECT_EQ(SymmetricCipher(SymmetricCipher::tripleDes).deriveKey(seed, 1), QCryptographicHash::hash(one, QCryptographicHash::Sha1).left(16));
    // The PACE example: its shared secret gives its session keys, its password its Kpi.
    EXPECT_EQ(SymmetricCipher(SymmetricCipher::aes128).deriveKey(seed, 1), cipherHex("F5F0E35C0D7161EE6724EE513A0D9A7F"));
    EXPECT_EQ(SymmetricCipher(SymmetricCipher::aes128).deriveKey(seed, 2), cipherHex("FE251C7858B356B24514B3BD5F4297D1"));
    // Counter 3 gives the key from a password; the seed is 20 bytes here against 32 above, so its
    // length is not fixed.
    EXPECT_EQ(SymmetricCipher(SymmetricCipher::aes128).deriveKey(cipherHex("7E2D2A41C74EA0B38CD36F863939BFA8E9032AAD"), 3),
              cipherHex("89DED1B26624EC1E634C1989302849DD"));
}

TEST(SymmetricCipher, RefusesWrongKeysAndUnpaddedData)
{
    const SymmetricCipher des = SymmetricCipher::tripleDes;
    // Triple DES takes keys of 24 bytes as well as 16; the 20 in the next check lies between them
    // and is refused.
    EXPECT_EQ(des.encrypt(QByteArray(24, '\x11'), QByteArray(8, '\0')).size(), 8);
    const EidArgumentError key = cipherArgumentError([&] { des.encrypt(QByteArray(20, '\x11'), QByteArray(8, '\0')); });
    EXPECT_EQ(key.name(), QStringLiteral("key.length"));
    EXPECT_EQ(key.shownValue(), QStringLiteral("20"));
    const EidArgumentError aes = cipherArgumentError([] { SymmetricCipher(SymmetricCipher::aes128).decrypt(QByteArray(16, '\1'), QByteArray(15, '\0')); });
    EXPECT_EQ(aes.name(), QStringLiteral("data.length"));
    EXPECT_EQ(aes.message(), QStringLiteral("Not padded"));
    // The triple DES MAC needs whole blocks of 8, so 12 bytes are refused, while the AES MAC above
    // takes 40 bytes with blocks of 16.
    EXPECT_EQ(cipherArgumentError([&] { des.mac(QByteArray(16, '\1'), QByteArray(12, '\0')); }).name(), QStringLiteral("data.length"));
    // No data counts as zero whole blocks and gives an empty result, not an error.
    EXPECT_EQ(des.encrypt(QByteArray(16, '\1'), {}), QByteArray());
}

TEST(SymmetricCipher, AesBlockAndChainingAgree)
{
    const SymmetricCipher aes = SymmetricCipher::aes256;
    const QByteArray key(32, '\x42');
    const QByteArray block = cipherHex("00112233445566778899AABBCCDDEEFF");
    // One block under a zero IV is the bare block cipher.
    EXPECT_EQ(aes.encrypt(key, block), aes.encryptBlock(key, block));
    const QByteArray iv = aes.encryptBlock(key, QByteArray(16, '\xFF'));
    const QByteArray two = block + block;
    const QByteArray enciphered = aes.encrypt(key, two, iv);
    // Two equal plaintext blocks must encipher differently, which shows that each block is chained
    // to the one before.
    EXPECT_NE(enciphered.left(16), enciphered.mid(16));
    EXPECT_EQ(aes.decrypt(key, enciphered, iv), two);
}

TEST(HashAlgorithm, FindsDigestsByExactIdentifier)
{
    EXPECT_EQ(HashAlgorithm::fromObjectIdentifier(QStringLiteral("2.16.840.1.101.3.4.2.1")), HashAlgorithm(HashAlgorithm::sha256));
    EXPECT_EQ(HashAlgorithm::fromObjectIdentifier(QStringLiteral("1.3.14.3.2.26")), HashAlgorithm(HashAlgorithm::sha1));
    // A trailing dot must not match; the lookup does not trim or normalise.
    EXPECT_FALSE(HashAlgorithm::fromObjectIdentifier(QStringLiteral("2.16.840.1.101.3.4.2.1.")));
    EXPECT_FALSE(HashAlgorithm::fromObjectIdentifier(QStringLiteral("")));
    // Digest sizes in the same order as the algorithms in the loop, since i advances with each
    // one; both lists have to be changed together.
    const int sizes[] = {20, 28, 32, 48, 64};
    int i = 0;
    for (HashAlgorithm::Kind k : {HashAlgorithm::sha1, HashAlgorithm::sha224, HashAlgorithm::sha256, HashAlgorithm::sha384, HashAlgorithm::sha512})
        EXPECT_EQ(HashAlgorithm(k).digest("abc").size(), sizes[i++]);
    EXPECT_EQ(HashAlgorithm(HashAlgorithm::sha384).toString(), QStringLiteral("HashAlgorithm.sha384"));
    EXPECT_EQ(SymmetricCipher(SymmetricCipher::aes192).toString(), QStringLiteral("SymmetricCipher.aes192"));
}
