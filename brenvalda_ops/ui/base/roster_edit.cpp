/*
 * Publishes or drops a round of staged roster changes, and draws the buttons that start and end
 * it. RosterEditButtons keeps no state of the round: it reads it from the Repo, rebuilds its row
 * through the gate on Repo::changed, and hands each press to RosterEditing. The stay brush works
 * apart from this: it asks for a range of nights and passes them to setStay in one call.
 */
#include "ui/base/roster_edit.h"
#include "ui/widgets/dialog_closed.h"

#include "model/base.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/notification.h"
#include "roster/roster_notices.h"
#include "services/repo.h"
#include "ui/base/roster_draft.h"
#include "ui/stay/stay_picker.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/rebuild_gate.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <QCoroSignal>

// A round already under way is left as it is, with its staged changes.
void RosterEditing::start(Repo& repo)
{
    if (!repo.isStaging()) repo.startStaging();
}

// The result counts notifications written, not changes, so it can be 0 after a commit that
// published something.
int RosterEditing::accept(Repo& repo)
{
    // Read before commitStaged, while each change still has its state before and after; the pair
    // takes after first.
    QList<StagedRecordChange> staged;
    for (const Repo::StagedChange& c : repo.stagedChanges()) staged.append(StagedRecordChange{c.after, c.before});
    const QList<PersonRosterChanges> changes = RosterNotices::rosterChangesByPerson(staged, repo);
    repo.commitStaged();
    const std::optional<QString> me = repo.userId();
    // The company's time, as every other record the device writes.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC);
    int told = 0;
    for (const PersonRosterChanges& person : changes) {
        // The signed-in person gets no notice of this round. With nobody signed in, me is empty
        // and no one is skipped here.
        if (me && person.personId == *me) continue;
        // An id without a record, or with a record of another type, gets no notification and is
        // not counted.
        const SyncRecord* rec = repo.get(person.personId);
        if (!rec || rec->type != Person::recordType) continue;
        // Who made the change is the stamp author of these fields, checked by the server; no
        // self-declared name goes with it.
        repo.patch(QStringLiteral("notification"), AppNotification::newIdFor(),
                   RosterNotices::rosterNotification(person.personId, person.lines, std::nullopt, now));
        ++told;
    }
    return told;
}

QCoro::Task<bool> RosterEditing::discard(QWidget* context, Repo& repo)
{
    if (!repo.isStaging()) co_return true;
    const int n = repo.stagedCount();
    // A round without changes skips the question and goes straight to discardStaged.
    if (n > 0) {
        // The dialog can stay open for long, and repo is a plain reference; the pointer tells
        // after the wait whether the Repo still exists.
        QPointer<Repo> guard(&repo);
        const QString text = counted(n, QStringLiteral("change")) + QStringLiteral(" to the roster, not saved yet.");
        auto* dialog = new AskDialog(context, QStringLiteral("Discard the changes?"), QStringLiteral("Discard"));
        dialog->setObjectName(QStringLiteral("roster-discard-dialog"));
        dialog->cancelButton()->setText(QStringLiteral("Keep editing"));
        auto* label = new QLabel(text, dialog);
        label->setWordWrap(true);
        dialog->setBody(label);
        bool accepted = false;
        // Qt calls slots in the order they were connected, so this one comes before the wait is
        // set up: accepted must hold the answer when the coroutine goes on.
        QObject::connect(dialog, &QDialog::finished, dialog, [&accepted](int code) { accepted = code == QDialog::Accepted; });
        const ModalResult<int> closed = dialogClosed(dialog);
        dialog->open();
        co_await closed;
        if (!accepted || !guard) co_return false;
    }
    repo.discardStaged();
    co_return true;
}

RosterEditButtons::RosterEditButtons(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo), layout_(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("roster-edit-buttons"));
    layout_->setContentsMargins(0, 0, 0, 0);
    // Once a round of changes is in, and not under a press on a button.
    auto* gate = new RebuildGate(this, [this] { refresh(); });
    connect(&repo_, &Repo::changed, gate, &RebuildGate::request);
    refresh();
}

void RosterEditButtons::refresh()
{
    // takeAt gives up ownership of the item, so it is deleted here; its widget belongs to this row
    // and has to go separately.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Checked after the clearing, so a refresh for a person without the right leaves the row
    // empty.
    if (!BaseRules::canManage(repo_.signedInPerson())) return;
    if (!repo_.isStaging()) {
        auto* edit = new QPushButton(materialIcon(QStringLiteral("edit_calendar")), QStringLiteral("Edit roster"), this);
        edit->setObjectName(QStringLiteral("roster-edit-start"));
        edit->setProperty("tonal", true);
        connect(edit, &QPushButton::clicked, this, [this] { RosterEditing::start(repo_); });
        layout_->addWidget(edit);
        return;
    }
    const int n = repo_.stagedCount();
    auto* count = new QLabel(n == 0 ? QStringLiteral("Editing") : counted(n, QStringLiteral("change")), this);
    count->setObjectName(QStringLiteral("roster-edit-count"));
    count->setProperty("textStyle", QStringLiteral("labelLarge"));
    layout_->addWidget(count);
    auto* discard = new QPushButton(QStringLiteral("Discard"), this);
    discard->setObjectName(QStringLiteral("roster-edit-discard"));
    discard->setFlat(true);
    connect(discard, &QPushButton::clicked, this, [this] { runDiscard(); });
    layout_->addWidget(discard);
    auto* accept = new QPushButton(QStringLiteral("Accept"), this);
    accept->setObjectName(QStringLiteral("roster-edit-accept"));
    accept->setProperty("filled", true);
    connect(accept, &QPushButton::clicked, this, [this] { runAccept(); });
    layout_->addWidget(accept);
}

// Nothing of the widget is used once the wait is over.
QCoro::Task<> RosterEditButtons::runDiscard()
{
    QPointer<RosterEditButtons> self(this);
    co_await RosterEditing::discard(this, repo_);
    Q_UNUSED(self);
}

void RosterEditButtons::runAccept()
{
    // Counted before accept commits the round. An empty round is committed too, but is reported as
    // "Nothing changed".
    const int n = repo_.stagedCount();
    const int told = RosterEditing::accept(repo_);
    if (n == 0) {
        showMessage(this, QStringLiteral("Nothing changed"));
        return;
    }
    // With told 0 the text stays "Roster saved"; with 3 it becomes "Roster saved, 3 people told".
    QString text = QStringLiteral("Roster saved");
    if (told == 1) text += QStringLiteral(", 1 person told");
    else if (told > 1) text += QStringLiteral(", %1 people told").arg(told);
    showMessage(this, text);
}

// people, month and placeId are taken by value, so they live in the coroutine while the picker is
// open.
QCoro::Task<> stayForBrush(QWidget* context, Repo& repo, QStringList people, QDate month, std::optional<QString> placeId)
{
    if (people.isEmpty()) co_return;
    QPointer<QWidget> screen(context);
    // Any day of the month will do: for 17 March 2025 the picker opens on 1 March 2025, within 1
    // January 2024 to 1 January 2027.
    const QDate first = QDate(month.year(), month.month(), 1);
    const auto range = co_await RosterDraftUi::pickRange(context, QStringLiteral("Nights of the stay"), QStringLiteral("OK"), QDate(month.year() - 1, 1, 1),
                                          QDate(month.year() + 2, 1, 1), first, first);
    if (!range || !screen) co_return;
    QStringList nights;
    // Both ends count: 3 to 5 March gives three nights.
    for (QDate d = range->first; d <= range->second; d = d.addDays(1)) nights << isoDate(d);
    setStay(repo, nights, placeId, people);
}
