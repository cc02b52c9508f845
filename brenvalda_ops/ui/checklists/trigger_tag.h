#pragma once

// The tag under a checklist line that starts something when ticked (engine on or off, the FMS set-up).

#include "model/checklists.h"

#include <QWidget>

class Repo;

class TriggerTag : public QWidget {
    Q_OBJECT
public:
    // repo: where the FMS set-up page, reopened from the tag, reads from.
    TriggerTag(ChecklistTrigger trigger, Repo& repo, QWidget* parent = nullptr);
};
