#pragma once

// What a chip read produces: the raw files with their parsed contents, the protocol used and
// the problems met in optional data groups.

#include "icao_records.h"
#include "passive_authentication.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>

namespace boost::json {
class object;
}

class IcaoDocument
{
public:
    using Files = QList<std::pair<IcaoDataGroup, QByteArray>>; // in the order read

    // FormatError "DG1 is missing" or the zone's own; a bad optional group becomes a problem.
    static IcaoDocument fromFiles(std::optional<IcaoAccessProtocol> accessProtocol, std::optional<QByteArray> cardSecurity,
                                  const Files& files, QByteArray sod);

    const IcaoMrz& mrz() const { return _mrz; }
    const QList<IcaoFace>& faces() const { return _faces; }
    const QList<IcaoImage>& signatures() const { return _signatures; }
    const std::optional<IcaoPersonalDetails>& personalDetails() const { return _personalDetails; }
    // DG12, when read.
    const std::optional<IcaoDocumentDetails>& documentDetails() const { return _documentDetails; }
    // DG16; empty when not read.
    const QList<IcaoPersonToNotify>& personsToNotify() const { return _personsToNotify; }
    const QByteArray& sod() const { return _sod; }
    const Files& dataGroups() const { return _dataGroups; }
    std::optional<QByteArray> dataGroup(IcaoDataGroup group) const;
    const std::optional<QByteArray>& cardSecurity() const { return _cardSecurity; }
    std::optional<IcaoAccessProtocol> accessProtocol() const { return _accessProtocol; }
    // The message of each optional group's FormatError.
    const QList<std::pair<IcaoDataGroup, QString>>& problems() const { return _problems; }

    // Whether the document signer's signature over EF.SOD held; none when it was not checked.
    std::optional<SodSignature> sodSignature() const { return _sodSignature; }
    IcaoDocument withSodSignature(SodSignature signature) const;

    // The image of the first face, if any.
    std::optional<IcaoImage> face() const;
    // Without DG1 and DG11, the zone's optional data and the personal number.
    IcaoDocument withoutPrivateData() const;
    boost::json::object toJson() const;

private:
    explicit IcaoDocument(IcaoMrz mrz) : _mrz(std::move(mrz)) {}

    IcaoMrz _mrz;
    QList<IcaoFace> _faces;
    QList<IcaoImage> _signatures;
    std::optional<IcaoPersonalDetails> _personalDetails;
    std::optional<IcaoDocumentDetails> _documentDetails;
    QList<IcaoPersonToNotify> _personsToNotify;
    QByteArray _sod;
    Files _dataGroups;
    std::optional<QByteArray> _cardSecurity;
    std::optional<IcaoAccessProtocol> _accessProtocol;
    std::optional<SodSignature> _sodSignature;
    QList<std::pair<IcaoDataGroup, QString>> _problems;
};
