#pragma once

// Byte helpers of the chip protocols and parsers.

#include <QByteArray>
#include <QList>

namespace EidBytes {

QByteArray concat(const QList<QByteArray>& parts);
// Byte-wise exclusive or, as long as `a`; EidArgumentError when `b` is shorter.
QByteArray xorBytes(const QByteArray& a, const QByteArray& b);
// Constant time over equal lengths (MACs, tokens, nonces); false at once for other lengths.
bool sameBytes(const QByteArray& a, const QByteArray& b);
// From the system's cryptographically secure source.
QByteArray randomBytes(int n);

} // namespace EidBytes
