#pragma once

// The what's-here panel of a map point: its coordinates in every notation, ground height, road
// and address, the company's sites and bases within 10 km, aerodromes within 40 km and navaids
// within 60 km. It only shows what the map screen fetched and passes in.

#include "model/geo_point.h"

#include "ui/shared/map/place_search.h"
#include "ui/widgets/map_layers.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class RecordLookup;
class QVBoxLayout;

struct WhatsHereNearby {
    double bearing = 0;
    QString id;
    QString kind; // the landing site kind's label, or "Base"
    double metres = 0;
    QString name;
};

namespace WhatsHere {

constexpr double nearbyMetres = 10'000;
constexpr double airportMetres = 40'000;
constexpr double navaidMetres = 60'000;

// Landing sites, then active bases with a position, within 10 km; nearest first.
QList<WhatsHereNearby> nearby(const RecordLookup& store, const GeoPoint& point);
// "12.3 km" from 1000 m, "999 m" below; not-a-number takes the kilometre form.
QString km(double metres);
// "007°".
QString bearingText(double degrees);
// How full a distance bar is: 1 − distance ÷ range, held between 0.04 and 1.
double barFill(double metres, double range);
// The notations of a point, those for aviation first.
QList<std::pair<QString, QString>> notations(const GeoPoint& point);
// Icon and colour of a nearby entry by its kind.
QString nearbyIcon(const QString& kind);
QColor nearbyColour(const QString& kind);
// Charts are offered for a code of four capital letters A to Z.
bool chartsCode(const QString& icao);

} // namespace WhatsHere

struct WhatsHereInputs {
    GeoPoint point;
    std::function<void()> onClose{};
    std::function<void(const QString& icao)> onOpenCharts{};
    const MapAeroData* aero = nullptr;
    bool aeroLoading = false;
    std::optional<double> groundMetres{};
    std::optional<QString> roadName{};
    QString address{};
    bool roadLoading = false;
};

class WhatsHerePanel : public QFrame {
    Q_OBJECT
public:
    WhatsHerePanel(const RecordLookup& store, WhatsHereInputs inputs, QWidget* parent = nullptr);

    const WhatsHereInputs& inputs() const { return inputs_; }

private:
    QWidget* coordinatesCard();
    QWidget* roadCard();
    QWidget* nearbyCard(const QList<WhatsHereNearby>& entries);
    void addAeroCards(QVBoxLayout* into);

    WhatsHereInputs inputs_;
};

