#pragma once

// The operation-centre view chip of the comms screen's title bar: people managers choose whose
// view they take.

#include <QToolButton>

class Repo;

class OcViewSwitch : public QToolButton {
    Q_OBJECT
public:
    explicit OcViewSwitch(Repo& repo, QWidget* parent = nullptr);
    // Builds the chip and its menu again (store or view changed).
    void refresh();

private:
    Repo& repo_;
};
