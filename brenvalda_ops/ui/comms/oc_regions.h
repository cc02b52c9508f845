#pragma once

// The operation-centre view chip of the comms screen's title bar (people managers choose whose
// view they take) and the card of an operation centre's regions with their bases.

#include "model/person.h"

#include <QToolButton>
#include <QWidget>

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

class OcRegionsPanel : public QWidget {
    Q_OBJECT
public:
    OcRegionsPanel(Repo& repo, const Person& person, QWidget* parent = nullptr);
    // What the card shows, in order (lines, chips and hints).
    const QStringList& texts() const { return texts_; }

private:
    QWidget* chips(const QStringList& baseIds, QWidget* parent);

    Repo& repo_;
    QStringList texts_;
};
