#pragma once

// Bodies in gzip that the program inflates itself: a large answer it asked for in gzip, so
// that the inflating runs where the answer is read (off the interface thread), and the gzip
// tiles of the offline maps.

#include <QByteArray>
#include <QString>

#include <optional>

namespace GzipBody {

// Whether the bytes start as a gzip member does.
bool isGzip(const QByteArray& bytes);

// The bytes of one whole gzip member, inflated; nullopt, with the reason in error, for bytes
// that are no whole member or that inflate to more than maxBytes.
std::optional<QByteArray> inflate(const QByteArray& bytes, qsizetype maxBytes, QString* error = nullptr);

} // namespace GzipBody
