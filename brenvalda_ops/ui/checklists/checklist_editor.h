#pragma once

// The office's pages for checklists: the administration of one helicopter's checklists (its
// type's and its own) with the company switch, and the editor of one checklist with its
// header, roles, sections and lines. Every change is written at once.

#include "model/checklists.h"
#include "model/field_changes.h"

#include <QCoro/QCoroTask>

#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>

class QToolButton;
class Repo;

class ChecklistAdminScreen : public QWidget {
    Q_OBJECT
public:
    ChecklistAdminScreen(Repo& repo, const QString& helicopterId, QWidget* parent = nullptr);
    // Makes a checklist for one helicopter or a type (exactly one of them) and gives its id.
    static QString makeNew(Repo& repo, ChecklistKind kind, const std::optional<QString>& helicopterId,
                           const std::optional<QString>& typeId);
};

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

struct ItemEdit {
    ChecklistItem item;
};
struct ItemMove {
    int step;
};
struct ItemDelete {};
using ItemResult = std::variant<ItemEdit, ItemMove, ItemDelete>;

QCoro::Task<std::optional<ItemResult>> checklistItemDialog(QWidget* context, Repo& repo, Checklist checklist,
                                                           ChecklistItem item, bool isNew = false);
QCoro::Task<std::optional<ChecklistSection>> checklistSectionDialog(QWidget* context, ChecklistSection section);
// The cockpit map of a checklist: its helicopter's model, else its type's name.
const class CockpitMap* checklistCockpitMap(const Repo& repo, const Checklist& checklist);

class SectionEditor : public QFrame {
    Q_OBJECT
public:
    SectionEditor(Repo& repo, const Checklist& checklist, const ChecklistSection& section, int position,
                  std::function<void(ChecklistSection)> changed, std::function<void(int)> move, std::function<void()> remove,
                  QWidget* parent = nullptr);

private:
    void items(const QList<ChecklistItem>& list);
    QCoro::Task<> editLine(int position);
    QCoro::Task<> addLine();

    Repo& repo_;
    Checklist checklist_;
    ChecklistSection section_;
    std::function<void(ChecklistSection)> changed_;
};
