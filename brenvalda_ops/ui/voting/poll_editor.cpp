/*
 * Edits a stored poll or drafts a new one, and writes to the store only when save() passes its
 * checks. The constructor builds the cards and fills them from the poll. Texts, choice mode and
 * switches then live in their widgets, while times, audiences and pictures are changed in members
 * or shared holders as the user works. Day, time and picture are asked for in coroutines, which
 * check that the editor still exists before they touch it after a wait. save() gathers both kinds
 * of state into one patch.
 */
#include "ui/voting/poll_editor.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "safety/poll.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/voting/poll_texts.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"
#include "util/dates.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The stored form is UTC with milliseconds, so 20:00 in a zone two hours ahead of UTC is written
// as 18:00:00.000Z. save() uses it for the start, the end and the closing time.
QString pollEditorIso(const QDateTime& t) { return t.toUTC().toString(Qt::ISODateWithMs); }

// A time of day in the shared dialog frame; none when cancelled.
QCoro::Task<std::optional<QTime>> pollEditorAskTime(QWidget* context, QString title, QTime initial)
{
    auto* dialog = new AskDialog(context, title, QStringLiteral("OK"));
    auto* edit = new QTimeEdit(initial, dialog);
    edit->setObjectName(QStringLiteral("poll-edit-time"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    dialog->setBody(edit);
    ModalResult<QTime> done;
    // Every way of finishing the dialog arrives here, and only Accepted carries the time; other
    // codes give none.
    QObject::connect(dialog, &QDialog::finished, dialog, [done, edit](int code) {
        done.complete(code == QDialog::Accepted ? std::optional(edit->time()) : std::nullopt);
    });
    // A dialog destroyed before it finishes would leave the waiting coroutine suspended for good,
    // so destruction also completes the result, with no time.
    QObject::connect(dialog, &QObject::destroyed, [done] { done.complete(std::nullopt); });
    dialog->open();
    co_return co_await done;
}

} // namespace

// Asks for the day first and the time second, then joins them into one UTC moment. Cancelling
// either dialog gives nothing, so a caller never receives a new day with an old time.
QCoro::Task<std::optional<QDateTime>> PollEditor::pickTime(QDateTime from, QString title)
{
    QPointer<PollEditor> self(this);
    const QDateTime local = toLocal(from);
    // The options and the tasks are named before they are awaited: the compiler in use
    // destroys temporaries of an awaited expression twice.
    AskDayOptions dayOptions;
    // The calendar opens on the current local day and runs from 1 January of the year before to 1
    // January five years on: a time in 2024 allows 2023-01-01 to 2029-01-01.
    dayOptions.initial = local.date();
    dayOptions.first = QDate(local.date().year() - 1, 1, 1);
    dayOptions.last = QDate(local.date().year() + 5, 1, 1);
    dayOptions.key = QStringLiteral("poll-edit-calendar");
    QCoro::Task<std::optional<QDate>> askingDay = askDay(this, title, std::move(dayOptions));
    const std::optional<QDate> day = co_await std::move(askingDay);
    // The editor may be gone by the time the day is chosen, and it is the parent of the next
    // dialog, so it is checked before going on.
    if (!day || !self) co_return std::nullopt;
    // Seconds are dropped because the dialog shows only hours and minutes: 14:35:20 is offered as
    // 14:35, and accepting it unchanged gives 14:35:00.
    const QTime initialTime(local.time().hour(), local.time().minute());
    QCoro::Task<std::optional<QTime>> askingTime = pollEditorAskTime(self, title, initialTime);
    const std::optional<QTime> time = co_await std::move(askingTime);
    if (!time || !self) co_return std::nullopt;
    // Day and time were picked as local values, so they are read in localZone() before the change
    // to UTC. Reading them as UTC would shift the moment by the zone's offset.
    co_return QDateTime(*day, *time, localZone()).toUTC();
}

// Serves both the start and the end line. The member and the button text change together after a
// complete pick, so a cancelled one leaves both as they were.
QCoro::Task<> PollEditor::editTime(QPushButton* button, bool end)
{
    const QPointer<PollEditor> self(this);
    const QPointer<QPushButton> line(button);
    // Without an end there is no moment to open the dialogs on.
    if (end && !end_) co_return;
    QDateTime from = start_;
    QString title = QStringLiteral("Start");
    if (end) {
        from = *end_;
        title = QStringLiteral("End");
    }
    QCoro::Task<std::optional<QDateTime>> picking = pickTime(from, title);
    const std::optional<QDateTime> picked = co_await std::move(picking);
    // The editor is tested before its members are read again, and the button before its text is
    // set, because either can be destroyed while the dialogs are open.
    if (!picked || !self || !line) co_return;
    if (end) {
        if (!end_) co_return; // switched off meanwhile
        end_ = *picked;
        line->setText(QStringLiteral("End ") + pollTime(*end_));
    } else {
        start_ = *picked;
        line->setText(QStringLiteral("Start ") + pollTime(start_));
    }
}

// The row and its caller share the picture holder, so a change made here is what save() later
// reads, with no copying back. An empty holder shows "Add a picture"; a filled one shows the
// thumbnail with "Change" and "Remove picture". The key also prefixes the names of the inner
// widgets.
QWidget* PollEditor::pictureRow(const QString& key, std::shared_ptr<std::optional<QString>> picture)
{
    auto* row = new QWidget;
    row->setObjectName(key);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The function sits behind a shared pointer so that buttons can call it again later. It
    // captures that same pointer and so keeps itself alive; emptying it when the row is destroyed
    // breaks the circle, without which it would never be freed.
    auto refresh = std::make_shared<std::function<void()>>();
    *refresh = [this, row, layout, picture, refresh] {
        // Taking an item out of the layout hands it to this loop, which must delete it. The
        // widgets go through deleteLater() because the button whose click led here can be among
        // them and is still handling its signal.
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        const auto button = [row](const QString& name, const QString& icon, const QString& text) {
            auto* b = new QPushButton(materialIcon(icon), text, row);
            b->setObjectName(row->objectName() + u'-' + name);
            b->setFlat(true);
            return b;
        };
        // The buttons get a weak pointer so that their handlers do not prolong the life of the
        // refresh function.
        const std::weak_ptr<std::function<void()>> again = refresh;
        const auto pick = [this, picture, again] {
            choosePicture([picture, again](const QString& blob) {
                *picture = blob;
                // The row can vanish while a picture is being chosen, for example when its answer
                // is removed. The holder is then still written, but nothing is redrawn.
                if (auto r = again.lock(); r && *r) (*r)();
            });
        };
        if (!*picture) {
            auto* add = button(QStringLiteral("add"), QStringLiteral("add_photo_alternate"), QStringLiteral("Add a picture"));
            connect(add, &QPushButton::clicked, row, pick);
            layout->addWidget(add);
        } else {
            auto* thumb = new BlobImage(repo_, *picture, {.fit = ImageFit::cover, .width = 72, .height = 72}, row);
            thumb->setObjectName(row->objectName() + QStringLiteral("-thumb"));
            layout->addWidget(thumb);
            auto* change = button(QStringLiteral("change"), QStringLiteral("edit"), QStringLiteral("Change"));
            connect(change, &QPushButton::clicked, row, pick);
            layout->addWidget(change);
            auto* remove = button(QStringLiteral("remove"), QStringLiteral("hide_image"), QStringLiteral("Remove picture"));
            connect(remove, &QPushButton::clicked, row, [picture, again] {
                picture->reset();
                if (auto r = again.lock(); r && *r) (*r)();
            });
            layout->addWidget(remove);
        }
        layout->addStretch();
    };
    // The row owns its refresh; the closures inside hold it only weakly.
    connect(row, &QObject::destroyed, [refresh] { *refresh = nullptr; });
    (*refresh)();
    return row;
}

// The callback is taken by value, so it lives in the coroutine until the picture has been chosen
// and stored. It runs only when there is a blob and the editor still exists; otherwise the earlier
// picture stays.
QCoro::Task<> PollEditor::choosePicture(std::function<void(const QString&)> onStored)
{
    const QPointer<PollEditor> self(this);
    PhotoPickOptions options;
    // Both the question's and the answers' pictures pass through here, so this limit holds for
    // both.
    options.maxSide = 1600;
    QCoro::Task<std::optional<QString>> picking = pickAndStorePhoto(this, repo_, std::move(options));
    const std::optional<QString> blob = co_await std::move(picking);
    if (!blob || !self) co_return;
    onStored(*blob);
}

// The date moves on by 604800 seconds, which is seven days, and the clock is set to 20:00 local
// time. A start on 3 March at 14:35 gives an end on 10 March at 20:00, whatever the hour of the
// start.
QDateTime PollEditor::defaultEnd(const QDateTime& from)
{
    const QDateTime local = toLocal(from).addSecs(604800);
    return QDateTime(local.date(), QTime(20, 0), localZone()).toUTC();
}

// The widgets that later steps read or fill are created in the initializer list, before any card
// exists. The cards then take them over through their layouts.
PollEditor::PollEditor(Repo& repo, std::optional<QString> pollId, QWidget* parent)
    : QWidget(parent), repo_(repo), pollId_(std::move(pollId)), question_(new QLineEdit),
      multiple_(new QPushButton(materialIcon(QStringLiteral("checklist")), QStringLiteral("Multiple choice"))), ends_(new ToggleSwitch),
      showVoters_(new ToggleSwitch)
{
    setObjectName(QStringLiteral("poll-editor"));
    const QDateTime now = pollNow(repo);
    const std::optional<Poll> poll = PollLookups::poll(repo, pollId_);
    // Remembered from the moment of opening, because after save() a new poll is in the store too
    // and could not be told from an old one when the message is chosen.
    existed_ = poll.has_value();
    auto* body = new PageBody(760);
    // The order of these calls matters. fillFrom() needs the answer layout and the checkable
    // choice buttons made by addAnswersCard(), while the When and audience cards read the times,
    // lists and switch that fillFrom() sets.
    addQuestionCard(body, poll);
    addAnswersCard(body, poll);
    fillFrom(poll, now);
    addWhenCard(body, poll);
    addAudienceCards(body);
    if (poll)
        if (const auto by = poll->record().str("createdBy")) {
            // The maker's record may no longer be found; the line then reads "Made by someone".
            const std::optional<Person> maker = Lookups::person(repo_, *by);
            auto* made = new QLabel(QStringLiteral("Made by ") + (maker ? maker->fullName() : QStringLiteral("someone")));
            made->setObjectName(QStringLiteral("poll-edit-made-by"));
            made->setProperty("muted", true);
            made->setProperty("textStyle", QStringLiteral("labelSmall"));
            body->addWidget(made);
        }

    auto* scaffold = new PageScaffold(pollId_ ? QStringLiteral("Edit poll") : QStringLiteral("New poll"), body);
    auto* saveButton = new QPushButton(materialIcon(QStringLiteral("check")), pollId_ ? QStringLiteral("Save") : QStringLiteral("Publish"));
    saveButton->setObjectName(QStringLiteral("poll-edit-save"));
    saveButton->setProperty("filled", true);
    connect(saveButton, &QPushButton::clicked, this, [this] {
        // A failed save has already shown its reason, so the page stays open with the input
        // intact.
        if (!save()) return;
        const bool published = !existed_;
        QWidget* below = this;
        showMessage(below, published ? QStringLiteral("Poll published.") : QStringLiteral("Poll saved."));
        popPage(this);
    });
    scaffold->addAction(saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

void PollEditor::addQuestionCard(PageBody* body, const std::optional<Poll>& poll)
{
    question_->setObjectName(QStringLiteral("poll-edit-question"));
    question_->setPlaceholderText(QStringLiteral("What should people vote on?"));
    auto* q = new SectionCard(QStringLiteral("Question"), {.icon = QStringLiteral("help_outline")});
    q->addWidget(question_);
    body->addWidget(q);
    // The holder is filled before pictureRow(), which draws the row at once from what it finds
    // there.
    if (poll) *questionImage_ = poll->questionImage();
    q->addWidget(pictureRow(QStringLiteral("poll-edit-question-picture"), questionImage_));
}

// Single or multiple choice, the answers and "Add answer".
void PollEditor::addAnswersCard(PageBody* body, const std::optional<Poll>& poll)
{
    auto* a = new SectionCard(QStringLiteral("Answers"), {.subtitle = poll && poll->voterCount() > 0
                                                                          ? QStringLiteral("People already voted: removing an answer also removes its votes.")
                                                                          : QString(),
                                                          .icon = QStringLiteral("list")});
    a->addWidget(choiceSegments());
    auto* list = new QWidget;
    // addAnswer() puts its rows into this layout, so it must exist before the first answer is
    // added. Its own container keeps later answers above the "Add answer" button.
    answerLayout_ = new QVBoxLayout(list);
    answerLayout_->setContentsMargins(0, 0, 0, 0);
    a->addWidget(list);
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add answer"));
    add->setObjectName(QStringLiteral("poll-edit-add-answer"));
    // Each answer gets an id of its own at once, apart from its text, so that two answers with
    // equal or empty texts can still be told apart.
    connect(add, &QPushButton::clicked, this, [this] { addAnswer(newId(), QString(), std::nullopt); });
    a->addWidget(add);
    body->addWidget(a);
}

// Single or multiple choice: two segments, exactly one chosen.
QWidget* PollEditor::choiceSegments()
{
    auto* single = new QPushButton(materialIcon(QStringLiteral("radio_button_checked")), QStringLiteral("Single choice"));
    single->setObjectName(QStringLiteral("poll-edit-single"));
    multiple_->setObjectName(QStringLiteral("poll-edit-multiple"));
    auto* segments = new QWidget;
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(segments);
    // The group unchecks one segment when the other is checked, so reading multiple_ alone tells
    // the choice.
    group->setExclusive(true);
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(single), multiple_}) {
        // Qt ignores setChecked() on a button that is not checkable, so this must come before
        // fillFrom() sets the stored choice.
        b->setCheckable(true);
        b->setProperty("outlined", true);
        group->addButton(b);
        row->addWidget(b);
    }
    // Single is the starting choice. For a single choice poll fillFrom() passes false to
    // multiple_, which changes nothing, so this line is what leaves a segment chosen.
    single->setChecked(true);
    row->addStretch(1);
    return segments;
}

// The poll's values, or for a new one a week from now and two empty answers.
void PollEditor::fillFrom(const std::optional<Poll>& poll, const QDateTime& now)
{
    if (poll) {
        question_->setText(poll->question());
        // The stored option ids are handed on unchanged, so an edited answer is saved under the id
        // it already had.
        for (const PollOption& o : poll->options()) addAnswer(o.id, o.text, o.image);
        multiple_->setChecked(poll->multiple());
        // A poll stored without a start gets the present moment, which becomes its stored start on
        // the next save. A missing end stays missing and means the poll has no end date.
        start_ = poll->startAt().value_or(now);
        end_ = poll->endAt();
        visibleTo_ = poll->visibleTo();
        votableBy_ = poll->votableBy();
        showVoters_->setChecked(poll->showVoters());
    } else {
        start_ = now;
        end_ = defaultEnd(now);
        addAnswer(newId(), QString(), std::nullopt);
        addAnswer(newId(), QString(), std::nullopt);
    }
}

// The start, whether and when it ends, and for a stored poll whether it is closed.
void PollEditor::addWhenCard(PageBody* body, const std::optional<Poll>& poll)
{
    auto* when = new SectionCard(QStringLiteral("When"), {.icon = QStringLiteral("calendar_month")});
    auto* startLine = new QPushButton(materialIcon(QStringLiteral("play_arrow")), QStringLiteral("Start ") + pollTime(start_));
    startLine->setObjectName(QStringLiteral("poll-edit-start"));
    startLine->setFlat(true);
    startLine->setToolTip(QStringLiteral("Change the start"));
    connect(startLine, &QPushButton::clicked, this, [this, startLine] { editTime(startLine, false); });
    when->addWidget(startLine);
    ends_->setObjectName(QStringLiteral("poll-edit-ends"));
    // The switch is set before its toggled signal is connected below. The other way round, opening
    // a poll would replace its stored end with the default one.
    ends_->setChecked(end_.has_value());
    auto* endsRow = new ListEntry(QStringLiteral("Ends on a date"), {.subtitle = QStringLiteral("-"), .trailing = ends_, .tappable = false});
    endsRow->setObjectName(QStringLiteral("poll-edit-ends-row"));
    // Used for the first text and again on each toggle, so the subtitle follows the switch. The
    // dash given above is only there until the first call.
    const auto endsSubtitle = [endsRow](bool on) {
        endsRow->subtitleLabel()->setText(on ? QStringLiteral("Closes by itself") : QStringLiteral("Open until somebody of the office closes it"));
    };
    endsSubtitle(end_.has_value());
    auto* endLine = new QPushButton(materialIcon(QStringLiteral("stop")), end_ ? QStringLiteral("End ") + pollTime(*end_) : QString());
    endLine->setObjectName(QStringLiteral("poll-edit-end"));
    endLine->setFlat(true);
    endLine->setToolTip(QStringLiteral("Change the end"));
    endLine->setVisible(end_.has_value());
    connect(endLine, &QPushButton::clicked, this, [this, endLine] { editTime(endLine, true); });
    connect(ends_, &QAbstractButton::toggled, this, [this, endLine, endsSubtitle](bool on) {
        // Switching off discards the chosen end. Switching on again starts from the default,
        // counted from the start as it stands now, rather than bringing the old end back.
        end_ = on ? std::optional(defaultEnd(start_)) : std::nullopt;
        endLine->setText(end_ ? QStringLiteral("End ") + pollTime(*end_) : QString());
        endLine->setVisible(end_.has_value());
        endsSubtitle(on);
    });
    when->addWidget(endsRow);
    when->addWidget(endLine);
    // Only a stored poll can be closed by hand. For a new one the switch is not created, which is
    // why save() tests the pointer before reading it.
    if (pollId_ && poll) {
        closed_ = new ToggleSwitch;
        closed_->setObjectName(QStringLiteral("poll-edit-closed"));
        closed_->setChecked(poll->closedAt().has_value());
        auto* closedRow = new ListEntry(QStringLiteral("Closed"), {.subtitle = QStringLiteral("Nobody can vote while it is closed"),
                                                                   .trailing = closed_, .tappable = false});
        closedRow->setObjectName(QStringLiteral("poll-edit-closed-row"));
        when->addWidget(closedRow);
    }
    body->addWidget(when);
}

// Who sees it, who votes, and whether everybody sees who voted what.
void PollEditor::addAudienceCards(PageBody* body)
{
    auto* sees = new SectionCard(QStringLiteral("Who sees it"), {.subtitle = QStringLiteral("The office, management and creators always see every poll."),
                                                                 .icon = QStringLiteral("visibility")});
    // The chips edit visibleTo_ directly through this pointer, as those below do with votableBy_,
    // so both lists are up to date whenever save() runs.
    sees->addWidget(audience(QStringLiteral("poll-edit-sees"), &visibleTo_));
    body->addWidget(sees);
    auto* votes = new SectionCard(QStringLiteral("Who votes"), {.subtitle = QStringLiteral("People who may vote also see the poll."),
                                                                .icon = QStringLiteral("how_to_vote")});
    votes->addWidget(audience(QStringLiteral("poll-edit-votes"), &votableBy_));
    body->addWidget(votes);
    auto* names = new SectionCard(QStringLiteral("Who voted what"), {.icon = QStringLiteral("groups")});
    showVoters_->setObjectName(QStringLiteral("poll-edit-show-voters"));
    auto* votersRow = new ListEntry(QStringLiteral("Everybody sees who voted"), {.subtitle = QStringLiteral("-"), .trailing = showVoters_, .tappable = false});
    votersRow->setObjectName(QStringLiteral("poll-edit-show-voters-row"));
    const auto votersSubtitle = [votersRow](bool on) {
        votersRow->subtitleLabel()->setText(on ? QStringLiteral("People who see the poll see the names next to the answers.")
                                               : QStringLiteral("Only the office, management and creators see the names; the others see the numbers."));
    };
    // fillFrom() set the switch before this connection existed, so the first text has to be
    // written by hand.
    votersSubtitle(showVoters_->isChecked());
    connect(showVoters_, &QAbstractButton::toggled, this, votersSubtitle);
    names->addWidget(votersRow);
    body->addWidget(names);
}

// Builds one answer, its text line and remove button above its picture row, and appends it to
// answers_. The order of answers_ matches the order on screen, and save() writes the options in
// that order. Stored, starting and added answers all come through here.
void PollEditor::addAnswer(const QString& id, const QString& text, const std::optional<QString>& image)
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("poll-edit-answer-") + id);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QWidget(holder);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(text);
    field->setObjectName(QStringLiteral("poll-edit-answer-text"));
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("poll-edit-answer-remove"));
    remove->setIcon(materialIcon(QStringLiteral("delete")));
    remove->setToolTip(QStringLiteral("Remove this answer"));
    connect(remove, &QToolButton::clicked, this, [this, id, holder] {
        // A poll needs two answers, so the last two cannot be removed. refreshAnswers() also
        // disables the button at that point.
        if (answers_.size() <= 2) return;
        // The entry leaves the list before its widgets go, so neither refreshAnswers() nor save()
        // can reach a field that is about to be deleted.
        answers_.removeIf([&id](const Answer& a) { return a.id == id; });
        // Deletion waits for the event loop because the clicked button is itself inside the
        // holder.
        holder->deleteLater();
        refreshAnswers();
    });
    l->addWidget(field, 1);
    l->addWidget(remove);
    column->addWidget(row);
    // One holder is shared by the picture row and the entry in answers_, so a picture changed in
    // the row is seen by save().
    auto picture = std::make_shared<std::optional<QString>>(image);
    column->addWidget(pictureRow(QStringLiteral("poll-edit-answer-picture-") + id, picture));
    answerLayout_->addWidget(holder);
    answers_.append({id, field, picture});
    refreshAnswers();
}

// Must run after each change to answers_. With three answers, removing the second renames the hint
// of the third to "Answer 2" and disables both remaining remove buttons.
void PollEditor::refreshAnswers()
{
    for (int i = 0; i < answers_.size(); ++i) {
        answers_[i].field->setPlaceholderText(QStringLiteral("Answer ") + QString::number(i + 1));
        // The field's parent is the row it was laid out in, which also holds its remove button.
        // Searching from there finds the button of this answer and no other.
        if (auto* remove = answers_[i].field->parentWidget()->findChild<QToolButton*>(QStringLiteral("poll-edit-answer-remove")))
            remove->setEnabled(answers_.size() > 2);
    }
}

// An empty list means everybody. The chips write into the caller's list, which must live as long
// as the editor; both callers pass one of its members.
QWidget* PollEditor::audience(const QString& key, QStringList* list)
{
    auto* w = new QWidget;
    w->setObjectName(key);
    auto* flow = new FlowLayout(w, 8, 8);
    auto* everybody = new QPushButton(QStringLiteral("Everybody"));
    everybody->setObjectName(key + QStringLiteral("-everybody"));
    everybody->setCheckable(true);
    everybody->setChecked(list->isEmpty());
    flow->addWidget(everybody);
    QList<std::pair<QString, QPushButton*>> chips;
    for (const auto& [choice, text] : PollAudience::choices(repo_)) {
        auto* chip = new QPushButton(text);
        chip->setObjectName(key + u'-' + choice);
        chip->setCheckable(true);
        chip->setChecked(list->contains(choice));
        flow->addWidget(chip);
        chips.append({choice, chip});
    }
    // The buttons are always redrawn from the list, never the reverse. A click on "Everybody"
    // while it is already checked would uncheck it, but the list is empty, so this checks it
    // again.
    const auto sync = [list, everybody, chips] {
        everybody->setChecked(list->isEmpty());
        for (const auto& [choice, chip] : chips) chip->setChecked(list->contains(choice));
    };
    // The handlers listen to clicked, which setChecked() does not emit, so sync() cannot set them
    // off again. With toggled each redraw would call them anew.
    connect(everybody, &QPushButton::clicked, this, [list, sync] {
        list->clear();
        sync();
    });
    for (const auto& [choice, chip] : chips)
        connect(chip, &QPushButton::clicked, this, [list, sync, c = choice](bool on) {
            // Removing first keeps a choice from being listed twice. Switching off the last chosen
            // chip empties the list, and sync() then lights "Everybody".
            list->removeAll(c);
            if (on) list->append(c);
            sync();
        });
    return w;
}

// Checks the input, then writes all edited fields in one patch. It returns false with a message
// and an untouched store when a check fails, and true after the patch.
bool PollEditor::save()
{
    const QString question = question_->text().trimmed();
    JsonArray options;
    for (const Answer& a : answers_) {
        const QString text = a.field->text().trimmed();
        // An answer counts when it has a text or a picture; a wholly blank one is left out without
        // a message. Three answers of which one is blank are saved as two, while two with one
        // blank fail the check below.
        if (text.isEmpty() && !*a.image) continue;
        options.push_back(PollOption{a.id, text, *a.image}.toJson());
    }
    QString error;
    // Only the first problem found is shown. An end equal to the start is refused like an earlier
    // one, and a poll without an end skips that test.
    if (question.isEmpty()) error = QStringLiteral("Write the question.");
    else if (options.size() < 2) error = QStringLiteral("Give at least two answers.");
    else if (end_ && *end_ <= start_) error = QStringLiteral("The end must be after the start.");
    if (!error.isEmpty()) {
        showMessage(this, error, {.error = true});
        return false;
    }
    const QString id = pollId_.value_or(Poll::newIdFrom(newId()));
    // The store is read again here, so the closing time compared below is the one stored now and
    // not the one from when the page was opened.
    const std::optional<Poll> before = PollLookups::poll(repo_, id);
    const auto strings = [](const QStringList& l) {
        JsonArray out;
        for (const QString& s : l) out.push_back(toJson(s));
        return Json(out);
    };
    // A removed question picture and a switched-off end are written as empty values. Leaving the
    // fields out of the patch would not record that they were cleared.
    FieldChanges changes{{QStringLiteral("question"), toJson(question)},
                         {QStringLiteral("questionImage"), *questionImage_ ? toJson(**questionImage_) : Json()},
                         {QStringLiteral("options"), Json(options)},
                         {QStringLiteral("multiple"), Json(multiple_->isChecked())},
                         {QStringLiteral("startAt"), toJson(pollEditorIso(start_))},
                         {QStringLiteral("endAt"), end_ ? toJson(pollEditorIso(*end_)) : Json()},
                         {QStringLiteral("visibleTo"), strings(visibleTo_)},
                         {QStringLiteral("votableBy"), strings(votableBy_)},
                         {QStringLiteral("showVoters"), Json(showVoters_->isChecked())}};
    // The maker is written only when the store has no such poll, so a later editor does not take
    // the first one's place.
    if (!before) {
        const std::optional<Person> me = repo_.signedInPerson();
        changes.set(QStringLiteral("createdBy"), me ? toJson(me->id()) : Json());
    } else if (closed_) {
        // closedAt is touched only when the switch differs from the store. Saving a poll that
        // stays closed therefore keeps its first closing time, and reopening it clears the field.
        if (!closed_->isChecked() && before->closedAt()) changes.set(QStringLiteral("closedAt"), Json());
        if (closed_->isChecked() && !before->closedAt()) changes.set(QStringLiteral("closedAt"), toJson(pollEditorIso(pollNow(repo_))));
    }
    repo_.patch(Poll::recordType, id, changes);
    return true;
}
