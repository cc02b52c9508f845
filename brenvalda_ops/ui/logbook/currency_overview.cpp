/*
 * Draws a pilot's recent experience as a card: two tiles with the totals of a period, a ring for
 * each Recency and a pill for each type. The CurrencyOverview constructor takes what it needs out
 * of the LogbookCurrency and builds its child widgets at once; it keeps no reference, so new
 * figures need a new widget. The tooltips, the ring figures and the ring colour come from
 * CurrencyTexts or from the helpers it shares with the tiles. Colours in style sheets are fixed
 * when a widget is built, while the paint events look up most of theirs at each paint.
 */
#include "ui/logbook/currency_overview.h"

#include "ui/theme/logbook_colours.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/section_card.h"
#include "util/counted.h"
#include "util/dates.h"
#include "ui/theme/screen_colours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The card's colours in the look in force.
const LogbookColours& currencyColours() { return LogbookColours::now(); }

// The transparent background lets the painted gradient or the tile behind the label show through.
QLabel* currencyLabel(const QString& text, const QColor& colour, int px, bool bold = false)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; %3 background: transparent;")
                             .arg(cssColour(colour))
                             .arg(px)
                             .arg(bold ? QStringLiteral("font-weight: 700;") : QString()));
    return label;
}

// Both sides are compared by LogbookAircraft::typeKey, so spellings with the same key are counted
// together. The filter works on a local list, and a type without lines gives the totals of an
// empty list.
LogTotals ofType(const LogbookCurrency& currency, const QString& type)
{
    const QString key = LogbookAircraft::typeKey(type);
    QList<LogbookLine> lines = currency.last12Months();
    lines.removeIf([&](const LogbookLine& l) { return LogbookAircraft::typeKey(l.aircraftType) != key; });
    return LogTotals::of(lines);
}

// 3 flights of 270 minutes in total, 60 of them night, with 4 landings give the title, then "3
// flights · 4:30 · 4 ldg", then a line for night with 1:00. Columns at 0 are left out, and the
// extra lines come last.
QString periodDetail(const QString& title, const LogTotals& t, const QStringList& extra)
{
    QString text = title + u'\n' + counted(t.flights, "flight", "flights") + QStringLiteral(" · ") +
                   formatDuration(t[LogColumn::total]) + QStringLiteral(" · ") + QString::number(t.landings()) +
                   QStringLiteral(" ldg");
    for (LogColumn c : allLogColumns)
        if (c != LogColumn::total && t[c] > 0) text += u'\n' + label(c) + u' ' + formatDuration(t[c]);
    for (const QString& line : extra) text += u'\n' + line;
    return text;
}

// A thin bar for the part of the total time that falls in one column. The caption and the duration
// are child labels; the bar itself is painted in the gap that the stretch leaves between them.
class ShareBar : public QWidget {
public:
    // The clamp lets a column larger than the total fill the track without drawing past its end.
    ShareBar(const QString& caption, qint64 minutes, double share) : share_(std::clamp(share, 0.0, 1.0))
    {
        setObjectName(QStringLiteral("share-") + caption);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto* cap = currencyLabel(caption, currencyColours().currencyMuted, 10, true);
        // Has to stay below the 42 px at which paintEvent starts the track, or the bar would run
        // under the caption.
        cap->setFixedWidth(38);
        row->addWidget(cap);
        row->addStretch(1);
        row->addWidget(currencyLabel(formatDuration(minutes), currencyColours().currencyPale, 11));
        setMinimumHeight(16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // 42 px on the left are for the caption and 44 on the right for the duration. A widget 186
        // px wide has a track of 100 px, and a share of 0.25 fills 25 px of it. The max keeps the
        // width from going negative in a very narrow widget.
        const QRectF track(42, height() / 2.0 - 2, std::max(0, width() - 42 - 44), 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(currencyColours().currencyCyan.red(), currencyColours().currencyCyan.green(), currencyColours().currencyCyan.blue(), 40));
        p.drawRoundedRect(track, 2, 2);
        p.setBrush(currencyColours().currencyCyan);
        p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * share_, track.height()), 2, 2);
    }

private:
    double share_;
};

// The key is the tile's object name and also the id in its style sheet selector, so it has to be a
// valid style sheet id.
QWidget* periodTile(const QString& key, const QString& title, const QString& icon, const LogTotals& t,
                    const QStringList& extra)
{
    auto* tile = new QFrame;
    tile->setObjectName(key);
    tile->setMinimumWidth(220);
    // The selector names the tile because a QLabel is a QFrame too: a rule for plain QFrame would
    // also put the border on the labels inside.
    tile->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(key, cssColour(currencyColours().currencyCyan, 0.06), cssColour(currencyColours().currencyCyan, 0.3)));
    auto* col = new QVBoxLayout(tile);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconLabel(icon, 16, currencyColours().currencyMuted));
    head->addWidget(currencyLabel(title, currencyColours().currencyMuted, 12, true));
    head->addStretch(1);
    col->addLayout(head);
    auto* total = currencyLabel(formatDuration(t[LogColumn::total]), currencyColours().currencyCyan, 28, true);
    total->setObjectName(key + QStringLiteral("-total"));
    col->addWidget(total);
    col->addWidget(currencyLabel(counted(t.flights, "flight", "flights") + QStringLiteral(" · ") +
                                     QString::number(t.landings()) + QStringLiteral(" ldg"),
                                 currencyColours().currencyPale, 12));
    // With a total of 0 there is nothing to divide by, so no bar is added. Otherwise 60 minutes of
    // night in a total of 240 give a share of 0.25.
    if (t[LogColumn::total] > 0)
        for (LogColumn c : {LogColumn::night, LogColumn::ifr, LogColumn::sim})
            if (t[c] > 0)
                col->addWidget(new ShareBar(shortLabel(c), t[c], double(t[c]) / double(t[LogColumn::total])));
    tile->setToolTip(periodDetail(title, t, extra));
    return tile;
}

// One recency rule for one type: a ring filled by the share of the required count, above three
// centred lines for type, rule and status. It holds its own copy of the Recency, because the list
// it came from is gone once the overview is built.
class RecencyRing : public QWidget {
public:
    explicit RecencyRing(const Recency& r) : recency_(r), colour_(CurrencyTexts::ringColour(r))
    {
        setObjectName(QStringLiteral("currency-") + r.type + u'-' + (r.rule.night ? QStringLiteral("night") : QStringLiteral("day")));
        setFixedWidth(110);
        // The smaller of the two counts fills the ring: 5 take-offs and 1 landing under a rule of
        // 2 give 0.5. A rule that asks for 0 gets a full ring, which also avoids the division by
        // zero.
        const qint64 met = std::min(r.takeoffs, r.landings);
        fraction_ = r.rule.count > 0 ? std::clamp(double(met) / r.rule.count, 0.0, 1.0) : 1.0;
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(1);
        // Keeps the top 80 px free, where paintEvent draws the ring from 2 to 78. Without it the
        // labels would lie over the ring.
        col->addSpacing(80);
        // Adds one centred line, cut to 106 of the widget's 110 px. The tooltip still gives the
        // type and the rule's label in full.
        auto line = [&](const QString& text, const QColor& c, bool bold) {
            auto* l = currencyLabel(text, c, 11, bold);
            l->setAlignment(Qt::AlignHCenter);
            l->setText(l->fontMetrics().elidedText(text, Qt::ElideRight, 106));
            col->addWidget(l);
            return l;
        };
        line(r.type, currencyColours().currencyPale, true);
        line(r.rule.label, currencyColours().currencyMuted, false);
        status_ = line(r.validUntil ? QStringLiteral("until ") + formDate(*r.validUntil) : QStringLiteral("not current"),
                       colour_, false);
        status_->setObjectName(objectName() + QStringLiteral("-status"));
        setToolTip(CurrencyTexts::recencyDetail(r));
        setProperty("figure", CurrencyTexts::ringFigure(r));
    }
    QString figure() const { return CurrencyTexts::ringFigure(recency_); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box((width() - 76) / 2.0, 2, 76, 76);
        // The 13 px glow reaches 6.5 px outside the ring's line, so the inset of 7 px keeps it
        // within the box.
        const QRectF ring = box.adjusted(7, 7, -7, -7);
        QColor faint = colour_;
        faint.setAlphaF(0.15);
        p.setPen(QPen(faint, 7));
        p.drawEllipse(ring);
        // drawArc counts in sixteenths of a degree, from three o'clock and anticlockwise. The arc
        // therefore starts at the top with 90 * 16, and the negative span runs clockwise: a
        // fraction of 0.5 gives -2880, half a turn. The wide, paler stroke goes first so that the
        // ring lies on top of its glow. At 0 only the faint circle is left.
        if (fraction_ > 0) {
            QColor glow = colour_;
            glow.setAlphaF(0.35);
            p.setPen(QPen(glow, 13, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(ring, 90 * 16, int(-fraction_ * 360 * 16));
            p.setPen(QPen(colour_, 7, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(ring, 90 * 16, int(-fraction_ * 360 * 16));
        }
        p.setPen(colour_);
        QFont f = font();
        f.setBold(true);
        // A current rule gets the check mark, since ringFigure is empty for it.
        if (recency_.validUntil) {
            p.drawPixmap(QRectF(box.center().x() - 14, box.center().y() - 14, 28, 28).toRect(),
                         materialIconPixmap(QStringLiteral("check"), 28, colour_, devicePixelRatioF()));
        } else {
            f.setPixelSize(16);
            p.setFont(f);
            paintLabel(p, box, Qt::AlignCenter, figure());
        }
    }

private:
    Recency recency_;
    QColor colour_;
    double fraction_ = 0;
    QLabel* status_ = nullptr;
};

// The label shows the type alone and leaves its figures to the tooltip. The object name carries
// the text, so a pill can be found by its type.
QWidget* pill(const QString& text, const QString& tip)
{
    auto* l = currencyLabel(text, currencyColours().currencyCyan, 12, true);
    l->setObjectName(QStringLiteral("currency-pill-") + text);
    l->setStyleSheet(l->styleSheet() + QStringLiteral(" QLabel { background: %1; border: 1px solid %2; border-radius: 11px;"
                                                      " padding: 2px 10px; }")
                                           .arg(cssColour(currencyColours().currencyCyan, 0.08), cssColour(currencyColours().currencyCyan, 0.4)));
    l->setToolTip(tip);
    return l;
}

} // namespace

namespace CurrencyTexts {

// Each type is totalled in a pass of its own over the 12-month lines, in the order of types().
QStringList typeLines(const LogbookCurrency& currency)
{
    QStringList out;
    for (const QString& type : currency.types())
        out << type + QStringLiteral(" · ") + formatDuration(ofType(currency, type)[LogColumn::total]);
    return out;
}

// Uses ofType as typeLines does, so a pill and the tooltip of the 12-month tile agree on a type's
// total.
QString typeDetail(const LogbookCurrency& currency, const QString& type)
{
    const LogTotals t = ofType(currency, type);
    return type + QStringLiteral(", last 12 months\n") + counted(t.flights, "flight", "flights") + QStringLiteral(" · ") +
           formatDuration(t[LogColumn::total]) + QStringLiteral(" · ") + QString::number(t.landings()) +
           QStringLiteral(" ldg");
}

// The counts are not capped here as they are in ringFigure: 5 take-offs and 2 landings under a
// night rule of 3 in 90 days read "5 of 3 night take-offs, 2 of 3 night landings in 90 days".
QString recencyDetail(const Recency& r)
{
    const QString night = r.rule.night ? QStringLiteral("night ") : QString();
    const QString required = QString::number(r.rule.count);
    return r.type + QStringLiteral(" · ") + r.rule.label + u'\n' + r.rule.reference + u'\n' +
           QString::number(r.takeoffs) + QStringLiteral(" of ") + required + u' ' + night + QStringLiteral("take-offs, ") +
           QString::number(r.landings) + QStringLiteral(" of ") + required + u' ' + night + QStringLiteral("landings in ") +
           QString::number(r.rule.days) + QStringLiteral(" days\n") +
           (r.validUntil ? QStringLiteral("Current until ") + formDate(*r.validUntil) : QStringLiteral("Not current"));
}

// The smaller count decides, capped at what the rule asks: 5 take-offs and 2 landings under a rule
// of 3 give "2/3".
QString ringFigure(const Recency& r)
{
    if (r.validUntil) return {};
    const qint64 met = std::min(r.takeoffs, r.landings);
    return QString::number(std::min<qint64>(met, r.rule.count)) + u'/' + QString::number(r.rule.count);
}

// validUntil is tested first, so a current rule is green whatever its counts. One take-off without
// a landing is already amber, though the figure still reads "0/3", because red needs both counts
// at 0.
QColor ringColour(const Recency& r)
{
    if (r.validUntil) return currencyColours().currencyGreen;
    if (r.takeoffs == 0 && r.landings == 0) return currencyColours().currencyRed;
    return currencyColours().currencyAmber;
}

// The references are read from the rules themselves, so a rule added to RecencyRules::all()
// appears here without a change.
QString cardSubtitle()
{
    QStringList refs;
    for (const RecencyRule& rule : RecencyRules::all()) refs << rule.reference;
    return QStringLiteral("Rules: ") + refs.join(QStringLiteral("; ")) +
           QStringLiteral(". Hold or hover a figure for the details.");
}

} // namespace CurrencyTexts

CurrencyOverview::CurrencyOverview(const LogbookCurrency& currency, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("currency-overview"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(12);
    auto* tiles = new QWidget;
    auto* tileFlow = new FlowLayout(tiles, 10, 10);
    tileFlow->addWidget(periodTile(QStringLiteral("currency-12m"), QStringLiteral("Last 12 months"),
                                   QStringLiteral("calendar_month"), currency.totals12Months(),
                                   CurrencyTexts::typeLines(currency)));
    tileFlow->addWidget(periodTile(QStringLiteral("currency-90d"), QStringLiteral("Last 90 days"),
                                   QStringLiteral("timelapse"), currency.totals90Days(), {}));
    col->addWidget(tiles);
    const QList<Recency> recencies = currency.recencies();
    // Without recencies the row is left out altogether, so the column keeps no empty widget with
    // its spacing. The pills below follow the same rule.
    if (!recencies.isEmpty()) {
        auto* rings = new QWidget;
        auto* flow = new FlowLayout(rings, 8, 8);
        for (const Recency& r : recencies) flow->addWidget(new RecencyRing(r));
        col->addWidget(rings);
    }
    const QStringList types = currency.types();
    if (!types.isEmpty()) {
        auto* pills = new QWidget;
        auto* flow = new FlowLayout(pills, 6, 6);
        for (const QString& type : types) flow->addWidget(pill(type, CurrencyTexts::typeDetail(currency, type)));
        col->addWidget(pills);
    }
}

void CurrencyOverview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 px keeps the border, which is stroked along the edge of the shape, from being
    // cut off at the widget's bounds.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, currencyColours().currencyTop);
    g.setColorAt(1, currencyColours().currencyBottom);
    QColor border = currencyColours().currencyCyan;
    border.setAlphaF(0.45);
    p.setPen(QPen(border, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 16, 16);
}

// The card is made without a parent, so the caller has to place it or delete it. The
// LogbookCurrency is read during the call only.
SectionCard* makeCurrencyCard(const LogbookCurrency& currency)
{
    auto* card = new SectionCard(QStringLiteral("Recent experience"),
                                 {.subtitle = CurrencyTexts::cardSubtitle(), .icon = QStringLiteral("verified")});
    card->setObjectName(QStringLiteral("logbook-currency"));
    card->addWidget(new CurrencyOverview(currency));
    return card;
}
