/*
 * Gives tests a folder that is deleted with its owning pointer, and whole-file reads and writes in
 * it.
 */
#pragma once

// A fresh folder per test for database files, under the build tree when ctest runs.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

inline std::unique_ptr<QTemporaryDir> makeTestDir()
{
    const QString base = qEnvironmentVariable("BRENVALDA_TEST_TMP");
    // QTemporaryDir does not create missing parents of its template.
    if (!base.isEmpty()) QDir().mkpath(base);
    auto dir = base.isEmpty() ? std::make_unique<QTemporaryDir>()
                              : std::make_unique<QTemporaryDir>(QDir(base).filePath("store-XXXXXX"));
    return dir;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncating leaves no old tail behind shorter bytes.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}
