/*
 * Shows a single follow-up action and lets managers edit, tick off or remove it. The constructor
 * hands build() to a BuiltPage; build() looks the action up by id_ and assembles actionCard(),
 * which includes dueRow(), and doneSection(). No copy of the action is kept on the page: edits go
 * straight to the repo as patches of just the changed fields. The manager flag worked out in
 * build() decides which controls are enabled or present at all.
 */
#include "ui/sms/sms_action_page.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_pages.h"
#include "ui/sms/sms_parts.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget* smsActionsSource(QWidget* row)
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 12, 0, 0);
    v->setSpacing(4);
    auto* caption = SmsParts::muted(QStringLiteral("From"));
    // Appended, since setStyleSheet() replaces the whole sheet and would lose the muted style.
    caption->setStyleSheet(caption->styleSheet() + QStringLiteral(" font-size: 12px;"));
    v->addWidget(caption);
    v->addWidget(row);
    return w;
}

} // namespace

SmsActionPage::SmsActionPage(Repo& repo, const QString& actionId, QWidget* parent) : QWidget(parent), repo_(repo), id_(actionId)
{
    setObjectName(QStringLiteral("sms-action-page"));
    auto* page = new BuiltPage(repo, QStringLiteral("Action"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// Callers pass only the fields they change; the others are not named in the patch.
void SmsActionPage::write(const FieldChanges& changes) { repo_.patch(SmsAction::recordType, id_, changes); }

// What is to be done, by whom, by when, and what it follows up.
QWidget* SmsActionPage::actionCard(const SmsAction& action, bool manager, const QString& today)
{
    const SyncRecord& r = action.record();
    Repo& repo = repo_;
    // The text field callbacks capture the repo and a copy of the id instead of the page, so they
    // do not reach through this.
    const QString id = id_;
    auto* card = new SectionCard(QStringLiteral("Action"), {.icon = QStringLiteral("campaign")});
    auto* title = new AutoField(r.str("title").value_or(QString()), [&repo, id](const QString& t) {
        repo.patch(SmsAction::recordType, id, {{QStringLiteral("title"), toJson(t.trimmed())}});
    }, {.label = QStringLiteral("What is to be done"), .lines = 3, .enabled = manager, .inputAt = storeInputAt(repo_)});
    title->setObjectName(QStringLiteral("sms-action-title"));
    card->addWidget(title);
    card->bodyLayout()->addSpacing(12);
    auto* assignee = new QComboBox;
    // The empty id stands for no assignee and is turned into a null below.
    assignee->addItem(QStringLiteral("Nobody yet"), QString());
    const std::optional<QString> assigneeId = action.assigneeId();
    for (const Person& p : Lookups::people(repo_)) {
        assignee->addItem(p.fullName(), p.id());
        // If the stored id matches nobody in the list, the box stays on "Nobody yet" and the
        // record is left as it is.
        if (assigneeId == p.id()) assignee->setCurrentIndex(assignee->count() - 1);
    }
    assignee->setObjectName(QStringLiteral("sms-action-assignee-") + assigneeId.value_or(QStringLiteral("null")));
    assignee->setEnabled(manager);
    connect(assignee, &QComboBox::activated, this, [this, assignee](int i) {
        const QString v = assignee->itemData(i).toString();
        write({{QStringLiteral("assigneeId"), v.isEmpty() ? Json() : toJson(v)}});
    });
    card->addWidget(smsLabelled(QStringLiteral("Given to"), assignee));
    card->bodyLayout()->addSpacing(12);
    card->addWidget(dueRow(action, manager, today));
    // The source id may name a report or a hazard, tried in that order; failing both, a label is
    // shown if there is one. With none of them the card ends at the due date.
    if (const std::optional<Occurrence> report = SmsLookups::occurrence(repo_, action.sourceId()))
        card->addWidget(smsActionsSource(smsOccurrenceRow(repo_, *report, true)));
    else if (const std::optional<Hazard> hazard = SmsLookups::hazard(repo_, action.sourceId()))
        card->addWidget(smsActionsSource(smsHazardRow(repo_, *hazard, today)));
    else if (const QString label = SmsLookups::smsSourceLabel(repo_, action.sourceId()); !label.isEmpty())
        card->addWidget(SmsParts::muted(label, QStringLiteral("sms-action-source-label")));
    return card;
}

// The due date, with its button for safety managers.
QWidget* SmsActionPage::dueRow(const SmsAction& action, bool manager, const QString& today)
{
    auto* due = new QWidget;
    auto* dh = new QHBoxLayout(due);
    dh->setContentsMargins(0, 0, 0, 0);
    auto* dueText = new QLabel(action.due().isEmpty() ? QStringLiteral("No due date") : QStringLiteral("Due ") + formDate(action.due()));
    dueText->setObjectName(QStringLiteral("sms-action-due-text"));
    dueText->setProperty("overdue", action.overdue(today));
    dueText->setStyleSheet(action.overdue(today) ? QStringLiteral("font-size: 15px; color: %1;").arg(SmsColours::intolerable().name())
                                                 : QStringLiteral("font-size: 15px;"));
    dh->addWidget(dueText, 1);
    if (manager) {
        auto* set = new QPushButton(action.due().isEmpty() ? QStringLiteral("Set due date") : QStringLiteral("Change"));
        set->setObjectName(QStringLiteral("sms-action-due"));
        set->setFlat(true);
        // The date is copied into the handler because action belongs to build() and is gone by the
        // time of a click.
        connect(set, &QPushButton::clicked, this, [this, stored = action.due()] {
            const QDate now = localNow().date();
            // An empty or unreadable date gives an invalid QDate, and the picker then opens on
            // today.
            const QDate initial = QDate::fromString(stored, Qt::ISODate);
            // The range runs from 1 January five years back to 1 January ten years ahead: in 2030,
            // from 2025 to 2040.
            const std::optional<QDate> picked =
                SmsPlatform::pickDate(this, repo_, QDate(now.year() - 5, 1, 1), initial.isValid() ? initial : now, QDate(now.year() + 10, 1, 1));
            // No picked date means no write, so the old one stays.
            if (picked) write({{QStringLiteral("due"), toJson(isoDate(*picked))}});
        });
        dh->addWidget(set);
    }
    return due;
}

// Whether it is done, by whom, and the note on what was done.
QWidget* SmsActionPage::doneSection(const SmsAction& action, bool manager, const QString& today, const QString& meId)
{
    const SyncRecord& r = action.record();
    Repo& repo = repo_;
    const QString id = id_;
    auto* doneCard = new SectionCard(QStringLiteral("Done"), {.icon = QStringLiteral("task_alt")});
    QString doneTitle = QStringLiteral("Not done yet");
    if (action.done()) doneTitle = action.doneAt().isEmpty() ? QStringLiteral("Done") : QStringLiteral("Done on ") + formDate(action.doneAt());
    auto* tick = new QCheckBox(doneTitle);
    tick->setObjectName(QStringLiteral("sms-action-done"));
    tick->setChecked(action.done());
    tick->setEnabled(manager);
    // clicked reports the user's action and not setChecked(), so showing the stored state writes
    // nothing.
    connect(tick, &QCheckBox::clicked, this, [this, today, meId](bool on) {
        // The flag, date and person go in one patch; unticking also nulls the date and person, so
        // neither outlives the tick.
        if (on) write({{QStringLiteral("done"), true}, {QStringLiteral("doneAt"), toJson(today)}, {QStringLiteral("doneBy"), toJson(meId)}});
        else write({{QStringLiteral("done"), false}, {QStringLiteral("doneAt"), Json()}, {QStringLiteral("doneBy"), Json()}});
    });
    doneCard->addWidget(tick);
    if (action.done())
        if (const std::optional<Person> by = Lookups::person(repo_, action.doneBy()))
            doneCard->addWidget(SmsParts::muted(QStringLiteral("by ") + by->fullName(), QStringLiteral("sms-action-done-by")));
    auto* note = new AutoField(r.str("note").value_or(QString()), [&repo, id](const QString& t) {
        repo.patch(SmsAction::recordType, id, {{QStringLiteral("note"), toJson(t.trimmed())}});
    }, {.label = QStringLiteral("Note"), .hint = QStringLiteral("What was done"), .lines = 3, .enabled = manager, .inputAt = storeInputAt(repo_)});
    note->setObjectName(QStringLiteral("sms-action-note"));
    doneCard->addWidget(note);
    return doneCard;
}

QWidget* SmsActionPage::build(BuiltPage* page)
{
    const std::optional<SmsAction> action = SmsLookups::smsAction(repo_, id_);
    // The record may be gone, for instance after a removal, so each build looks it up again before
    // using it.
    if (!action) {
        page->scaffold()->titleBar()->hide();
        return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Action not found"));
    }
    // Undoes the hide() of an earlier build that found no action, since the scaffold belongs to
    // the page and not to one build.
    page->scaffold()->titleBar()->show();
    page->scaffold()->setTitle(action->title());
    const std::optional<Person> me = repo_.signedInPerson();
    const bool manager = me && SmsRules::canManage(*me);
    const QString today = SmsParts::today(repo_);

    auto* body = new PageBody(760);
    body->addWidget(actionCard(*action, manager, today));

    // Without a signed-in person the id is empty, but then manager is false and the tick is
    // disabled.
    body->addWidget(doneSection(*action, manager, today, me ? me->id() : QString()));
    if (manager) {
        auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove action"));
        remove->setObjectName(QStringLiteral("sms-remove-action"));
        // this-> is needed because the local button is also called remove and hides the method.
        connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
        auto* h = new QHBoxLayout;
        h->addWidget(remove);
        h->addStretch(1);
        body->columnLayout()->addLayout(h);
    }
    return body;
}

// Asks first, then removes the action and leaves the page. What is used after the question is held
// in locals, as the page may be destroyed while the coroutine waits.
QCoro::Task<> SmsActionPage::remove()
{
    QPointer<SmsActionPage> self(this);
    Repo& repo = repo_;
    const QString id = id_;
    if (!co_await confirm(this, QStringLiteral("Remove this action?"), QStringLiteral("It leaves the follow-ups for everyone."), QStringLiteral("Remove")))
        co_return;
    repo.remove(SmsAction::recordType, id);
    // The QPointer turns null if the page was destroyed in the meantime, and then there is nothing
    // left to pop.
    if (self) popPage(self);
}
