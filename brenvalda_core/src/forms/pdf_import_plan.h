#pragma once

// What a form PDF chosen from disk may change in the store. A PDF is outside input: it could
// carry any record with any author and any stamp. So only the records a form is made of (form,
// duty, leg and fuel records) are taken, signature marks and internal fields never, and only
// the fields whose stamp in the PDF is newer than the device's own copy. The caller writes
// them as its own patches: stamped by this device's clock under the importing person, so that
// the server checks that person's rights and a far-future stamp in a PDF cannot move the
// device's clock.

#include "model/sync_record.h"
#include "model/field_changes.h"
#include "model/record_lookup.h"

#include <QString>

#include <vector>

struct ImportPatch {
    QString type;
    QString id;
    FieldChanges changes;
};

namespace PdfImportPlan {

bool isImportableType(const QString& type);
// Field keys a PDF never writes: signature marks ("sig." ...) and internal keys ("_" ...).
bool isImportableKey(const QString& key);

// The patches that bring the store up to the PDF's records; a record whose local copy has
// another type is left out, as is every field the device holds a newer or equal stamp for.
std::vector<ImportPatch> patches(const RecordLookup& lookup, const QList<SyncRecord>& records);

} // namespace PdfImportPlan
