#pragma once

// The little BER-TLV the chip reader and its record readers need: the size of the element a
// file starts with, a bounds-checked walk over the elements of a buffer, and a DER writer.

#include <QByteArray>
#include <QList>

#include <optional>

// Tag, value and where the element lies in the buffer it was read from.
struct IcaoTlvItem
{
    int tag = 0;
    QByteArray value;
    bool constructed = false;
};

namespace IcaoTlvLite {

// The total size of the element that begins the buffer, or none when it is too short to
// tell; FormatError "Unsupported length in a file header" for indefinite or over-long lengths.
std::optional<qsizetype> encodedSize(const QByteArray& header);

// The elements one after the other; FormatError for any element that runs past the buffer.
QList<IcaoTlvItem> items(const QByteArray& bytes);
// The first element with the tag among `items(bytes)`, if any.
std::optional<IcaoTlvItem> find(const QByteArray& bytes, int tag);
// The one element the buffer must hold, with the tag; FormatError otherwise.
IcaoTlvItem expectOne(const QByteArray& bytes, int tag, const char* what);

// DER: the tag's bytes, the shortest length form and the value.
QByteArray tlv(int tag, const QByteArray& value);

} // namespace IcaoTlvLite
