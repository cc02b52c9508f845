#pragma once

// The signed-in person's own vehicles, chosen on the trips of their paychecks.

#include <QWidget>

class Repo;

class VehiclesSection : public QWidget {
    Q_OBJECT
public:
    explicit VehiclesSection(Repo& repo, QWidget* parent = nullptr);
};
