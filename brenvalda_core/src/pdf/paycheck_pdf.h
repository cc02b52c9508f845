#pragma once

// The file name of a monthly paycheck statement.

#include "model/person.h"
#include "model/sync_record.h"

#include <QString>

#include <optional>

namespace PaycheckPdf {

// <month>_Paycheck_<name>.pdf: the paycheck's "month"; the person's full name, else the
// paycheck's "userId", with every run of characters other than A-Z, a-z, 0-9 made one "-".
QString fileName(const SyncRecord& paycheck, const std::optional<Person>& person);

} // namespace PaycheckPdf
