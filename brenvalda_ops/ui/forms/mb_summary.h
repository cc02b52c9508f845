#pragma once

// Whether a loadsheet's helicopter is within its limits: the warnings of the computation, the
// key masses and centres of gravity, and the C.G. envelopes (cg_chart). Only formats what the
// computation gives.

#include "mb/mb_compute.h"
#include "mb/mb_definition.h"

#include <QHash>
#include <QString>
#include <QWidget>

class QLabel;

class MbSummary : public QWidget {
    Q_OBJECT
public:
    MbSummary(const MbDefinition& definition, const MbResult& result, bool sideBySide, QWidget* parent = nullptr);
    // The value text of a row by its label; empty when the row is not shown.
    QString value(const QString& label) const;
    bool isRed(const QString& label) const;
    QString statusText() const;

private:
    QWidget* banner(const MbResult& result);
    class QGridLayout* valueRows(const MbDefinition& definition, const MbResult& result, QWidget* values);
    QWidget* cgBlock(const MbDefinition& definition, const MbResult& result, const QString& title, bool lateral, bool sideBySide);
    QHash<QString, QLabel*> values_;
    QLabel* status_ = nullptr;
};
