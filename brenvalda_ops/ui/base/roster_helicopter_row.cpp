/*
 * Shows the helicopter of one shift and its timed changes, with buttons to set it, add a change or
 * remove one. The constructor reads the roster once; the buttons start coroutines that ask in
 * dialogs, look the records up again and write to the repo without touching the row's labels. The
 * row can be deleted during such a wait, so the three coroutines that write hold a QPointer and
 * test it before they use a member again. The changes are one field, a map from time to helicopter
 * id, which is written as a whole.
 */
#include "ui/base/roster_helicopter_row.h"

#include "model/day_status.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "roster/heli_tag.h"
#include "roster/roster_paint.h"
#include "services/repo.h"
#include "ui/base/roster_day_parts.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialog_closed.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "util/dates.h"
#include "util/json.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

// A dialog of one choice per option; the chosen value, none when dismissed.
QCoro::Task<std::optional<QString>> dayCardChoose(QWidget* context, QString name, QString title, QList<std::pair<QString, QString>> options)
{
    // Owned by the window, not by the row, so the dialog need not disappear when the row is
    // deleted.
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));
    layout->addWidget(heading);
    // Shared with the button handlers, because the dialog deletes itself on closing and the answer
    // must outlive it. Without a click it stays empty.
    auto chosen = std::make_shared<std::optional<QString>>();
    for (const auto& [value, text] : options) {
        auto* b = new QPushButton(text, dialog);
        b->setObjectName(name + u'-' + value);
        b->setFlat(true);
        // A copy of its own for the handler, which runs long after this loop.
        const QString v = value;
        QObject::connect(b, &QPushButton::clicked, dialog, [dialog, chosen, v] {
            *chosen = v;
            dialog->accept();
        });
        layout->addWidget(b);
    }
    // The wait is set up before the dialog opens, so its closing cannot come first. open() returns
    // at once and the coroutine sleeps without blocking the event loop.
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    co_await closed;
    co_return *chosen;
}

} // namespace

RosterHelicopterRow::RosterHelicopterRow(Repo& repo, QString activityId, QString date, Shift shift, QWidget* parent)
    : QWidget(parent), repo_(repo), activityId_(std::move(activityId)), date_(std::move(date)), shift_(shift)
{
    setObjectName(QStringLiteral("roster-heli-row"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A shift without a roster record gives an empty list of changes and no helicopter; the row is
    // still built, so one can be set.
    const auto roster = Lookups::roster(repo_, activityId_, date_, shift_);
    const QList<HeliTime> changes = roster ? RosterHelicopters::changesOf(*roster) : QList<HeliTime>{};
    const auto own = roster ? Lookups::helicopter(repo_, roster->helicopterId()) : std::nullopt;
    QHBoxLayout* row = nullptr;
    // The last argument hands back the layout of the new line, to which the buttons are then
    // added.
    layout->addWidget(RosterDayParts::line(this, QStringLiteral("flight"), own ? own->registration() : QStringLiteral("No helicopter"),
                                  changes.isEmpty() ? QStringLiteral("Helicopter of the shift") : QStringLiteral("From the start of the shift"), &row));
    auto* set = iconButton(QStringLiteral("roster-heli-set"), QStringLiteral("edit"),
                           own ? QStringLiteral("Change the helicopter") : QStringLiteral("Set the helicopter"), this, {.autoRaise = true});
    connect(set, &QToolButton::clicked, this, [this] { setHelicopter(); });
    row->addWidget(set);
    auto* more = iconButton(QStringLiteral("roster-heli-add-change"), QStringLiteral("more_time"),
                            QStringLiteral("Add a helicopter change during the shift"), this, {.autoRaise = true});
    connect(more, &QToolButton::clicked, this, [this] { addChange(); });
    row->addWidget(more);
    for (const HeliTime& c : changes) {
        QHBoxLayout* r = nullptr;
        auto* line = RosterDayParts::line(this, {}, QStringLiteral("from ") + c.time + QStringLiteral("  →  ") +
                                                RosterHelicopters::registrationOr(repo_, c.helicopterId, QStringLiteral("unknown helicopter")),
                                 {}, &r);
        line->setObjectName(QStringLiteral("roster-heli-change-") + c.time);
        line->setContentsMargins(28, 0, 0, 0);
        auto* remove = iconButton(QStringLiteral("roster-heli-remove-") + c.time, QStringLiteral("remove_circle_outline"),
                                  QStringLiteral("Remove this change"), line, {.autoRaise = true});
        // Copied because c refers to an element of a list that is gone when the constructor
        // returns.
        const QString time = c.time;
        connect(remove, &QToolButton::clicked, this, [this, time] { removeChange(time); });
        r->addWidget(remove);
        layout->addWidget(line);
    }
}

QCoro::Task<std::optional<QString>> RosterHelicopterRow::pickHeli(QString title)
{
    const auto activity = Lookups::activity(repo_, activityId_);
    QList<Helicopter> helis = Lookups::helicopters(repo_, {.baseId = activity ? activity->baseId() : QString()});
    // A base without helicopters, such as one that borrows them, offers the whole list rather than
    // an empty dialog.
    if (helis.isEmpty()) helis = Lookups::helicopters(repo_);
    const auto status = DayStatusLookups::dayStatus(repo_, date_);
    QList<std::pair<QString, QString>> options;
    // A helicopter in maintenance that day is marked, not left out. A deleted day status counts as
    // none.
    for (const Helicopter& h : helis)
        options.append({h.id(), h.registration() + (status && !status->isDeleted() && status->inMaintenance(h.id())
                                                        ? QStringLiteral(" (maintenance)") : QString())});
    co_return co_await dayCardChoose(this, QStringLiteral("roster-heli-picker"), title, options);
}

QCoro::Task<> RosterHelicopterRow::setHelicopter()
{
    QPointer<RosterHelicopterRow> self(this);
    const auto id = co_await pickHeli(QStringLiteral("Helicopter of the shift"));
    // self comes first: if the row is gone, nothing else of it may be read. An empty id means the
    // dialog was dismissed.
    if (!self || !id) co_return;
    // Looked up after the wait, since the activity may have changed or gone while the dialog was
    // open.
    const auto activity = Lookups::activity(repo_, activityId_);
    if (!activity) co_return;
    // A false result means the helicopter was not set, and the user is told the reason.
    if (!RosterPaint::paintHelicopter(repo_, *activity, date_, shift_, BrushMode::add, *id))
        showMessage(this, RosterHelicopters::registrationOr(repo_, *id, QStringLiteral("The helicopter")) +
                              QStringLiteral(" is in maintenance on ") + formDate(date_));
}

QCoro::Task<> RosterHelicopterRow::addChange()
{
    QPointer<RosterHelicopterRow> self(this);
    auto* dialog = new AskDialog(this, QStringLiteral("From what time?"), QStringLiteral("OK"));
    dialog->setObjectName(QStringLiteral("roster-heli-time"));
    auto* edit = new QTimeEdit(QTime(11, 0), dialog);
    edit->setObjectName(QStringLiteral("roster-heli-time-edit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    dialog->setBody(edit);
    // Read when it closes: the dialog is gone once the wait ends.
    auto picked = std::make_shared<QString>();
    connect(dialog, &QDialog::accepted, dialog, [picked, edit] { *picked = edit->time().toString(QStringLiteral("HH:mm")); });
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    const std::optional<int> code = co_await closed;
    // Cancelling the time ends here, before the second question; nothing is written until both
    // have been answered.
    if (!self || !code || *code != QDialog::Accepted || picked->isEmpty()) co_return;
    const QString time = *picked;
    const auto id = co_await pickHeli(QStringLiteral("Helicopter from ") + time);
    if (!self || !id) co_return;
    const auto activity = Lookups::activity(repo_, activityId_);
    if (!activity) co_return;
    JsonObject map;
    // The patch replaces the whole map, so the present changes are put in first or they would be
    // lost. The time is the key: with 11:00 already there, adding 11:00 again replaces its
    // helicopter and does not add a second entry.
    if (const auto roster = Lookups::roster(repo_, activityId_, date_, shift_))
        for (const HeliTime& c : RosterHelicopters::changesOf(*roster)) map[c.time.toStdString()] = toJson(c.helicopterId);
    map[time.toStdString()] = toJson(*id);
    // The key fields go along and the id is built from activity, date and shift, so the patch does
    // not depend on finding a roster record first.
    FieldChanges patch = Roster::keyFields(*activity, date_, shift_);
    patch.set(QStringLiteral("heliAt"), Json(map));
    repo_.patch(Roster::recordType, Ids::roster(activityId_, date_, key(shift_)), patch);
}

// The time is taken by value, so the coroutine keeps its own copy across the wait.
QCoro::Task<> RosterHelicopterRow::removeChange(QString time)
{
    QPointer<RosterHelicopterRow> self(this);
    const bool sure = co_await confirmDelete(this, QStringLiteral("the change at ") + time);
    if (!self || !sure) co_return;
    const auto roster = Lookups::roster(repo_, activityId_, date_, shift_);
    if (!roster) co_return;
    // Rebuilds the map without the removed time: 09:00 and 11:00 less 11:00 leaves 09:00. Removing
    // the last change writes an empty map.
    JsonObject map;
    for (const HeliTime& c : RosterHelicopters::changesOf(*roster))
        if (c.time != time) map[c.time.toStdString()] = toJson(c.helicopterId);
    repo_.patch(Roster::recordType, roster->id(), FieldChanges{{QStringLiteral("heliAt"), Json(map)}});
}

// --- Route row ------------------------------------------------------------------------------
