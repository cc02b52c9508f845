#pragma once

#include "util/json.h"

#include <QString>

#include <optional>

// The credit of a picture found online, kept under "photoSource" (helicopters) or
// "cityPhotoSource" (bases).
struct PhotoCredit {
    QString registration;
    QString title;
    QString page;
    QString author;
    QString license;
    QString licenseUrl;
    // "Wikimedia Commons" when the map has none.
    QString site;

    // Missing texts read as empty; nullopt for an empty map.
    static std::optional<PhotoCredit> fromJson(const JsonObject& map);
    // "Photo: " and the author ("unknown author" when empty), then the licence when not
    // empty, then the site, joined by ", ".
    QString line() const;

    bool operator==(const PhotoCredit&) const = default;
};

// The state of an automatic picture search; status "manual" marks a picture set by hand.
struct PhotoLookup {
    QString registration;
    // UTC time, ISO-8601 text.
    QString at;
    QString status;
    QString error;

    // The four keys, missing ones as ""; nullopt for an empty map.
    static std::optional<PhotoLookup> fromJson(const JsonObject& map);
    // registration, at and status, and error only when not empty.
    JsonObject toJson() const;
    bool isManual() const { return status == u"manual"; }

    bool operator==(const PhotoLookup&) const = default;
};
