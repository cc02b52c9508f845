/*
 * Lets a person edit the checklist in fields that are not tied to the store and writes the whole
 * list at once. What counts is rows_, an id and a text field for each step in order; the row
 * widgets only show it. Adding or removing a step changes rows_ and then calls relayout(), which
 * makes new rows around the same text fields, so typed text is kept. The checklist is read once,
 * in the constructor, and written only in save().
 */
#include "ui/comms/fallback_editor.h"

#include "comms/fallback.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/comms/fallback_parts.h"
#include "ui/comms/fallback_signal.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

FallbackEditor::FallbackEditor(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("fallback-editor"));
    const FallbackChecklist checklist = FallbackLookups::fallbackChecklist(repo_);
    draft_ = checklist.draft();
    auto* outer = new QVBoxLayout(this);
    auto* switchRow = new QHBoxLayout;
    auto* labels = new QVBoxLayout;
    labels->addWidget(FallbackParts::line(QStringLiteral("Still a draft"), this, true));
    labels->addWidget(FallbackParts::line(QStringLiteral("Operators see a \"waiting for review\" note"), this));
    switchRow->addLayout(labels, 1);
    auto* toggle = new ToggleSwitch(this);
    toggle->setObjectName(QStringLiteral("fallback-draft-switch"));
    toggle->setCheckable(true);
    toggle->setChecked(draft_);
    connect(toggle, &QAbstractButton::toggled, this, [this](bool on) { draft_ = on; });
    draftSwitch_ = toggle;
    switchRow->addWidget(toggle);
    outer->addLayout(switchRow);
    list_ = new QVBoxLayout;
    outer->addLayout(list_);
    for (const FallbackStep& step : checklist.steps()) {
        // The fields have no row yet; relayout() at the end of the constructor gives them one.
        auto* text = new QPlainTextEdit(step.text, this);
        rows_.push_back({step.id, text});
    }
    auto* add = new QPushButton(QStringLiteral("Add a step"), this);
    add->setObjectName(QStringLiteral("fallback-add-step"));
    connect(add, &QPushButton::clicked, this, &FallbackEditor::addStep);
    outer->addWidget(add);
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("fallback-save"));
    connect(save, &QPushButton::clicked, this, &FallbackEditor::save);
    outer->addWidget(save);
    outer->addStretch();
    relayout();
}

// Takes down the rows and builds them again from rows_, which also renumbers them: when step 2 of
// 3 is removed, the old step 3 is labelled "2.".
void FallbackEditor::relayout()
{
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The text fields move to the new rows; only the row frames go.
            for (const Row& r : rows_)
                if (r.text->parentWidget() == w) r.text->setParent(this);
            // Deferred, because the remove button whose click led here sits in one of these rows
            // and is still sending its signal.
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting the item does not delete its widget,
        // so the two are freed separately.
        delete item;
    }
    for (int i = 0; i < rows_.size(); ++i) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("fallback-edit-") + rows_[i].id);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(QStringLiteral("%1.").arg(i + 1), row));
        rows_[i].text->setParent(row);
        rows_[i].text->setObjectName(QStringLiteral("fallback-text-") + rows_[i].id);
        rows_[i].text->setMaximumHeight(4 * rows_[i].text->fontMetrics().lineSpacing() + 12);
        h->addWidget(rows_[i].text, 1);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("fallback-remove-") + rows_[i].id);
        remove->setToolTip(QStringLiteral("Remove step"));
        remove->setIcon(materialIcon(QStringLiteral("delete")));
        // The step is looked up by its id at the click, so the handler does not depend on its
        // position.
        connect(remove, &QToolButton::clicked, this, [this, id = rows_[i].id] {
            for (int k = 0; k < rows_.size(); ++k)
                if (rows_[k].id == id) {
                    rows_[k].text->deleteLater();
                    rows_.removeAt(k);
                    break;
                }
            relayout();
        });
        h->addWidget(remove);
        list_->addWidget(row);
        // Changing a widget's parent hides it, so a moved field has to be shown again.
        rows_[i].text->show();
    }
}

void FallbackEditor::addStep()
{
    // The id names the row's widgets and is stored with the step, where the ticks of a run refer
    // to it.
    rows_.push_back({newId().left(8), new QPlainTextEdit(this)});
    relayout();
}

void FallbackEditor::save()
{
    // The page is reached only by those who may edit; the right is asked again before writing.
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me || !FallbackRules::canEdit(*me)) return;
    QList<FallbackStep> steps;
    // A blank step is dropped, so clearing a field removes the step on saving; the others keep
    // their ids and order.
    for (const Row& row : rows_)
        if (const QString text = row.text->toPlainText().trimmed(); !text.isEmpty()) steps.push_back({row.id, text});
    repo_.patch(FallbackRecords::recordType, FallbackRecords::checklistId, FallbackChecklist::fields(steps, draft_));
    popPage(this);
}
