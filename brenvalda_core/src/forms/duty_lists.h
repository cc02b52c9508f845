#pragma once

// The document lists of a duty: what the signed-in person still has to do on its documents
// (signatures owed, and for the duty's lead the documents not complete), the documents its
// card lists with how far each is filled, the title of every duty document and the open
// checklist items of a set of tasks.

#include "forms/doc_status.h"
#include "forms/form_catalog.h"
#include "forms/form_context.h"
#include "forms/form_type.h"
#include "model/activity.h"
#include "model/duty.h"
#include "model/person.h"

#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

// Named apart from the configured duty task (duty/duty_tasks.h): two classes of one name in
// one program break the templates they share.
struct DocTask {
    FormContext context;
    QString title;
    QList<FieldDef> pending;
    int missing = 0;
    // The flight's form record whose operation-centre report waits for the commander.
    std::optional<QString> reportFormId = std::nullopt;
};

struct OpenChecks {
    FormContext context;
    QList<FieldDef> fields;
};

// Signatures the person still owes, and for the duty's lead the documents not complete.
QList<DocTask> dutyTasks(const RecordLookup& repo, const Duty& duty, const std::optional<Person>& person,
                         bool creatorAllRoles = true);
QString docTitle(const FormContext& context);
// Each document once, with its visible, typed checks not yet ticked; documents with none left out.
QList<OpenChecks> openChecks(const QList<DocTask>& tasks);

namespace DutyDocs {

// The documents of the day that the duty's card lists, in the order of expectedDocs: the
// duty's own, and the daily and period documents of another duty of the same shift. Never the
// refuelling log; the alpine rescue report only for the duty's alpine rescuer and creators.
QList<ExpectedDoc> listed(const RecordLookup& lookup, const Duty& duty, const Activity& activity, const std::optional<Person>& me);
// A stored form record stands behind the document, not only an instance that could be made.
bool hasRecord(const ExpectedDoc& doc);
// Its PDF is made, or its record has nothing missing, required or optional.
bool filled(const ExpectedDoc& doc);
// The status chip of a document with a status: complete only without optional gaps; partial
// when only optional items are missing.
std::optional<DocStatus> status(const ExpectedDoc& doc);
// The line under the document's title: why it has no record, the first missing item, or when
// its PDF was made (in the company's zone).
QString subtitle(const ExpectedDoc& doc);

// The head of a group of documents of one type: how many have a record, and how many of those
// have nothing missing.
struct Tally {
    int withRecord = 0;
    int whole = 0;
};
Tally tally(const QList<ExpectedDoc>& group);

// What "Sign and tick all" does: the tasks waiting for the person's signature and the open
// checks of all the tasks.
struct SignTickAll {
    QList<DocTask> toSign;
    QList<OpenChecks> checks;
    int openItems() const;
};
// Offered when two documents wait for the person's signature, or one does and some document of
// the tasks has open checklist items; none otherwise.
std::optional<SignTickAll> signTickAll(const QList<DocTask>& tasks);

} // namespace DutyDocs
