#pragma once

// Which folding sections the person opened or closed while one program runs, so that a screen
// rebuilt or visited again shows them as they were left. The program's services hold one and
// make it reachable from their window (AppScope::install): a new program, or a second one in the
// same process, starts with none remembered.

#include <QHash>
#include <QString>

class QWidget;

struct SectionMemory {
    // A collapsible section's choice, by the section's key.
    QHash<QString, bool> sections;
    // A card folded by a keyed marker's page, by the page's key and the card's title.
    QHash<QString, bool> markedCards;

    // Makes the memory reachable from the widget and everything inside it.
    static void install(QWidget* root, SectionMemory* memory);
    // The memory of the nearest widget up the parent chain that has one; nullptr when none (a
    // widget outside any program's window remembers nothing).
    static SectionMemory* of(const QWidget* widget);
};
