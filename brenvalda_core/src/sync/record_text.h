#pragma once

// The JSON text of a record (the form of SyncRecord::toJson) written straight from the
// record, without building a JSON tree first: the store writes a record on every patch.

#include "model/sync_record.h"

#include <QByteArray>

namespace RecordText {

// The same bytes as JsonText::serialize(record.toJson()).
QByteArray encode(const SyncRecord& record);
void append(QByteArray& out, const SyncRecord& record);
// One field's form inside it: {"v", "t", "b" (only when set)}.
QByteArray encodeField(const FieldValue& value);

} // namespace RecordText
