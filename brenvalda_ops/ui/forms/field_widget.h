#pragma once

// The input of one form field, chosen by its kind, and the tile of a signature field. Inputs
// keep nothing of their own: every value is read from the form context when the page builds
// them, and every change goes through the form writers.

#include "forms/form_context.h"

#include <QFrame>
#include <QWidget>

class Repo;

// needsInput frames the input in orange.
QWidget* fieldWidget(Repo& repo, const FormContext& ctx, const FieldDef& field, bool needsInput, QWidget* parent = nullptr);

// The label of a field as its input shows it: " *" after required ones, except ticks and info.
QString fieldLabel(const FormContext& ctx, const FieldDef& field);

class SignatureTile : public QFrame {
    Q_OBJECT
public:
    SignatureTile(Repo& repo, const FormContext& ctx, const FieldDef& field, bool showAvatar, QWidget* parent = nullptr);
    // The line under the label ("<name> - not signed", "<name> - signed ...").
    QString statusText() const;

private:
    struct Facts;
    void addSignerTexts(class QHBoxLayout* row, Repo& repo, const FormContext& ctx, const FieldDef& field, const Facts& f, bool showAvatar);
    void addSignActions(class QHBoxLayout* actions, Repo& repo, const FormContext& ctx, const FieldDef& field, const Facts& f);
    class QLabel* status_ = nullptr;
};
