/*
 * Shows a set of totals as a wrapping row of small boxes, each a value above its caption. The
 * constructor does all the work and keeps nothing for later, so changed totals need a new widget.
 */
#include "ui/logbook/logbook_dashboard.h"

#include "ui/logbook/logbook_parts.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/paint_kit.h"
#include "util/dates.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

LogbookDashboard::LogbookDashboard(const LogTotals& totals, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("logbook-dashboard"));
    auto* flow = new FlowLayout(this, 0, 8);
    auto figure = [&](const QString& value, const QString& caption, bool primary) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("figure-") + caption);
        box->setMinimumWidth(76);
        // The rule names the box by its object name because QLabel is itself a QFrame: a plain
        // QFrame rule would draw the border on the labels inside too.
        box->setStyleSheet(QStringLiteral("QFrame#%1 { border-right: 1px solid %2; }").arg(box->objectName(), cssColour(withOpacity(ScreenColours::now().neutral, 0.35))));
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(8, 2, 8, 2);
        col->setSpacing(0);
        auto* v = LogbookParts::text(value, "title");
        v->setAlignment(Qt::AlignHCenter);
        v->setStyleSheet(primary ? QStringLiteral("font-weight: 700; color: palette(highlight);") : QStringLiteral("font-weight: 700;"));
        v->setObjectName(QStringLiteral("value"));
        auto* c = LogbookParts::text(caption, "small");
        c->setAlignment(Qt::AlignHCenter);
        c->setProperty("muted", true);
        col->addWidget(v);
        col->addWidget(c);
        flow->addWidget(box);
    };
    // Total, PIC and night appear even at 0:00; the other columns need some time.
    for (LogColumn c : allLogColumns)
        if (c == LogColumn::total || c == LogColumn::pic || c == LogColumn::night || totals[c] > 0)
            figure(formatDuration(totals[c]), shortLabel(c), c == LogColumn::total);
    figure(QString::number(totals.landings()), QStringLiteral("LDGS"), false);
    figure(QString::number(totals.flights), QStringLiteral("FLIGHTS"), false);
}
