#pragma once

// The one button of a section without lines: marks the whole section as carried out.

#include "model/checklists.h"

#include <QWidget>

#include <optional>

class Repo;

class WholeTick : public QWidget {
    Q_OBJECT
public:
    WholeTick(Repo& repo, const Checklist& checklist, const ChecklistSection& section, const QString& helicopterId,
              const std::optional<ChecklistTick>& tick, QWidget* parent = nullptr);
};
