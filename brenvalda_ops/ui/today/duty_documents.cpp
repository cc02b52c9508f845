/*
 * Builds two sections for an open duty: the documents it expects, and what the signed-in person
 * still has to do on it. Both are drawn once from the records as they stand when the section is
 * built. The click handlers for adding, starting and signing for everyone therefore keep ids and
 * read the duty again, while task tiles carry copies of their task's data. Changes go through
 * DutyActions with the clock from the context, and documents open through openForm. Handlers hold
 * the Repo by reference, so it must outlive the widgets.
 */
#include "ui/today/duty_documents.h"
#include "ui/shared/forms/oc_report_card.h"

#include "forms/duty_lists.h"
#include "forms/duty_testing.h"
#include "forms/form_catalog.h"
#include "model/lookups.h"
#include "model/settings.h"
#include "services/repo.h"
#include "services/ui_prefs.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/dialogs.h"
#include "ui/shared/forms/form_signing.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/shared/forms/sign_tick_all.h"
#include "ui/shared/forms/doc_status_chip.h"
#include "ui/widgets/todo_grid.h"
#include "ui/widgets/todo_tile.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

// The menu that sits beside a single document or on a group's heading. Flight and leg forms can be
// added more than once, so their entry is enabled; for other scopes it stays as a greyed line
// saying there is one per duty.
QToolButton* docAddMenu(const TodayContext& ctx, const FormType& type, const Duty& duty)
{
    auto* b = new QToolButton;
    b->setObjectName("doc-menu-" + type.id());
    b->setToolTip(QStringLiteral("More"));
    b->setText(QStringLiteral("⋮"));
    b->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(b);
    const bool adds = type.scope() == FormScope::flight || type.scope() == FormScope::leg;
    QAction* add = menu->addAction(adds ? QStringLiteral("Add a document to the list") : "One " + type.title() + " per duty");
    add->setEnabled(adds);
    add->setData(QStringLiteral("add"));
    Repo& repo = *ctx.repo;
    // Ids are copied because the duty and form type references belong to the caller and may be
    // gone by the time the menu is used.
    const QString dutyId = duty.id();
    const QString typeId = type.id();
    const DutyActions::Clock clock = ctx.clock;
    // With the button as context object, the connection ends when the button is destroyed, so b is
    // valid inside the handler. If the duty or the form type no longer resolves, the click does
    // nothing, and the form opens only when addDocument returns an id.
    QObject::connect(add, &QAction::triggered, b, [b, &repo, dutyId, typeId, clock] {
        const auto d = Lookups::duty(repo, dutyId);
        const FormType* t = FormCatalog::byId(typeId);
        if (!d || !t) return;
        if (const auto id = DutyActions(repo, clock).addDocument(*d, *t)) openForm(b, repo, *id);
    });
    b->setMenu(menu);
    return b;
}

// Makes one row for an expected document. Its trailing widget is a status chip once a record
// exists, a Start button for a period form without one, and otherwise null. The menu may be null
// too, as it is for tiles inside a group, where the heading carries it.
QWidget* docTile(const TodayContext& ctx, const ExpectedDoc& doc, const Duty& duty, const Activity& activity, QWidget* menu)
{
    const bool pdf = doc.generated();
    const QString title = doc.context ? docTitle(*doc.context) : doc.form->title();
    const QString subtitle = DutyDocs::subtitle(doc);
    QWidget* trailing = nullptr;
    if (DutyDocs::hasRecord(doc)) {
        trailing = new DocStatusChip(DutyDocs::status(doc));
    } else if (doc.form->scope() == FormScope::period) {
        Repo& repo = *ctx.repo;
        const QString dutyId = duty.id();
        const QString activityId = activity.id();
        const QString typeId = doc.form->id();
        const DutyActions::Clock clock = ctx.clock;
        auto* start = TodayParts::button("doc-start-" + typeId, {}, QStringLiteral("Start"), {});
        // Duty and activity are both read again on the click, and startPeriod runs only if both
        // are still there; the form id it returns is opened at once.
        QObject::connect(start, &QPushButton::clicked, start, [start, &repo, dutyId, activityId, typeId, clock] {
            const auto d = Lookups::duty(repo, dutyId);
            const auto a = Lookups::activity(repo, activityId);
            if (d && a) openForm(start, repo, DutyActions(repo, clock).startPeriod(*a, *d, typeId));
        });
        trailing = start;
    }
    std::function<void()> open;
    // A document that resolves opens even before its first entry (the technical log of the
    // day, the loadsheet of a recorded leg): the editor writes its record with that entry.
    if (doc.formId && doc.context) {
        Repo& repo = *ctx.repo;
        const QString formId = *doc.formId;
        // The tap handler needs the row as its parent widget, but tapRow takes the handler before
        // it returns the row. The shared slot closes that loop: it is filled right after the call.
        // As a QPointer it turns null when the row is destroyed, and a tap then does nothing.
        auto row = std::make_shared<QPointer<QWidget>>();
        open = [row, &repo, formId] {
            if (*row) openForm(*row, repo, formId);
        };
        QWidget* w = TodayParts::tapRow("doc-" + doc.form->id(), pdf ? QStringLiteral("picture_as_pdf") : QStringLiteral("description"),
                                        title, subtitle, {trailing, menu}, open);
        *row = w;
        return w;
    }
    // Without both a form id and a context there is nothing to open, so the row takes no tap; a
    // Start button, if there is one, still works.
    return TodayParts::listRow("doc-" + doc.form->id(), pdf ? QStringLiteral("picture_as_pdf") : QStringLiteral("description"), title,
                               subtitle, {trailing, menu});
}

} // namespace

QWidget* dutyDocumentsCard(const TodayContext& ctx, const Duty& duty, const Activity& activity)
{
    const auto me = ctx.repo->signedInPerson();
    const QList<ExpectedDoc> listed = DutyDocs::listed(*ctx.repo, duty, activity, me);
    // The summary and the warning share this count. With 5 listed and 3 filled, the summary reads
    // "3 of 5 complete" and the warning "2 documents are incomplete".
    const int filled = static_cast<int>(std::count_if(listed.begin(), listed.end(), DutyDocs::filled));
    const int open = static_cast<int>(listed.size()) - filled;
    QString warning;
    if (open == 1) warning = QStringLiteral("1 document is incomplete");
    else if (open > 1) warning = QString::number(open) + " documents are incomplete";
    auto* section = new CollapsibleSection(
        QStringLiteral("mission.documents"), QStringLiteral("Documents"),
        {.icon = QStringLiteral("description"),
         .summary = QString::number(filled) + " of " + QString::number(listed.size()) +
                    " complete · filled from the Mission tab and the duty; open one to review it",
         .warning = warning});
    section->setObjectName(QStringLiteral("duty-documents"));
    // Form types in order of first appearance, so the list A, B, A shows a group of two A and then
    // B. Types are compared by pointer, so documents group together only when they share the same
    // FormType object.
    QList<const FormType*> order;
    for (const ExpectedDoc& d : listed)
        if (!order.contains(d.form)) order.append(d.form);
    for (const FormType* type : order) {
        QList<ExpectedDoc> group;
        for (const ExpectedDoc& d : listed)
            if (d.form == type) group.append(d);
        QWidget* menu = docAddMenu(ctx, *type, duty);
        if (group.size() == 1) {
            section->addWidget(docTile(ctx, group.first(), duty, activity, menu));
            continue;
        }
        // The number in the heading's brackets counts the whole group, while the line below it
        // uses the tally's own withRecord as its total, so the two can differ.
        const DutyDocs::Tally tally = DutyDocs::tally(group);
        auto* box = new QWidget;
        box->setObjectName("doc-group-" + type->id());
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(TodayParts::listRow("doc-group-head-" + type->id(), QStringLiteral("library_books"),
                                         type->title() + " (" + QString::number(group.size()) + ")",
                                         QString::number(tally.whole) + " of " + QString::number(tally.withRecord) + " complete", {menu}));
        for (const ExpectedDoc& d : group) {
            QWidget* tile = docTile(ctx, d, duty, activity, nullptr);
            tile->setContentsMargins(28, 0, 0, 0);
            l->addWidget(tile);
        }
        section->addWidget(box);
    }
    return section;
}

namespace {

// The arguments other than the Repo are taken by value because the coroutine outlives the click
// that starts it, waiting while the question is open.
QCoro::Task<> runSignAndTickAll(QPointer<QWidget> page, Repo& repo, QString dutyId, DutyActions::Clock clock)
{
    const auto duty = Lookups::duty(repo, dutyId);
    const auto me = repo.signedInPerson();
    if (!duty || !me || !GlobalSettings::signAllGesture(repo)) co_return;
    // The button is shown only when this check passes, but the duty or the person may have changed
    // since the section was built, so it is asked again before anything is written.
    if (!DutyTesting::mayRun(repo, *me, *duty)) {
        showMessage(page, QStringLiteral("Only a creator may sign and tick everything, and only on a duty of sample people."), {.error = true});
        co_return;
    }
    const bool yes = co_await confirm(page, QStringLiteral("Sign and tick for everyone?"),
                                      QStringLiteral("This signs and ticks all to-dos for all people on this duty."), QStringLiteral("Yes"));
    // The page can be destroyed while the question is open; the QPointer is then null and nothing
    // is signed, even after a Yes.
    if (!yes || !page) co_return;
    DutyActions(repo, clock).completeTestDuty(*duty, *me);
}

} // namespace

QWidget* myTasksCard(const TodayContext& ctx, const Duty& duty)
{
    const auto me = ctx.repo->signedInPerson();
    // Without preferences in the context, the creator counts as acting in all roles.
    const QList<DocTask> tasks = dutyTasks(*ctx.repo, duty, me, ctx.prefs ? ctx.prefs->creatorActsAsAllRoles() : true);
    QString warning;
    if (tasks.size() == 1) warning = QStringLiteral("1 thing to do");
    else if (tasks.size() > 1) warning = QString::number(tasks.size()) + " things to do";
    Repo& repo = *ctx.repo;
    const DutyActions::Clock clock = ctx.clock;
    QWidget* trailing = signTickAllButton(repo, clock, tasks);
    QWidget* gesture = nullptr;
    // This button depends on the setting, a signed-in person and mayRun, not on the task list, so
    // it can appear even when that person has nothing to do.
    if (GlobalSettings::signAllGesture(repo) && me && DutyTesting::mayRun(repo, *me, duty)) {
        const QString dutyId = duty.id();
        gesture = TodayParts::button(QStringLiteral("sign-tick-everyone"), QStringLiteral("done_all"), QStringLiteral("Sign and tick for everyone"), {});
        QObject::connect(static_cast<QPushButton*>(gesture), &QPushButton::clicked, gesture, [gesture, &repo, dutyId, clock] {
            // The returned task is dropped on purpose: a QCoro task starts at once and runs on by
            // itself.
            runSignAndTickAll(gesture, repo, dutyId, clock);
        });
    }
    auto* section = new CollapsibleSection(QStringLiteral("mission.you"), QStringLiteral("To do for this mission"),
                                           {.icon = QStringLiteral("task"),
                                            .summary = tasks.isEmpty() ? QStringLiteral("Nothing to do for this mission right now.") : QString(),
                                            .trailing = trailing || gesture ? TodayParts::row({trailing, gesture}) : nullptr,
                                            .warning = warning});
    section->setObjectName(QStringLiteral("my-tasks"));
    if (tasks.isEmpty()) return section;
    QList<QWidget*> tiles;
    // Each tile's handler gets its own copies, since the task list ends with this function while
    // the tiles live on.
    for (const DocTask& task : tasks) {
        const bool signs = !task.pending.isEmpty();
        const FormContext context = task.context;
        const QList<FieldDef> pending = task.pending;
        const std::optional<QString> report = task.reportFormId;
        // Icon and tap follow the same order: a report first, then signatures, then a plain note.
        // A task with a report and two pending fields thus shows the mail icon and opens the
        // report, not the signing. The badge appears only above zero, so 3 missing gives "3
        // missing" and 0 gives none.
        auto* tile = new TodoTile(report ? QStringLiteral("outgoing_mail") : signs ? QStringLiteral("draw") : QStringLiteral("note"), task.title, false,
                                  {.onTap = [&repo, context, pending, signs, section, report] {
                                       if (report) {
                                           reviewOcReport(section, repo, *report);
                                           return;
                                       }
                                       if (!signs) {
                                           showMessage(section, QStringLiteral("This document fills itself from what the crew enters. To check or change it, open it in Documents below."));
                                           return;
                                       }
                                       // The form's own signing: a signature drawn first when there is none, no shared login.
                                       signSlots(section, repo, context, pending);
                                   },
                                   .badge = task.missing > 0 ? std::optional(QString::number(task.missing) + " missing") : std::nullopt});
        tile->setObjectName("todo-" + context.formId());
        tiles.append(tile);
    }
    section->addWidget(new TodoGrid(tiles));
    return section;
}
