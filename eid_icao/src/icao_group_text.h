#pragma once

// What the readers of the data groups share: the group's outer element and the cleaning of
// texts, names, "<"-separated lists and digit fields.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class Tlv;

namespace IcaoGroupText {

// The element at the start of the file, which must carry the group's tag; FormatError
// "Not <name>" otherwise. Bytes after it are ignored.
Tlv outer(const QByteArray& bytes, int tag, const char* name);
// The element's value as text, trimmed; none when empty.
std::optional<QString> text(const Tlv& element);
// Names: the non-blank pieces between "<" joined with single spaces.
QString spaced(const QString& text);
// Places, addresses, document numbers: the trimmed non-empty pieces between "<"; none when
// nothing is left.
std::optional<QStringList> parts(const std::optional<QString>& text);
// ASCII, every byte above 0x7F becoming U+FFFD.
QString ascii(const QByteArray& value);
// The packed BCD digits of a value of `bcdSize` bytes, any other value as ASCII.
QString digits(const QByteArray& value, qsizetype bcdSize);

} // namespace IcaoGroupText
