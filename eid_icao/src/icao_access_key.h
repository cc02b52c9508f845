#pragma once

// What opens a chip: the machine-readable-zone key (document number, birth and expiry
// dates) or the card access number. Neither prints its content.

#include "partial_date.h"

#include <QByteArray>
#include <QDate>
#include <QString>

class IcaoAccessKey
{
public:
    virtual ~IcaoAccessKey() = default;
    virtual QString toString() const = 0;
};

class IcaoMrzKey : public IcaoAccessKey
{
public:
    // Upper-cases the number and drops whitespace; EidArgumentError "documentNumber"
    // "Letters, digits and < only", showing "…", for anything else.
    IcaoMrzKey(const QString& documentNumber, PartialDate dateOfBirth, QDate dateOfExpiry);

    const QString& documentNumber() const { return _documentNumber; }
    const PartialDate& dateOfBirth() const { return _dateOfBirth; }
    const QDate& dateOfExpiry() const { return _dateOfExpiry; }

    // The MRZ information of ICAO key derivation: number, birth and expiry with check digits.
    QString information() const;
    // SHA-1 of the information: the PACE password of the key.
    QByteArray paceSecret() const;
    // The first 16 bytes of paceSecret: the key seed of basic access control.
    QByteArray bacSeed() const;
    QString toString() const override { return QStringLiteral("IcaoAccessKey.mrz(hidden)"); }

private:
    QString _documentNumber;
    PartialDate _dateOfBirth;
    QDate _dateOfExpiry;
};

class IcaoCanKey : public IcaoAccessKey
{
public:
    // Drops whitespace; EidArgumentError "can" "Digits only", showing "…", for anything else.
    explicit IcaoCanKey(const QString& can);
    const QString& can() const { return _can; }
    // PACE takes the ASCII bytes of the number as its password.
    QByteArray password() const { return _can.toLatin1(); }
    QString toString() const override { return QStringLiteral("IcaoAccessKey.can(hidden)"); }

private:
    QString _can;
};
