/*
 * Turns the content of EF.SOD into a hash algorithm, a list of numbered hashes and an optional
 * version text, then compares data-group bytes with that list. Both entry points run
 * parseUnchecked inside parseUntrusted, and fromSod unwraps the signed data first. The remaining
 * methods only read the parsed fields.
 */
#include "lds_security_object.h"

#include "eid_bytes.h"
#include "icao_records.h"
#include "signed_data.h"
#include "tlv.h"

#include <algorithm>

LdsSecurityObject LdsSecurityObject::parse(const QByteArray& content)
{
    return parseUntrusted([&] { return parseUnchecked(content); });
}

LdsSecurityObject LdsSecurityObject::parseUnchecked(const QByteArray& content)
{
    // Three fields are required although the first is not read: the second names the hash
    // algorithm and the third lists the hashes.
    const QList<Tlv> fields = Tlv::parse(content).children();
    if (fields.size() < 3) throw FormatError(QStringLiteral("Malformed SOD"), content);

    LdsSecurityObject s;
    const QList<Tlv> algorithm = fields[1].children();
    if (algorithm.isEmpty()) throw EidRangeError(QStringLiteral("hashAlgorithm"), 0);
    const QString oid = algorithm[0].objectIdentifier();
    const std::optional<HashAlgorithm> hash = HashAlgorithm::fromObjectIdentifier(oid);
    if (!hash) throw FormatError(QStringLiteral("Unsupported SOD hash ") + oid);
    s._hashAlgorithm = *hash;

    for (const Tlv& entry : fields[2].children()) {
        const QList<Tlv> pair = entry.children();
        if (pair.size() < 2) throw EidRangeError(QStringLiteral("dataGroupHash"), pair.size());
        const qint64 n = pair[0].integer64();
        const QByteArray value = pair[1].value();
        // A repeated number overwrites in place, so numbers stay unique: 1→A, 2→B, 1→C ends as
        // 1→C, 2→B. That is why check can stop at its first match.
        const auto same = std::find_if(s._dataGroupHashes.begin(), s._dataGroupHashes.end(), [n](const auto& e) { return e.first == n; });
        if (same != s._dataGroupHashes.end())
            same->second = value;
        else
            s._dataGroupHashes.append({n, value});
    }

    if (fields.size() > 3 && fields[3].tag() == 0x30) {
        const QList<Tlv> info = fields[3].children();
        if (!info.isEmpty()) s._ldsVersion = info[0].text();
    }
    return s;
}

LdsSecurityObject LdsSecurityObject::fromSod(const QByteArray& sod)
{
    return parseUntrusted([&] {
        const Tlv outer = Tlv::parse(sod);
        return parseUnchecked(SignedData::parse(outer.tag() == 0x77 ? outer.value() : sod).content());
    });
}

QList<IcaoDataGroup> LdsSecurityObject::dataGroups() const
{
    QList<IcaoDataGroup> groups;
    // The range test must precede the cast to int and the dereference. A listed 0 or 17 is left
    // out here but stays in dataGroupHashes.
    for (const auto& entry : _dataGroupHashes)
        if (entry.first >= 1 && entry.first <= 16) groups.append(*dataGroupOf(int(entry.first)));
    std::sort(groups.begin(), groups.end());
    return groups;
}

void LdsSecurityObject::check(IcaoDataGroup group, const QByteArray& bytes) const
{
    const int n = number(group);
    for (const auto& [listed, expected] : _dataGroupHashes)
        if (listed == n) {
            if (!EidBytes::sameBytes(_hashAlgorithm.digest(bytes), expected))
                throw FormatError(QStringLiteral("DG%1 does not match its hash in EF.SOD").arg(n));
            return;
        }
    throw FormatError(QStringLiteral("EF.SOD lists no hash of DG%1").arg(n));
}

QList<IcaoDataGroup> sodDataGroups(const QByteArray& sod) { return LdsSecurityObject::fromSod(sod).dataGroups(); }
