#pragma once

// What the hangar's tiles and editors share: the one tap action of a tile, the text and
// switch fields that write one field of their record, two fields side by side, and the
// removal that asks first and closes the page.

#include "util/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

class AutoField;
class Repo;
class TapArea;
class ToggleSwitch;
class QWidget;

namespace HangarFields {

// The one action a tile runs on a tap, replacing any earlier one.
void setTap(TapArea* tile, std::function<void()> onTap);
// Asks with the record's name typed in; removes it and closes the page on yes.
QCoro::Task<> remove(QPointer<QWidget> from, QPointer<Repo> repo, QString type, QString id, QString name, QString label, QString detail);
QWidget* pair(QWidget* a, QWidget* b);
// A text field writing one field of the record: trimmed, in capitals when asked.
AutoField* text(QPointer<Repo> store, QString type, QString id, const char* key, const QString& shown, const QString& label,
                const QString& hint = {}, bool upper = false, int lines = 1);
ToggleSwitch* active(QPointer<Repo> store, QString type, QString id, bool active);

} // namespace HangarFields
