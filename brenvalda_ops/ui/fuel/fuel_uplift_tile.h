#pragma once

#include <QWidget>

class FuelUplift;
class QLabel;
class Repo;

// One row of an uplift list; a tap opens the uplift.
class FuelUpliftTile : public QWidget {
    Q_OBJECT
public:
    FuelUpliftTile(Repo& repo, const FuelUplift& uplift, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

private:
    QLabel* title_;
    QLabel* subtitle_;
};
