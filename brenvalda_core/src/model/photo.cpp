/*
 * Converts picture credits and search states from JSON maps to structs, writes search states back,
 * and builds the one-line credit text; an empty map gives no value, so callers can tell "nothing
 * stored" from a struct with blank texts.
 */
#include "model/photo.h"

#include "model/json_members.h"

#include <QStringList>

std::optional<PhotoCredit> PhotoCredit::fromJson(const JsonObject& map)
{
    if (map.empty()) return std::nullopt;
    using namespace JsonMembers;
    PhotoCredit c;
    c.registration = text(map, "registration");
    c.title = text(map, "title");
    c.page = text(map, "page");
    c.author = text(map, "author");
    c.license = text(map, "license");
    c.licenseUrl = text(map, "licenseUrl");
    c.site = str(map, "site").value_or(QStringLiteral("Wikimedia Commons"));
    return c;
}

QString PhotoCredit::line() const
{
    // With neither author nor licence the line reads "Photo: unknown author, Wikimedia Commons"
    // for the default site.
    QStringList parts{QStringLiteral("Photo: ") + (author.isEmpty() ? QStringLiteral("unknown author") : author)};
    if (!license.isEmpty()) parts.append(license);
    parts.append(site);
    return parts.join(u", ");
}

std::optional<PhotoLookup> PhotoLookup::fromJson(const JsonObject& map)
{
    if (map.empty()) return std::nullopt;
    using namespace JsonMembers;
    return PhotoLookup{text(map, "registration"), text(map, "at"), text(map, "status"), text(map, "error")};
}

JsonObject PhotoLookup::toJson() const
{
    JsonObject out;
    out["registration"] = ::toJson(registration);
    out["at"] = ::toJson(at);
    out["status"] = ::toJson(status);
    // Leaving an empty error out loses nothing, since fromJson reads the missing key as "".
    if (!error.isEmpty()) out["error"] = ::toJson(error);
    return out;
}
