/*
 * Lists the extra duties of one activity on one day and lets the user add, change and remove them
 * and the people on them. build() draws the list from the repo; its buttons start coroutines that
 * open a dialog, wait for the answer and then write to the repo. They do not redraw the card
 * themselves: Repo::changed reaches build() through a RebuildGate. The card can be gone or a
 * record changed by the time a dialog closes, so what was read before the wait is not relied on
 * for writing.
 */
#include "ui/base/extra_duties.h"
#include "ui/widgets/dialog_closed.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/rebuild_gate.h"
#include "util/dates.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

} // namespace

// The first drawing is made directly, later ones go through the gate. The card keeps a reference
// to the repo, which therefore has to outlive it.
ExtraDutiesCard::ExtraDutiesCard(Repo& repo, QString activityId, QString date, QWidget* parent)
    : CardFrame(parent), repo_(repo), activityId_(std::move(activityId)), date_(std::move(date)), layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("extra-duties-card"));
    // One redraw per round of changes, once the person lets go of what they press or open here.
    auto* gate = new RebuildGate(this, [this] { build(); });
    connect(&repo_, &Repo::changed, gate, &RebuildGate::request);
    build();
}

void ExtraDutiesCard::build()
{
    // The old rows are hidden at once, so they do not show beside the new ones, and deleted when
    // control returns to the event loop.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    layout_->addWidget(content_);
    auto* v = new QVBoxLayout(content_);
    v->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Extra duties · ") + formDate(date_), content_);
    title->setProperty("textStyle", QStringLiteral("titleMedium"));
    v->addWidget(title);
    auto* sub = new QLabel(QStringLiteral("Besides the usual shifts: trainings, ferry flights, split shifts..."), content_);
    sub->setProperty("textStyle", QStringLiteral("bodySmall"));
    v->addWidget(sub);
    const QList<Roster> extras = Lookups::extrasOn(repo_, date_, activityId_);
    for (const Roster& r : extras) {
        // The handlers keep the id and not the Roster, so a click works on the record as it is
        // then and not as it was when drawn.
        const QString id = r.id();
        auto* row = new QWidget(content_);
        row->setObjectName(QStringLiteral("extra-duty-") + id);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel(row);
        icon->setPixmap(materialIcon(QStringLiteral("more_time")).pixmap(18, 18));
        h->addWidget(icon);
        auto* name = new QLabel(r.shiftLabel(), row);
        name->setObjectName(QStringLiteral("extra-duty-label"));
        QFont f = name->font();
        f.setWeight(QFont::DemiBold);
        name->setFont(f);
        h->addWidget(name, 1);
        auto* edit = iconButton(QStringLiteral("extra-duty-edit"), QStringLiteral("edit"), QStringLiteral("Change name or times"), row,
                                {.autoRaise = true});
        connect(edit, &QToolButton::clicked, this, [this, id] { changeDuty(id); });
        h->addWidget(edit);
        auto* del = iconButton(QStringLiteral("extra-duty-remove"), QStringLiteral("delete"), QStringLiteral("Remove this extra duty"), row,
                               {.autoRaise = true});
        connect(del, &QToolButton::clicked, this, [this, id] { removeDuty(id); });
        h->addWidget(del);
        v->addWidget(row);
        for (const QString& pid : r.people()) {
            const auto p = Lookups::person(repo_, pid);
            // An id without a person record gets no row, though it stays in the roster: of three
            // ids with one unknown, two rows appear.
            if (!p) continue;
            auto* prow = new QWidget(content_);
            prow->setObjectName(QStringLiteral("extra-duty-person-") + pid);
            auto* ph = new QHBoxLayout(prow);
            ph->setContentsMargins(28, 0, 0, 0);
            ph->addWidget(new QLabel(p->fullName(), prow), 1);
            auto* rm = iconButton(QStringLiteral("extra-duty-person-remove"), QStringLiteral("remove_circle_outline"),
                                  QStringLiteral("Remove from this duty"), prow, {.autoRaise = true});
            connect(rm, &QToolButton::clicked, this, [this, id, pid] { removePerson(id, pid); });
            ph->addWidget(rm);
            v->addWidget(prow);
        }
        auto* add = new QPushButton(materialIcon(QStringLiteral("person_add_alt")), QStringLiteral("Add person"), content_);
        add->setObjectName(QStringLiteral("extra-duty-add-person"));
        add->setFlat(true);
        connect(add, &QPushButton::clicked, this, [this, id] { addPerson(id); });
        v->addWidget(add, 0, Qt::AlignLeft);
    }
    if (extras.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No extra duties"), content_);
        none->setObjectName(QStringLiteral("extra-duties-none"));
        v->addWidget(none);
    }
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add extra duty"), content_);
    add->setObjectName(QStringLiteral("extra-duty-add"));
    add->setProperty("tonal", true);
    connect(add, &QPushButton::clicked, this, [this] { addDuty(); });
    v->addWidget(add, 0, Qt::AlignLeft);
}

// With a roster the dialog starts from its values, without one it starts blank. The result is
// nullopt unless the dialog is accepted, and nothing is written here; that is left to the caller.
QCoro::Task<std::optional<ExtraDutyAnswer>> ExtraDutiesCard::ask(QWidget* context, std::optional<Roster> roster)
{
    auto* dialog = new AskDialog(context, roster ? QStringLiteral("Change extra duty") : QStringLiteral("Extra duty"), QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("extra-duty-dialog"));
    dialog->actionButton()->setObjectName(QStringLiteral("extra-duty-save"));
    auto* body = new QWidget(dialog);
    auto* grid = new QGridLayout(body);
    const auto field = [body](const QString& name, const QString& hint, const QString& value) {
        auto* f = new QLineEdit(value, body);
        f->setObjectName(name);
        f->setPlaceholderText(hint);
        return f;
    };
    QLineEdit* name = field(QStringLiteral("extra-duty-name"), QStringLiteral("Training, ferry flight, split shift..."),
                            roster ? roster->extraName() : QString());
    // "08:00" and "14:00" are placeholders, not values. Left untouched in a new duty, the fields
    // pass an empty text to validTime() and answerOf().
    QLineEdit* start = field(QStringLiteral("extra-duty-start"), QStringLiteral("08:00"), roster ? roster->record().str("start").value_or(QString()) : QString());
    QLineEdit* end = field(QStringLiteral("extra-duty-end"), QStringLiteral("14:00"), roster ? roster->record().str("end").value_or(QString()) : QString());
    const auto lidStart = roster ? roster->record().str("lidStart") : std::nullopt;
    QLineEdit* lid = field(QStringLiteral("extra-duty-lid"), QStringLiteral("LID of its first flight"), lidStart.value_or(QString()));
    // This steers on-screen keyboards and does not validate: letters can still be typed, and
    // check() below does not look at this field.
    lid->setInputMethodHints(Qt::ImhDigitsOnly);
    grid->addWidget(new QLabel(QStringLiteral("Name"), body), 0, 0, 1, 2);
    grid->addWidget(name, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("From"), body), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("To"), body), 2, 1);
    grid->addWidget(start, 3, 0);
    grid->addWidget(end, 3, 1);
    auto* startError = new QLabel(body);
    startError->setObjectName(QStringLiteral("extra-duty-start-error"));
    auto* endError = new QLabel(body);
    endError->setObjectName(QStringLiteral("extra-duty-end-error"));
    grid->addWidget(startError, 4, 0);
    grid->addWidget(endError, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Starting LID (optional)"), body), 5, 0, 1, 2);
    grid->addWidget(lid, 6, 0, 1, 2);
    dialog->setBody(body);
    // Save is enabled when both times pass. With a good start and a bad end, "hh:mm" appears under
    // the end field alone and Save is off. The lambda copies the widget pointers, since it goes on
    // running after this scope is suspended.
    const auto check = [=] {
        const bool s = ExtraDuties::validTime(start->text());
        const bool e = ExtraDuties::validTime(end->text());
        startError->setText(s ? QString() : QStringLiteral("hh:mm"));
        endError->setText(e ? QString() : QStringLiteral("hh:mm"));
        dialog->actionButton()->setEnabled(s && e);
    };
    for (QLineEdit* f : {start, end}) QObject::connect(f, &QLineEdit::textChanged, dialog, check);
    // Run once by hand, because textChanged does not fire for the texts the fields were created
    // with.
    check();
    // Shared between this coroutine and the accepted handler, so the answer can still be read when
    // the dialog and its fields may be gone. The handler reads the fields while they exist; a
    // cancelled dialog leaves the inner optional empty.
    auto answer = std::make_shared<std::optional<ExtraDutyAnswer>>();
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [=] { *answer = ExtraDuties::answerOf(name->text(), start->text(), end->text(), lid->text()); });
    // The wait is set up before the dialog opens, so that closing cannot come ahead of it.
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    name->setFocus();
    co_await closed;
    co_return *answer;
}

QCoro::Task<> ExtraDutiesCard::addDuty()
{
    QPointer<ExtraDutiesCard> self(this);
    const auto answer = co_await ask(this);
    // The card can be destroyed while the dialog is open. self is tested before anything else
    // because repo_, activityId_ and date_ are members and may not be touched then.
    if (!self || !answer) co_return;
    if (const auto activity = Lookups::activity(repo_, activityId_)) ExtraDuties::add(repo_, *activity, date_, *answer);
}

// The id is taken by value so that it lives in the coroutine's frame. A reference would point into
// the click handler, which a redraw can destroy during the wait.
QCoro::Task<> ExtraDutiesCard::changeDuty(QString rosterId)
{
    QPointer<ExtraDutiesCard> self(this);
    const SyncRecord* rec = repo_.get(rosterId);
    if (!rec) co_return;
    const auto answer = co_await ask(this, Roster(*rec));
    if (!self || !answer) co_return;
    // Fetched again, since the pointer from before the wait may be stale and the record may have
    // changed or gone. If it is gone, the answer is dropped.
    if (const SyncRecord* now = repo_.get(rosterId)) ExtraDuties::change(repo_, Roster(*now), *answer);
}

QCoro::Task<> ExtraDutiesCard::removeDuty(QString rosterId)
{
    QPointer<ExtraDutiesCard> self(this);
    const SyncRecord* rec = repo_.get(rosterId);
    if (!rec) co_return;
    // The record is read just for the name in the question; after the wait the removal goes by id
    // and needs no second lookup.
    const bool sure = co_await confirm(this, QStringLiteral("Remove ") + Roster(*rec).extraName() + u'?',
                                       QStringLiteral("The extra duty and who was on it are removed."), QStringLiteral("Remove"));
    if (!self || !sure) co_return;
    repo_.remove(Roster::recordType, rosterId);
}

QCoro::Task<> ExtraDutiesCard::addPerson(QString rosterId)
{
    QPointer<ExtraDutiesCard> self(this);
    const SyncRecord* rec = repo_.get(rosterId);
    if (!rec) co_return;
    const auto person = co_await pickPerson(this, repo_, QStringLiteral("Who is on ") + Roster(*rec).extraName() + u'?', std::nullopt, true);
    if (!self || !person) co_return;
    // The last argument puts the person on the duty; removePerson() makes the same call with false
    // to take them off. Closing the picker without a choice ends the coroutine above.
    if (const SyncRecord* now = repo_.get(rosterId)) ExtraDuties::setPerson(repo_, Roster(*now), person->id(), true);
}

QCoro::Task<> ExtraDutiesCard::removePerson(QString rosterId, QString personId)
{
    QPointer<ExtraDutiesCard> self(this);
    const auto person = Lookups::person(repo_, personId);
    // Falls back to the id when the person has no record. build() draws no row for such an id, so
    // this covers a record that went after the row was drawn.
    const QString what = (person ? person->fullName() : personId) + QStringLiteral(" from this duty");
    const bool sure = co_await confirmDelete(this, what);
    if (!self || !sure) co_return;
    if (const SyncRecord* now = repo_.get(rosterId)) ExtraDuties::setPerson(repo_, Roster(*now), personId, false);
}
