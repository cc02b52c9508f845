#pragma once

// Where the host program finds what it needs: the application library beside it in a build
// ("data"), or in the program's own library folder once installed; the program's icon and the
// name its desktop entry is installed under.

#include <QIcon>
#include <QString>

namespace HostPaths {

inline constexpr const char* kDesktopId = "it.brenvalda.ops";

// The project directory for a program in programDir: "data" beside it when that holds the
// application library, else the installed library folder when that does, else "data".
QString projectDir(const QString& programDir);
// The installed library folder as seen from the program's folder; empty in builds that do not
// know where they are installed.
QString installedProjectDir(const QString& programDir);

// The program's icon in every size it ships.
QIcon programIcon();

} // namespace HostPaths
