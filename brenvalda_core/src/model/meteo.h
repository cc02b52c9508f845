#pragma once

#include "model/entity.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

// The weather briefing of a duty (record type "meteo"), filled by the company server.
class Meteo : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("meteo");

    // ISO date-time texts; "" when absent.
    QString fetchedAt() const { return text("fetchedAt"); }
    QString swllFetchedAt() const { return text("swllFetchedAt"); }
    QString notamSource() const { return text("notamSource"); }
    // Station codes.
    QStringList stations() const { return record().strings("stations"); }
    // Blob ids of the charts.
    QStringList charts() const { return record().strings("charts"); }
    QStringList errors() const { return record().strings("errors"); }
    // Station code to report: a raw text, or a map holding it under "raw" or "rawOb".
    const JsonObject& metars() const { return record().map("metars"); }
    const JsonObject& tafs() const { return record().map("tafs"); }
    // The map entries of the lists; "location", "number", "start", "end", "text" each.
    QList<JsonObject> notams() const { return mapsOf("notams"); }
    // "blob" and "validAt" each.
    QList<JsonObject> swll() const { return mapsOf("swll"); }
    // "blob", "time", "fetchedAt"; empty when the field is no map.
    const JsonObject& radar() const { return record().map("radar"); }

    // A member of one of these maps: its text, or the text a map in its place holds under "raw",
    // "rawOb" or "rawTAF"; nullopt for anything else.
    static std::optional<QString> reportText(const JsonObject& map, std::string_view key);

private:
    QList<JsonObject> mapsOf(FieldKey key) const;
};
