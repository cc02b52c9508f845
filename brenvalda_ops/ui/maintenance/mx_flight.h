#pragma once

// Maintenance flights: the report card the crew fills in on the duty, the list for the
// maintenance staff and the read-only page of one flight, with their photos and videos.

#include "maintenance/maintenance_flight.h"

#include <QFont>
#include <QWidget>

#include <QUrl>

#include <functional>
#include <optional>

class Repo;
class MxScreen;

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
    // Opens a file with the system's default application; replaced in tests.
    static std::function<bool(const QUrl&)>& opener();
};

class MaintenanceFlightCard : public QWidget {
    Q_OBJECT
public:
    MaintenanceFlightCard(Repo& repo, const QString& dutyId, QWidget* parent = nullptr);
};

class MxFlightsScreen : public QWidget {
    Q_OBJECT
public:
    explicit MxFlightsScreen(Repo& repo, QWidget* parent = nullptr);
    MxScreen* screen() const { return screen_; }

private:
    MxScreen* screen_;
};

class MxFlightDetail : public QWidget {
    Q_OBJECT
public:
    MxFlightDetail(Repo& repo, const QString& dutyId, QWidget* parent = nullptr);
};
