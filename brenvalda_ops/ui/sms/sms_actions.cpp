/*
 * Builds the lists and detail pages for follow-up actions and for SMS entries, plus an action card
 * and row usable on their own. Each page wraps a BuiltPage whose build callback reads the records
 * anew from the repo. A tapped row pushes a detail page that gets just the repo and an id; a new
 * record is patched into the repo first and its page pushed afterwards. Detail pages write edits
 * back as field patches, and their remove() coroutines ask for confirmation before deleting.
 * Adding, editing and removing are offered to managers only.
 */
#include "ui/sms/sms_pages.h"

#include "comms/sms.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/widgets/list_parts.h"
#include "ui/sms/sms_controls.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/tap_area.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Today comes from the repo's clock as a UTC time, so the machine's time zone plays no part in it.
// The text is what overdue() is given and what doneAt stores.
QString smsActionsToday(const Repo& repo) { return todayIso(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC)); }

// False when nobody is signed in or the user id has no person; the rights are asked of a found
// person only.
bool smsActionsManager(const Repo& repo)
{
    const std::optional<Person> me = Lookups::person(repo, repo.userId());
    return me && SmsRules::canManage(*me);
}

// Done is tested first, so an action finished after its due date shows as acceptable and not as
// overdue.
QColor smsActionsColour(const SmsAction& a, const QString& today)
{
    if (a.done()) return SmsColours::acceptable();
    return a.overdue(today) ? SmsColours::intolerable() : SmsColours::tolerable();
}

QLabel* smsActionsMuted(const QString& text, const QString& key = {})
{
    auto* l = new QLabel(text);
    l->setObjectName(key);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(legibleText(SmsColours::hint()).name()));
    return l;
}

// The row passed in becomes a child of the returned widget, so the caller adds only the wrapper.
QWidget* smsActionsSource(QWidget* row)
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 12, 0, 0);
    v->setSpacing(4);
    auto* caption = smsActionsMuted(QStringLiteral("From"));
    caption->setStyleSheet(caption->styleSheet() + QStringLiteral(" font-size: 12px;"));
    v->addWidget(caption);
    v->addWidget(row);
    return w;
}

} // namespace

// Creates an action and opens it for editing. The rights are checked here too, so a call made
// without them does nothing, whichever button it came from.
void newSmsAction(QWidget* from, Repo& repo, std::optional<QString> sourceId)
{
    if (!smsActionsManager(repo)) return;
    const QString id = QStringLiteral("smsAction:") + newId();
    FieldChanges changes{{QStringLiteral("title"), toJson(QStringLiteral("New action"))}};
    // Without a source the field is left out altogether rather than written as null.
    if (sourceId) changes.set(QStringLiteral("sourceId"), toJson(*sourceId));
    repo.patch(SmsAction::recordType, id, changes);
    // Comes after the patch because the page finds the action by id and would otherwise have
    // nothing to show.
    pushPage(from, new SmsActionPage(repo, id));
}

// Makes a tappable row for one action. The subtitle joins the assignee, the due date if set and,
// on request, the source: with no assignee, no date and showSource false it is just "Nobody yet".
QWidget* smsActionRow(Repo& repo, const SmsAction& action, const QString& today, bool showSource)
{
    QStringList sub;
    const std::optional<Person> assignee = Lookups::person(repo, action.assigneeId());
    sub << (assignee ? assignee->fullName() : QStringLiteral("Nobody yet"));
    if (!action.due().isEmpty()) sub << QStringLiteral("due ") + formDate(action.due());
    if (showSource)
        if (const QString label = SmsLookups::smsSourceLabel(repo, action.sourceId()); !label.isEmpty()) sub << label;
    // Stays null for an open action that is not overdue, which then has no tag.
    GearTag* tag = nullptr;
    if (action.done()) tag = new GearTag(QStringLiteral("Done"), SmsColours::acceptable());
    else if (action.overdue(today)) tag = new GearTag(QStringLiteral("Overdue"), SmsColours::intolerable());
    auto* row = new GearRow(action.title(), {.subtitle = sub.join(QStringLiteral(" · ")), .dot = smsActionsColour(action, today), .trailing = tag});
    row->setObjectName(QStringLiteral("sms-action-") + action.id());
    // The id is copied because action may not live as long as the row. The row is also the
    // connection's context, so the handler goes when it does.
    QObject::connect(row, &TapArea::tapped, row, [row, &repo, id = action.id()] { pushPage(row, new SmsActionPage(repo, id)); });
    return row;
}

// Shows the actions it is given without filtering them; sourceId is used only to link a new
// action.
QWidget* smsActionsCard(Repo& repo, const QString& sourceId, const QList<SmsAction>& actions)
{
    auto* card = new SectionCard(QStringLiteral("Follow-up actions"), {.icon = QStringLiteral("campaign")});
    card->setObjectName(QStringLiteral("sms-actions-card"));
    const QString today = smsActionsToday(repo);
    if (actions.isEmpty()) card->addWidget(smsActionsMuted(QStringLiteral("None yet"), QStringLiteral("sms-actions-none")));
    for (const SmsAction& a : actions) card->addWidget(smsActionRow(repo, a, today, false));
    if (smsActionsManager(repo)) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add an action"));
        add->setObjectName(QStringLiteral("sms-add-action"));
        add->setFlat(true);
        // sourceId is captured by value since the parameter is gone when the button is clicked.
        QObject::connect(add, &QPushButton::clicked, add, [add, &repo, sourceId] { newSmsAction(add, repo, sourceId); });
        auto* h = new QHBoxLayout;
        h->addWidget(add);
        h->addStretch(1);
        card->bodyLayout()->addLayout(h);
    }
    return card;
}

// followUps changes the title only; the list is the same either way.
SmsActionsPage::SmsActionsPage(Repo& repo, bool followUps, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("sms-actions-page"));
    auto* page = new BuiltPage(repo, followUps ? QStringLiteral("Follow-ups") : QStringLiteral("Follow-up Actions"),
                               [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

QWidget* SmsActionsPage::build(BuiltPage* page)
{
    const std::optional<Person> me = Lookups::person(repo_, repo_.userId());
    const bool manager = me && SmsRules::canManage(*me);
    const QString today = smsActionsToday(repo_);
    QList<SmsAction> mine, open, done;
    for (const SmsAction& a : SmsLookups::smsActions(repo_)) {
        // Order matters: a done action goes to Done even when it is yours. Of the rest, those
        // given to you go to mine; open takes other people's and unassigned ones.
        if (a.done()) done.append(a);
        else if (me && a.assigneeId() == me->id()) mine.append(a);
        else open.append(a);
    }
    // Set or cleared on each build, because the page outlives the build and the user may have
    // gained or lost the rights since.
    if (manager)
        page->setFab(QStringLiteral("add"), QStringLiteral("New action"), QStringLiteral("sms-new-action"), [this] { newSmsAction(this, repo_); });
    else page->setFab(QString(), QString(), QString(), {});
    auto* body = new PageBody(860, {12, 12, 12, 90});
    // Adds a heading with the number of actions and then the rows. It takes over none: the widget
    // is added when the list is empty and deleted otherwise; deleting a null pointer does nothing.
    const auto section = [&](const QString& key, const QString& title, const QList<SmsAction>& list, const QColor& colour,
                             QWidget* none) {
        auto* heading = new GearHeading(title, static_cast<int>(list.size()), colour);
        heading->setObjectName(key);
        body->addWidget(heading);
        if (list.isEmpty() && none) {
            none->setObjectName(key + QStringLiteral("-none"));
            body->addWidget(none);
        } else {
            delete none;
        }
        for (const SmsAction& a : list) body->addWidget(smsActionRow(repo_, a, today, true));
    };
    // The heading takes the plain hint colour when the list is empty, so the stronger one marks
    // that something waits for you.
    section(QStringLiteral("sms-actions-mine"), QStringLiteral("For you"), mine, mine.isEmpty() ? SmsColours::hint() : SmsColours::tolerable(),
            mine.isEmpty() ? new GearRow(QStringLiteral("Nothing for you"), {.subtitle = QStringLiteral("Actions given to you show up here.")}) : nullptr);
    section(QStringLiteral("sms-actions-open"), QStringLiteral("Open"), open, SmsColours::hint(),
            open.isEmpty() ? new GearRow(QStringLiteral("No open actions")) : nullptr);
    // Unlike the other two, this section disappears when empty.
    if (!done.isEmpty()) section(QStringLiteral("sms-actions-done"), QStringLiteral("Done"), done, SmsColours::hint(), nullptr);
    return body;
}

// id_ is set in the initialiser list, before BuiltPage gets the callback that reads it.
SmsActionPage::SmsActionPage(Repo& repo, const QString& actionId, QWidget* parent) : QWidget(parent), repo_(repo), id_(actionId)
{
    setObjectName(QStringLiteral("sms-action-page"));
    auto* page = new BuiltPage(repo, QStringLiteral("Action"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

void SmsActionPage::write(const FieldChanges& changes) { repo_.patch(SmsAction::recordType, id_, changes); }

// What is to be done, by whom, by when, and what it follows up.
QWidget* SmsActionPage::actionCard(const SmsAction& action, bool manager, const QString& today)
{
    const SyncRecord& r = action.record();
    Repo& repo = repo_;
    const QString id = id_;
    auto* card = new SectionCard(QStringLiteral("Action"), {.icon = QStringLiteral("campaign")});
    // Text is stored trimmed, so " Check ramp " becomes "Check ramp". The callback holds the repo
    // and the id, not the page.
    auto* title = new AutoField(r.str("title").value_or(QString()), [&repo, id](const QString& t) {
        repo.patch(SmsAction::recordType, id, {{QStringLiteral("title"), toJson(t.trimmed())}});
    }, {.label = QStringLiteral("What is to be done"), .lines = 3, .enabled = manager, .inputAt = storeInputAt(repo_)});
    title->setObjectName(QStringLiteral("sms-action-title"));
    card->addWidget(title);
    card->bodyLayout()->addSpacing(12);
    auto* assignee = new QComboBox;
    assignee->addItem(QStringLiteral("Nobody yet"), QString());
    const std::optional<QString> assigneeId = action.assigneeId();
    // The box starts on the first entry and moves when a person's id matches; an absent or unknown
    // assignee leaves it there.
    for (const Person& p : Lookups::people(repo_)) {
        assignee->addItem(p.fullName(), p.id());
        if (assigneeId == p.id()) assignee->setCurrentIndex(assignee->count() - 1);
    }
    assignee->setObjectName(QStringLiteral("sms-action-assignee-") + assigneeId.value_or(QStringLiteral("null")));
    assignee->setEnabled(manager);
    // Connected to activated, which answers to the user alone, so preselecting the stored person
    // writes nothing back.
    connect(assignee, &QComboBox::activated, this, [this, assignee](int i) {
        const QString v = assignee->itemData(i).toString();
        write({{QStringLiteral("assigneeId"), v.isEmpty() ? Json() : toJson(v)}});
    });
    card->addWidget(smsLabelled(QStringLiteral("Given to"), assignee));
    card->bodyLayout()->addSpacing(12);
    card->addWidget(dueRow(action, manager, today));
    // The first match decides: a report, then a hazard, then a bare label. Each lookup runs only
    // if the one before it found nothing.
    if (const std::optional<Occurrence> report = SmsLookups::occurrence(repo_, action.sourceId()))
        card->addWidget(smsActionsSource(smsOccurrenceRow(repo_, *report, true)));
    else if (const std::optional<Hazard> hazard = SmsLookups::hazard(repo_, action.sourceId()))
        card->addWidget(smsActionsSource(smsHazardRow(repo_, *hazard, today)));
    else if (const QString label = SmsLookups::smsSourceLabel(repo_, action.sourceId()); !label.isEmpty())
        card->addWidget(smsActionsMuted(label, QStringLiteral("sms-action-source-label")));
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
        // The due date is copied now, because action is a local of build() and no longer exists at
        // the click.
        connect(set, &QPushButton::clicked, this, [this, stored = action.due()] {
            const QDate now = localNow().date();
            const QDate initial = QDate::fromString(stored, Qt::ISODate);
            // Limits are set from the current year: in 2026 the picker spans 1 January 2021 to 1
            // January 2036. An unset or invalid date starts it on today.
            const std::optional<QDate> picked =
                SmsPlatform::pickDate(this, QDate(now.year() - 5, 1, 1), initial.isValid() ? initial : now, QDate(now.year() + 10, 1, 1));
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
    // Three titles are possible: not done, done with a known date, and plain "Done" when the date
    // is missing.
    QString doneTitle = QStringLiteral("Not done yet");
    if (action.done()) doneTitle = action.doneAt().isEmpty() ? QStringLiteral("Done") : QStringLiteral("Done on ") + formDate(action.doneAt());
    auto* tick = new QCheckBox(doneTitle);
    tick->setObjectName(QStringLiteral("sms-action-done"));
    tick->setChecked(action.done());
    tick->setEnabled(manager);
    // today and meId are copied for use after this method returns. Ticking writes the flag, day
    // and person together; unticking nulls the last two so that they do not describe an open
    // action.
    connect(tick, &QCheckBox::clicked, this, [this, today, meId](bool on) {
        if (on) write({{QStringLiteral("done"), true}, {QStringLiteral("doneAt"), toJson(today)}, {QStringLiteral("doneBy"), toJson(meId)}});
        else write({{QStringLiteral("done"), false}, {QStringLiteral("doneAt"), Json()}, {QStringLiteral("doneBy"), Json()}});
    });
    doneCard->addWidget(tick);
    if (action.done())
        if (const std::optional<Person> by = Lookups::person(repo_, action.doneBy()))
            doneCard->addWidget(smsActionsMuted(QStringLiteral("by ") + by->fullName(), QStringLiteral("sms-action-done-by")));
    auto* note = new AutoField(r.str("note").value_or(QString()), [&repo, id](const QString& t) {
        repo.patch(SmsAction::recordType, id, {{QStringLiteral("note"), toJson(t.trimmed())}});
    }, {.label = QStringLiteral("Note"), .hint = QStringLiteral("What was done"), .lines = 3, .enabled = manager, .inputAt = storeInputAt(repo_)});
    note->setObjectName(QStringLiteral("sms-action-note"));
    doneCard->addWidget(note);
    return doneCard;
}

// Chooses between the action's cards and a hint when the id finds nothing. The optional is local,
// so the helpers get references valid only during this call.
QWidget* SmsActionPage::build(BuiltPage* page)
{
    const std::optional<SmsAction> action = SmsLookups::smsAction(repo_, id_);
    if (!action) {
        // Hidden here and shown again below, since the same scaffold serves later builds too.
        page->scaffold()->titleBar()->hide();
        return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Action not found"));
    }
    page->scaffold()->titleBar()->show();
    page->scaffold()->setTitle(action->title());
    const std::optional<Person> me = Lookups::person(repo_, repo_.userId());
    const bool manager = me && SmsRules::canManage(*me);
    const QString today = smsActionsToday(repo_);

    auto* body = new PageBody(760);
    body->addWidget(actionCard(*action, manager, today));

    body->addWidget(doneSection(*action, manager, today, me ? me->id() : QString()));
    if (manager) {
        auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove action"));
        remove->setObjectName(QStringLiteral("sms-remove-action"));
        // The button named remove hides the method of that name, hence this->. The task is not
        // awaited; a QCoro coroutine starts at once and carries on by itself.
        connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
        auto* h = new QHBoxLayout;
        h->addWidget(remove);
        h->addStretch(1);
        body->columnLayout()->addLayout(h);
    }
    return body;
}

// Deletes after a confirmed question. The repo and id are taken into locals first, so nothing
// after the wait reads members of a page that may be gone.
QCoro::Task<> SmsActionPage::remove()
{
    QPointer<SmsActionPage> self(this);
    Repo& repo = repo_;
    const QString id = id_;
    if (!co_await confirm(this, QStringLiteral("Remove this action?"), QStringLiteral("It leaves the follow-ups for everyone."), QStringLiteral("Remove")))
        co_return;
    repo.remove(SmsAction::recordType, id);
    if (self) popPage(self);
}

SmsEntriesPage::SmsEntriesPage(Repo& repo, SmsPage page, QWidget* parent) : QWidget(parent), repo_(repo), page_(std::move(page))
{
    setObjectName(QStringLiteral("sms-entries-page"));
    // The parameter page was moved into page_, so the title must be read from page_.
    auto* built = new BuiltPage(repo, page_.title, [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(built);
}

// Sets the button before the early return for an empty list, so a manager can add the first entry.
QWidget* SmsEntriesPage::build(BuiltPage* page)
{
    const bool manager = smsActionsManager(repo_);
    if (manager)
        page->setFab(QStringLiteral("add"), QStringLiteral("New entry"), QStringLiteral("sms-add-entry"), [this] {
            // Rights are checked again at the click, as they may have changed since the build.
            if (!smsActionsManager(repo_)) return;
            const QString id = QStringLiteral("smsEntry:") + newId();
            // A new entry starts with its page, today's date and its author. userId() can be
            // dereferenced because the check above succeeds only when a person was found for it.
            repo_.patch(SmsEntry::recordType, id,
                         {{QStringLiteral("pageId"), toJson(page_.pageId)},
                          {QStringLiteral("date"), toJson(smsActionsToday(repo_))},
                          {QStringLiteral("authorId"), toJson(*repo_.userId())}});
            pushPage(this, new SmsEntryPage(repo_, id));
        });
    else page->setFab(QString(), QString(), QString(), {});
    const QList<SmsEntry> entries = SmsLookups::smsEntries(repo_, page_.pageId);
    const QColor colour = SmsTexts::colour(page_.section);
    if (entries.isEmpty())
        return new EmptyHint(SmsTexts::icon(page_.section),
                             manager ? QStringLiteral("Nothing here yet: add the first entry.") : QStringLiteral("Nothing here yet"));
    auto* body = new PageBody(860, {12, 12, 12, 90});
    auto* heading = new GearHeading(SmsSections::title(page_.section), static_cast<int>(entries.size()), colour);
    heading->setObjectName(QStringLiteral("sms-entries-heading"));
    body->addWidget(heading);
    // The subtitle is made of the parts that exist: date, author, number of attachments and first
    // line of the text.
    for (const SmsEntry& e : entries) {
        QStringList sub;
        const SyncRecord& r = e.record();
        if (const QString date = r.str("date").value_or(QString()); !date.isEmpty()) sub << formDate(date);
        // The id could lead to no record or to one of another type, and Person is made only from a
        // "user" record.
        if (const SyncRecord* author = repo_.get(r.str("authorId").value_or(QString())); author && author->type == QLatin1String("user"))
            sub << Person(*author).fullName();
        const int files = static_cast<int>(SmsFile::list(r["files"]).size());
        if (files > 0) sub << counted(files, QStringLiteral("attachment"));
        // Keeps the first line only: a body of "Runway check" followed by further lines gives
        // "Runway check".
        if (!e.body().isEmpty()) sub << e.body().section(u'\n', 0, 0);
        auto* row = new GearRow(e.title(), {.subtitle = sub.join(QStringLiteral(" · ")), .dot = colour});
        row->setObjectName(QStringLiteral("sms-entry-") + e.id());
        connect(row, &TapArea::tapped, this, [this, id = e.id()] { pushPage(this, new SmsEntryPage(repo_, id)); });
        body->addWidget(row);
    }
    return body;
}

SmsEntryPage::SmsEntryPage(Repo& repo, const QString& entryId, QWidget* parent) : QWidget(parent), repo_(repo), id_(entryId)
{
    setObjectName(QStringLiteral("sms-entry-page"));
    auto* page = new BuiltPage(repo, QStringLiteral("SMS"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

void SmsEntryPage::write(const FieldChanges& changes) { repo_.patch(SmsEntry::recordType, id_, changes); }

// Looks the entry up by id on each build and falls back to a hint if it is missing, so the rest
// can rely on entry being set.
QWidget* SmsEntryPage::build(BuiltPage* page)
{
    const std::optional<SmsEntry> entry = SmsLookups::smsEntry(repo_, id_);
    if (!entry) {
        page->scaffold()->titleBar()->hide();
        return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Entry not found"));
    }
    page->scaffold()->titleBar()->show();
    // An entry whose pageId is not known still opens, with "SMS" as title and the article icon.
    const std::optional<SmsPage> smsPage = SmsPage::byId(entry->pageId());
    page->scaffold()->setTitle(smsPage ? smsPage->title : QStringLiteral("SMS"));
    const bool manager = smsActionsManager(repo_);
    const SyncRecord& r = entry->record();
    Repo& repo = repo_;
    const QString id = id_;
    QStringList sub;
    if (const SyncRecord* author = repo_.get(r.str("authorId").value_or(QString())); author && author->type == QLatin1String("user"))
        sub << Person(*author).fullName();
    const QString date = r.str("date").value_or(QString());
    if (!date.isEmpty()) sub << formDate(date);
    auto* body = new PageBody(860);
    auto* card = new SectionCard(entry->title(), {.subtitle = sub.join(QStringLiteral(" · ")),
                                                  .icon = smsPage ? SmsTexts::icon(smsPage->section) : QStringLiteral("article")});
    card->setObjectName(QStringLiteral("sms-entry-card"));
    auto* title = new AutoField(r.str("title").value_or(QString()), [&repo, id](const QString& t) {
        repo.patch(SmsEntry::recordType, id, {{QStringLiteral("title"), toJson(t.trimmed())}});
    }, {.label = QStringLiteral("Title"), .enabled = manager, .inputAt = storeInputAt(repo_)});
    title->setObjectName(QStringLiteral("sms-entry-title"));
    card->addWidget(title);
    card->bodyLayout()->addSpacing(12);
    // Clearing the date arrives as an empty optional and is stored as null, not as an empty text.
    card->addWidget(new SmsDateField(QStringLiteral("Date"), date, manager, [this](std::optional<QString> d) {
        write({{QStringLiteral("date"), d ? toJson(*d) : Json()}});
    }, QStringLiteral("sms-entry-date")));
    auto* text = new AutoField(entry->body(), [&repo, id](const QString& t) {
        repo.patch(SmsEntry::recordType, id, {{QStringLiteral("body"), toJson(t.trimmed())}});
    }, {.label = QStringLiteral("Text"), .lines = 12, .enabled = manager, .inputAt = storeInputAt(repo_)});
    text->setObjectName(QStringLiteral("sms-entry-body"));
    card->addWidget(text);
    card->bodyLayout()->addSpacing(12);
    const QList<SmsFile> files = SmsFile::list(r["files"]);
    // The files field is written as a whole, so next has to contain the kept files as well as new
    // ones.
    card->addWidget(new SmsFiles(repo_, files, manager, [this](const QList<SmsFile>& next) {
        JsonArray list;
        for (const SmsFile& f : next) list.push_back(f.toJson());
        write({{QStringLiteral("files"), Json(list)}});
    }));
    body->addWidget(card);
    if (manager) {
        auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("sms-remove-entry"));
        connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
        auto* h = new QHBoxLayout;
        h->addWidget(remove);
        h->addStretch(1);
        body->columnLayout()->addLayout(h);
    } else if (entry->body().isEmpty() && files.isEmpty()) {
        // Shown to readers only; a manager has the enabled fields to fill in instead.
        body->addWidget(smsActionsMuted(QStringLiteral("No text yet."), QStringLiteral("sms-entry-empty")));
    }
    return body;
}

QCoro::Task<> SmsEntryPage::remove()
{
    // Becomes null if the page is destroyed while the question is open; checked before popping.
    QPointer<SmsEntryPage> self(this);
    Repo& repo = repo_;
    const QString id = id_;
    // Looked up before asking because the question names the entry; if it is already gone there is
    // nothing to ask or remove.
    const std::optional<SmsEntry> entry = SmsLookups::smsEntry(repo_, id_);
    if (!entry) co_return;
    if (!co_await confirm(this, QStringLiteral("Remove ") + entry->title() + u'?', QStringLiteral("It leaves the SMS for everyone."),
                          QStringLiteral("Remove")))
        co_return;
    repo.remove(SmsEntry::recordType, id);
    if (self) popPage(self);
}
