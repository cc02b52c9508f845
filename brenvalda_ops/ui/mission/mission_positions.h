#pragma once

// The ways the mission editor obtains a position: the device's position, a point on the big
// map, a registered place, typed coordinates in any notation, and a search over bases, places
// and coordinates; and the compact card that shows one.

#include "comms/coc_mission.h"
#include "model/landing_site.h"
#include "model/geo_point.h"
#include "ui/widgets/picked_place.h"

#include <QCoroTask>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class RecordLookup;
class Repo;

namespace MissionPositions {

// Landing sites with a position, not deleted, by name ignoring case.
QList<LandingSite> landingSites(const RecordLookup& lookup);
// "gps", "map" (the store's pick), "site", "type"; none when cancelled or failed (a failure is
// shown).
QCoro::Task<std::optional<ChatPosition>> positionVia(QWidget* context, const Repo& store, QString method);
// A registered place (only those ticked as hospital when asked); none when none or cancelled.
QCoro::Task<std::optional<LandingSite>> pickRegisteredPlace(QWidget* context, bool hospitalsOnly);
// The sheet of the landing sites; the chosen one or none.
QCoro::Task<std::optional<LandingSite>> chooseSite(QWidget* context, QList<LandingSite> sites, bool hospitalsOnly);
// A text cut to 120 characters: the first 117 and "...".
QString cutLabel(const QString& text);

} // namespace MissionPositions

// The mission position search: bases, registered places and typed coordinates. Typed text that
// looks like coordinates but does not read is answered "Not recognised yet" and offers nothing.
class MissionPlaceSearch : public QFrame {
    Q_OBJECT
public:
    MissionPlaceSearch(const RecordLookup& lookup, const QString& hint, std::function<void(const PlaceHit&)> onPicked,
                       QWidget* parent = nullptr);
    // The hits for a text, bases first, then places, at most 12; typed coordinates alone.
    static QList<PlaceHit> search(const RecordLookup& lookup, const QString& text);
    QLineEdit* field() const { return field_; }
    QListWidget* results() const { return results_; }
    QLabel* status() const { return status_; }
    const QList<PlaceHit>& hits() const { return hits_; }
    void pick(int index);

private:
    void refresh();
    const RecordLookup& lookup_;
    std::function<void(const PlaceHit&)> onPicked_;
    QLineEdit* field_;
    QLabel* status_;
    QListWidget* results_;
    QList<PlaceHit> hits_;
};
