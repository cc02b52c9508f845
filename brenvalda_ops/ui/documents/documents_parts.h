#pragma once

// Small pieces the documents pages share.

#include "forms/day_documents.h"

#include <QString>

class ListEntry;
class QLabel;
class QWidget;

// A folder row, green when every document in it is complete.
ListEntry* documentsFolderEntry(const QString& title, const QString& subtitle, bool complete, QWidget* parent);
// "3 of 5 complete", or "No documents".
QString documentsTallyText(const DayDocuments::Tally& tally);
QWidget* documentsHint(const QString& text);
// A wrapped label of the purge dialogs.
QLabel* purgeDayText(const QString& text, QWidget* parent, const char* name = nullptr);
