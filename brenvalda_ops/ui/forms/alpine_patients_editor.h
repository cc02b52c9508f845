#pragma once

// The alpine rescuer's daily report: the patients with sex, age, weight and a note. Only the
// duty's alpine rescuer, or a creator, changes them.

#include "forms/form_context.h"

#include <QWidget>

class Repo;

class AlpinePatientsEditor : public QWidget {
    Q_OBJECT
public:
    AlpinePatientsEditor(Repo& repo, const FormContext& context, QWidget* parent = nullptr);
};
