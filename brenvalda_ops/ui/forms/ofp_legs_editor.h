#pragma once

// The flight log of a flight plan: the flight's helicopter, one card per leg and, on a duty,
// the button that adds a leg.

#include "forms/form_context.h"

#include <QVariantMap>
#include <QWidget>

class Repo;

class OfpLegsEditor : public QWidget {
    Q_OBJECT
public:
    OfpLegsEditor(Repo& repo, const FormContext& context, QVariantMap* state = nullptr, QWidget* parent = nullptr);
};

// The helicopter choice of a flight: its id and, unless it is the duty's own helicopter, the
// configuration it flies in.
FieldChanges flightHelicopterChoice(const RecordLookup& lookup, const FormContext& context, const QString& helicopterId);
