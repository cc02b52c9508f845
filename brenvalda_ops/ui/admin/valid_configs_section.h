#pragma once

// The section "Valid configurations" of a helicopter type: which combinations of optional
// equipment may be switched on in the configuration window of a mission. The creator marks a
// combination valid or not valid; the selection of groups lives only in the section's state.

#include "model/helicopter.h"

#include <QSet>
#include <QWidget>

#include <memory>

class Repo;

struct ValidCombosState {
    QStringList selection;
    std::function<void()> refresh;
};

class ValidConfigsSection : public QWidget {
    Q_OBJECT
public:
    ValidConfigsSection(Repo& repo, const HeliType& type, bool canEdit, std::shared_ptr<ValidCombosState> state, QWidget* parent = nullptr);

    // Writes the keys, sorted, as the type's "validCombos".
    static void save(Repo& repo, const QString& typeId, QStringList keys);
};
