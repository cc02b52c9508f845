#pragma once

#include "model/entity.h"
#include "model/photo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One cabin configuration of a helicopter type or helicopter.
struct HeliConfig {
    QString id;
    QString name;
    // The mass-and-balance map; empty when absent.
    JsonObject mb;
    bool estimate = false;

    // From a map {"id", "name", "mb", "estimate"}: a missing id or name becomes "", a missing
    // map an empty map; estimate only when the stored value is true.
    static HeliConfig fromJson(const JsonObject& map);
    // {"id", "name", "mb"}, plus "estimate": true only when set.
    JsonObject toJson() const;

    struct Changes {
        std::optional<QString> name;
        std::optional<JsonObject> mb;
        std::optional<bool> estimate;
    };
    // A copy with the given values replaced; the id stays.
    HeliConfig copyWith(const Changes& changes) const;

    bool operator==(const HeliConfig&) const = default;
};

// A helicopter type (record type "heliType").
class HeliType : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("heliType");

    // Also the pilots' type rating.
    QString manufacturer() const { return text("manufacturer"); }
    // The burn rates when greater than zero: kg/h in flight and on the ground, kg/min APU.
    std::optional<double> burnFlight() const { return positive("burnFlight"); }
    std::optional<double> burnGround() const { return positive("burnGround"); }
    std::optional<double> burnApu() const { return positive("burnApu"); }
    // The 3D model id chosen for the type.
    std::optional<QString> model3d() const { return record().str("model3d"); }
    // The map elements of "configs" in stored order; other elements skipped.
    QList<HeliConfig> configs() const;
    std::optional<QString> preferredConfigId() const { return record().str("preferredConfig"); }
    // The preferred configuration, else the first.
    std::optional<HeliConfig> config() const;

private:
    std::optional<double> positive(FieldKey key) const;
};

// A helicopter of the fleet (record type "helicopter"), with its type from "typeId".
class Helicopter : public Entity
{
public:
    Helicopter(const SyncRecord& record, std::optional<HeliType> type) : Entity(record), type_(std::move(type)) {}

    static inline const QString recordType = QStringLiteral("helicopter");

    const std::optional<HeliType>& type() const { return type_; }
    std::optional<QString> typeId() const { return nonEmpty("typeId"); }
    // "" when absent; the same getter serves Aircraft.
    QString registration() const { return text("registration"); }
    // The registration with every "-" removed.
    QString regMarks() const;
    // The type's name when not empty, else the own field "model", else "".
    QString model() const;
    // registration + " (" + model + ")", or the registration alone without a model.
    QString label() const;
    // The ids of the kits fitted ("kits").
    QStringList kitIds() const { return record().strings("kits"); }
    // Blob id of its own photo.
    std::optional<QString> photoId() const { return nonEmpty("photo"); }
    std::optional<PhotoCredit> photoCredit() const { return PhotoCredit::fromJson(record().map("photoSource")); }
    std::optional<PhotoLookup> photoLookup() const { return PhotoLookup::fromJson(record().map("photoLookup")); }

    // The map elements of "configs", in stored order.
    QList<JsonObject> ownEntries() const;
    // The configurations: the type's, with this helicopter's own entries hiding or
    // overriding them, then its own extra ones; without a type its own entries, or one
    // "default" configuration from "configuration" and "mb".
    QList<HeliConfig> configs() const;
    // "preferredConfig", else the type's preferred configuration id.
    std::optional<QString> preferredConfigId() const;
    // The configuration with that id, else the preferred one, else the first, with the mass
    // and balance changes of the installed kits merged in.
    std::optional<HeliConfig> config(const std::optional<QString>& id = std::nullopt) const;
    // The name of the configuration in use, else "configuration", else "".
    QString configurationName() const;
    // The keys of the "mb" map of the own entry with that id, in the entry's order; empty
    // without a type, when the type has no such configuration or the entry no "mb" map.
    QStringList changedFromType(const QString& configId) const;
    // The own entries that make a helicopter keep these configurations under the type: the
    // type's configurations not among them hidden, then each one as its full map when the
    // type lacks it, or only what differs from the type's. Empty without a type.
    static JsonArray entriesFor(const QList<HeliConfig>& configs, const std::optional<HeliType>& type);

private:
    std::optional<HeliType> type_;
};

// A 3D model of a helicopter type.
struct HeliModel {
    QString id;
    QString label;
    bool operator==(const HeliModel&) const = default;
};

namespace HeliModels {

const QList<HeliModel>& all();
// None for "none"; else the model with that id; else the model whose id is the type name
// lower-cased with everything but a-z and 0-9 removed.
std::optional<HeliModel> forType(const std::optional<QString>& model3d, const QString& typeName);

} // namespace HeliModels

// A certified kit that changes mass-and-balance values of a model.
struct HeliKit {
    QString id;
    QString model;
    QString name;
    QString reference;
    QString requirement;
    // The mass-and-balance keys it sets.
    JsonObject changes;
};

namespace HeliKits {

const QList<HeliKit>& all();
// The kits whose model, upper-cased with all but A-Z and 0-9 removed, is contained in the
// model text treated the same way.
QList<HeliKit> forModel(const QString& model);
// The kits of forModel whose ids are in the list, in table order.
QList<HeliKit> installed(const QString& model, const QStringList& ids);
// The mass-and-balance map with every kit's changes set over it, kit after kit.
JsonObject apply(JsonObject mb, const QList<HeliKit>& kits);

} // namespace HeliKits
