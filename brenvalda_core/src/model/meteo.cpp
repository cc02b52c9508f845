#include "model/meteo.h"

QList<JsonObject> Meteo::mapsOf(FieldKey key) const
{
    QList<JsonObject> out;
    for (const Json& item : record().list(key))
        if (const auto* map = item.if_object()) out.append(*map);
    return out;
}
