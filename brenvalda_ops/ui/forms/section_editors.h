#pragma once

// The editors of the form sections that are not filled field by field, found by the section's
// editor key. Each gets the form context and the section's visible fields, and a state map
// that lives as long as the form page shows the section (the page builds its content anew on
// every change of the store).

#include "forms/form_context.h"

#include <QVariantMap>

#include <functional>
#include <optional>

class Repo;
class QWidget;

struct FormSectionInput {
    Repo& repo;
    const FormContext* context = nullptr;
    QList<FieldDef> visibleFields;
    QVariantMap* state = nullptr;
};

struct FormSectionEditor {
    std::function<QWidget*(const FormSectionInput&)> make;
    // The section's own inputs (all but info fields) follow the editor.
    bool ordinaryInputs = false;
};

// The editor of the key; none for a key without one, whose section then shows its inputs.
std::optional<FormSectionEditor> formSectionEditor(const QString& editorKey);
