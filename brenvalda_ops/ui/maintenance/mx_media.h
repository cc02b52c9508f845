#pragma once

#include "maintenance/maintenance_flight.h"

#include <QFont>
#include <QWidget>

#include <QUrl>

#include <functional>
#include <optional>

class Repo;

// The photos and videos of a report; editable blocks report every change as the whole list.
class MxMedia : public QWidget {
    Q_OBJECT
public:
    using Change = std::function<void(const QList<MaintenanceFlightFile>&)>;
    MxMedia(Repo& repo, const QList<MaintenanceFlightFile>& files, bool editable, Change onChanged, QWidget* parent = nullptr);
    // The stored name of a picked video, and whether the bytes may be taken (at most 20 MiB).
    static QString videoName(const QString& path, const QString& today);
    static bool videoFits(qint64 bytes) { return bytes <= 20971520; }
    static QString videoContentType(const QString& name);
    // The temporary file of a video: the blob id's first 12 characters, "-" and the name, with
    // everything but letters, digits, ".", "_" and "-" replaced; none when the result does not
    // end in a video extension, so that nothing else is handed to the system.
    static std::optional<QString> videoTempName(const QString& blobId, const QString& name);
    // A video tile's name in the font, broken anywhere to the width, on two lines at most: the
    // second cut with an ellipsis when the name goes on.
    static QStringList nameLines(const QFont& font, const QString& name, int width);
};
