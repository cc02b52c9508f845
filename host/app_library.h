#pragma once

// Loads the application library from the project directory and calls its entry, the way the
// host program starts the application.

#include "services/platform/app_entry.h"

#include <QLibrary>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class AppLibrary {
public:
    // Looks for the library named kAppLibraryName inside projectDir.
    explicit AppLibrary(QString projectDir);
    // The library stays loaded for the life of the process: widgets it made may outlive us.
    ~AppLibrary() = default;

    bool load();
    // Calls the entry with UTF-8 arguments (no program name); false when it refused to start.
    bool start(HostContext& context, const std::vector<std::string>& arguments);

    QString projectDir() const { return projectDir_; }
    QString errorText() const { return error_; }
    // The entry refused because the program already runs on this store (it said so itself).
    bool alreadyRunning() const { return alreadyRunning_; }

private:
    QString projectDir_;
    QLibrary library_;
    BrenvaldaAppEntry entry_ = nullptr;
    QString error_;
    bool alreadyRunning_ = false;
};
