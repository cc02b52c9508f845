/*
 * Checks a flight's folder path piece by piece and names the files a folder holds.
 */
#include "flight/flight_folders.h"

namespace FlightFolders {

bool isFolder(const QString& path)
{
    if (path.isEmpty() || path.size() > 200) return false;
    for (const QString& piece : path.split(u'/')) {
        // The split keeps empty pieces, so a leading, trailing or double slash is refused here, as
        // in "a//b".
        if (piece.isEmpty() || piece == u"." || piece == u"..") return false;
        for (const QChar c : piece)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'_' && c != u'-') return false;
    }
    return true;
}

const QStringList& files()
{
    static const QStringList names{QStringLiteral("track.gpx"), QStringLiteral("track.csv"), QStringLiteral("flight.json")};
    return names;
}

} // namespace FlightFolders
