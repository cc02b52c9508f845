#pragma once

// What EF.CardAccess (and EF.CardSecurity) say about a chip: its PACE variants with their domain
// parameters, and the active-authentication algorithm.

#include "domain_parameters.h"
#include "public_key.h"
#include "symmetric_cipher.h"

#include "icao_chip_access.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

enum class PaceMapping { generic, integrated, chipAuthentication };
QString toString(PaceMapping mapping);

struct PaceInfo
{
    QString protocol;
    qint64 version = 0;
    std::optional<qint64> parameterId;

    std::optional<PaceMapping> mapping() const;
    bool isElliptic() const;
    std::optional<SymmetricCipher> cipher() const;
    // Version 2, a known cipher and mapping, not integrated; the chip-authentication mapping only with AES.
    bool isSupported() const;
};

class SecurityInfos
{
public:
    // FormatError for anything that does not parse.
    static SecurityInfos parse(const QByteArray& bytes);

    const QList<PaceInfo>& paceInfos() const { return _paceInfos; }
    const std::optional<QString>& activeAuthenticationAlgorithm() const { return _activeAuthentication; }
    // The chip's static chip-authentication keys (EF.CardSecurity), with their key ids, in file order.
    const QList<std::pair<std::optional<qint64>, PublicKey>>& chipAuthenticationPublicKeys() const { return _chipAuthenticationKeys; }

    std::optional<PaceInfo> preferredPace() const;
    std::optional<DomainParameters> domainParametersOf(const PaceInfo& info) const;

private:
    static SecurityInfos parseUnchecked(const QByteArray& bytes);

    QList<PaceInfo> _paceInfos;
    // Keyed by parameter id; the entry without id under none.
    std::map<std::optional<qint64>, DomainParameters> _parameters;
    std::optional<QString> _activeAuthentication;
    QList<std::pair<std::optional<qint64>, PublicKey>> _chipAuthenticationKeys;
};

// The offer the reader hands back to PACE: the chosen info and its parameters.
class IcaoPaceChoice : public IcaoPaceOffer
{
public:
    IcaoPaceChoice(PaceInfo info, DomainParameters parameters) : info(std::move(info)), parameters(std::move(parameters)) {}
    PaceInfo info;
    DomainParameters parameters;
};
