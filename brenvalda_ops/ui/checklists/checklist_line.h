#pragma once

// One line of a checklist section: a tap ticks it into the helicopter's shared run, a long press
// opens the cockpit picture at it.

#include "model/checklists.h"

#include <QFrame>
#include <QTimer>

#include <optional>

class Repo;

// What ticking a line with a trigger starts: engine on or off in the flight recorder.
void runChecklistTrigger(QWidget* context, Repo& repo, const std::optional<ChecklistTrigger>& trigger, const QString& helicopterId);

class ChecklistLine : public QFrame {
    Q_OBJECT
public:
    // number 0 shows no number.
    ChecklistLine(Repo& repo, const Checklist& checklist, const ChecklistSection& section, const ChecklistItem& item,
                  int number, const QString& helicopterId, const std::optional<ChecklistTick>& tick,
                  QWidget* parent = nullptr);
    bool isTicked() const { return tick_.has_value(); }
    bool isInstruction() const { return instruction_; }
    // The name and time of the tick as shown; empty when not shown.
    QString whoText() const { return who_; }
    QString numberText() const { return number_ > 0 ? QString::number(number_) + u'.' : QString(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void tap();
    void longPress();

    Repo& repo_;
    // The id only: a view would point into the store for as long as the line lives.
    QString checklistId_;
    ChecklistSection section_;
    ChecklistItem item_;
    QString helicopterId_;
    std::optional<ChecklistTick> tick_;
    int number_;
    bool instruction_;
    QString who_;
    QTimer pressTimer_;
    bool longPressed_ = false;
};
