/*
 * Implements value semantics and modular arithmetic over an owned OpenSSL number. Operators write
 * into a fresh result and leave their operands alone, and those that need scratch space take a new
 * context from eidBnCtx. A number that has been moved from holds a null handle, so it may only be
 * assigned to or destroyed.
 */
#include "eid_bignum.h"

#include "eid_bytes.h"
#include "eid_errors.h"

#include <new>

EidBnCtx eidBnCtx()
{
    BN_CTX* c = BN_CTX_new();
    if (!c) throw std::bad_alloc();
    return EidBnCtx(c);
}

namespace {

BIGNUM* eidBignumNew()
{
    BIGNUM* n = BN_new();
    if (!n) throw std::bad_alloc();
    return n;
}

} // namespace

BigInt::BigInt() : _n(eidBignumNew()) {}

BigInt::BigInt(unsigned long value) : _n(eidBignumNew()) { BN_set_word(_n.get(), value); }

BigInt::BigInt(const BigInt& other) : _n(BN_dup(other.get()))
{
    if (!_n) throw std::bad_alloc();
}

BigInt& BigInt::operator=(const BigInt& other)
{
    if (this != &other) {
        // The copy is made before the old number is released, so a failed allocation leaves this
        // value unchanged.
        BIGNUM* copy = BN_dup(other.get());
        if (!copy) throw std::bad_alloc();
        _n.reset(copy);
    }
    return *this;
}

BigInt BigInt::fromBytes(const QByteArray& bytes)
{
    BigInt out;
    BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), out.get());
    return out;
}

BigInt BigInt::fromHex(const char* hex)
{
    BIGNUM* n = nullptr;
    if (!BN_hex2bn(&n, hex)) throw std::bad_alloc();
    return adopt(n);
}

BigInt BigInt::adopt(BIGNUM* n)
{
    // The zero allocated by the default constructor is freed when reset installs n.
    BigInt out;
    out._n.reset(n);
    return out;
}

QByteArray BigInt::toBytes() const
{
    const int size = std::max(1, BN_num_bytes(get()));
    return toBytes(size);
}

QByteArray BigInt::toBytes(int length) const
{
    if (BN_num_bytes(get()) > length) throw EidArgumentError(QStringLiteral("length"), QStringLiteral("Too short for the number"));
    QByteArray out(length, '\0');
    // Pads with zero bytes on the left: 258 on 4 bytes is 00 00 01 02.
    BN_bn2binpad(get(), reinterpret_cast<unsigned char*>(out.data()), length);
    return out;
}

QString BigInt::toHex() const
{
    char* text = BN_bn2hex(get());
    QString out = QString::fromLatin1(text).toLower();
    OPENSSL_free(text);
    // OpenSSL writes whole bytes; the text form has no leading zero.
    while (out.size() > 1 && out.startsWith(QLatin1Char('0'))) out.remove(0, 1);
    // 2748 arrives as 0abc and leaves as abc; the size test keeps the single digit of zero.
    return out;
}

BigInt BigInt::operator+(const BigInt& o) const
{
    BigInt r;
    BN_add(r.get(), get(), o.get());
    return r;
}

BigInt BigInt::operator-(const BigInt& o) const
{
    BigInt r;
    BN_sub(r.get(), get(), o.get());
    return r;
}

BigInt BigInt::operator*(const BigInt& o) const
{
    BigInt r;
    EidBnCtx ctx = eidBnCtx();
    BN_mul(r.get(), get(), o.get(), ctx.get());
    return r;
}

BigInt BigInt::mod(const BigInt& m) const
{
    if (m.isZero()) throw EidArgumentError(QStringLiteral("m"), QStringLiteral("Zero modulus"));
    BigInt r;
    EidBnCtx ctx = eidBnCtx();
    // The remainder is never negative, unlike that of C++'s % operator: −3 mod 7 gives 4.
    BN_nnmod(r.get(), get(), m.get(), ctx.get());
    return r;
}

BigInt BigInt::modExp(const BigInt& e, const BigInt& m) const
{
    if (m.isZero()) throw EidArgumentError(QStringLiteral("m"), QStringLiteral("Zero modulus"));
    BigInt r;
    EidBnCtx ctx = eidBnCtx();
    BN_mod_exp(r.get(), get(), e.get(), m.get(), ctx.get());
    return r;
}

BigInt BigInt::modMul(const BigInt& o, const BigInt& m) const
{
    if (m.isZero()) throw EidArgumentError(QStringLiteral("m"), QStringLiteral("Zero modulus"));
    BigInt r;
    EidBnCtx ctx = eidBnCtx();
    BN_mod_mul(r.get(), get(), o.get(), m.get(), ctx.get());
    return r;
}

BigInt randomBelow(const BigInt& m, const std::function<QByteArray(int)>& random)
{
    const QByteArray bytes = random ? random(m.byteLength() + 8) : EidBytes::randomBytes(m.byteLength() + 8);
    // Reducing by m − 1 and adding 1 excludes both 0 and m. With m = 7, drawn bytes worth 20 give
    // 20 mod 6 = 2 and so 3. The eight extra bytes make the bias of the reduction negligible. An m
    // of 1 fails with "Zero modulus".
    return unsignedBigInt(bytes).mod(m - BigInt(1)) + BigInt(1);
}
