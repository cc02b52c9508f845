/*
 * Builds the card for one leg of a line flight: a header line, a row of counters and a passenger
 * table. The constructor looks up the stops and the helicopter, then splits the manifest into
 * everyone booked on the leg and those actually aboard. The counters use the second list and the
 * table the first, so a no-show keeps a row but is not counted. All is worked out once at
 * construction and nothing listens for changes, so fresh data needs a new block.
 */
#include "ui/terminal/leg_block.h"

#include "line/line_swap.h"
#include "model/lookups.h"
#include "model/number.h"
#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/desk_parts.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "util/dates.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QWidget* dayListCounter(const QString& label, const QString& value, const QColor& muted)
{
    auto* box = new QFrame;
    // The label becomes part of the object name, as in "leg-count-BOOKED", so changing a label
    // also changes the name the box is found by.
    box->setObjectName(QStringLiteral("leg-count-") + label);
    box->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(8, 4, 8, 4);
    auto* l = TerminalUi::text(label, muted, {}, true);
    auto* n = TerminalUi::text(value, {}, QStringLiteral("leg-count-value"));
    QFont f = n->font();
    f.setBold(true);
    n->setFont(f);
    v->addWidget(l);
    v->addWidget(n);
    return box;
}

// The LID, the route, the departure, the helicopter, and CANCELLED when it is.
QWidget* legBlockHeader(const Repo& repo, const LineFlight& flight, int leg, const QList<LineStopTime>& stops,
                        const std::optional<Helicopter>& heli, const DisplayTheme& theme)
{
    // The stop's own departure time wins. A leg whose stop has none shows the flight's departure
    // instead, and with neither the text stays empty.
    const auto departure = leg < stops.size() && stops[leg].depart ? stops[leg].depart : flight.departAt();
    const QString lid = LineLegLid::lineLegLid(repo, flight, leg);
    auto* header = new QWidget;
    auto* hl = new FlowLayout(header, 12, 4);
    auto* lidLabel = TerminalUi::text(lid.isEmpty() ? QStringLiteral("LID –") : QStringLiteral("LID ") + lid, theme.scheme.primary,
                                      QStringLiteral("leg-lid"));
    QFont big = TerminalUi::scaled(lidLabel->font(), 1.4);
    big.setWeight(QFont::Black);
    lidLabel->setFont(big);
    lidLabel->setWordWrap(false);
    hl->addWidget(lidLabel);
    // value() gives an empty stop for an index past the end, so a short stop list leaves a name
    // blank instead of reading out of bounds.
    auto* route = TerminalUi::text(stops.value(leg).name + QStringLiteral(" - ") + stops.value(leg + 1).name, {}, QStringLiteral("leg-route"));
    QFont italic = route->font();
    italic.setItalic(true);
    route->setFont(italic);
    route->setWordWrap(false);
    hl->addWidget(route);
    // Date and time both come from the local moment, so they agree when a departure falls on
    // another day in UTC.
    const QString when = departure ? formDate(isoDate(toLocal(*departure))) + QLatin1Char(' ') + hhmm(toLocal(*departure)) : QString();
    hl->addWidget(TerminalUi::text(when, {}, QStringLiteral("leg-departure")));
    hl->addWidget(TerminalUi::text(heli ? heli->registration() + QStringLiteral("  ") + heli->model() : QStringLiteral("no helicopter"), {},
                                   QStringLiteral("leg-heli")));
    if (flight.status() == LineFlightStatus::cancelled) {
        auto* c = TerminalUi::text(QStringLiteral("CANCELLED"), kAlertRed, QStringLiteral("leg-cancelled"));
        QFont bold = c->font();
        bold.setBold(true);
        c->setFont(bold);
        hl->addWidget(c);
    }
    return header;
}

// The counts of the people aboard (no-shows left out), the medicines and the bags of the leg.
QWidget* legBlockCounters(const LineFlight& flight, int leg, const QList<ManifestPax>& aboard, const QColor& muted)
{
    // Infants take no seat: a man, a woman, a child and an infant give seated 3, with AD/M, AD/F,
    // CH and INF at 1 each. AD holds adults whose gender is empty.
    int seated = 0, adM = 0, adF = 0, ad = 0, ch = 0, inf = 0;
    double bags = 0;
    for (const ManifestPax& p : aboard) {
        if (p.category != PaxCategory::infant) ++seated;
        if (p.category == PaxCategory::adult) {
            if (p.gender == u"M") ++adM;
            else if (p.gender == u"F") ++adF;
            else if (p.gender.isEmpty()) ++ad;
        }
        if (p.category == PaxCategory::child) ++ch;
        if (p.category == PaxCategory::infant) ++inf;
        // A passenger without a bag weight adds nothing.
        bags += p.bagKg ? p.bagKg->toDouble() : 0;
    }
    double medicines = 0;
    for (const CargoItem& c : LineFlightDesk::cargo(flight))
        if (c.onLeg(leg) && c.kind == CargoKind::medicine) medicines += c.kg;
    // Rounding comes after the adding: two items of 2.4 kg make 4.8 and show 5, where rounding
    // each first would show 4.
    const auto rounded = [](double kg) { return QString::number(static_cast<qint64>(std::round(kg))); };
    auto* counters = new QWidget;
    auto* cl = new FlowLayout(counters, 6, 6);
    cl->addWidget(dayListCounter(QStringLiteral("MAX PAX"), QStringLiteral("%1/%2").arg(seated).arg(flight.maxPax()), muted));
    const QList<int> legSeats = flight.legSeats();
    // The flight may hold seat figures for fewer legs than it has; such a leg gets no BOOKED box
    // rather than a zero.
    if (leg < legSeats.size()) cl->addWidget(dayListCounter(QStringLiteral("BOOKED"), QString::number(legSeats[leg]), muted));
    cl->addWidget(dayListCounter(QStringLiteral("AD/M"), QString::number(adM), muted));
    cl->addWidget(dayListCounter(QStringLiteral("AD/F"), QString::number(adF), muted));
    cl->addWidget(dayListCounter(QStringLiteral("AD"), QString::number(ad), muted));
    cl->addWidget(dayListCounter(QStringLiteral("CH"), QString::number(ch), muted));
    cl->addWidget(dayListCounter(QStringLiteral("INF"), QString::number(inf), muted));
    cl->addWidget(dayListCounter(QStringLiteral("KG MED."), rounded(medicines), muted));
    cl->addWidget(dayListCounter(QStringLiteral("KG BAGS"), rounded(bags), muted));
    return counters;
}

// What a row of the leg's table needs besides its passenger.
struct LegBlockTable {
    QGridLayout* grid;
    // These references point at data held by legBlockPassengers and its caller, so the struct must
    // not be kept beyond that call.
    const QList<LineStopTime>& stops;
    const std::optional<MbDefinition>& definition;
    const std::optional<PaxSeatPlan>& plan;
    const DisplayTheme& theme;
};

// Fills one grid row, with r counting from 0. Grid row 0 holds the headings, so r = 0 lands in row
// 1 and is numbered "01".
void addLegBlockRow(const LegBlockTable& t, int r, const ManifestPax& p)
{
    const QColor muted = t.theme.scheme.onSurfaceVariant;
    const QList<LineStopTime>& stops = t.stops;
    // An index outside the route is pulled to its nearest end: with three stops, 5 becomes 2 and
    // -1 becomes 0. The empty list is tested first because clamp needs a lower bound no greater
    // than the upper.
    const auto stopAt = [&](int i) { return stops.isEmpty() ? QString() : stops[std::clamp(i, 0, int(stops.size()) - 1)].name; };
    const int row = r + 1;
    // Returns the label so that the caller can restyle or rename it; the name, seat and weight
    // cells replace the generic object name this way.
    const auto cell = [&](int c, const QString& text, const QColor& colour = {}) {
        auto* l = TerminalUi::text(text, colour, QStringLiteral("leg-cell-%1").arg(c));
        l->setWordWrap(false);
        t.grid->addWidget(l, row, c);
        return l;
    };
    cell(0, QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0')));
    QLabel* name = cell(1, p.name, p.noShow ? muted : QColor());
    QFont nf = name->font();
    nf.setBold(true);
    nf.setStrikeOut(p.noShow);
    name->setFont(nf);
    name->setObjectName(QStringLiteral("leg-pax-name"));
    const QString doc = p.documentLabel();
    // The document label comes first, a dash means no documents at all, and otherwise the
    // passenger has documents but no label to show.
    cell(2, !doc.isEmpty() ? doc : p.documents == 0 ? QStringLiteral("–") : QStringLiteral("scan uploaded"));
    // Any other trip value leaves the cell blank.
    cell(3, p.trip == u"return" ? QStringLiteral("A/R") : p.trip == u"oneWay" ? QStringLiteral("OW") : QString());
    cell(4, p.bookingRef);
    cell(5, p.ticket);
    cell(6, p.fare);
    cell(7, p.categoryCode());
    cell(8, stopAt(p.fromStop), muted);
    cell(9, stopAt(p.toStop.value_or(int(stops.size()) - 1)), muted);
    // A passenger without a destination stop travels to the last one, index 3 on a route of four
    // stops.
    QString seat;
    // The plan yields a station id, which the definition turns into its label; an id without a
    // matching station is shown as it is. The definition is read without a test of its own, so a
    // plan must come together with one.
    if (!p.noShow && t.plan)
        if (const auto station = t.plan->stationOf(p.id)) {
            seat = *station;
            for (const MbStation& s : t.definition->stations())
                if (s.id == *station) seat = s.label;
        }
    cell(10, seat)->setObjectName(QStringLiteral("leg-pax-seat"));
    // A weight another device wrote may be any number: one no whole number holds shows none.
    const std::optional<qint64> kg = Numbers::whole<qint64>(Json(std::round(p.weighedKg ? p.weighedKg->toDouble() : p.massKg.toDouble())));
    QLabel* weight = cell(11, p.noShow || !kg ? QString() : QString::number(*kg));
    weight->setObjectName(QStringLiteral("leg-pax-kg"));
    weight->setAlignment(Qt::AlignRight);
    // No-show is tested first and hides a check-in made earlier. The boarding icon below depends
    // on the boarded flag alone.
    auto* in = new IconLabel(p.noShow ? QStringLiteral("person_off") : p.checkedIn ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"), 18,
                             p.noShow ? kAlertRed : p.checkedIn ? t.theme.look.ok : muted);
    in->setObjectName(p.noShow ? QStringLiteral("leg-noshow") : p.checkedIn ? QStringLiteral("leg-checked") : QStringLiteral("leg-waiting"));
    t.grid->addWidget(in, row, 12);
    auto* board = new IconLabel(p.boarded ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"), 18,
                                p.boarded ? t.theme.scheme.primary : muted);
    board->setObjectName(p.boarded ? QStringLiteral("leg-boarded") : QStringLiteral("leg-not-boarded"));
    t.grid->addWidget(board, row, 13);
}

// The passengers of the leg, one row each, with their seats in the helicopter's plan.
QWidget* legBlockPassengers(const Repo& repo, const LineFlight& flight, int leg, const LegHelicopter& legHeli, const QList<LineStopTime>& stops,
                            const QList<ManifestPax>& manifest, const QList<ManifestPax>& onLeg, const DisplayTheme& theme)
{
    const QColor muted = theme.scheme.onSurfaceVariant;
    const auto heliId = legHeli.helicopterId;
    const auto definition = LineHelicopterLookups::legDefinition(repo, flight, leg, heliId.value_or(QString()));
    // The plan is worked out from the flight's whole manifest, not from onLeg; each row then finds
    // its seat by passenger id.
    const std::optional<PaxSeatPlan> plan = TerminalDesk::legPlan(repo, flight, leg, definition, manifest);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The block shows its full height and leaves vertical scrolling to the page around it, while a
    // table that is too wide still scrolls sideways.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("leg-table"));
    auto* grid = new QGridLayout(table);
    grid->setHorizontalSpacing(12);
    // The order must match the column numbers in addLegBlockRow: text cells 0 to 11, then the
    // check-in icon in 12 and the boarding icon in 13.
    const QStringList columns{"#",    "PASSENGER", "DOCUMENT", "A/R", "BOOKING", "E-TICKET", "FARE",
                              "GROUP", "FROM",     "TO",       "SEAT", "WEIGHT",  "CHECK-IN", "BOARDING"};
    for (int c = 0; c < columns.size(); ++c) grid->addWidget(TerminalUi::text(columns[c], muted, {}, true), 0, c);
    const LegBlockTable t{.grid = grid, .stops = stops, .definition = definition, .plan = plan, .theme = theme};
    for (int r = 0; r < onLeg.size(); ++r) addLegBlockRow(t, r, onLeg[r]);
    scroll->setWidget(table);
    // Measured only after all rows are in, since the size hint grows with them.
    scroll->setMinimumHeight(table->sizeHint().height() + 20);
    return scroll;
}

} // namespace

LegBlock::LegBlock(const Repo& repo, const LineFlight& flight, int leg, const QList<ManifestPax>& manifest, QWidget* parent) : QFrame(parent)
{
    // Flight id and leg number together keep the names of a flight's blocks apart.
    setObjectName(QStringLiteral("leg-block-") + flight.id() + QLatin1Char('-') + QString::number(leg));
    const DisplayTheme& theme = displayThemeOf(this);
    const QColor muted = theme.scheme.onSurfaceVariant;
    // The selector names LegBlock so that the border does not spread to the framed boxes and
    // labels inside.
    setStyleSheet(QStringLiteral("LegBlock { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(theme.scheme.surfaceContainerHigh.name(), theme.scheme.outline.name()));
    auto* v = new QVBoxLayout(this);
    const QList<LineStopTime> stops = LineRouteLookups::lineStops(repo, flight);
    const LegHelicopter legHeli = LineHelicopterLookups::legHelicopter(repo, flight, leg);
    const auto heli = Lookups::helicopter(repo, legHeli.helicopterId);
    v->addWidget(legBlockHeader(repo, flight, leg, stops, heli, theme));

    // With five people on the leg and one no-show, onLeg holds five for the table and aboard four
    // for the counters.
    QList<ManifestPax> onLeg;
    QList<ManifestPax> aboard;
    for (const ManifestPax& p : manifest)
        if (TerminalDesk::onLeg(p, leg)) {
            onLeg.append(p);
            if (!p.noShow) aboard.append(p);
        }
    v->addWidget(legBlockCounters(flight, leg, aboard, muted));

    // The header and the counters stay above this text. A leg with only no-shows does not come
    // here: its table is drawn while the people counters read zero.
    if (onLeg.isEmpty()) {
        v->addWidget(TerminalUi::text(QStringLiteral("No passengers."), muted, QStringLiteral("leg-no-passengers")));
        return;
    }
    v->addWidget(legBlockPassengers(repo, flight, leg, legHeli, stops, manifest, onLeg, theme));
}
