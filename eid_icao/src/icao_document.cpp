/*
 * Builds a document from the files read off a chip, and derives reduced or annotated copies and a
 * JSON form from it. fromFiles parses DG1 and the optional groups it knows into their own members
 * and also keeps the raw bytes, so the same data is held twice and a change to one side does not
 * reach the other. The with... methods change a copy and leave their object as it was. toJson
 * writes from the raw files and falls back to the parsed zone when DG1 is gone.
 */
#include "icao_document.h"

#include <boost/json.hpp>

namespace {

std::string documentBase64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }

} // namespace

std::optional<QByteArray> IcaoDocument::dataGroup(IcaoDataGroup group) const
{
    for (const auto& [g, bytes] : _dataGroups)
        if (g == group) return bytes;
    return std::nullopt;
}

IcaoDocument IcaoDocument::fromFiles(std::optional<IcaoAccessProtocol> accessProtocol, std::optional<QByteArray> cardSecurity,
                                     const Files& files, QByteArray sod)
{
    const auto get = [&](IcaoDataGroup group) -> std::optional<QByteArray> {
        for (const auto& [g, bytes] : files)
            if (g == group) return bytes;
        return std::nullopt;
    };
    const auto dg1 = get(IcaoDataGroup::dg1);
    // The zone is the one part a document cannot be built without: the private constructor takes
    // it.
    if (!dg1) throw FormatError(QStringLiteral("DG1 is missing"));
    IcaoDocument d(parseDg1(*dg1));
    // An optional group that does not read is a problem of the document, not a failure.
    const auto optional = [&](IcaoDataGroup group, const auto& parse) {
        const auto bytes = get(group);
        // An absent group is no problem and leaves its member at the default.
        if (!bytes) return;
        try {
            parse(*bytes);
        } catch (const FormatError& e) {
            d._problems.append({group, e.message()});
        }
    };
    // The member is assigned only once its parser has returned, so a group that throws leaves it
    // empty and the next group is still tried.
    optional(IcaoDataGroup::dg2, [&](const QByteArray& b) { d._faces = parseDg2(b); });
    optional(IcaoDataGroup::dg7, [&](const QByteArray& b) { d._signatures = parseDg7(b); });
    optional(IcaoDataGroup::dg11, [&](const QByteArray& b) { d._personalDetails = IcaoPersonalDetails::parse(b); });
    optional(IcaoDataGroup::dg12, [&](const QByteArray& b) { d._documentDetails = IcaoDocumentDetails::parse(b); });
    optional(IcaoDataGroup::dg16, [&](const QByteArray& b) { d._personsToNotify = parseDg16(b); });
    // Files that failed to parse are kept too, and so are groups with no parser here.
    d._dataGroups = files;
    d._sod = std::move(sod);
    d._cardSecurity = std::move(cardSecurity);
    d._accessProtocol = accessProtocol;
    return d;
}

std::optional<IcaoImage> IcaoDocument::face() const
{
    if (_faces.isEmpty()) return std::nullopt;
    return _faces.first().image;
}

IcaoDocument IcaoDocument::withoutPrivateData() const
{
    IcaoDocument d = *this;
    d._mrz = _mrz.withoutOptionalData();
    d._dataGroups.clear();
    // The raw files repeat what the parsed members lose in this method, so these two have to go as
    // well.
    for (const auto& entry : _dataGroups)
        if (entry.first != IcaoDataGroup::dg1 && entry.first != IcaoDataGroup::dg11) d._dataGroups.append(entry);
    if (_personalDetails) d._personalDetails = _personalDetails->withoutPersonalNumber();
    return d;
}

boost::json::object IcaoDocument::toJson() const
{
    boost::json::object out;
    out["sod"] = documentBase64(_sod);
    // DG1 carries the zone itself, so the text is written only in its absence, as after
    // withoutPrivateData.
    if (!dataGroup(IcaoDataGroup::dg1)) out["mrz"] = _mrz.text().toStdString();
    boost::json::object groups;
    for (const auto& [g, bytes] : _dataGroups) groups[std::to_string(number(g))] = documentBase64(bytes);
    out["dataGroups"] = std::move(groups);
    if (_cardSecurity) out["cardSecurity"] = documentBase64(*_cardSecurity);
    if (_accessProtocol) out["accessProtocol"] = key(*_accessProtocol).toStdString();
    // The signer's signature may hold, but its certificate's chain is not checked here.
    out["signaturesVerified"] = false;
    // Left out altogether when nothing was checked, which differs from "absent".
    if (_sodSignature) out["sodSignature"] = *_sodSignature == SodSignature::valid ? "valid" : *_sodSignature == SodSignature::absent ? "absent" : "broken";
    return out;
}

IcaoDocument IcaoDocument::withSodSignature(SodSignature signature) const
{
    IcaoDocument out = *this;
    out._sodSignature = signature;
    return out;
}
