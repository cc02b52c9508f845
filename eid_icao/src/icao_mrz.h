#pragma once

// The machine-readable zone as far as reading a chip needs it: the fields of TD1 identity
// cards, TD2 and TD3 passports, the check-digit rule and the six-character date field.

#include "partial_date.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// ICAO check digit: weights 7, 3, 1; digits their value, A-Z 10-35, anything else 0.
int mrzCheckDigit(const QString& text);
// YYMMDD with "<<" for an unknown month or day.
QString mrzDate(const PartialDate& date);

// The three layouts: TD1 identity cards, TD2 and TD3 passports.
enum class IcaoMrzFormat { td1, td2, td3 };
int mrzLineCount(IcaoMrzFormat format);
int mrzLineLength(IcaoMrzFormat format);
// "IcaoMrzFormat.td1" and so on.
QString toString(IcaoMrzFormat format);

// What the document code names.
enum class IcaoDocumentType { passport, identityCard, visa, other };
// "IcaoDocumentType.identityCard" and so on.
QString toString(IcaoDocumentType type);

// The fields a check digit protects.
enum class IcaoMrzField { documentNumber, birthDate, expiryDate, personalNumber, composite };
// "IcaoMrzField.documentNumber" and so on.
QString toString(IcaoMrzField field);

class IcaoMrz
{
public:
    using Format = IcaoMrzFormat;

    // FormatError "No MRZ has N characters" or "An MRZ holds only A-Z, 0-9 and <".
    static IcaoMrz parse(const QString& text);

    const QString& text() const { return _text; }
    Format format() const { return _format; }
    const QString& documentCode() const { return _documentCode; }
    // By the code's first letter: P passport; I, A or C identity card; V visa.
    IcaoDocumentType documentType() const;
    const QString& issuingState() const { return _issuingState; }
    const QString& documentNumber() const { return _documentNumber; }
    const QString& primaryIdentifier() const { return _primaryIdentifier; }
    const QString& secondaryIdentifier() const { return _secondaryIdentifier; }
    const QString& nationality() const { return _nationality; }
    const std::optional<PartialDate>& birthDate() const { return _birthDate; }
    Sex sex() const { return _sex; }
    const std::optional<QDate>& expiryDate() const { return _expiryDate; }
    const QString& optionalData() const { return _optionalData; }
    // The fields whose check digit did not match, in the order checked; a wrong digit never
    // fails the parse.
    const QList<IcaoMrzField>& failedChecks() const { return _failedChecks; }

    // The zone with its optional data (personal numbers) turned into fillers.
    IcaoMrz withoutOptionalData() const;

private:
    QString _text;
    Format _format = Format::td3;
    QString _documentCode, _issuingState, _documentNumber, _primaryIdentifier, _secondaryIdentifier, _nationality;
    std::optional<PartialDate> _birthDate;
    Sex _sex = Sex::unspecified;
    std::optional<QDate> _expiryDate;
    QString _optionalData;
    QList<IcaoMrzField> _failedChecks;
};
