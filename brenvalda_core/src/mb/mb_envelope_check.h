#pragma once

// Whether a list of envelope points still draws a usable C.G. envelope: the outline runs
// through the first limits in ascending mass and back through the second limits, and the
// loadsheet checks every C.G. against it. An edit that would leave a drawn envelope with a
// single point, or with edges that cross, is refused by the editors.

#include "mb/mb_definition.h"

#include <QList>
#include <QString>

#include <optional>

namespace MbEnvelopeCheck {

enum class Problem { tooFewPoints, crossingEdges };

// The text shown when an edit is refused for that problem.
QString text(Problem problem);

// The problem of a point list; none for a usable envelope and for an empty one (not set).
std::optional<Problem> problem(const QList<MbLimit>& points);

// The problem that refuses replacing before by after: crossing edges always; too few points
// only when before drew an envelope (so a table can still be filled from empty).
std::optional<Problem> refusal(const QList<MbLimit>& before, const QList<MbLimit>& after);

// Points read from stored lists of at least three numbers, others skipped.
QList<MbLimit> fromPoints(const QList<QList<double>>& points);

} // namespace MbEnvelopeCheck
