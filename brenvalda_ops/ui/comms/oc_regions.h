#pragma once

// The card of an operation centre's regions with their bases.

#include "model/person.h"

#include <QStringList>
#include <QWidget>

class Repo;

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
