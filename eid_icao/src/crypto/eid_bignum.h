#pragma once

// Owning handles of OpenSSL's big numbers and curve objects, and the conversions to and from
// big-endian byte arrays that the chip protocols use.

#include <QByteArray>
#include <QString>

#include <openssl/bn.h>
#include <openssl/ec.h>

#include <functional>
#include <memory>

struct EidBnFree
{
    void operator()(BIGNUM* n) const { BN_clear_free(n); }
};
struct EidBnCtxFree
{
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
struct EidEcGroupFree
{
    void operator()(EC_GROUP* g) const { EC_GROUP_free(g); }
};
struct EidEcPointFree
{
    void operator()(EC_POINT* p) const { EC_POINT_clear_free(p); }
};

using EidBnCtx = std::unique_ptr<BN_CTX, EidBnCtxFree>;
using EidEcGroupHandle = std::unique_ptr<EC_GROUP, EidEcGroupFree>;
using EidEcPointHandle = std::unique_ptr<EC_POINT, EidEcPointFree>;

EidBnCtx eidBnCtx();

// A non-negative (or signed, where a parser says so) arbitrary-precision integer by value.
class BigInt
{
public:
    BigInt();
    explicit BigInt(unsigned long value);
    BigInt(const BigInt& other);
    BigInt(BigInt&&) noexcept = default;
    BigInt& operator=(const BigInt& other);
    BigInt& operator=(BigInt&&) noexcept = default;

    // Big-endian unsigned bytes; empty gives 0.
    static BigInt fromBytes(const QByteArray& bytes);
    static BigInt fromHex(const char* hex);
    // Takes ownership.
    static BigInt adopt(BIGNUM* n);

    // Big-endian, at least one byte, no leading zero bytes.
    QByteArray toBytes() const;
    // Big-endian on exactly `length` bytes; EidArgumentError "length" when it does not fit.
    QByteArray toBytes(int length) const;
    QString toHex() const;

    int bitLength() const { return BN_num_bits(_n.get()); }
    int byteLength() const { return (bitLength() + 7) / 8; }
    bool isZero() const { return BN_is_zero(_n.get()); }
    bool isOdd() const { return BN_is_odd(_n.get()); }
    bool isNegative() const { return BN_is_negative(_n.get()); }

    BigInt operator+(const BigInt& o) const;
    BigInt operator-(const BigInt& o) const;
    BigInt operator*(const BigInt& o) const;
    // Non-negative remainder.
    BigInt mod(const BigInt& m) const;
    BigInt modExp(const BigInt& e, const BigInt& m) const;
    BigInt modMul(const BigInt& o, const BigInt& m) const;

    friend bool operator==(const BigInt& a, const BigInt& b) { return BN_cmp(a.get(), b.get()) == 0; }
    friend bool operator<(const BigInt& a, const BigInt& b) { return BN_cmp(a.get(), b.get()) < 0; }
    friend bool operator<=(const BigInt& a, const BigInt& b) { return BN_cmp(a.get(), b.get()) <= 0; }

    const BIGNUM* get() const { return _n.get(); }
    BIGNUM* get() { return _n.get(); }

private:
    std::unique_ptr<BIGNUM, EidBnFree> _n;
};

// The byte length of a number's big-endian form: ⌈bit length / 8⌉.
inline int byteLengthOf(const BigInt& n) { return n.byteLength(); }
// Big-endian bytes as a non-negative integer.
inline BigInt unsignedBigInt(const QByteArray& bytes) { return BigInt::fromBytes(bytes); }
// Big-endian on exactly `length` bytes.
inline QByteArray bigIntBytes(const BigInt& n, int length) { return n.toBytes(length); }

// A uniformly drawn integer in 1 … m − 1 from `byteLengthOf(m) + 8` random bytes.
BigInt randomBelow(const BigInt& m, const std::function<QByteArray(int)>& random);
