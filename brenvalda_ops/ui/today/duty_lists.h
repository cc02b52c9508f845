#pragma once

// The document tasks a person has on a duty, the title of every duty document and the open
// checklist items of a set of tasks.

#include "forms/form_context.h"
#include "forms/form_type.h"
#include "model/duty.h"
#include "model/person.h"

#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

// In a namespace of its own: the configured duty task of the core bears the same name, and
// two classes of one name in one program break the templates they share (QList<DutyTask>).
namespace DutyLists {
struct DutyTask {
    FormContext context;
    QString title;
    QList<FieldDef> pending;
    int missing = 0;
    // The flight's form record whose operation-centre report waits for the commander.
    std::optional<QString> reportFormId = std::nullopt;
};
} // namespace DutyLists
using DutyLists::DutyTask;

struct OpenChecks {
    FormContext context;
    QList<FieldDef> fields;
};

// Signatures the person still owes, and for the duty's lead the documents not complete.
QList<DutyTask> dutyTasks(const RecordLookup& repo, const Duty& duty, const std::optional<Person>& person,
                          bool creatorAllRoles = true);
QString docTitle(const FormContext& context);
QList<OpenChecks> openChecks(const QList<DutyTask>& tasks);
