#pragma once

// The content of EF.SOD: which data groups the chip holds and the hash of each, with which the
// reader checks every group it reads.

#include "icao_types.h"
#include "symmetric_cipher.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class LdsSecurityObject
{
public:
    // The encapsulated content of EF.SOD's signed data. FormatError "Malformed SOD",
    // "Unsupported SOD hash <id>", "INTEGER too large" or a malformed element.
    static LdsSecurityObject parse(const QByteArray& content);
    // EF.SOD as the chip stores it: the signed data, inside the application tag 77 or bare.
    static LdsSecurityObject fromSod(const QByteArray& sod);

    HashAlgorithm hashAlgorithm() const { return _hashAlgorithm; }
    // Data-group number and hash, in the order read; a number listed twice keeps its later hash.
    const QList<std::pair<qint64, QByteArray>>& dataGroupHashes() const { return _dataGroupHashes; }
    const std::optional<QString>& ldsVersion() const { return _ldsVersion; }
    // The groups 1 to 16 listed, in ascending order.
    QList<IcaoDataGroup> dataGroups() const;

    // FormatError "DG<n> does not match its hash in EF.SOD" or "EF.SOD lists no hash of DG<n>".
    void check(IcaoDataGroup group, const QByteArray& bytes) const;

private:
    static LdsSecurityObject parseUnchecked(const QByteArray& content);

    HashAlgorithm _hashAlgorithm = HashAlgorithm::sha256;
    QList<std::pair<qint64, QByteArray>> _dataGroupHashes;
    std::optional<QString> _ldsVersion;
};
