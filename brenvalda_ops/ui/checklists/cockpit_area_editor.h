#pragma once

// The editor on which the office draws the boxes of a checklist line over the cockpit picture.

#include "maintenance/cockpit.h"

#include <QCoro/QCoroTask>

#include <QDialog>

#include <optional>

class CockpitCanvas;

// The box editor; gives the list on "Done", nothing when left otherwise.
class CockpitAreaEditor : public QDialog {
    Q_OBJECT
public:
    CockpitAreaEditor(const CockpitMap* map, const QString& lineText, QList<CockpitArea> boxes, QWidget* parent = nullptr);
    const QList<CockpitArea>& boxes() const { return boxes_; }
    void addBox(const CockpitArea& box);
    void addSuggested();
    void clearBoxes();

private:
    void refresh();

    const CockpitMap* map_;
    QString text_;
    QList<CockpitArea> boxes_;
    CockpitCanvas* canvas_;
    QWidget* panel_;
};

QCoro::Task<std::optional<QList<CockpitArea>>> editCockpitAreas(QWidget* context, const CockpitMap* map,
                                                                  const QString& lineText, QList<CockpitArea> boxes);
