#pragma once

// Whether what is typed into a medical sheet can be stored, and the sheet as it may be printed.

#include "model/sync_record.h"
#include "util/json.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

struct MedField;

namespace MedicalSheetChecks {
// Why a typed text cannot be stored in a field; none when it can.
using Check = std::function<std::optional<QString>(const QString&)>;
// The sheet's dates, times and numbers, as a person can have them; none for a free text.
Check field(const MedField& field);
// The monitoring columns that hold a time or a reading.
Check column(const QString& column);
// The checks of the sheet's own fields by key, with their labels.
const QHash<QString, std::pair<QString, Check>>& sheetFields();
// Whether a monitoring row holds a cell that cannot be used.
bool rowUnusable(const JsonObject& row);
// The sheet as it may be printed: dates, times and numbers that cannot be used are left out,
// so that neither the header nor the file name carries them.
SyncRecord printable(const SyncRecord& record);
} // namespace MedicalSheetChecks
