#pragma once

#include "model/duty.h"
#include "model/leg.h"
#include "model/linked.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

class RecordLookup;

enum class MaintenanceOutcome { ok, defects, further };
inline constexpr std::array allMaintenanceOutcomes{MaintenanceOutcome::ok, MaintenanceOutcome::defects,
                                                   MaintenanceOutcome::further};
QString key(MaintenanceOutcome outcome);
QString label(MaintenanceOutcome outcome);

// A photo or video attached to the flight's report.
struct MaintenanceFlightFile {
    QString blob;
    // "File" when the stored name is missing.
    QString name;
    bool operator==(const MaintenanceFlightFile&) const = default;
};

// A test flight after maintenance work: a view over a duty of the generic kind
// maintenanceFlight, whose own fields carry the prefix "mxf.".
class MaintenanceFlight
{
public:
    // The flight data the card asks for, in this order.
    static inline const QStringList dataKeys{QStringLiteral("route"), QStringLiteral("block"), QStringLiteral("air"),
                                             QStringLiteral("landings"), QStringLiteral("fuelStart"),
                                             QStringLiteral("fuelEnd")};
    static inline const QString dataSource = QStringLiteral("legs of the flights");

    explicit MaintenanceFlight(Duty duty) : duty_(std::move(duty)) {}

    const Duty& duty() const { return duty_; }
    QString report() const;
    std::optional<MaintenanceOutcome> outcome() const;
    QList<MaintenanceFlightFile> files() const;
    // The legs' value and the value typed in (a text that is not empty).
    Linked<QString> data(const RecordLookup& lookup, const QString& key) const;

    static bool isVideo(const MaintenanceFlightFile& file);
    static QString dataKey(const QString& key) { return QStringLiteral("mxf.d.") + key; }
    // Route, block and air time, landings and fuel from the legs in flight order; only the
    // keys that have a value.
    static QMap<QString, QString> fromLegs(const QList<Leg>& legs);
    // The live maintenance flights, newest first.
    static QList<MaintenanceFlight> all(const RecordLookup& lookup);
    // h:mm with unpadded hours.
    static QString hm(qint64 minutes);

private:
    Duty duty_;
};
