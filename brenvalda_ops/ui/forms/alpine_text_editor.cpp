/*
 * Edits the report text and offers a button that records that there is no report. The constructor
 * sets the outer layout and calls build, which makes the inner content from the current context;
 * the button writes, refreshes that context and calls build again. The Repo must outlive the
 * editor, as must a state map passed in.
 */
#include "ui/forms/alpine_text_editor.h"

#include "forms/form_catalog.h"
#include "services/repo.h"
#include "ui/forms/alpine_parts.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

AlpineTextEditor::AlpineTextEditor(Repo& repo, const FormContext& ctx, QVariantMap* state, QWidget* parent)
    : QWidget(parent), repo_(repo), ctx_(ctx), state_(state ? state : &ownState_)
{
    setObjectName(QStringLiteral("alpine-text"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    build();
}

void AlpineTextEditor::build()
{
    // The clicked button sits inside this content, so it is hidden now and deleted only when
    // control is back in the event loop.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* l = new QVBoxLayout(content_);
    l->setContentsMargins(0, 0, 0, 0);
    const bool may = AlpineParts::canFill(repo_, ctx_);
    if (!may) {
        l->addWidget(AlpineParts::lockedNote(QStringLiteral("the Alpine rescuer"), QStringLiteral("alpine-text-locked"), content_));
    } else {
        auto* none = new QPushButton(materialIcon(QStringLiteral("check")), QStringLiteral("No report"), content_);
        none->setObjectName(QStringLiteral("alpine-no-report"));
        // The context is read again after the write and before build, so that the new field starts
        // with what is now stored.
        connect(none, &QPushButton::clicked, this, [this] {
            writeNoReport(repo_, ctx_);
            state_->insert(QStringLiteral("counter"), state_->value(QStringLiteral("counter")).toInt() + 1);
            // The text field is made afresh with the stored text.
            if (auto now = formContext(ctx_.lookup(), ctx_.formId(), ctx_.now())) ctx_ = *now;
            build();
        });
        auto* row = new QHBoxLayout;
        row->addWidget(none);
        row->addStretch();
        l->addLayout(row);
    }
    AutoFieldOptions o;
    o.label = QStringLiteral("What happened");
    o.hint = QStringLiteral("A few lines: what was done today, with or without a flight");
    o.lines = 6;
    o.enabled = may;
    o.inputAt = storeInputAt(repo_);
    // The callback keeps a copy of the context from this build; each rebuild makes a new field
    // with a new copy.
    Repo& repo = repo_;
    const FormContext ctx = ctx_;
    auto* field = new AutoField(ctx_.text(QStringLiteral("report")), [&repo, ctx](const QString& text) { writeReportText(repo, ctx, text); }, o, content_);
    field->setObjectName(ctx_.formId() + QStringLiteral("/report/") + QString::number(state_->value(QStringLiteral("counter")).toInt()));
    l->addWidget(field);
}
