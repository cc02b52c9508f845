/*
 * Does prime-field curve arithmetic by handing affine points to OpenSSL and taking affine points
 * back. The constructor builds the group once; the const methods then share it, with a fresh
 * scratch context per call. Points go in through toOpenSsl and come out through fromOpenSsl, where
 * infinity turns into an empty optional that callers have to test for. Encoded points pass through
 * ecDecode, which serves finished curves and bare coefficients alike and ends with the curve
 * equation. The primality test at the end needs no curve.
 */
#include "ec_curve.h"

#include "eid_errors.h"

#include <new>

EcCurve::EcCurve(BigInt a, BigInt b, EcPoint generator, BigInt cofactor, BigInt order, BigInt p, std::optional<QString> name,
                 std::optional<QString> objectIdentifier)
    : _a(std::move(a)), _b(std::move(b)), _p(std::move(p)), _order(std::move(order)), _cofactor(std::move(cofactor)),
      _generator(std::move(generator)), _name(std::move(name)), _objectIdentifier(std::move(objectIdentifier)), _byteLength(_p.byteLength())
{
    EidBnCtx ctx = eidBnCtx();
    // a may be given as a negative number such as −3, so it is reduced into 0 … p − 1 for OpenSSL.
    // _a keeps the form it was given in, which is why sameAs reduces it again.
    _group.reset(EC_GROUP_new_curve_GFp(_p.get(), _a.mod(_p).get(), _b.get(), ctx.get()));
    if (!_group) throw FormatError(QStringLiteral("Unsupported EC parameters"));
    EidEcPointHandle g(EC_POINT_new(_group.get()));
    // OpenSSL copies the generator, order and cofactor into the group, so g can be freed when the
    // constructor returns.
    if (!g || EC_POINT_set_affine_coordinates(_group.get(), g.get(), _generator.x.get(), _generator.y.get(), ctx.get()) != 1
        || EC_GROUP_set_generator(_group.get(), g.get(), _order.get(), _cofactor.get()) != 1)
        throw FormatError(QStringLiteral("Unsupported EC parameters"));
}

std::shared_ptr<const EcCurve> EcCurve::named(int nid, QString name, QString objectIdentifier)
{
    EidEcGroupHandle group(EC_GROUP_new_by_curve_name(nid));
    if (!group) throw std::runtime_error("curve unavailable");
    EidBnCtx ctx = eidBnCtx();
    BigInt p, a, b, x, y;
    EC_GROUP_get_curve(group.get(), p.get(), a.get(), b.get(), ctx.get());
    EC_POINT_get_affine_coordinates(group.get(), EC_GROUP_get0_generator(group.get()), x.get(), y.get(), ctx.get());
    // The get0 calls lend pointers that belong to the group, which is freed on return, so the
    // numbers are duplicated before BigInt takes ownership.
    BigInt order = BigInt::adopt(BN_dup(EC_GROUP_get0_order(group.get())));
    BigInt cofactor = BigInt::adopt(BN_dup(EC_GROUP_get0_cofactor(group.get())));
    return std::make_shared<const EcCurve>(a, b, EcPoint{x, y}, cofactor, order, p, std::move(name), std::move(objectIdentifier));
}

QString EcCurve::toString() const
{
    if (_name) return QStringLiteral("EcCurve(%1)").arg(*_name);
    return QStringLiteral("EcCurve(%1 bits)").arg(_p.bitLength());
}

EidEcPointHandle EcCurve::toOpenSsl(const EcPoint& point) const
{
    EidBnCtx ctx = eidBnCtx();
    EidEcPointHandle out(EC_POINT_new(_group.get()));
    if (!out) throw std::bad_alloc();
    if (EC_POINT_set_affine_coordinates(_group.get(), out.get(), point.x.get(), point.y.get(), ctx.get()) != 1)
        throw FormatError(QStringLiteral("Not a point of the curve"));
    return out;
}

std::optional<EcPoint> EcCurve::fromOpenSsl(const EC_POINT* point) const
{
    // Infinity has no affine coordinates, so it has to be caught before they are asked for.
    if (EC_POINT_is_at_infinity(_group.get(), point)) return std::nullopt;
    EidBnCtx ctx = eidBnCtx();
    EcPoint out;
    EC_POINT_get_affine_coordinates(_group.get(), point, out.x.get(), out.y.get(), ctx.get());
    return out;
}

std::optional<EcPoint> EcCurve::multiply(const BigInt& k, const EcPoint& point) const
{
    if (k.isNegative()) throw EidArgumentError(QStringLiteral("k"), QStringLiteral("Negative scalar"));
    // The curve's own generator needs no small-order test and takes the fixed-base path. After
    // withGenerator this applies to the new generator, and the old one is tested like other
    // points.
    if (point == _generator) return multiplyGenerator(k);
    const EidEcPointHandle in = toOpenSsl(point);
    EidEcPointHandle out(EC_POINT_new(_group.get()));
    EidBnCtx ctx = eidBnCtx();
    if (!out) throw std::bad_alloc();
    // A received point must not lie in a small subgroup: none of P, 2P, ..., 15P is infinity.
    if (EC_POINT_copy(out.get(), in.get()) != 1) throw std::runtime_error("EC copy failed");
    // out starts as P and gains one P per round, so round i holds i·P. A point of order 3 is
    // caught at i = 3, where 2P + P is infinity.
    for (int i = 2; i <= 15; ++i) {
        if (EC_POINT_add(_group.get(), out.get(), out.get(), in.get(), ctx.get()) != 1) throw std::runtime_error("EC addition failed");
        if (EC_POINT_is_at_infinity(_group.get(), out.get())) throw FormatError(QStringLiteral("Point of small order"));
    }
    if (EC_POINT_mul(_group.get(), out.get(), nullptr, in.get(), k.get(), ctx.get()) != 1) throw std::runtime_error("EC multiplication failed");
    return fromOpenSsl(out.get());
}

// A k of 0 or a multiple of the generator's order gives infinity and so an empty result, not an
// exception.
std::optional<EcPoint> EcCurve::multiplyGenerator(const BigInt& k) const
{
    if (k.isNegative()) throw EidArgumentError(QStringLiteral("k"), QStringLiteral("Negative scalar"));
    EidEcPointHandle out(EC_POINT_new(_group.get()));
    EidBnCtx ctx = eidBnCtx();
    if (!out || EC_POINT_mul(_group.get(), out.get(), k.get(), nullptr, nullptr, ctx.get()) != 1) throw std::runtime_error("EC multiplication failed");
    return fromOpenSsl(out.get());
}

// Equal points are doubled, and a point plus its negative gives an empty result.
std::optional<EcPoint> EcCurve::add(const EcPoint& p, const EcPoint& q) const
{
    const EidEcPointHandle a = toOpenSsl(p), b = toOpenSsl(q);
    EidEcPointHandle out(EC_POINT_new(_group.get()));
    EidBnCtx ctx = eidBnCtx();
    if (!out || EC_POINT_add(_group.get(), out.get(), a.get(), b.get(), ctx.get()) != 1) throw std::runtime_error("EC addition failed");
    return fromOpenSsl(out.get());
}

namespace {

bool ecContains(const BigInt& a, const BigInt& b, const BigInt& p, const EcPoint& point)
{
    // The range test comes first because the equation below works modulo p and would also accept x
    // + p in place of x, giving one point several encodings.
    if (point.x.isNegative() || point.y.isNegative() || !(point.x < p) || !(point.y < p)) return false;
    const BigInt left = point.y.modMul(point.y, p);
    // With p = 17, a = 2, b = 2 and the point (5, 1), x² is 8, x³ is 6 and a·x is 10. The sum 6 +
    // 10 + 2 = 18 leaves 1, which equals y², so the point is on the curve.
    const BigInt right = (point.x.modMul(point.x, p).modMul(point.x, p) + a.modMul(point.x, p) + b).mod(p);
    return left == right;
}

EcPoint ecDecode(const EC_GROUP* group, const BigInt& a, const BigInt& b, const BigInt& p, const QByteArray& bytes)
{
    if (bytes.isEmpty()) throw FormatError(QStringLiteral("Empty point"), bytes);
    const int length = p.byteLength();
    const unsigned char first = static_cast<unsigned char>(bytes[0]);
    EcPoint point;
    // The length must match the prefix exactly. A 32-byte field takes 65 bytes here and 33 in the
    // compressed form below; the one-byte encoding of infinity fits neither and ends as malformed.
    if (first == 0x04 && bytes.size() == 2 * length + 1) {
        point = EcPoint{BigInt::fromBytes(bytes.mid(1, length)), BigInt::fromBytes(bytes.mid(1 + length))};
    } else if ((first == 0x02 || first == 0x03) && bytes.size() == length + 1) {
        const BigInt x = BigInt::fromBytes(bytes.mid(1));
        EidEcPointHandle q(EC_POINT_new(group));
        EidBnCtx ctx = eidBnCtx();
        // The prefix carries the parity of y, 03 for odd, and OpenSSL solves the equation for that
        // root. It fails when x has no point on the curve.
        if (!q || !(x < p) || EC_POINT_set_compressed_coordinates(group, q.get(), x.get(), first == 0x03 ? 1 : 0, ctx.get()) != 1
            || EC_POINT_is_at_infinity(group, q.get()))
            throw FormatError(QStringLiteral("Not a point of the curve"), bytes);
        if (EC_POINT_get_affine_coordinates(group, q.get(), point.x.get(), point.y.get(), ctx.get()) != 1)
            throw FormatError(QStringLiteral("Not a point of the curve"), bytes);
    } else {
        throw FormatError(QStringLiteral("Malformed point"), bytes);
    }
    if (!ecContains(a, b, p, point)) throw FormatError(QStringLiteral("Not a point of the curve"), bytes);
    return point;
}

} // namespace

EcPoint EcCurve::decode(const QByteArray& bytes) const { return ecDecode(_group.get(), _a, _b, _p, bytes); }

// Parsers need this when the generator itself is still encoded, since the constructor wants it
// decoded. The temporary group has no generator; decompression uses only the field and
// coefficients.
EcPoint EcCurve::decodeOn(const BigInt& a, const BigInt& b, const BigInt& p, const QByteArray& bytes)
{
    EidBnCtx ctx = eidBnCtx();
    EidEcGroupHandle group(EC_GROUP_new_curve_GFp(p.get(), a.mod(p).get(), b.get(), ctx.get()));
    if (!group) throw FormatError(QStringLiteral("Unsupported EC parameters"));
    return ecDecode(group.get(), a, b, p, bytes);
}

QByteArray EcCurve::encode(const EcPoint& point) const
{
    // Fixed widths keep leading zero bytes, without which decode could not tell where X ends.
    return QByteArray(1, '\x04') + point.x.toBytes(_byteLength) + point.y.toBytes(_byteLength);
}

bool EcCurve::contains(const EcPoint& point) const { return ecContains(_a, _b, _p, point); }

std::pair<BigInt, EcPoint> EcCurve::generateKeyPair(const std::function<QByteArray(int)>& random) const
{
    while (true) {
        // d is at least 1 and below the order, so d·G is a real point when the order is right; an
        // infinite result only leads to another draw.
        BigInt d = randomBelow(_order, random);
        if (std::optional<EcPoint> q = multiplyGenerator(d)) return {std::move(d), std::move(*q)};
    }
}

bool EcCurve::sameAs(const EcCurve& other) const
{
    if (this == &other) return true;
    // Name, identifier and cofactor are left out, so an explicitly encoded curve can match a
    // standard one. Reducing a makes −3 and p − 3 compare equal.
    return _p == other._p && _a.mod(_p) == other._a.mod(other._p) && _b == other._b && _generator == other._generator && _order == other._order;
}

std::shared_ptr<const EcCurve> EcCurve::withGenerator(const EcPoint& generator) const
{
    return std::make_shared<const EcCurve>(_a, _b, generator, _cofactor, _order, _p);
}

bool isProbablePrime(const BigInt& n)
{
    static const unsigned long bases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    if (n < BigInt(2)) return false;
    for (unsigned long b : bases) {
        if (n == BigInt(b)) return true;
        if (BN_mod_word(n.get(), b) == 0) return false;
    }
    // Even numbers are gone by now, so n − 1 is even and can be written as d·2^s with d odd and s
    // at least 1.
    const BigInt nMinus1 = n - BigInt(1);
    BigInt d = nMinus1;
    int s = 0;
    while (!d.isOdd()) {
        BN_rshift1(d.get(), d.get());
        ++s;
    }
    for (unsigned long b : bases) {
        BigInt x = BigInt(b).modExp(d, n);
        if (x == BigInt(1) || x == nMinus1) continue;
        bool passed = false;
        // At most s − 1 squarings look for n − 1. For n = 41, d is 5 and s is 3; base 2 gives 32,
        // and one squaring gives 1024 mod 41 = 40, so this base passes. With s = 1 the loop does
        // not run and the base fails at once.
        for (int i = 1; i < s && !passed; ++i) {
            x = x.modMul(x, n);
            passed = x == nMinus1;
        }
        if (!passed) return false;
    }
    return true;
}
