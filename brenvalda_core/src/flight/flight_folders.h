#pragma once

// The server folder of a recorded flight ("folder", written by the server) and the files in
// it. A folder path comes from a synchronised record, so it is checked before it goes into an
// address: pieces of letters, digits, ".", "_" and "-", none empty, "." or "..".

#include <QString>
#include <QStringList>

namespace FlightFolders {

bool isFolder(const QString& path);
// "track.gpx", "track.csv", "flight.json".
const QStringList& files();

} // namespace FlightFolders
