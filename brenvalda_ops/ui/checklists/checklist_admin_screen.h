#pragma once

// The office's page for one helicopter's checklists (its type's and its own) with the company
// switch. Every change is written at once.

#include "model/checklists.h"

#include <QWidget>

#include <optional>

class Repo;

class ChecklistAdminScreen : public QWidget {
    Q_OBJECT
public:
    ChecklistAdminScreen(Repo& repo, const QString& helicopterId, QWidget* parent = nullptr);
    // Makes a checklist for one helicopter or a type (exactly one of them) and gives its id.
    static QString makeNew(Repo& repo, ChecklistKind kind, const std::optional<QString>& helicopterId,
                           const std::optional<QString>& typeId);
};
