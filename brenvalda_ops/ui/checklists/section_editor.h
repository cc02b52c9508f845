#pragma once

// The editor of one checklist section with its lines, and the dialogs of a section and a line.

#include "model/checklists.h"

#include <QCoro/QCoroTask>

#include <QFrame>

#include <functional>
#include <optional>
#include <variant>

class Repo;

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
