#pragma once

// What the data groups of a chip hold, as far as the document and the identity-chip service
// read them, and the readers of the files: DG1 (zone), DG2 (faces), DG7 (signatures),
// DG11 (personal details) and the list of groups in EF.SOD (lds_security_object.h).

#include "icao_mrz.h"
#include "icao_types.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

enum class IcaoImageFormat { jpeg, jpeg2000, png, other };
// "IcaoImageFormat.jpeg" and so on.
QString toString(IcaoImageFormat format);
// The format by its leading bytes.
IcaoImageFormat imageFormatOf(const QByteArray& bytes);

class IcaoImage
{
public:
    // sniffImage with nothing declared.
    static IcaoImage sniff(const QByteArray& bytes);

    const QByteArray& bytes() const { return _bytes; }
    // What a viewer can show: JPEG and PNG as they are, JPEG 2000 as PNG; none for other formats
    // and for JPEG 2000 that does not decode.
    const std::optional<QByteArray>& displayBytes() const { return _displayBytes; }
    IcaoImageFormat format() const { return _format; }
    std::optional<int> width() const { return _width; }
    std::optional<int> height() const { return _height; }
    // "IcaoImage(jpeg, 640x480, 1000 bytes)", "?" for an unknown side.
    QString toString() const;

private:
    friend IcaoImage sniffImage(const QByteArray&, IcaoImageFormat, std::optional<int>, std::optional<int>);

    QByteArray _bytes;
    std::optional<QByteArray> _displayBytes;
    IcaoImageFormat _format = IcaoImageFormat::other;
    std::optional<int> _width, _height;
};

// An image with what its record declares; the image's own header wins over the declarations.
IcaoImage sniffImage(const QByteArray& bytes, IcaoImageFormat declared = IcaoImageFormat::other, std::optional<int> width = {},
                     std::optional<int> height = {});

struct IcaoFace
{
    IcaoImage image;
};

class Tlv;
// The faces of one biometric data block (the value of 5F2E or 7F2E): an ISO/IEC 19794-5 record
// or the elements of an ISO/IEC 39794-5 face image data block. FormatError for a malformed one.
QList<IcaoFace> facesOfBlock(const QByteArray& value);
// The images of the top-level elements of an ISO/IEC 39794-5 block.
QList<IcaoImage> faces39794(const QList<Tlv>& elements);

// DG11: what the issuer records of the holder besides the zone.
struct IcaoPersonalDetails
{
    // The full name split at "<<".
    std::optional<QString> primaryIdentifier;
    std::optional<QString> secondaryIdentifier;
    QStringList otherNames;
    std::optional<PartialDate> fullDateOfBirth;
    // The "<"-separated parts.
    std::optional<QStringList> placeOfBirth;
    std::optional<QStringList> address;
    std::optional<QString> telephone;
    std::optional<QString> profession;
    std::optional<QString> title;
    std::optional<QString> personalSummary;
    std::optional<IcaoImage> proofOfCitizenship;
    QStringList otherTravelDocuments;
    std::optional<QString> custodyInformation;
    std::optional<QString> personalNumber;

    // FormatError "Not DG11" or a malformed element.
    static IcaoPersonalDetails parse(const QByteArray& bytes);
    IcaoPersonalDetails withoutPersonalNumber() const;
};

// DG12: what the issuer records of the document.
struct IcaoDocumentDetails
{
    std::optional<QString> issuingAuthority;
    std::optional<PartialDate> dateOfIssue;
    QStringList otherPersons;
    std::optional<QString> endorsements;
    std::optional<QString> taxOrExitRequirements;
    std::optional<IcaoImage> frontImage;
    std::optional<IcaoImage> rearImage;
    std::optional<QDateTime> personalizationTime; // UTC
    std::optional<QString> personalizationSystemSerial;

    // FormatError "Not DG12" or a malformed element.
    static IcaoDocumentDetails parse(const QByteArray& bytes);
};

// One person to notify of DG16.
struct IcaoPersonToNotify
{
    std::optional<PartialDate> recordedOn;
    std::optional<QString> name;
    std::optional<QString> telephone;
    std::optional<QStringList> address;
};

// FormatError "Not DG16" or a malformed element.
QList<IcaoPersonToNotify> parseDg16(const QByteArray& bytes);
// A date element of the data groups: 4 bytes of packed BCD or 8 characters YYYYMMDD; unknown
// parts make a partial date, an unknown year none.
std::optional<PartialDate> icaoDateOf(const QByteArray& value);

// The zone of DG1 (tag 61, the text in 5F1F).
IcaoMrz parseDg1(const QByteArray& bytes);
// The faces of DG2 (tag 75, biometric templates 7F61/7F60, image data 5F2E or 7F2E).
QList<IcaoFace> parseDg2(const QByteArray& bytes);
// The displayed signatures of DG7 (tag 67, images 5F43).
QList<IcaoImage> parseDg7(const QByteArray& bytes);
// The data groups whose hashes EF.SOD lists, in ascending order (the signature is not checked).
QList<IcaoDataGroup> sodDataGroups(const QByteArray& sod);
