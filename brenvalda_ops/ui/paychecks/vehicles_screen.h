#pragma once

#include <QWidget>

class Repo;

// The vehicles section on a page of its own.
class VehiclesScreen : public QWidget {
    Q_OBJECT
public:
    explicit VehiclesScreen(Repo& repo, QWidget* parent = nullptr);
};
