#pragma once

// The alpine rescuer's daily report: the duty's hoist cycles, read only.

#include "forms/form_context.h"

#include <QWidget>

class Repo;

class AlpineHoistEditor : public QWidget {
    Q_OBJECT
public:
    AlpineHoistEditor(Repo& repo, const FormContext& context, QWidget* parent = nullptr);
};
