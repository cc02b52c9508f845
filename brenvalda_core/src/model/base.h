#pragma once

#include "model/entity.h"
#include "model/person.h"
#include "model/photo.h"

#include <QStringList>

#include <optional>

// A base of the company (record type "base").
class Base : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("base");

    // The phone number, trimmed; "" when absent.
    QString phone() const { return trimmed("phone"); }
    QString callsign() const { return text("callsign"); }
    QString buildingUrl() const { return trimmed("buildingUrl"); }
    // The operation centre's e-mail address, trimmed.
    QString ocEmail() const { return trimmed("ocEmail"); }
    // The user id of the base's default operation centre.
    std::optional<QString> defaultOcId() const { return nonEmpty("defaultOc"); }
    // Blob ids.
    std::optional<QString> logoId() const { return nonEmpty("logo"); }
    std::optional<QString> cityPhotoId() const { return nonEmpty("cityPhoto"); }
    std::optional<PhotoCredit> cityPhotoCredit() const { return PhotoCredit::fromJson(record().map("cityPhotoSource")); }
    std::optional<PhotoLookup> cityPhotoLookup() const { return PhotoLookup::fromJson(record().map("cityPhotoLookup")); }
    // The ICAO codes of "icaos", each trimmed and upper-cased, empty ones dropped.
    QStringList icaos() const;
    // The field "code" when it is a non-empty text, else the slug of the name.
    QString code() const;
    // The field "folder" when not empty, else the name: the base's part of the document folder.
    QString folder() const;
    QStringList sigwxUrls() const { return record().strings("sigwxUrls"); }
    // The numeric field "lidStart" as a whole number.
    std::optional<qint64> lidStart() const { return record().whole("lidStart"); }
};

namespace BaseRules {

// Sets up and changes the bases, their activities, terminals and tanks, and edits the roster:
// the holders of manageBases. Removing a base is the administrators' (FleetRules::canChange).
bool canManage(const std::optional<Person>& viewer);

} // namespace BaseRules
