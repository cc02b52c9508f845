#pragma once

// The QRH files kept on the device: "qrh/<document id>.pdf" beside the local database, the
// raw PDF bytes as the server sent them. A file is written to "<id>.pdf.tmp", flushed and
// renamed over the kept name, so that name only ever holds a whole document.

#include <QByteArray>
#include <QString>

#include <optional>

class Repo;

// The "qrh" folder beside the store's database file.
QString qrhDirectory(const Repo& repo);
// Document ids come with synced records: only 1 to 128 letters, digits, "_" and "-" may name a
// file or a server path, anything else is never on this device.
bool isQrhDocumentId(const QString& id);
QString qrhFilePath(const QString& directory, const QString& id);

// The kept bytes; none when there is no such file, it cannot be read or the id is unusable.
std::optional<QByteArray> readQrhFile(const QString& directory, const QString& id);
// True only when the whole file now stands under the kept name.
bool writeQrhFile(const QString& directory, const QString& id, const QByteArray& bytes);
