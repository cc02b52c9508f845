#pragma once

// The few reads of people, helicopters and bases these rules need, straight from the stored
// records, until the typed entity views exist.

#include <QString>
#include <QStringList>

#include <optional>

class RecordLookup;
class SyncRecord;

namespace RecordReads {

// The live record of that id and type; nullptr when missing, deleted or of another type.
const SyncRecord* live(const RecordLookup& lookup, const QString& id, const QString& type);
// The helicopter's type name when set and not empty, else its own "model", else "".
QString helicopterModel(const RecordLookup& lookup, const SyncRecord& helicopter);
// A base's ICAO codes, trimmed and upper-cased, empty ones dropped.
QStringList baseIcaos(const SyncRecord& base);
// Letters and digits only, upper case: the form model names are compared in.
QString cleanModel(const QString& model);

} // namespace RecordReads
