#pragma once

// The chip side of basic access control, PACE (generic mapping) and secure messaging, in front of
// a SimulatedChip that holds the files: what a real document's chip does, for end-to-end tests.

#include "simulated_chip.h"

#include "domain_parameters.h"
#include "symmetric_cipher.h"

#include "partial_date.h"

#include <QString>

#include <optional>

namespace SimulatedChipFiles {

// EF.CardSecurity: signed data (unsigned here) whose security information lists the chip's
// static chip-authentication public key on the curve.
QByteArray cardSecurity(const EcCurve& curve, const EcPoint& publicKey);

} // namespace SimulatedChipFiles

class SimulatedSecureChip : public CardTransport
{
public:
    SimulatedSecureChip(SimulatedChip files, QString documentNumber, PartialDate birth, QDate expiry, QString can);

    SimulatedChip files;
    // Flips a bit of the MAC of the next protected answer.
    bool corruptNextAnswerMac = false;
    // The static chip-authentication private key that PACE with the chip-authentication mapping
    // proves; EF.CardSecurity lists its public key.
    std::optional<BigInt> chipAuthenticationKey;
    // Answers every protected command; a plain command inside the session ends it.
    bool sessionOpen() const { return _session.has_value(); }
    std::vector<QByteArray> sent;

    QCoro::Task<QByteArray> transmit(QByteArray command) override;
    QByteArray answer(const QByteArray& command);

private:
    struct Session
    {
        SymmetricCipher cipher;
        QByteArray encKey, macKey, ssc;
    };
    struct PaceState
    {
        QString protocol;
        int passwordReference = 0;
        std::optional<qint64> parameterId;
        int step = 0;
        QByteArray nonce;
        std::optional<Agreement> mapped;
        BigInt mappingPrivate, ephemeralPrivate;
        QByteArray ephemeralPublic, terminalPublic, encKey, macKey;
    };

    QByteArray protectedAnswer(const QByteArray& command);
    QByteArray externalAuthenticate(const QByteArray& data);
    QByteArray generalAuthenticate(const QByteArray& command);

    QString _documentNumber, _can;
    PartialDate _birth;
    QDate _expiry;
    QByteArray _rndIc;
    std::optional<Session> _session;
    std::optional<PaceState> _pace;
};
