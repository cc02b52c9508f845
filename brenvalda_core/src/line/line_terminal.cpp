/*
 * Reads terminal records, works out which stop each one serves and matches it against the stops of
 * a flight. stop() yields the key, and servesStops falls back to names when keys do not match. The
 * lookups skip deleted records, so callers get live terminals only.
 */
#include "line/line_terminal.h"

#include "model/record_lookup.h"
#include "model/sort_keys.h"

#include <cmath>

bool LineTerminal::hasPosition() const
{
    const Json& lat = record()["lat"];
    const Json& lon = record()["lon"];
    // The types are tested first because converting a value that is not a number would throw.
    if (!lat.is_number() || !lon.is_number()) return false;
    return std::abs(lat.to_number<double>()) <= 90 && std::abs(lon.to_number<double>()) <= 180;
}

QString LineTerminal::stop() const
{
    if (const auto s = record().str("stop"); s && !s->isEmpty() && record()["stop"].is_string()) return *s;
    // The name is compared without case or outer spaces, and may equal either the name or the id
    // of a built-in stop.
    const QString n = name().trimmed().toLower();
    for (const LineStops::Row& row : LineStops::rows())
        if (row.name.toLower() == n || row.id == n) return row.id;
    return {};
}

bool LineTerminal::servesStops(const QList<LineStopTime>& stops) const
{
    const QString key = stop();
    // A known stop is searched by its built-in name, any other terminal by its own.
    const QString word = (key.isEmpty() ? name() : LineStops::name(key)).trimmed().toLower();
    for (const LineStopTime& s : stops) {
        if (!key.isEmpty() && s.stop == key) return true;
        // The test for an empty word is needed because every text contains the empty one, so a
        // nameless terminal would serve every stop.
        if (!word.isEmpty() && s.name.toLower().contains(word)) return true;
    }
    return false;
}

FieldChanges LineTerminal::manualPhoto(const std::optional<QString>& blobId)
{
    // Removing the picture writes null and still sets the status to manual, so the record shows
    // that the choice was made by hand.
    return FieldChanges{
        {QStringLiteral("photo"), blobId ? ::toJson(*blobId) : Json()},
        {QStringLiteral("photoSource"), Json()},
        {QStringLiteral("photoLookup"), JsonObject{{"registration", ""}, {"at", ""}, {"status", "manual"}}},
    };
}

std::optional<LineTerminal> LineTerminalLookups::terminal(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* rec = lookup.get(*id);
    if (!rec || rec->type != LineTerminal::recordType || rec->isDeleted()) return std::nullopt;
    return LineTerminal(*rec);
}

QList<LineTerminal> LineTerminalLookups::terminals(const RecordLookup& lookup, const TerminalsOptions& options)
{
    QList<LineTerminal> out;
    for (const SyncRecord* rec : lookup.ofType(LineTerminal::recordType)) {
        if (rec->isDeleted()) continue;
        const LineTerminal t(*rec);
        // Only an explicit false hides a terminal; a missing or different value leaves it listed.
        if (!options.includeInactive && rec->has("active") && (*rec)["active"] == Json(false)) continue;
        out.append(t);
    }
    sortByKey(out, [](const LineTerminal& t) { return std::pair(t.order(), t.name().toLower()); });
    return out;
}
