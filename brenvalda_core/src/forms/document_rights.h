#pragma once

// Who may open the files of a day folder: the PDF of a form's document goes where the form's
// duty and its data go, a file the office added by hand stays with the office.

#include "forms/form_catalog.h"
#include "model/person.h"
#include "model/record_lookup.h"

#include <optional>

namespace DocumentRights {

// The office of the day folders: secretaries and administrators.
bool isOffice(const std::optional<Person>& person);
// The office, and whoever may change the duty the document's form belongs to (its crew, the
// people of its roster, its station, those who manage bases or people, the operation centre of
// its region). A document whose form names no duty is the office's alone.
bool canOpen(const std::optional<Person>& person, const DocumentRec& document, const RecordLookup& lookup);
// A file added by hand belongs to no record: the office's alone.
bool canOpenAddedByHand(const std::optional<Person>& person);
// The guide to where every document's data comes from; it writes nothing: the people managers
// and the creators.
bool canOpenDocumentationEditor(const std::optional<Person>& person);

} // namespace DocumentRights
