/*
 * Finds equipment groups in free-form configuration names and compares sets of groups by a text
 * key. of() reads the groups from a name and key() puts them in table order; configFor and
 * isValidCombo then compare keys as plain text, so changing the order or the names in the table
 * changes the keys.
 */
#include "mb/config_optionals.h"

namespace {

struct Group {
    const char* name;
    QList<const char*> keywords;
};

const QList<Group>& groups()
{
    static const QList<Group> table{
        {"HEMS", {"HEMS", "MEDICAL", "EMS"}},
        {"Passengers", {"UTILITY", "PAX", "LINEA", "PASSENGER"}},
        {"Bear paws", {"BEAR PAW", "BEARPAW"}},
        {"Hoist", {"HOIST", "VERRICELLO"}},
        {"Incubator", {"INCUBATOR", "INCUBATRICE"}},
        {"Isoark", {"ISOARK", "ISOLATION"}},
        {"Floats", {"FLOAT", "GALLEGGIANT"}},
        {"Life rafts", {"LIFE RAFT", "LIFERAFT", "ZATTER"}},
        {"Cargo hook", {"CARGO HOOK", "GANCIO"}},
        {"Rack", {"RACK"}},
        {"Extra seat", {"SEAT"}},
        {"NVG", {"NVG", "NIGHT"}},
        {"Stretcher", {"STRETCHER", "BARELLA"}},
    };
    return table;
}

} // namespace

namespace ConfigOptionals {

QStringList all()
{
    QStringList out;
    for (const Group& g : groups()) out << QString::fromLatin1(g.name);
    return out;
}

QStringList of(const QString& configurationName)
{
    const QString name = configurationName.toUpper();
    QStringList out;
    // A keyword counts anywhere in the name, so "Hems hoist" gives HEMS and Hoist.
    for (const Group& g : groups())
        for (const char* word : g.keywords)
            if (name.contains(QLatin1String(word))) {
                out << QString::fromLatin1(g.name);
                // One hit is enough; a second keyword of the same group would list it twice.
                break;
            }
    return out;
}

QString key(const QStringList& chosen)
{
    QStringList out;
    // Walking the table instead of the list removes repeats and fixes the order: Hoist, HEMS
    // becomes "HEMS|Hoist".
    for (const Group& g : groups())
        if (chosen.contains(QLatin1String(g.name))) out << QString::fromLatin1(g.name);
    return out.join(QLatin1Char('|'));
}

QStringList fromKey(const QString& k)
{
    // Splitting an empty text would give one empty entry instead of none.
    if (k.isEmpty()) return {};
    return k.split(QLatin1Char('|'));
}

std::optional<HeliConfig> configFor(const QList<HeliConfig>& configs, const QStringList& chosen)
{
    const QString wanted = key(chosen);
    for (const HeliConfig& c : configs)
        if (key(of(c.name)) == wanted) return c;
    return std::nullopt;
}

QStringList offered(const QList<HeliConfig>& configs)
{
    QStringList named;
    for (const HeliConfig& c : configs) named << of(c.name);
    // The round trip through the key removes repeats and restores table order.
    return fromKey(key(named));
}

} // namespace ConfigOptionals

namespace HeliTypeCombos {

QStringList validCombos(const HeliType& type)
{
    // A stored list wins even when it is empty; the configurations are then ignored.
    if (type.record()["validCombos"].is_array()) return type.record().strings("validCombos");
    QStringList out;
    for (const HeliConfig& c : type.configs()) {
        const QString k = ConfigOptionals::key(ConfigOptionals::of(c.name));
        // A name without keywords adds the empty key, which makes choosing nothing valid.
        if (!out.contains(k)) out << k;
    }
    return out;
}

bool isValidCombo(const HeliType& type, const QStringList& chosen)
{
    return validCombos(type).contains(ConfigOptionals::key(chosen));
}

} // namespace HeliTypeCombos
