#pragma once

#include "util/json.h"

#include <QList>
#include <QString>

class SyncRecord;

// A preset LID: the flight number announced for a route, with the places it flies between.
struct LidPreset {
    QString lid;
    QString from;
    QString to;
    QString note;

    // Each value trimmed, missing ones as "".
    static LidPreset fromJson(const JsonObject& map);
    // lid always; from, to and note only when not empty.
    JsonObject toJson() const;
    // from, " - " and to when either end is set, else "".
    QString route() const;
    // The map entries of the record's list field "lidPresets", in order; other entries skipped.
    static QList<LidPreset> listOf(const SyncRecord& record);
    // listOf without the presets whose LID is empty.
    static QList<LidPreset> withLidOf(const SyncRecord& record);

    bool operator==(const LidPreset&) const = default;
};
