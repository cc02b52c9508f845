#pragma once

// LID presets: the list editor that any owner places over its list of presets (each change
// hands the whole new list back). The company-wide presets are global_lids_body.h.

#include "model/lid_preset.h"

#include <QList>
#include <QWidget>

#include <functional>

class SectionCard;

struct LidPresetsCardOptions {
    QList<QWidget*> leading;
    QString title;
    QString subtitle;
    QList<LidPreset> presets;
    std::function<void(const QList<LidPreset>&)> onChanged;
};

// A titled card of one row per preset (LID, From, To, Note and a remove button) and "Add LID".
SectionCard* makeLidPresetsCard(LidPresetsCardOptions options);
