#pragma once

// The buttons of a power-check section: record a new check, open the helicopter's log.

#include "model/checklists.h"

#include <QWidget>

#include <optional>

class Repo;

class PowerCheckActions : public QWidget {
    Q_OBJECT
public:
    PowerCheckActions(Repo& repo, const Checklist& checklist, const ChecklistSection& section, const QString& helicopterId,
                      QWidget* parent = nullptr);
    // Records a new check and gives its id; none without a signed-in person.
    static std::optional<QString> record(Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                                         const QString& helicopterId);
};
