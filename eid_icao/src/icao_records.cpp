#include "icao_records.h"

#include "icao_group_text.h"
#include "tlv.h"

namespace {

IcaoMrz recordsDg1(const QByteArray& bytes)
{
    const std::optional<Tlv> text = IcaoGroupText::outer(bytes, 0x61, "DG1").child(0x5F1F);
    if (!text) throw FormatError(QStringLiteral("DG1 holds no MRZ"), bytes);
    // Bytes outside ASCII become U+FFFD, which the zone's character check refuses.
    return IcaoMrz::parse(IcaoGroupText::ascii(text->value()));
}

QList<IcaoFace> recordsDg2(const QByteArray& bytes)
{
    QList<IcaoFace> faces;
    for (const Tlv& group : IcaoGroupText::outer(bytes, 0x75, "DG2").children()) {
        if (group.tag() != 0x7F61) continue;
        for (const Tlv& bit : group.children()) {
            if (bit.tag() != 0x7F60) continue;
            for (const Tlv& block : bit.children())
                if (block.tag() == 0x5F2E || block.tag() == 0x7F2E) faces.append(facesOfBlock(block.value()));
        }
    }
    return faces;
}

QList<IcaoImage> recordsDg7(const QByteArray& bytes)
{
    QList<IcaoImage> images;
    for (const Tlv& e : IcaoGroupText::outer(bytes, 0x67, "DG7").children())
        if (e.tag() == 0x5F43) images.append(IcaoImage::sniff(e.value()));
    return images;
}

} // namespace

// Every reader of a group runs inside parseUntrusted: whatever goes wrong on hostile bytes
// reaches the document as a FormatError, which it records as a problem of that group.
IcaoMrz parseDg1(const QByteArray& bytes)
{
    return parseUntrusted([&] { return recordsDg1(bytes); });
}

QList<IcaoFace> parseDg2(const QByteArray& bytes)
{
    return parseUntrusted([&] { return recordsDg2(bytes); });
}

QList<IcaoImage> parseDg7(const QByteArray& bytes)
{
    return parseUntrusted([&] { return recordsDg7(bytes); });
}
