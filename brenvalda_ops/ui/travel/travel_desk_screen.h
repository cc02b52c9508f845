#pragma once

// Who works on the travel desk.

#include <QWidget>

class Repo;

class TravelDeskScreen : public QWidget {
    Q_OBJECT
public:
    explicit TravelDeskScreen(Repo& repo, QWidget* parent = nullptr);

private:
    QWidget* build();

    Repo& repo_;
};
