#pragma once

// The shell's "roster" section: the roster board of every base.

#include <QWidget>

class Repo;
class RosterOverview;

class RosterTab : public QWidget {
    Q_OBJECT
public:
    explicit RosterTab(Repo* repo, QWidget* parent = nullptr);

    RosterOverview* board() const { return board_; }

private:
    RosterOverview* board_;
};
