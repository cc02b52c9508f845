/*
 * Turns what is printed on a document into the secrets that open its chip. Constructors strip
 * spaces and validate the text; the MRZ key then builds one string from its fields, hashes it for
 * PACE and cuts that hash for the BAC seed.
 */
#include "icao_access_key.h"

#include "eid_errors.h"
#include "icao_mrz.h"

#include <QCryptographicHash>

namespace {

QString accessKeyWithoutSpaces(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace()) out.append(c);
    return out;
}

} // namespace

// Checks the cleaned text, so "ab 12" is accepted as "AB12". The error shows an ellipsis in place
// of the number, which is part of the secret.
IcaoMrzKey::IcaoMrzKey(const QString& documentNumber, PartialDate dateOfBirth, QDate dateOfExpiry)
    : _documentNumber(accessKeyWithoutSpaces(documentNumber).toUpper()), _dateOfBirth(dateOfBirth), _dateOfExpiry(dateOfExpiry)
{
    bool ok = !_documentNumber.isEmpty();
    for (const QChar c : _documentNumber)
        ok = ok && ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('<'));
    if (!ok) throw EidArgumentError(QStringLiteral("documentNumber"), QStringLiteral("Letters, digits and < only"), QStringLiteral("…"));
}

QString IcaoMrzKey::information() const
{
    QString number = _documentNumber;
    // Filler up to nine characters becomes part of the hashed text: AB12 turns into AB12<<<<<.
    // Longer numbers stay whole.
    if (number.size() < 9) number += QString(9 - number.size(), QLatin1Char('<'));
    const QString birth = mrzDate(_dateOfBirth);
    const QString expiry = mrzDate(PartialDate(_dateOfExpiry.year(), _dateOfExpiry.month(), _dateOfExpiry.day()));
    return number + QString::number(mrzCheckDigit(number)) + birth + QString::number(mrzCheckDigit(birth)) + expiry
        + QString::number(mrzCheckDigit(expiry));
}

QByteArray IcaoMrzKey::paceSecret() const
{
    return QCryptographicHash::hash(information().toLatin1(), QCryptographicHash::Sha1);
}

// First 16 of the 20 SHA-1 bytes.
QByteArray IcaoMrzKey::bacSeed() const { return paceSecret().left(16); }

// Kept as text, so leading zeros survive.
IcaoCanKey::IcaoCanKey(const QString& can) : _can(accessKeyWithoutSpaces(can))
{
    bool ok = !_can.isEmpty();
    for (const QChar c : _can) ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok) throw EidArgumentError(QStringLiteral("can"), QStringLiteral("Digits only"), QStringLiteral("…"));
}
