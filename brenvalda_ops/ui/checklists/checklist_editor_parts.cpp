/*
 * Builds the plain pieces that the checklist pages fill in: a scrolled body of limited width, a
 * tappable row, and a dialog whose rows, buttons and signal connections are left to the caller.
 * Object names are passed in, so each caller picks its own.
 */
#include "ui/checklists/checklist_editor_parts.h"

#include "ui/checklists/checklist_widgets.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ChecklistEditorParts {

QWidget* editorLimited(QWidget* content)
{
    auto* scroll = new QScrollArea;
    // Lets the content follow the width of the view until it reaches the maximum set below.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content->setMaximumWidth(900);
    scroll->setWidget(content);
    return scroll;
}

EditorTapRow::EditorTapRow(const QString& name, const QString& title, const QString& subtitle, std::function<void()> onTap,
                           const QString& icon)
{
    setObjectName(name);
    connect(this, &TapArea::tapped, this, std::move(onTap));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    if (!icon.isEmpty()) {
        auto* leading = new IconLabel(icon, 22, displayThemeOf(this).scheme.onSurfaceVariant, this);
        leading->setObjectName(QStringLiteral("row-icon"));
        row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    row->addLayout(column, 1);
    auto* t = checklistBold(title);
    t->setObjectName(QStringLiteral("row-title"));
    column->addWidget(t);
    auto* s = checklistMuted(subtitle, false, true);
    s->setObjectName(QStringLiteral("row-subtitle"));
    column->addWidget(s);
}

EditorForm editorForm(QWidget* context, const QString& title, const QString& name)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    // The dialog frees itself and its fields after closing, so a caller must read the inputs
    // before it accepts or rejects.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    column->addLayout(form);
    auto* buttons = new QHBoxLayout;
    // The stretch comes first, so buttons the caller adds line up at the right.
    buttons->addStretch();
    column->addLayout(buttons);
    // The ok pointer is null: callers create their own buttons and must not use it unless they set
    // it.
    return {dialog, form, column, buttons, nullptr};
}

QLineEdit* editorLine(const QString& name, const QString& text)
{
    auto* e = new QLineEdit(text);
    e->setObjectName(name);
    return e;
}

} // namespace ChecklistEditorParts
