#pragma once

// One section of one checklist for one helicopter, worked through by the whole crew: every
// line ticks into the helicopter's shared run and shows who ticked and when.

#include "model/checklists.h"

#include <QWidget>

class QGridLayout;
class QVBoxLayout;
class Repo;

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
