#pragma once

// What the maintenance lists share: the part dialog, a part's colour and a row's leading mark.

#include "maintenance/maintenance_plan.h"

#include <QColor>
#include <QWidget>

#include <optional>

class ListEntry;
class Repo;

QColor mxPartColour(MxPartStatus status);

struct MxPartDialogOptions {
    std::optional<MxPart> part;
    MxSource source = MxSource::technician;
};
void showMxPartDialog(QWidget* context, Repo& repo, const QString& helicopterId, const MxPartDialogOptions& options = {});

// Puts a mark before a list row's text.
void mxScreensLead(ListEntry* row, QWidget* lead);
