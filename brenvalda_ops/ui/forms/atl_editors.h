#pragma once

// The technical log's day of flights, read from the duty's legs; its crew entries with the
// name from the duty crew and the signature; and the crew table of the passenger briefing.
// All read the form context at every build and write only through the form writers.

#include "forms/form_context.h"

#include <QWidget>

class Repo;

class AtlSheet : public QWidget {
    Q_OBJECT
public:
    AtlSheet(Repo& repo, const FormContext& context, QWidget* parent = nullptr);
};

class AtlCrew : public QWidget {
    Q_OBJECT
public:
    AtlCrew(Repo& repo, const FormContext& context, const QList<FieldDef>& fields, QWidget* parent = nullptr);
};

class CrewTable : public QWidget {
    Q_OBJECT
public:
    CrewTable(Repo& repo, const FormContext& context, QWidget* parent = nullptr);
};

// What a typed crew weight stores: a number, null for nothing, else the text as typed.
Json crewWeightValue(const QString& text);
