#pragma once

// The technical log's day of flights, read from the duty's legs at every build.

#include "forms/form_context.h"

#include <QWidget>

class Repo;

class AtlSheet : public QWidget {
    Q_OBJECT
public:
    AtlSheet(Repo& repo, const FormContext& context, QWidget* parent = nullptr);
};
