/*
 * Derives a base's ICAO codes, short code and folder from its record, with the name as the
 * fallback for the last two.
 */
#include "model/base.h"

#include "util/names.h"

QStringList Base::icaos() const
{
    QStringList out;
    // Stored order and repeats are kept.
    for (const QString& code : record().strings("icaos"))
        if (const QString c = code.trimmed().toUpper(); !c.isEmpty()) out.append(c);
    return out;
}

QString Base::code() const
{
    if (const auto* s = record()["code"].if_string(); s && !s->empty()) return toQString(*s);
    return slugify(name());
}

QString Base::folder() const { return textOrName("folder"); }

bool BaseRules::canManage(const std::optional<Person>& viewer) { return viewer && viewer->canManageBases(); }
