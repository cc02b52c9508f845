#pragma once

// The alpine rescuer's daily report: the report text with its "No report" shortcut. Only the
// duty's alpine rescuer, or a creator, changes it.

#include "forms/form_context.h"

#include <QVariantMap>
#include <QWidget>

class Repo;

class AlpineTextEditor : public QWidget {
    Q_OBJECT
public:
    // The state map keeps the counter that makes the text field anew after "No report".
    AlpineTextEditor(Repo& repo, const FormContext& context, QVariantMap* state = nullptr, QWidget* parent = nullptr);

private:
    void build();
    Repo& repo_;
    FormContext ctx_;
    QWidget* content_ = nullptr;
    QVariantMap* state_;
    QVariantMap ownState_;
};
