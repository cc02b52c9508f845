#pragma once

// The switches of a checklist's run (first flight of the day, external power, hoist) that hide
// or show the lines they flag.

#include "model/checklists.h"

#include <QWidget>

class Repo;

class OptionsBar : public QWidget {
    Q_OBJECT
public:
    OptionsBar(Repo& repo, const Checklist& checklist, const QString& helicopterId, QWidget* parent = nullptr);
    static bool appliesTo(const Checklist& checklist);
};
