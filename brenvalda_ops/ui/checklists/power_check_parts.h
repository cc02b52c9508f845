#pragma once

// Small lookups the power check's form and its log share.

#include <QString>

class PowerCheck;
class QDateTime;

namespace PowerCheckParts {

// A stored text of the check, the empty text without one.
QString text(const PowerCheck& check, const char* key);
// "dd/MM/yyyy" in local time.
QString day(const QDateTime& at);

} // namespace PowerCheckParts
