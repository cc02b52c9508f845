#include "ui/base/roster_overview.h"

#include "model/lookups.h"
#include "roster/draft_decision.h"
#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialog_closed.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/person_picker.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace roster_overview_review {
namespace {

// Cancel, Discard and Accept at the foot of a review dialog (objects named prefix + answer);
// the one pressed is written to result and closes the dialog.
void addReviewDecisionButtons(QDialog* dialog, QVBoxLayout* layout, const QString& prefix, QString& result)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const QStringList answers{QStringLiteral("cancel"), QStringLiteral("discard"), QStringLiteral("accept")};
    const QStringList answerTexts{QStringLiteral("Cancel"), QStringLiteral("Discard"), QStringLiteral("Accept")};
    for (qsizetype i = 0; i < answers.size(); ++i) {
        auto* b = new QPushButton(answerTexts[i], dialog);
        b->setObjectName(prefix + answers[i]);
        if (i == 2) b->setProperty("filled", true);
        const QString value = answers[i];
        QObject::connect(b, &QPushButton::clicked, dialog, [&result, value, dialog] {
            result = value;
            dialog->accept();
        });
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
}

} // namespace
} // namespace roster_overview_review

// Reviewing the planner's draft, a person's tip and the decisions on proposed entries.

QCoro::Task<> RosterOverview::reviewByPerson()
{
    if (!model_->draft()) co_return;
    QPointer<RosterOverview> self(this);
    const QList<DraftEntry> all = model_->draft()->entries();
    const auto person = co_await pickPerson(this, repo_, QStringLiteral("Whose proposed shifts?"), std::nullopt, true);
    if (!self || !person) co_return;
    const PersonProposals proposals = RosterDrafts::ofPerson(repo_, all, person->id());
    const QList<DraftEntry>& entries = proposals.entries;
    if (entries.isEmpty()) {
        showMessage(this, person->fullName() + QStringLiteral(" has no proposed shifts"));
        co_return;
    }
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("roster-by-person-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(person->fullName());
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(person->fullName(), dialog);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    auto* text = new QLabel(proposals.text, dialog);
    text->setObjectName(QStringLiteral("by-person-text"));
    text->setWordWrap(true);
    layout->addWidget(text);
    QString result;
    roster_overview_review::addReviewDecisionButtons(dialog, layout, QStringLiteral("by-person-"), result);
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    co_await closed;
    if (!self || result.isEmpty() || result == QLatin1String("cancel")) co_return;
    if (result == QLatin1String("discard")) {
        RosterDrafts::discardDraft(repo_, entries, person->id());
        co_return;
    }
    const int placed = RosterDrafts::acceptDraft(repo_, entries, person->id());
    showMessage(this, placed == entries.size() ? QStringLiteral("Accepted")
                                               : QStringLiteral("Accepted %1 of %2 (the others overlap with the roster)").arg(placed).arg(entries.size()));
}

void RosterOverview::showGapsDialog()
{
    if (!model_->draft()) return;
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("roster-gaps-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Positions without anybody"));
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(QStringLiteral("Positions without anybody"), dialog);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    auto* list = new QListWidget(dialog);
    list->setMinimumWidth(420);
    list->addItems(model_->draft()->gaps());
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* clear = new QPushButton(QStringLiteral("Clear the list"), dialog);
    clear->setObjectName(QStringLiteral("roster-gaps-clear"));
    connect(clear, &QPushButton::clicked, dialog, [this, dialog] {
        repo_.patch(RosterDraft::recordType, RosterDraft::currentId, FieldChanges{{QStringLiteral("gaps"), Json(JsonArray{})}});
        dialog->accept();
    });
    buttons->addWidget(clear);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    dialog->open();
}

void RosterOverview::openTip(int line, int day, const QString& seatKey, QPoint global)
{
    closeTip();
    if (line >= model_->lines().size() || day >= model_->span()) return;
    const QString date = model_->dayIso(day);
    std::optional<CellChip> chip;
    for (const CellChip& c : model_->cachedCell(line, day).chips)
        if (c.seatKey == seatKey) chip = c;
    if (!chip) return;
    for (const Seat& seat : model_->seatsOn(line, date))
        if (seat.key() == seatKey) {
            tip_ = new PersonTipPopup(repo_, seat.person, chip->tipLines, this);
            tip_->setAccessibleName(chip->tip);
            tip_->showAt(global);
            return;
        }
}

void RosterOverview::removeMenu(int line, int day, QPoint global)
{
    if (!model_->inputs().editing || line >= model_->lines().size() || day >= model_->span()) return;
    const BoardLine& l = model_->lines()[line];
    if (l.kind != BoardLine::Kind::shift || !l.extra || !l.activity) return;
    const QList<Roster> extras = Lookups::extrasOn(repo_, model_->dayIso(day), l.activity->id());
    if (extras.isEmpty()) return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("roster-extra-remove-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Roster& r : extras) {
        QAction* action = menu->addAction(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove ") + r.extraName());
        connect(action, &QAction::triggered, this, [this, id = r.id()] { removeExtra(id); });
    }
    menu->popup(global);
}

QCoro::Task<> RosterOverview::removeExtra(QString rosterId)
{
    QPointer<RosterOverview> self(this);
    const SyncRecord* rec = repo_.get(rosterId);
    if (!rec || rec->isDeleted() || !isVisible()) co_return;
    const bool sure = co_await confirm(this, QStringLiteral("Remove ") + Roster(*rec).extraName() + u'?',
                                       QStringLiteral("The extra duty and who was on it are removed."), QStringLiteral("Remove"));
    if (!self || !sure) co_return;
    repo_.remove(Roster::recordType, rosterId);
}

void RosterOverview::closeTip()
{
    if (tip_) tip_->close();
}

QCoro::Task<> RosterOverview::decide(QString title, QList<DraftEntry> entries)
{
    if (entries.isEmpty()) co_return;
    QPointer<RosterOverview> self(this);
    const DraftDecision covered = RosterDrafts::decision(repo_, entries, model_->breaks());

    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("roster-decide-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(heading);
    auto* summary = new QLabel(covered.summary, dialog);
    summary->setObjectName(QStringLiteral("decide-summary"));
    layout->addWidget(summary);
    if (!covered.names.isEmpty()) {
        auto* who = new QLabel(covered.names, dialog);
        who->setObjectName(QStringLiteral("decide-names"));
        who->setWordWrap(true);
        who->setProperty("textStyle", QStringLiteral("bodySmall"));
        layout->addWidget(who);
    }
    if (!covered.breaks.isEmpty()) {
        const ColorScheme& s = displayThemeOf(this).scheme;
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel(dialog);
        icon->setPixmap(materialIconPixmap(QStringLiteral("warning"), 18, s.error, devicePixelRatioF()));
        row->addWidget(icon);
        auto* count = new QLabel(covered.warnings, dialog);
        count->setObjectName(QStringLiteral("decide-warnings"));
        count->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(s.error.name()));
        row->addWidget(count);
        row->addStretch();
        layout->addLayout(row);
        auto* lines = new QLabel(covered.warningLines.join(u'\n'), dialog);
        lines->setObjectName(QStringLiteral("decide-warning-lines"));
        lines->setProperty("textStyle", QStringLiteral("bodySmall"));
        lines->setWordWrap(true);
        layout->addWidget(lines);
    }
    QString result;
    roster_overview_review::addReviewDecisionButtons(dialog, layout, QStringLiteral("decide-"), result);
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    co_await closed;
    if (!self || result.isEmpty() || result == QLatin1String("cancel")) co_return;
    if (result == QLatin1String("discard")) {
        RosterDrafts::discardDraft(repo_, entries);
        co_return;
    }
    const int placed = RosterDrafts::acceptDraft(repo_, entries);
    if (placed < covered.asked)
        showMessage(this, QStringLiteral("Accepted %1 of %2 people (the others got another place meanwhile)").arg(placed).arg(covered.asked));
}
