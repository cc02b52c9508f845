/*
 * Makes the small widgets and texts that the documents pages have in common, so that a folder row,
 * a tally and a hint look the same on each of them.
 */
#include "ui/documents/documents_parts.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"

#include <QLabel>

ListEntry* documentsFolderEntry(const QString& title, const QString& subtitle, bool complete, QWidget* parent)
{
    auto* entry = new ListEntry(title, {.icon = complete ? QStringLiteral("folder") : QStringLiteral("folder_open"), .subtitle = subtitle}, parent);
    // An entry may have no leading icon, hence the check before colouring it.
    if (entry->leading()) entry->leading()->setColour(complete ? ScreenColours::now().green : ScreenColours::now().orange);
    // Keeps the state readable on the widget itself, apart from its icon and colour.
    entry->setProperty("complete", complete);
    return entry;
}

QString documentsTallyText(const DayDocuments::Tally& tally)
{
    // Zero counted documents get words of their own instead of "0 of 0 complete"; done 3 and
    // counted 5 give "3 of 5 complete".
    return tally.counted == 0 ? QStringLiteral("No documents")
                              : QStringLiteral("%1 of %2 complete").arg(tally.done).arg(tally.counted);
}

QWidget* documentsHint(const QString& text)
{
    auto* hint = new EmptyHint(QStringLiteral("description"), text);
    hint->setObjectName(QStringLiteral("documents-hint"));
    return hint;
}

QLabel* purgeDayText(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}
