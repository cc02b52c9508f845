#pragma once

// What the flight flows, the passengers' dialog, the flight actions and the swap banner share.

#include "model/person.h"
#include "ui/widgets/modal_result.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include <optional>

class QDialog;
class QLabel;
class QWidget;
class Repo;

namespace FlightResolveParts {
// A wrapping text, in the colour and bold when asked.
QLabel* text(const QString& text, const QColor& colour = {}, const QString& name = {}, bool bold = false);
// Still there to show something over.
bool shown(const QPointer<QWidget>& w);
QDateTime now(const Repo& repo);
// Opens the dialog; whether it was accepted.
ModalResult<bool> run(QDialog* dialog);
} // namespace FlightResolveParts
