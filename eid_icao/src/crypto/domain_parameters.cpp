/*
 * Supplies the Diffie-Hellman groups and elliptic curves for key agreement and does the agreement
 * arithmetic on them. Parameters come from a shared table of standard sets, by number or object
 * identifier, or are parsed from the chip's TLV and checked before use. Agreement hides which of
 * the two kinds it holds: key generation, the shared secret and the generic mapping branch on the
 * variant. Unusable input from the chip ends in FormatError.
 */
#include "domain_parameters.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/params.h>

#include <map>
#include <mutex>

DhGroup::DhGroup(BigInt p, BigInt g, std::optional<BigInt> q, std::optional<QString> name)
    : _p(std::move(p)), _g(std::move(g)), _q(std::move(q)), _name(std::move(name))
{
}

QString DhGroup::toString() const
{
    if (_name) return QStringLiteral("DhGroup(%1)").arg(*_name);
    return QStringLiteral("DhGroup(%1 bits)").arg(_p.bitLength());
}

// Excludes 0, 1 and p-1, which would give a predictable secret. With a known q, y must also lie in
// the subgroup of that order: for p=23 and q=11, 2 passes since 2^11 mod 23 is 1, but 5 fails
// since 5^11 mod 23 is 22.
bool DhGroup::accepts(const BigInt& y) const
{
    if (!(BigInt(1) < y) || !(y < _p - BigInt(1))) return false;
    return !_q || y.modExp(*_q, _p) == BigInt(1);
}

std::pair<BigInt, BigInt> DhGroup::generateKeyPair(const std::function<QByteArray(int)>& random) const
{
    // Exponents repeat after q, so q bounds the private key when it is known; otherwise p-1 does.
    BigInt x = randomBelow(_q ? *_q : _p - BigInt(1), random);
    BigInt y = _g.modExp(x, _p);
    return {std::move(x), std::move(y)};
}

namespace {

// The RFC 5114 groups as OpenSSL carries them.
std::shared_ptr<const DhGroup> domainNamedGroup(const char* group, const char* name)
{
    // DHX is the OpenSSL key type whose parameters include the subgroup order q, which is read out
    // below.
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "DHX", nullptr);
    EVP_PKEY* key = nullptr;
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>(group), 0), OSSL_PARAM_construct_end()};
    // The first failing step skips the rest. EVP_PKEY_CTX_free accepts null, so one cleanup serves
    // every failure.
    if (!ctx || EVP_PKEY_paramgen_init(ctx) != 1 || EVP_PKEY_CTX_set_params(ctx, params) != 1 || EVP_PKEY_paramgen(ctx, &key) != 1) {
        EVP_PKEY_CTX_free(ctx);
        throw std::runtime_error("DH group unavailable");
    }
    EVP_PKEY_CTX_free(ctx);
    // Starting from null makes OpenSSL allocate the numbers, so they stay valid after the key is
    // freed.
    BIGNUM *p = nullptr, *g = nullptr, *q = nullptr;
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_FFC_P, &p);
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_FFC_G, &g);
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_FFC_Q, &q);
    EVP_PKEY_free(key);
    if (!p || !g || !q) throw std::runtime_error("DH group unavailable");
    return std::make_shared<const DhGroup>(BigInt::adopt(p), BigInt::adopt(g), BigInt::adopt(q), QString::fromLatin1(name));
}

struct DomainCurveEntry
{
    // This is the key in domainStandard, where 0 to 2 are taken by the DH groups.
    qint64 id;
    int nid;
    const char* name;
    const char* oid;
};

const DomainCurveEntry domainCurves[] = {
    {8, NID_X9_62_prime192v1, "NIST P-192", "1.2.840.10045.3.1.1"},
    {9, NID_brainpoolP192r1, "brainpoolP192r1", "1.3.36.3.3.2.8.1.1.3"},
    {10, NID_secp224r1, "NIST P-224", "1.3.132.0.33"},
    {11, NID_brainpoolP224r1, "brainpoolP224r1", "1.3.36.3.3.2.8.1.1.5"},
    {12, NID_X9_62_prime256v1, "NIST P-256", "1.2.840.10045.3.1.7"},
    {13, NID_brainpoolP256r1, "brainpoolP256r1", "1.3.36.3.3.2.8.1.1.7"},
    {14, NID_brainpoolP320r1, "brainpoolP320r1", "1.3.36.3.3.2.8.1.1.9"},
    {15, NID_secp384r1, "NIST P-384", "1.3.132.0.34"},
    {16, NID_brainpoolP384r1, "brainpoolP384r1", "1.3.36.3.3.2.8.1.1.11"},
    {17, NID_brainpoolP512r1, "brainpoolP512r1", "1.3.36.3.3.2.8.1.1.13"},
    {18, NID_secp521r1, "NIST P-521", "1.3.132.0.35"},
};

// Each standard set is made once, at its first use, and shared.
const std::map<qint64, DomainParameters>& domainStandard()
{
    // The first call builds all fourteen entries. Initialisation of a local static is thread-safe,
    // and if a group is unavailable the exception leaves the table unbuilt, so the next call tries
    // again.
    static const std::map<qint64, DomainParameters> table = [] {
        std::map<qint64, DomainParameters> t;
        t[0] = domainNamedGroup("dh_1024_160", "1024-bit MODP group with 160-bit prime order subgroup");
        t[1] = domainNamedGroup("dh_2048_224", "2048-bit MODP group with 224-bit prime order subgroup");
        t[2] = domainNamedGroup("dh_2048_256", "2048-bit MODP group with 256-bit prime order subgroup");
        for (const DomainCurveEntry& e : domainCurves) t[e.id] = EcCurve::named(e.nid, QString::fromLatin1(e.name), QString::fromLatin1(e.oid));
        return t;
    }();
    return table;
}

// Only for ids from domainCurves: an unknown id makes at() throw, and the id of a DH group makes
// std::get throw.
std::shared_ptr<const EcCurve> domainCurve(qint64 id) { return std::get<std::shared_ptr<const EcCurve>>(domainStandard().at(id)); }

[[noreturn]] void domainUnsupportedEc() { throw FormatError(QStringLiteral("Unsupported EC parameters")); }

} // namespace

std::optional<DomainParameters> standardizedDomainParameters(qint64 id)
{
    const auto& table = domainStandard();
    const auto it = table.find(id);
    // Numbers without an entry, such as 3 to 7, give nullopt rather than an error, so the caller
    // decides what that means.
    if (it == table.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<const EcCurve> namedCurve(const QString& objectIdentifier)
{
    for (const DomainCurveEntry& e : domainCurves)
        if (objectIdentifier == QLatin1String(e.oid)) return domainCurve(e.id);
    return nullptr;
}

std::shared_ptr<const EcCurve> brainpoolP256r1() { return domainCurve(13); }

std::shared_ptr<const DhGroup> modp1024() { return std::get<std::shared_ptr<const DhGroup>>(domainStandard().at(0)); }

std::shared_ptr<const EcCurve> ecParameters(const Tlv& parameters)
{
    // Tag 06 is an object identifier naming the curve; the explicit form is a sequence, tag 30.
    if (parameters.tag() == 0x06) {
        const QString oid = parameters.objectIdentifier();
        if (auto curve = namedCurve(oid)) return curve;
        throw FormatError(QStringLiteral("Unsupported named curve ") + oid);
    }
    // ECParameters: version, fieldID { prime-field, p }, curve { a, b, seed? }, base, order, cofactor?
    const QList<Tlv> parts = parameters.tag() == 0x30 ? parameters.children() : QList<Tlv>();
    // A wrong outer tag has produced an empty list, so it is refused here as well.
    if (parts.size() < 5) throw FormatError(QStringLiteral("Malformed EC parameters"));
    const QList<Tlv> field = parts[1].children();
    if (field.size() != 2 || field[0].tag() != 0x06 || field[0].objectIdentifier() != QLatin1String("1.2.840.10045.1.1"))
        throw FormatError(QStringLiteral("Only prime field curves are supported"));
    const BigInt p = field[1].integer();
    const QList<Tlv> coefficients = parts[2].children();
    if (coefficients.size() < 2) throw FormatError(QStringLiteral("Malformed EC parameters"));
    // The coefficients are octet strings and read as unsigned bytes, unlike p and the order, which
    // are DER integers with a sign.
    const BigInt a = BigInt::fromBytes(coefficients[0].value());
    const BigInt b = BigInt::fromBytes(coefficients[1].value());
    const BigInt order = parts[4].integer();
    const BigInt cofactor = parts.size() > 5 ? parts[5].integer() : BigInt(1);
    // The size limits come first and bound the cost of the primality tests, which run last because
    // || stops at the first true condition. An order may be one bit longer than p, since the
    // number of points on a curve can slightly exceed p.
    if (p.bitLength() < 160 || p.bitLength() > 521 || order.bitLength() > p.bitLength() + 1 || order < BigInt(2) || cofactor < BigInt(1)
        || cofactor.bitLength() > 16 || !(a < p) || !(b < p) || !isProbablePrime(p) || !isProbablePrime(order))
        domainUnsupportedEc();
    // The base point may come compressed; its decoding errors are the caller's to see.
    const EcPoint g = EcCurve::decodeOn(a, b, p, parts[3].value());
    auto curve = std::make_shared<const EcCurve>(a, b, g, cofactor, order, p);
    // Explicit parameters of a standard curve give the shared curve with its name.
    for (const DomainCurveEntry& e : domainCurves)
        if (const auto standard = domainCurve(e.id); standard->sameAs(*curve)) return standard;
    return curve;
}

std::shared_ptr<const DhGroup> dhParameters(const Tlv& parameters)
{
    if (parameters.tag() != 0x30) throw FormatError(QStringLiteral("Malformed DH parameters"));
    const QList<Tlv> parts = parameters.children();
    if (parts.size() < 2) throw FormatError(QStringLiteral("Malformed DH parameters"));
    const BigInt p = parts[0].integer(), g = parts[1].integer();
    // A standard group keeps its own subgroup order, whatever q the chip names.
    for (qint64 id : {0, 1, 2}) {
        const auto standard = std::get<std::shared_ptr<const DhGroup>>(domainStandard().at(id));
        if (standard->p() == p && standard->g() == g) return standard;
    }
    // Only groups outside the table get here. The upper limit keeps a chip from forcing very long
    // computations, and the primality test again comes last.
    if (p.bitLength() < 1024 || p.bitLength() > 4096 || !(BigInt(1) < g) || !(g < p) || !isProbablePrime(p))
        throw FormatError(QStringLiteral("Unsupported DH parameters"));
    // q stays empty if it is missing, not an integer, negative or shorter than 65 bits. accepts()
    // then checks the range alone, and private keys are drawn below p-1.
    std::optional<BigInt> q;
    if (parts.size() > 2 && parts[2].tag() == 0x02) {
        const BigInt candidate = parts[2].integer();
        // A subgroup order too small to be of use leaves the range check alone.
        if (candidate.bitLength() >= 65 && !candidate.isNegative()) q = candidate;
    }
    return std::make_shared<const DhGroup>(p, g, q);
}

// Wraps the protocol identifier and the key into object 7F49; the inner tag tells a curve point
// (86) from a DH value (84).
QByteArray publicKeyDataObject(const QString& protocol, const QByteArray& publicKey, bool elliptic)
{
    return tlv(0x7F49, derObjectIdentifier(protocol) + tlv(elliptic ? 0x86 : 0x84, publicKey));
}

// Returns the private number as it is and the public key already encoded for sending, in the form
// that shared() takes from the other side.
std::pair<BigInt, QByteArray> Agreement::generateKeyPair(const std::function<QByteArray(int)>& random) const
{
    if (const auto* curve = std::get_if<std::shared_ptr<const EcCurve>>(&_parameters)) {
        auto [d, q] = (*curve)->generateKeyPair(random);
        return {std::move(d), (*curve)->encode(q)};
    }
    const auto& group = std::get<std::shared_ptr<const DhGroup>>(_parameters);
    auto [x, y] = group->generateKeyPair(random);
    return {std::move(x), group->encode(y)};
}

std::variant<EcPoint, BigInt> Agreement::shared(const BigInt& own, const QByteArray& peer) const
{
    if (const auto* curve = std::get_if<std::shared_ptr<const EcCurve>>(&_parameters)) {
        const EcPoint point = (*curve)->decode(peer);
        // Multiplying by the cofactor as well sends a peer point of small order to infinity, which
        // arrives as an empty result and is refused. With cofactor 1 nothing changes.
        const std::optional<EcPoint> secret = (*curve)->multiply(own * (*curve)->cofactor(), point);
        if (!secret) throw FormatError(QStringLiteral("Degenerate key"));
        return *secret;
    }
    const auto& group = std::get<std::shared_ptr<const DhGroup>>(_parameters);
    const BigInt y = BigInt::fromBytes(peer);
    // The peer's value is checked before the private key is applied to it, as a value from a tiny
    // subgroup could reveal part of that key.
    if (!group->accepts(y)) throw FormatError(QStringLiteral("Invalid DH key"));
    return y.modExp(own, group->p());
}

QByteArray Agreement::sharedSecret(const BigInt& own, const QByteArray& peer) const
{
    const std::variant<EcPoint, BigInt> s = shared(own, peer);
    // A curve secret is the x coordinate alone, written at the curve's fixed byte length so that a
    // small x does not shorten it.
    if (const auto* point = std::get_if<EcPoint>(&s))
        return point->x.toBytes(std::get<std::shared_ptr<const EcCurve>>(_parameters)->byteLength());
    return std::get<std::shared_ptr<const DhGroup>>(_parameters)->encode(std::get<BigInt>(s));
}

// Derives a new generator from the nonce and a first key agreement, and returns a new Agreement
// while this one stays unchanged. On a curve it is nonce*G + H, in a DH group g^nonce * h mod p:
// with p=23, g=2, nonce 3 and h=4, 8*4 mod 23 gives 9.
Agreement Agreement::mapGeneric(const BigInt& nonce, const BigInt& own, const QByteArray& peer) const
{
    const std::variant<EcPoint, BigInt> h = shared(own, peer);
    if (const auto* curve = std::get_if<std::shared_ptr<const EcCurve>>(&_parameters)) {
        const EcPoint& hPoint = std::get<EcPoint>(h);
        const std::optional<EcPoint> sg = (*curve)->multiplyGenerator(nonce.mod((*curve)->order()));
        // A nonce that is a multiple of the order gives infinity, the neutral element, so the sum
        // is H itself. The sum is empty only if the two points cancel out, and infinity cannot
        // serve as a generator.
        const std::optional<EcPoint> mapped = sg ? (*curve)->add(*sg, hPoint) : std::optional<EcPoint>(hPoint);
        if (!mapped) throw FormatError(QStringLiteral("Degenerate mapping"));
        return Agreement((*curve)->withGenerator(*mapped));
    }
    const auto& group = std::get<std::shared_ptr<const DhGroup>>(_parameters);
    const BigInt mapped = group->g().modExp(nonce, group->p()).modMul(std::get<BigInt>(h), group->p());
    // 0 and 1 generate nothing beyond themselves, so every later key would be the same.
    if (mapped <= BigInt(1)) throw FormatError(QStringLiteral("Degenerate mapping"));
    // p and q carry over, so accepts() applies the same checks to keys made with the mapped
    // generator.
    return Agreement(std::make_shared<const DhGroup>(group->p(), mapped, group->q()));
}
