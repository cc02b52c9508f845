/*
 * Lets the user pick one of the day's documents that can be made by hand, marks its form as a
 * draft and opens it. The choices are turned into rows of a bottom sheet, which closes with the
 * index of the tapped row. That index leads into a list of copies made before the wait, and either
 * a form id kept there or a newly started period gives the form to patch and open.
 */
#include "ui/documents/hand_made.h"

#include "forms/day_documents.h"
#include "forms/form_writes.h"
#include "model/lookups.h"
#include "operations/duty_actions.h"
#include "services/repo.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"

#include <QPointer>
#include <QVBoxLayout>

QCoro::Task<std::optional<QString>> createByHand(QWidget* page, Repo& repo, QString activityId, QString date)
{
    // The page can be destroyed while the sheet is open; this pointer then turns null and the raw
    // one must not be used.
    QPointer<QWidget> self(page);
    const std::optional<Activity> activity = Lookups::activity(repo, activityId);
    if (!activity) co_return std::nullopt;
    const QList<ExpectedDoc> choices = DayDocuments::handMadeChoices(repo, *activity, date);
    if (choices.isEmpty()) {
        showMessage(page, handMadeNothingLeft);
        co_return std::nullopt;
    }
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    auto* head = new ListEntry(QStringLiteral("Create a document by hand"),
                               {.subtitle = QStringLiteral("It stays a draft: you see the preview before it is published."), .tappable = false},
                               content);
    l->addWidget(head);
    auto* sheet = new BottomSheet(page, content, {.maxHeightFraction = 0.8});
    for (int i = 0; i < choices.size(); ++i) {
        const ExpectedDoc& doc = choices[i];
        auto* row = new ListEntry(doc.label, {.subtitle = doc.form ? doc.form->reference() : QString()}, content);
        row->setObjectName(QStringLiteral("by-hand-") + doc.label);
        // The row hands back its position only: tapping the second row closes the sheet with 1,
        // which picks kept[1] below.
        QObject::connect(row, &ListEntry::tapped, sheet, [sheet, i] { sheet->close(i); });
        l->addWidget(row);
    }
    // What a choice needs, copied before the wait: the store may change meanwhile.
    struct HandMadeChoice {
        std::optional<QString> formId, dutyId, formType;
        FieldChanges scope;
    };
    // Must keep the same order and length as the rows, since the index is all that comes back from
    // the sheet.
    QList<HandMadeChoice> kept;
    for (const ExpectedDoc& doc : choices)
        kept.append({doc.formId, doc.dutyId, doc.form ? std::optional<QString>(doc.form->id()) : std::nullopt,
                     doc.context ? FormWrites::scope(*doc.context) : FieldChanges()});
    const std::optional<QVariant> picked = co_await sheet->open();
    if (!self || !picked) co_return std::nullopt;
    const int index = picked->toInt();
    if (index < 0 || index >= kept.size()) co_return std::nullopt;
    const HandMadeChoice& choice = kept[index];
    QString formId;
    FieldChanges fields;
    // Without a form id the form has yet to be started. The activity and duty are looked up again
    // because the store may have changed during the wait; if either is gone, or no form type was
    // kept, nothing is made.
    if (!choice.formId) {
        const std::optional<Activity> now = Lookups::activity(repo, activityId);
        const std::optional<Duty> duty = Lookups::duty(repo, choice.dutyId);
        if (!now || !duty || !choice.formType) co_return std::nullopt;
        formId = DutyActions(repo).startPeriod(*now, *duty, *choice.formType);
    } else {
        formId = *choice.formId;
        // Only a choice with a form id brings its scope into the patch; after startPeriod just the
        // draft mark is written.
        fields = choice.scope;
    }
    // Set before the form opens, so that the editor starts on a form already marked as a draft.
    fields.set(QStringLiteral("draft"), Json(true));
    repo.patch(QStringLiteral("form"), formId, fields);
    openForm(page, repo, formId);
    co_return formId;
}
