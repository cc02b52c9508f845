#pragma once

#include <QStringList>
#include <QWidget>

class FuelUplift;
class Repo;

// The summary card of one uplift; its whole surface opens the uplift.
class FuelUpliftCard : public QWidget {
    Q_OBJECT
public:
    FuelUpliftCard(Repo& repo, const FuelUplift& uplift, bool highlight, QWidget* extra = nullptr, QWidget* parent = nullptr);
    // The texts of its lines, top to bottom.
    QStringList lines() const;
};
