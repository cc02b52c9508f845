#pragma once

// Blank templates of the form types: a form record whose every fillable field holds its
// placeholder, a made-up helicopter with the sample mass-and-balance data and a duty, all in
// memory, so that a form's own PDF renders as a blank document.

#include "forms/form_context.h"
#include "forms/form_type.h"
#include "model/memory_lookup.h"

#include <QList>

#include <memory>

namespace DocTemplate {

// The fields a template fills: all but signatures, checks and computed fields.
QList<FieldDef> filledFields(const FormType& form);

// A template context and the lookup that holds its records.
struct Template {
    std::unique_ptr<MemoryLookup> lookup;
    std::optional<FormContext> context;
};
Template context(const FormType& form);

} // namespace DocTemplate
