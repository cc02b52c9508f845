/*
 * Finds the application's entry function in a library from the project directory and calls it,
 * keeping the reason for a failure in error_.
 */
#include "app_library.h"

#include <QDir>

AppLibrary::AppLibrary(QString projectDir)
    : projectDir_(std::move(projectDir))
{
    library_.setFileName(QDir(projectDir_).filePath(QString::fromLatin1(kAppLibraryName)));
}

bool AppLibrary::load()
{
    // Once entry_ is set, further calls return at once; after a failure the whole attempt is made
    // again.
    if (entry_) return true;
    if (!library_.load()) {
        error_ = library_.errorString();
        return false;
    }
    entry_ = reinterpret_cast<BrenvaldaAppEntry>(library_.resolve(kAppEntrySymbol));
    if (!entry_) {
        error_ = QStringLiteral("The application library has no entry %1").arg(QString::fromLatin1(kAppEntrySymbol));
        return false;
    }
    return true;
}

bool AppLibrary::start(HostContext& context, const std::vector<std::string>& arguments)
{
    if (!load()) return false;
    // dir and arguments have to outlive the entry call, because context.projectDir and argv only
    // point into them. projectDir is cleared afterwards for that reason.
    const QByteArray dir = projectDir_.toUtf8();
    context.projectDir = dir.constData();
    std::vector<const char*> argv;
    argv.reserve(arguments.size());
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    const int rc = entry_(&context, static_cast<int>(argv.size()), argv.empty() ? nullptr : argv.data());
    context.projectDir = nullptr;
    alreadyRunning_ = rc == kAppAlreadyRunning;
    if (rc != 0) {
        error_ = QStringLiteral("The application did not start (code %1)").arg(rc);
        return false;
    }
    return true;
}
