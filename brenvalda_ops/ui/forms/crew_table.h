#pragma once

// The crew table of the passenger briefing. Reads the form context at every build and writes
// only through the form writers.

#include "forms/form_context.h"
#include "util/json.h"

#include <QString>
#include <QWidget>

class Repo;

class CrewTable : public QWidget {
    Q_OBJECT
public:
    CrewTable(Repo& repo, const FormContext& context, QWidget* parent = nullptr);
};

// What a typed crew weight stores: a number, null for nothing, else the text as typed.
Json crewWeightValue(const QString& text);
