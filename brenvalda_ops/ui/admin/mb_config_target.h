#pragma once

// What the configurations card works on: a helicopter type's list of cabin configurations, or
// a helicopter's (inherited from its type, with its own differences). Writing re-reads the
// record, so an action that runs after a rebuild still writes against what is stored.

#include "model/helicopter.h"
#include "model/record_lookup.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

struct ConfigTarget {
    // "type" or "helicopter".
    QString kind;
    QString recordId;
    QList<HeliConfig> configurations;
    std::optional<QString> preferredId;
    // The type's name when a helicopter has a type; none for a type target.
    std::optional<QString> typeName;
    QSet<QString> typeConfigIds;
    // Keys of the helicopter's own entry per configuration id.
    QHash<QString, QStringList> changedKeys;

    static ConfigTarget type(const HeliType& type);
    static ConfigTarget helicopter(const Helicopter& helicopter);
    // Reads the record again; none when it is gone.
    static std::optional<ConfigTarget> load(const RecordLookup& lookup, const QString& kind, const QString& recordId);

    bool isType() const { return kind == QLatin1String("type"); }
    // The preferred configuration, else the first.
    std::optional<HeliConfig> config() const;
    std::optional<HeliConfig> byId(const std::optional<QString>& id) const;
    bool inherited(const QString& configId) const { return typeName && typeConfigIds.contains(configId); }

    // One patch of "configs" (and "preferredConfig" when given, or when none is stored and the
    // list is not empty).
    static void save(RecordLookup& lookup, const QString& kind, const QString& recordId, const QList<HeliConfig>& list,
                     const std::optional<QString>& preferred = std::nullopt);
    // Replaces the configuration with the same id.
    static void update(RecordLookup& lookup, const QString& kind, const QString& recordId, const HeliConfig& config);
    // Drops the helicopter's own entry of a configuration, so the type's values show again.
    static void reset(RecordLookup& lookup, const QString& helicopterId, const QString& configId);
    // Removes a configuration; the first remaining one becomes preferred when it was the preferred one.
    static void remove(RecordLookup& lookup, const QString& kind, const QString& recordId, const QString& configId);
};

// The helicopter's "configs" entries for a list: the differences from its type, or every
// configuration as a full map without a type.
JsonArray helicopterConfigEntries(const QList<HeliConfig>& list, const std::optional<HeliType>& type);
