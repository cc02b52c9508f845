/*
 * Chooses the folder to load the application from by checking that the library file is really
 * there, and builds the program's icon from embedded pictures.
 */
#include "host_paths.h"

#include "services/platform/app_entry.h"

#include <QDir>
#include <QFileInfo>

namespace HostPaths {

namespace {

bool holdsAppLibrary(const QString& dir)
{
    // kAppLibraryName is the bare name; the prefix and suffix are added here because a file check,
    // unlike QLibrary, does not try them itself.
    const QString name = QString::fromLatin1(kAppLibraryName);
#if defined(Q_OS_WIN)
    const QString file = name + QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    const QString file = QStringLiteral("lib") + name + QStringLiteral(".dylib");
#else
    const QString file = QStringLiteral("lib") + name + QStringLiteral(".so");
#endif
    return QFileInfo::exists(QDir(dir).filePath(file));
}

} // namespace

QString installedProjectDir(const QString& programDir)
{
#ifdef BRENVALDA_INSTALLED_APP_DIR
    // An absolute path in the macro is kept, a relative one starts at programDir: /usr/bin with
    // ../lib/x becomes /usr/lib/x.
    return QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(BRENVALDA_INSTALLED_APP_DIR)));
#else
    Q_UNUSED(programDir);
    return {};
#endif
}

QString projectDir(const QString& programDir)
{
    const QString beside = QDir(programDir).filePath(QString::fromLatin1(kProjectDirName));
    if (holdsAppLibrary(beside)) return beside;
    const QString installed = installedProjectDir(programDir);
    if (!installed.isEmpty() && holdsAppLibrary(installed)) return installed;
    // Where a build keeps it: what a failure to load names.
    return beside;
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/host/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace HostPaths
