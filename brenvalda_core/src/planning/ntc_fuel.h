#pragma once

// Built-in OFP fuel plan columns, one per base aerodrome (and at one base per model), used
// where an activity has no planned figures of its own.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class RecordLookup;

struct NtcFuelColumn {
    QString id;
    QString label;
    int startTaxi = 0;
    int trip = 0;
    int contingency = 0;
    int alternate = 0;
    int finalReserve = 0;
    int extra = 0;
    int discretionary = 0;
    QString note;

    // A part by its OFP field key ("fuel.trip"); null for any other key.
    std::optional<int> part(const QString& key) const;
};

namespace NtcFuel {

const QList<NtcFuelColumn>& columns();
std::optional<NtcFuelColumn> forBase(const QStringList& icaos, const QString& model);
// The column of a helicopter at a base (its own base when none is named).
std::optional<NtcFuelColumn> forHelicopter(const RecordLookup& lookup, const QString& helicopterId,
                                           const std::optional<QString>& baseId = std::nullopt);

} // namespace NtcFuel
