#pragma once

// The office's editor of one checklist with its header, roles, sections and lines. Every change
// is written at once.

#include "model/checklists.h"
#include "model/field_changes.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <optional>

class QToolButton;
class Repo;

class ChecklistEditorScreen : public QWidget {
    Q_OBJECT
public:
    ChecklistEditorScreen(Repo& repo, const QString& checklistId, QWidget* parent = nullptr);
    void saveSections(const QList<ChecklistSection>& sections);
    // The header fields to patch, none when cancelled.
    static QCoro::Task<std::optional<FieldChanges>> headerDialog(QWidget* context, Checklist checklist);

private:
    QWidget* build();
    QToolButton* removeButton(const QString& name);
    QWidget* headCard(const Checklist& checklist);
    QWidget* rolesCard(const Checklist& checklist);
    QWidget* roleChip(const QList<ChecklistRole>& roles, const ChecklistRole& role);
    QWidget* sectionEditor(const Checklist& checklist, const QList<ChecklistSection>& sections, int i);
    void save(const FieldChanges& fields);
    void saveRoles(const QList<ChecklistRole>& roles);

    Repo& repo_;
    QString id_;
};
