#pragma once

// What the data groups of a chip hold, as far as the document and the identity-chip service
// read them, and the readers of the files: DG1 (zone), DG2 (faces), DG7 (signatures),
// DG11 (personal details) and the list of groups in EF.SOD.

#include "icao_mrz.h"
#include "icao_types.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

enum class IcaoImageFormat { jpeg, jpeg2000, png, other };

class IcaoImage
{
public:
    // Recognises the format by the leading bytes.
    static IcaoImage sniff(const QByteArray& bytes);

    const QByteArray& bytes() const { return _bytes; }
    // What a viewer can show: JPEG and PNG as they are; none for other formats.
    const std::optional<QByteArray>& displayBytes() const { return _displayBytes; }
    IcaoImageFormat format() const { return _format; }

private:
    QByteArray _bytes;
    std::optional<QByteArray> _displayBytes;
    IcaoImageFormat _format = IcaoImageFormat::other;
};

struct IcaoFace
{
    IcaoImage image;
};

struct IcaoPersonalDetails
{
    std::optional<QString> primaryIdentifier;
    std::optional<QString> secondaryIdentifier;
    std::optional<PartialDate> fullDateOfBirth;
    std::optional<QStringList> placeOfBirth;
    std::optional<QString> personalNumber;

    // FormatError for a DG11 that does not read.
    static IcaoPersonalDetails parse(const QByteArray& bytes);
    IcaoPersonalDetails withoutPersonalNumber() const;
};

// The zone of DG1 (tag 61, the text in 5F1F).
IcaoMrz parseDg1(const QByteArray& bytes);
// The faces of DG2 (tag 75, biometric templates 7F61/7F60, image data 5F2E or 7F2E).
QList<IcaoFace> parseDg2(const QByteArray& bytes);
// The displayed signatures of DG7 (tag 67, images 5F43).
QList<IcaoImage> parseDg7(const QByteArray& bytes);
// The data groups whose hashes EF.SOD lists, in ascending order (the signature is not checked).
QList<IcaoDataGroup> sodDataGroups(const QByteArray& sod);

// The digest algorithm of EF.SOD (its object identifier's content bytes) and the hash of each
// listed data group, in the order listed.
struct IcaoSodHashes
{
    QByteArray algorithm;
    QList<std::pair<int, QByteArray>> hashes;

    // FormatError when the group's bytes do not hash to the listed value, or the algorithm is
    // not one of SHA-1, SHA-224, SHA-256, SHA-384, SHA-512.
    void check(IcaoDataGroup group, const QByteArray& bytes) const;
};
IcaoSodHashes sodHashes(const QByteArray& sod);
