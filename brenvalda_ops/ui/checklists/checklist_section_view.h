#pragma once

// One section of one checklist for one helicopter, worked through by the whole crew: every
// line ticks into the helicopter's shared run and shows who ticked and when.

#include "model/checklists.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;
class QVBoxLayout;
class Repo;

// What ticking a line with a trigger starts: engine on or off in the flight recorder.
void runChecklistTrigger(QWidget* context, Repo& repo, const std::optional<ChecklistTrigger>& trigger, const QString& helicopterId);

class CautionBanner : public QFrame {
    Q_OBJECT
public:
    explicit CautionBanner(const QString& text, QWidget* parent = nullptr);
};

class TriggerTag : public QWidget {
    Q_OBJECT
public:
    // repo: where the FMS set-up page, reopened from the tag, reads from.
    TriggerTag(ChecklistTrigger trigger, Repo& repo, QWidget* parent = nullptr);
};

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

class WholeTick : public QWidget {
    Q_OBJECT
public:
    WholeTick(Repo& repo, const Checklist& checklist, const ChecklistSection& section, const QString& helicopterId,
              const std::optional<ChecklistTick>& tick, QWidget* parent = nullptr);
};

class ChecklistSectionView : public QWidget {
    Q_OBJECT
public:
    ChecklistSectionView(Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                         const QString& helicopterId, int margin = 16, QWidget* parent = nullptr);

    // Seat columns stand side by side from this width of the view on.
    static constexpr int seatColumnsWidth = 640;
    bool seatColumnsSideBySide() const { return sideBySide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void addBlocks(QVBoxLayout* column, QWidget* commonBlock, bool seatsFirst);
    void placeSeats();

    QWidget* seatBlock_ = nullptr;
    QGridLayout* seatGrid_ = nullptr;
    QWidget* leftColumn_ = nullptr;
    QWidget* rightColumn_ = nullptr;
    bool leftEmpty_ = true;
    bool rightEmpty_ = true;
    bool sideBySide_ = false;
};
