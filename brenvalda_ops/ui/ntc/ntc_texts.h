#pragma once

// The texts of notices to crew that the list and the notice page show, and the readers a
// notice addresses.

#include "model/person.h"
#include "planning/ntc.h"

#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

namespace NtcTexts {

// "All crew", or the bases' names ("Removed base" for a gone one) then the types.
QString audience(const RecordLookup& lookup, const Notice& notice);
// "Valid until withdrawn", "From 05/03/2024", "Until 07/03/2024", "05/03/2024 to 07/03/2024".
QString validity(const Notice& notice);
// Local "05/03/2024 14:07"; the text unchanged when it is no time.
QString when(const QString& isoTime);
// The active people the notice addresses, without "user-admin" and operation-centre-only logins.
QList<Person> readers(const RecordLookup& lookup, const Notice& notice);
// Days typed as day/month/year or as ISO dates; none for a blank text.
std::optional<QString> typedDay(const QString& text);

} // namespace NtcTexts
