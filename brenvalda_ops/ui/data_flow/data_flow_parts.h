#pragma once

// What the data-flow guide's views, its full map and its document diagrams share: labels and
// colours, fitted text, the pulse's phase and the paper sketch of a document.

#include "ui/data_flow/flow_geometry.h"

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QPainter;
class QRectF;
class QVariantAnimation;
class QWidget;

namespace DataFlowUi {
// A label in a colour, size (logical pixels) and weight; wrapping when asked.
QLabel* text(const QString& text, double pixels, int weight, const QColor& color, bool wrap = false);
// Draws a one-line text scaled down (never up) to fit the width.
void fittedText(QPainter& p, const QRectF& box, const QString& text, QFont font, Qt::Alignment align);
// The pulse's phase, 0 … 1; 0 without a pulse.
double pulseOf(const QVariantAnimation* pulse);
// The paper of a document kind, on which its parts stand.
QWidget* docPaper();
QFrame* docPartBox(const DocPart& part, double titlePx, double detailPx);
} // namespace DataFlowUi
