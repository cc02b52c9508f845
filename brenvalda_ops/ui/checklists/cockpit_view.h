#pragma once

// Where a checklist line's controls sit: the cockpit picture with the line's boxes, a close-up
// and a caption.

#include "maintenance/cockpit.h"
#include "model/checklists.h"

#include <QWidget>

class Repo;

class CockpitViewScreen : public QWidget {
    Q_OBJECT
public:
    CockpitViewScreen(Repo& repo, const CockpitMap* map, const ChecklistItem& item, const QString& checklistId,
                      const QString& sectionId, QWidget* parent = nullptr);
    QString caption() const;
    const ChecklistItem& item() const { return item_; }
    // Writes the boxes into the line of the checklist and shows them.
    void place(const QList<CockpitArea>& boxes);

private:
    void build();

    Repo& repo_;
    const CockpitMap* map_;
    ChecklistItem item_;
    QString checklistId_;
    QString sectionId_;
    QWidget* content_ = nullptr;
};

// Long press on a line: the cockpit view of the helicopter's model, or a message without one.
void openCockpit(QWidget* context, Repo& repo, const QString& checklistId, const QString& helicopterId,
                 const ChecklistItem& item, const QString& sectionId);
