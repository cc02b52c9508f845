/*
 * Reads the set of security infos a chip publishes and picks the PACE variant to run. Parsing
 * sorts entries by object identifier into PACE infos, domain parameters, chip-authentication keys
 * and the active-authentication algorithm. The choice then scores those PACE infos that are
 * supported and whose parameters can be resolved from the stored or standardized ones.
 */
#include "security_infos.h"

namespace {

// Nine components; the tenth gives mapping and key type, the eleventh the cipher. In
// 0.4.0.127.0.7.2.2.4.2.4 the kind is 2 (generic, elliptic) and the cipher 4 (AES-256).
const QString secInfoPacePrefix = QStringLiteral("0.4.0.127.0.7.2.2.4.");

// The last component of a dotted identifier names the cipher suite.
std::optional<SymmetricCipher> secInfoCipherOf(const QString& dotted)
{
    // A component that is not a number reads as 0 and so names no suite.
    switch (dotted.section(QLatin1Char('.'), -1).toInt()) {
    case 1: return SymmetricCipher(SymmetricCipher::tripleDes);
    case 2: return SymmetricCipher(SymmetricCipher::aes128);
    case 3: return SymmetricCipher(SymmetricCipher::aes192);
    case 4: return SymmetricCipher(SymmetricCipher::aes256);
    default: return std::nullopt;
    }
}

// Sections count from 0, so 9 is the tenth component.
int secInfoKind(const QString& protocol) { return protocol.section(QLatin1Char('.'), 9, 9).toInt(); }

} // namespace

QString toString(PaceMapping mapping)
{
    switch (mapping) {
    case PaceMapping::generic: return QStringLiteral("PaceMapping.generic");
    case PaceMapping::integrated: return QStringLiteral("PaceMapping.integrated");
    case PaceMapping::chipAuthentication: break;
    }
    return QStringLiteral("PaceMapping.chipAuthentication");
}

std::optional<PaceMapping> PaceInfo::mapping() const
{
    // Kinds 1 and 3 are the finite-field forms of 2 and 4. Kind 5 has no mapping here, so such an
    // info is unsupported.
    switch (secInfoKind(protocol)) {
    case 1:
    case 2: return PaceMapping::generic;
    case 3:
    case 4: return PaceMapping::integrated;
    case 6: return PaceMapping::chipAuthentication;
    default: return std::nullopt;
    }
}

bool PaceInfo::isElliptic() const
{
    const int k = secInfoKind(protocol);
    return k == 2 || k == 4 || k == 6;
}

std::optional<SymmetricCipher> PaceInfo::cipher() const { return secInfoCipherOf(protocol); }

bool PaceInfo::isSupported() const
{
    const auto m = mapping();
    const auto c = cipher();
    if (version != 2 || !c || !m || *m == PaceMapping::integrated) return false;
    return !(*m == PaceMapping::chipAuthentication && *c == SymmetricCipher::tripleDes);
}

SecurityInfos SecurityInfos::parse(const QByteArray& bytes)
{
    return parseUntrusted([&] { return parseUnchecked(bytes); });
}

SecurityInfos SecurityInfos::parseUnchecked(const QByteArray& bytes)
{
    const Tlv set = Tlv::parse(bytes);
    if (set.tag() != 0x31) throw FormatError(QStringLiteral("Not a SecurityInfos"), bytes);
    SecurityInfos out;
    for (const Tlv& entry : set.children()) {
        // Entries of an unexpected shape or unknown identifier are passed over, so a chip may list
        // protocols this reader does not know.
        if (entry.tag() != 0x30) continue;
        const QList<Tlv> parts = entry.children();
        if (parts.isEmpty() || parts[0].tag() != 0x06) continue;
        const QString oid = parts[0].objectIdentifier();
        const int components = int(oid.count(QLatin1Char('.'))) + 1;
        // Gives none both when the element is absent and when it is no INTEGER.
        const auto optionalInteger = [&parts](int index) -> std::optional<qint64> {
            if (parts.size() > index && parts[index].tag() == 0x02) return parts[index].integer64();
            return std::nullopt;
        };
        // The full eleven components mark a PACE info; a shorter identifier under the same prefix
        // carries domain parameters and is handled in the next branch.
        if (oid.startsWith(secInfoPacePrefix) && components == 11) {
            PaceInfo info;
            info.protocol = oid;
            // A missing version becomes 0, which isSupported() refuses.
            info.version = optionalInteger(1).value_or(0);
            info.parameterId = optionalInteger(2);
            out._paceInfos.append(info);
        } else if (oid.startsWith(secInfoPacePrefix) && parts.size() >= 2) {
            const QList<Tlv> algorithm = parts[1].children();
            if (algorithm.size() < 2) continue;
            DomainParameters parameters;
            if (algorithm[0].tag() == 0x06 && algorithm[0].objectIdentifier() == QLatin1String("1.2.840.10045.2.1"))
                parameters = ecParameters(algorithm[1]);
            else
                parameters = dhParameters(algorithm[1]);
            // Parameters without an id are stored under none. A later entry with the same id
            // replaces the earlier one.
            out._parameters[optionalInteger(2)] = parameters;
        } else if (oid.startsWith(QStringLiteral("0.4.0.127.0.7.2.2.3.")) && components == 11) {
            (void)optionalInteger(1);
            (void)optionalInteger(2);
        } else if (oid.startsWith(QStringLiteral("0.4.0.127.0.7.2.2.1.")) && parts.size() >= 2) {
            // Unlike an unknown entry, a key that fails its checks makes the whole parse fail.
            PublicKey key = PublicKey::fromTlv(parts[1]);
            out._chipAuthenticationKeys.append({optionalInteger(2), std::move(key)});
        } else if (oid == QLatin1String("2.23.136.1.1.5") && parts.size() >= 3) {
            out._activeAuthentication = decodeObjectIdentifier(parts[2].value());
        }
    }
    return out;
}

std::optional<DomainParameters> SecurityInfos::domainParametersOf(const PaceInfo& info) const
{
    // The chip's own parameters come first, even where their id also names a standardized set.
    const auto stored = _parameters.find(info.parameterId);
    if (stored != _parameters.end()) return stored->second;
    // An info without id may use the only stored set, even if that set has an id. With two or more
    // sets the choice would be ambiguous and none is returned.
    if (!info.parameterId && _parameters.size() == 1) return _parameters.begin()->second;
    if (info.parameterId) return standardizedDomainParameters(*info.parameterId);
    return std::nullopt;
}

std::optional<PaceInfo> SecurityInfos::preferredPace() const
{
    std::optional<PaceInfo> best;
    int bestScore = -1;
    for (const PaceInfo& info : _paceInfos) {
        // Whatever is returned therefore has a cipher and resolvable parameters, which also makes
        // the dereference of cipher() below valid.
        if (!info.isSupported() || !domainParametersOf(info)) continue;
        // The weights rank mapping over key type over cipher: chip authentication with AES scores
        // 14, generic elliptic AES 6, generic elliptic triple DES 4 and generic finite-field AES
        // 2. AES key length does not count.
        const int score = (info.mapping() == PaceMapping::chipAuthentication ? 8 : 0) + (info.isElliptic() ? 4 : 0)
                          + (*info.cipher() == SymmetricCipher::tripleDes ? 0 : 2);
        // Strictly greater, so the first of equal offers wins; the start at -1 lets a score of 0
        // be chosen.
        if (score > bestScore) {
            best = info;
            bestScore = score;
        }
    }
    return best;
}
