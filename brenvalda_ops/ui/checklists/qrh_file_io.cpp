/*
 * Stores and reads the documents as files, with the id check in front of both. Writing goes
 * through a temporary file that replaces the kept one only once it is complete.
 */
#include "ui/checklists/qrh_file_io.h"

#include "services/repo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
// Both calls take a file descriptor and return 0 on success, so one test serves either platform.
#define qrhFileSync _commit
#else
#include <unistd.h>
#define qrhFileSync ::fsync
#endif

QString qrhDirectory(const Repo& repo)
{
    return QFileInfo(repo.path()).absoluteDir().filePath(QStringLiteral("qrh"));
}

// Points and slashes are refused, so an id can't lead out of the folder.
bool isQrhDocumentId(const QString& id)
{
    if (id.isEmpty() || id.size() > 128) return false;
    for (const QChar c : id)
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'-')) return false;
    return true;
}

QString qrhFilePath(const QString& directory, const QString& id) { return QDir(directory).filePath(id + QStringLiteral(".pdf")); }

std::optional<QByteArray> readQrhFile(const QString& directory, const QString& id)
{
    if (!isQrhDocumentId(id)) return std::nullopt;
    QFile file(qrhFilePath(directory, id));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    // A read that broke off gives none, not the part that was read.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

bool writeQrhFile(const QString& directory, const QString& id, const QByteArray& bytes)
{
    if (!isQrhDocumentId(id) || !QDir().mkpath(directory)) return false;
    const QString target = qrhFilePath(directory, id);
    const QString temporary = target + QStringLiteral(".tmp");
    {
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        // The bytes must reach the disk before the rename, or a crash could leave the kept name on
        // a partial file.
        if (file.write(bytes) != bytes.size() || !file.flush() || qrhFileSync(file.handle()) != 0) {
            file.close();
            QFile::remove(temporary);
            return false;
        }
    }
    std::error_code error;
    // Replaces an existing target, which QFile::rename refuses to do. The block above has closed
    // the file by now.
    std::filesystem::rename(temporary.toStdString(), target.toStdString(), error);
    if (error) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}
