#pragma once

// The recent experience of a pilot on the logbook screen: flight time of the last 12 months and
// the last 90 days, and for every type flown in the last 12 months the two 90-day recency rules,
// as rings. A read-only view over one LogbookCurrency, which does the counting.

#include "logbook/logbook_currency.h"

#include <QWidget>

class SectionCard;

namespace CurrencyTexts {

// "AW139 · 12:30" for each type of the last 12 months.
QStringList typeLines(const LogbookCurrency& currency);
// The type + ", last 12 months", a line break, flights, total and landings.
QString typeDetail(const LogbookCurrency& currency, const QString& type);
// The tooltip of a ring.
QString recencyDetail(const Recency& recency);
// "2/3", or empty when current.
QString ringFigure(const Recency& recency);
// Green when current, red when nothing counted, else amber.
QColor ringColour(const Recency& recency);
// "Rules: ... Hold or hover a figure for the details."
QString cardSubtitle();

} // namespace CurrencyTexts

class CurrencyOverview : public QWidget {
    Q_OBJECT
public:
    explicit CurrencyOverview(const LogbookCurrency& currency, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The titled card around the overview (object name "logbook-currency").
SectionCard* makeCurrencyCard(const LogbookCurrency& currency);
