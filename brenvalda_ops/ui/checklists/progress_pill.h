#pragma once

// How far a section or a checklist is ticked: "2/3", "✓ 3/3", coloured by its tone.

#include "model/checklists.h"

#include <QLabel>

class ProgressPill : public QLabel {
    Q_OBJECT
public:
    explicit ProgressPill(ChecklistProgress progress, QWidget* parent = nullptr);
    ChecklistProgress progress() const { return progress_; }
    // "good", "warn" or "muted".
    QString tone() const { return tone_; }

private:
    ChecklistProgress progress_;
    QString tone_;
};
