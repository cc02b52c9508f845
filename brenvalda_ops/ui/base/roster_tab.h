#pragma once

// The shell's "roster" section: the roster board of every base on windows at least 600 wide,
// the roster of one base on narrower ones.

#include "ui/base/roster_screen.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class Repo;
class RosterOverview;

class RosterTab : public QWidget {
    Q_OBJECT
public:
    explicit RosterTab(Repo& repo, QWidget* parent = nullptr);

    RosterOverview* board() const { return board_; }
    // The roster of one base while the window is narrow, else null.
    RosterScreen* narrowScreen() const { return narrow_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshNarrow();

    Repo& repo_;
    RosterOverview* board_;
    QWidget* narrowHost_;
    QPointer<RosterScreen> narrow_;
    QLabel* noBases_;
    QString chosenBase_;
    QString shownBase_;
};
