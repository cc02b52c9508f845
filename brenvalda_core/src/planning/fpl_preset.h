#pragma once

// The fixed items of a helicopter's ICAO flight plan: built-in defaults for its type, overlaid
// with the "fpl." fields stored on the helicopter's record.

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What the flight plan reads of one helicopter.
struct FplHelicopter {
    QString registration;
    QString model;               // the type's name, else the helicopter's own model
    QHash<QString, QString> fpl; // stored preset values by preset field key ("equipment")
};

struct FplPresetField {
    QString key;
    QString label;
    QString hint;
    double width = 0; // logical pixels on the preset card
};

struct FplTypeDefault {
    QString source;
    QString value;
};

class FplPreset {
public:
    static const QList<FplPresetField>& fields();
    static FplPreset of(const std::optional<FplHelicopter>& helicopter);
    static QString key(const QString& field) { return QStringLiteral("fpl.") + field; }
    // Keys in the order rules, type, speed, level, then designator and wake.
    static QList<std::pair<QString, FplTypeDefault>> typeDefaults(const std::optional<QString>& designator);
    static std::optional<QString> designatorOf(const std::optional<FplHelicopter>& helicopter);
    static QList<FplPresetField> missingFor(const std::optional<FplHelicopter>& helicopter);

    QString get(const QString& field) const { return values.value(field); }
    std::optional<double> cruiseKt() const;
    int startupMinutes() const;
    QString item19Extra() const;

    QHash<QString, QString> values; // only fields that have a value
};
