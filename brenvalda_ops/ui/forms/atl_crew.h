#pragma once

// The technical log's crew entries: the name from the duty crew and the signature. Reads the
// form context at every build and writes only through the form writers.

#include "forms/form_context.h"

#include <QList>
#include <QWidget>

class Repo;

class AtlCrew : public QWidget {
    Q_OBJECT
public:
    AtlCrew(Repo& repo, const FormContext& context, const QList<FieldDef>& fields, QWidget* parent = nullptr);
};
