#pragma once

// The optional equipment of a cabin configuration, read from its name by keywords, and the
// combinations of equipment a helicopter type allows.

#include "model/helicopter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ConfigOptionals {

// The 13 group names in table order.
QStringList all();
// The groups one of whose keywords occurs in the upper-cased name, in table order.
QStringList of(const QString& configurationName);
// The group names in table order joined by "|"; names not in the table are left out.
QString key(const QStringList& groups);
// The groups of a key; the empty key gives none.
QStringList fromKey(const QString& key);
// The first configuration whose name gives the same key as the groups.
std::optional<HeliConfig> configFor(const QList<HeliConfig>& configs, const QStringList& groups);
// Every group named by at least one configuration, in table order.
QStringList offered(const QList<HeliConfig>& configs);

} // namespace ConfigOptionals

namespace HeliTypeCombos {

// The texts of the type's "validCombos" list when it is a list, else the keys of the type's
// configurations.
QStringList validCombos(const HeliType& type);
bool isValidCombo(const HeliType& type, const QStringList& groups);

} // namespace HeliTypeCombos
