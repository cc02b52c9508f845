/*
 * Decides who may open documents from the person's roles and, for a form's document, from the
 * right to change the duty behind it. Without a person every answer is no.
 */
#include "forms/document_rights.h"

#include "duty/duty_rules.h"

bool DocumentRights::isOffice(const std::optional<Person>& person)
{
    return person && (person->isSecretary() || person->isAdmin());
}

bool DocumentRights::canOpen(const std::optional<Person>& person, const DocumentRec& document, const RecordLookup& lookup)
{
    if (!person) return false;
    if (isOffice(person)) return true;
    // A form whose context cannot be built leaves the document to the office.
    const std::optional<FormContext> ctx = formContext(lookup, document.record().str("formId").value_or(QString()));
    return ctx && ctx->duty() && DutyRules::canChange(*person, *ctx->duty(), lookup);
}

bool DocumentRights::canOpenAddedByHand(const std::optional<Person>& person) { return isOffice(person); }

bool DocumentRights::canOpenDocumentationEditor(const std::optional<Person>& person)
{
    return person && (person->canManagePeople() || person->hasRole(UserRole::creator));
}
