#include "ui/voting/poll_editor.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "safety/poll.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/voting/voting_screen.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString pollEditorIso(const QDateTime& t) { return t.toUTC().toString(Qt::ISODateWithMs); }

} // namespace

QDateTime PollEditor::defaultEnd(const QDateTime& from)
{
    const QDateTime local = toLocal(from).addSecs(604800);
    return QDateTime(local.date(), QTime(20, 0), localZone()).toUTC();
}

PollEditor::PollEditor(Repo* repo, std::optional<QString> pollId, QWidget* parent)
    : QWidget(parent), repo_(repo), pollId_(std::move(pollId)), question_(new QLineEdit), multiple_(new QCheckBox(QStringLiteral("Multiple choice"))),
      ends_(new QCheckBox(QStringLiteral("Ends on a date"))), showVoters_(new QCheckBox(QStringLiteral("Everybody sees who voted")))
{
    setObjectName(QStringLiteral("poll-editor"));
    const QDateTime now = pollNow(*repo);
    const std::optional<Poll> poll = PollLookups::poll(*repo, pollId_);
    existed_ = poll.has_value();
    auto* body = new PageBody(760);
    question_->setObjectName(QStringLiteral("poll-edit-question"));
    question_->setPlaceholderText(QStringLiteral("What should people vote on?"));
    auto* q = new SectionCard(QStringLiteral("Question"), {.icon = QStringLiteral("help_outline")});
    q->addWidget(question_);
    body->addWidget(q);

    auto* a = new SectionCard(QStringLiteral("Answers"), {.subtitle = poll && poll->voterCount() > 0
                                                                          ? QStringLiteral("People already voted: removing an answer also removes its votes.")
                                                                          : QString(),
                                                          .icon = QStringLiteral("list")});
    multiple_->setObjectName(QStringLiteral("poll-edit-multiple"));
    a->addWidget(multiple_);
    auto* list = new QWidget;
    answerLayout_ = new QVBoxLayout(list);
    answerLayout_->setContentsMargins(0, 0, 0, 0);
    a->addWidget(list);
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add answer"));
    add->setObjectName(QStringLiteral("poll-edit-add-answer"));
    connect(add, &QPushButton::clicked, this, [this] { addAnswer(newId(), QString()); });
    a->addWidget(add);
    body->addWidget(a);

    if (poll) {
        question_->setText(poll->question());
        questionImage_ = poll->questionImage();
        for (const PollOption& o : poll->options()) addAnswer(o.id, o.text);
        multiple_->setChecked(poll->multiple());
        start_ = poll->startAt().value_or(now);
        end_ = poll->endAt();
        visibleTo_ = poll->visibleTo();
        votableBy_ = poll->votableBy();
        showVoters_->setChecked(poll->showVoters());
    } else {
        start_ = now;
        end_ = defaultEnd(now);
        addAnswer(newId(), QString());
        addAnswer(newId(), QString());
    }

    auto* when = new SectionCard(QStringLiteral("When"), {.icon = QStringLiteral("calendar_month")});
    auto* startLine = new QLabel(QStringLiteral("Start ") + pollTime(start_));
    startLine->setObjectName(QStringLiteral("poll-edit-start"));
    when->addWidget(startLine);
    ends_->setObjectName(QStringLiteral("poll-edit-ends"));
    ends_->setChecked(end_.has_value());
    auto* endLine = new QLabel(end_ ? QStringLiteral("End ") + pollTime(*end_) : QString());
    endLine->setObjectName(QStringLiteral("poll-edit-end"));
    connect(ends_, &QCheckBox::toggled, this, [this, endLine](bool on) {
        end_ = on ? std::optional(defaultEnd(start_)) : std::nullopt;
        endLine->setText(end_ ? QStringLiteral("End ") + pollTime(*end_) : QString());
    });
    when->addWidget(ends_);
    when->addWidget(endLine);
    if (pollId_ && poll) {
        closed_ = new QCheckBox(QStringLiteral("Closed"));
        closed_->setObjectName(QStringLiteral("poll-edit-closed"));
        closed_->setToolTip(QStringLiteral("Nobody can vote while it is closed"));
        closed_->setChecked(poll->closedAt().has_value());
        when->addWidget(closed_);
    }
    body->addWidget(when);
    auto* sees = new SectionCard(QStringLiteral("Who sees it"), {.subtitle = QStringLiteral("The office, management and creators always see every poll."),
                                                                 .icon = QStringLiteral("visibility")});
    sees->addWidget(audience(QStringLiteral("poll-edit-sees"), &visibleTo_));
    body->addWidget(sees);
    auto* votes = new SectionCard(QStringLiteral("Who votes"), {.subtitle = QStringLiteral("People who may vote also see the poll."),
                                                                .icon = QStringLiteral("how_to_vote")});
    votes->addWidget(audience(QStringLiteral("poll-edit-votes"), &votableBy_));
    body->addWidget(votes);
    auto* names = new SectionCard(QStringLiteral("Who voted what"), {.icon = QStringLiteral("groups")});
    showVoters_->setObjectName(QStringLiteral("poll-edit-show-voters"));
    names->addWidget(showVoters_);
    body->addWidget(names);

    auto* scaffold = new PageScaffold(pollId_ ? QStringLiteral("Edit poll") : QStringLiteral("New poll"), body);
    auto* saveButton = new QPushButton(materialIcon(QStringLiteral("check")), pollId_ ? QStringLiteral("Save") : QStringLiteral("Publish"));
    saveButton->setObjectName(QStringLiteral("poll-edit-save"));
    saveButton->setProperty("filled", true);
    connect(saveButton, &QPushButton::clicked, this, [this] {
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

void PollEditor::addAnswer(const QString& id, const QString& text)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("poll-edit-answer-") + id);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(text);
    field->setObjectName(QStringLiteral("poll-edit-answer-text"));
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("poll-edit-answer-remove"));
    remove->setIcon(materialIcon(QStringLiteral("delete")));
    remove->setToolTip(QStringLiteral("Remove this answer"));
    connect(remove, &QToolButton::clicked, this, [this, id, row] {
        if (answers_.size() <= 2) return;
        answers_.removeIf([&id](const Answer& a) { return a.id == id; });
        row->deleteLater();
        refreshAnswers();
    });
    l->addWidget(field, 1);
    l->addWidget(remove);
    answerLayout_->addWidget(row);
    answers_.append({id, field});
    refreshAnswers();
}

void PollEditor::refreshAnswers()
{
    for (int i = 0; i < answers_.size(); ++i) {
        answers_[i].field->setPlaceholderText(QStringLiteral("Answer ") + QString::number(i + 1));
        if (auto* remove = answers_[i].field->parentWidget()->findChild<QToolButton*>(QStringLiteral("poll-edit-answer-remove")))
            remove->setEnabled(answers_.size() > 2);
    }
}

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
    for (const auto& [choice, text] : PollAudience::choices(*repo_)) {
        auto* chip = new QPushButton(text);
        chip->setObjectName(key + u'-' + choice);
        chip->setCheckable(true);
        chip->setChecked(list->contains(choice));
        flow->addWidget(chip);
        chips.append({choice, chip});
    }
    const auto sync = [list, everybody, chips] {
        everybody->setChecked(list->isEmpty());
        for (const auto& [choice, chip] : chips) chip->setChecked(list->contains(choice));
    };
    connect(everybody, &QPushButton::clicked, this, [list, sync] {
        list->clear();
        sync();
    });
    for (const auto& [choice, chip] : chips)
        connect(chip, &QPushButton::clicked, this, [list, sync, c = choice](bool on) {
            list->removeAll(c);
            if (on) list->append(c);
            sync();
        });
    return w;
}

bool PollEditor::save()
{
    const QString question = question_->text().trimmed();
    JsonArray options;
    for (const Answer& a : answers_) {
        const QString text = a.field->text().trimmed();
        if (text.isEmpty()) continue;
        options.push_back(PollOption{a.id, text, std::nullopt}.toJson());
    }
    QString error;
    if (question.isEmpty()) error = QStringLiteral("Write the question.");
    else if (options.size() < 2) error = QStringLiteral("Give at least two answers.");
    else if (end_ && *end_ <= start_) error = QStringLiteral("The end must be after the start.");
    if (!error.isEmpty()) {
        showMessage(this, error, {.error = true});
        return false;
    }
    const QString id = pollId_.value_or(Poll::newIdFrom(newId()));
    const std::optional<Poll> before = PollLookups::poll(*repo_, id);
    const auto strings = [](const QStringList& l) {
        JsonArray out;
        for (const QString& s : l) out.push_back(toJson(s));
        return Json(out);
    };
    FieldChanges changes{{QStringLiteral("question"), toJson(question)},
                         {QStringLiteral("questionImage"), questionImage_ ? toJson(*questionImage_) : Json()},
                         {QStringLiteral("options"), Json(options)},
                         {QStringLiteral("multiple"), Json(multiple_->isChecked())},
                         {QStringLiteral("startAt"), toJson(pollEditorIso(start_))},
                         {QStringLiteral("endAt"), end_ ? toJson(pollEditorIso(*end_)) : Json()},
                         {QStringLiteral("visibleTo"), strings(visibleTo_)},
                         {QStringLiteral("votableBy"), strings(votableBy_)},
                         {QStringLiteral("showVoters"), Json(showVoters_->isChecked())}};
    if (!before) {
        const std::optional<Person> me = Lookups::person(*repo_, repo_->userId());
        changes.set(QStringLiteral("createdBy"), me ? toJson(me->id()) : Json());
    } else if (closed_) {
        if (!closed_->isChecked() && before->closedAt()) changes.set(QStringLiteral("closedAt"), Json());
        if (closed_->isChecked() && !before->closedAt()) changes.set(QStringLiteral("closedAt"), toJson(pollEditorIso(pollNow(*repo_))));
    }
    repo_->patch(Poll::recordType, id, changes);
    return true;
}
