/*
 * Builds small parentless widgets for the procedure screens, so a caller must put each result into
 * a layout or give it a parent, or nothing will delete it.
 */
#include "ui/procedures/procedures_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QLabel* ProcedureParts::label(const QString& text, const QString& style)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

QWidget* ProcedureParts::labelled(const QString& label, QWidget* control)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(label);
    caption->setStyleSheet(QStringLiteral("font-size: 11px; color: palette(mid);"));
    column->addWidget(caption);
    column->addWidget(control);
    return box;
}

QLineEdit* ProcedureParts::line(const QString& key, const QString& text)
{
    auto* edit = new QLineEdit(text);
    // The key becomes the object name, so findChild can fetch the edit by it later.
    edit->setObjectName(key);
    return edit;
}

QWidget* ProcedureParts::row(std::initializer_list<std::pair<QWidget*, int>> parts)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // A stretch of 0 beside a 1 leaves the spare width to the second widget.
    for (const auto& [w, stretch] : parts) layout->addWidget(w, stretch);
    return row;
}
