#pragma once

// Sample values for the empty fields of a form, for the test-data buttons of creators.

#include "forms/form_context.h"
#include "model/field_changes.h"

#include <QList>

namespace FormSamples {

// Under each field's record key, a sample value for every given field that is visible, not
// computed, not info, signature or person, and still empty. Check fields get true.
FieldChanges formFields(const FormContext& ctx, const QList<FieldDef>& fields);

} // namespace FormSamples
