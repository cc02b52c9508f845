/*
 * Builds the panels of the statistics screen as widget trees from figures that FlightStats has
 * already gathered. Each panel function returns a new widget without a parent, so the caller must
 * place it in a layout or own it. The panels do not refresh themselves: figures and most colours
 * are fixed when they are built, and a change of period, theme or selection needs a new panel.
 * Where there is nothing to list, a panel returns or includes the text from empty(). The bars in
 * the panels are drawn by StatsProportionBar, which takes weights and leaves the scaling to its
 * paint event.
 */
#include "ui/flight/stats_panels.h"

#include "ui/flight/stats_donut.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/logbook/logbook_screen.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/hint_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tap_area.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Asks for the theme without a widget, since the panels are put together before they have a
// parent.
const DisplayTheme& statsPanelsTheme() { return displayThemeOf(nullptr); }

// The label has no parent yet; it gets one when its layout belongs to a widget, so each result
// must be added to a layout.
QLabel* statsPanelsLabel(const QString& text, const QString& style, const QString& name = {})
{
    auto* label = new QLabel(text);
    if (!name.isEmpty()) label->setObjectName(name);
    label->setStyleSheet(style);
    return label;
}

// Ends with a semicolon so that callers can append further declarations, such as a font size.
QString statsPanelsSecondary() { return QStringLiteral("color: %1;").arg(statsPanelsTheme().scheme.onSurfaceVariant.name()); }

int statsPanelsRound(double x) { return int(std::lround(x)); }

// Parts side by side in proportion to their weights, with rounded ends.
class StatsProportionBar : public QWidget {
public:
    StatsProportionBar(QList<std::pair<QColor, double>> parts, int height) : parts_(std::move(parts))
    {
        setFixedHeight(height);
        // The widget gives no size hint of its own, so this keeps a bar visible in a tight row.
        setMinimumWidth(20);
    }
    const QList<std::pair<QColor, double>>& parts() const { return parts_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // The clip rounds the two ends of the whole bar, while the joints between parts stay
        // straight.
        p.setClipPath(clip);
        double total = 0;
        for (const auto& part : parts_) total += part.second;
        // No parts, or only zero weights, gives one plain bar in the outline colour. miniBar and
        // ranking count on this when their maximum is 0, and it also keeps the division below from
        // dividing by zero.
        if (total <= 0) {
            p.fillRect(rect(), statsPanelsTheme().scheme.outline);
            return;
        }
        double x = 0;
        for (const auto& [colour, weight] : parts_) {
            // Weights may be in any unit, as only their ratio counts: 30 and 90 in a width of 200
            // become 50 and 150.
            const double w = width() * weight / total;
            p.fillRect(QRectF(x, 0, w, height()), colour);
            x += w;
        }
    }

private:
    QList<std::pair<QColor, double>> parts_;
};

// Marks zero with a dash, so that empty seats and nights stand out less in the crew table than
// real times.
QString statsPanelsDash(int minutes) { return minutes != 0 ? formatDuration(minutes) : QStringLiteral("—"); }

int statsPanelsRoleMinutes(const PersonStats& person, CrewRole role)
{
    // A role the person never had is missing from the map and counts as 0 minutes.
    const auto it = person.minutesByRole.find(role);
    return it == person.minutesByRole.end() ? 0 : it->second;
}

int statsPanelsNonEmptyKeys(const FirstSeenMap<StatsBucket>& map)
{
    int n = 0;
    for (const auto& [key, bucket] : map)
        if (!key.isEmpty()) ++n;
    return n;
}

} // namespace

// Stands in for a whole panel or for its list, so callers receive a widget in either case and need
// no check for null.
QWidget* StatsPanels::empty(const QString& text)
{
    auto* label = statsPanelsLabel(text, statsPanelsSecondary() + QStringLiteral(" font-size: 12pt;"), QStringLiteral("stats-empty"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(0, 18, 0, 18);
    return label;
}

QWidget* StatsPanels::legend(const QColor& colour, const QString& text)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("stats-legend"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* square = new QLabel;
    square->setFixedSize(10, 10);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(colour.name()));
    row->addWidget(square);
    row->addWidget(statsPanelsLabel(text, statsPanelsSecondary() + QStringLiteral(" font-size: 9pt; font-weight: 600;"),
                                    QStringLiteral("stats-legend-text")));
    return box;
}

QWidget* StatsPanels::miniBar(int value, int maximum)
{
    QList<std::pair<QColor, double>> parts;
    // A value of 3 out of 10 gives weights 3 and 7. A value at or above the maximum leaves only
    // the coloured part, and a maximum of 0 leaves no parts, which is drawn as an empty bar.
    if (maximum > 0) {
        if (value > 0) parts.append({statsPanelsTheme().scheme.primary, double(value)});
        if (maximum - value > 0) parts.append({statsPanelsTheme().scheme.outline, double(maximum - value)});
    }
    auto* bar = new StatsProportionBar(parts, 4);
    bar->setObjectName(QStringLiteral("stats-minibar"));
    return bar;
}

// The ten tiles of kpisOf fill two rows of five, three rows at four columns, or five rows of two.
// The limits belong to the wider layout: 700 already gives four columns.
int StatsPanels::kpiColumns(int c) { return c >= 1100 ? 5 : c >= 700 ? 4 : 2; }

// Each entry follows the order of the fields in Kpi: icon, label, value, unit, second line,
// colour, highlight. Entries without a colour get the theme's in kpis(), and the order here is the
// order on screen.
QList<StatsPanels::Kpi> StatsPanels::kpisOf(const FlightStats& s, const QColor& primary, const QColor& warn)
{
    const int helicopters = statsPanelsNonEmptyKeys(s.byHelicopter);
    const int bases = statsPanelsNonEmptyKeys(s.byBase);
    // The test avoids a division by zero in a period without duties. With 7 of 9 duties flown the
    // text reads "78% of shifts flew".
    const QString flown = s.duties > 0 ? QString::number(statsPanelsRound(s.dutiesFlown * 100.0 / s.duties)) +
                                             QStringLiteral("% of shifts flew")
                                       : QStringLiteral("no duties");
    return {
        {QStringLiteral("flight_takeoff"), QStringLiteral("Flight time"), formatDuration(s.total.flightMinutes), QStringLiteral("h"),
         QStringLiteral("block ") + formatDuration(s.total.blockMinutes) + QStringLiteral(" h"), primary, true},
        {QStringLiteral("route"), QStringLiteral("Legs (LID)"), QString::number(s.total.legs),
         oneOrMany(s.total.legs, QStringLiteral("leg"), QStringLiteral("legs")),
         counted(s.total.flights.size(), QStringLiteral("flight log")),
         std::nullopt, false},
        {QStringLiteral("event_available"), QStringLiteral("Duties flown"), QString::number(s.dutiesFlown),
         QStringLiteral("of ") + QString::number(s.duties), flown, std::nullopt, false},
        {QStringLiteral("dark_mode"), QStringLiteral("Night"), formatDuration(s.nightMinutes), QStringLiteral("h"),
         counted(s.nightLegs, QStringLiteral("leg")) + QStringLiteral(" · ") + counted(s.nightShifts, QStringLiteral("night shift")),
         ScreenColours::now().nightSeries, false},
        {QStringLiteral("timer"), QStringLiteral("Average leg"), formatDuration(s.averageLegMinutes()), QStringLiteral("h"),
         QStringLiteral("flight time per leg"), std::nullopt, false},
        {QStringLiteral("flight_land"), QStringLiteral("Landings"), QString::number(s.total.landings), QString(), QString(), std::nullopt, false},
        {QStringLiteral("airline_seat_recline_normal"), QStringLiteral("Passengers"), QString::number(s.total.pax), QStringLiteral("on board"),
         QStringLiteral("as in the flight plans"), std::nullopt, false},
        {QStringLiteral("groups"), QStringLiteral("Crew"), QString::number(s.crew.size()), QStringLiteral("people"),
         QStringLiteral("on duty in the period"), std::nullopt, false},
        {QStringLiteral("local_gas_station"), QStringLiteral("Fuel uplifted"),
         s.fuelKg == 0 ? QStringLiteral("—") : QString::number(statsPanelsRound(s.fuelKg)), QStringLiteral("kg"),
         counted(s.uplifts, QStringLiteral("uplift")), warn, false},
        {QStringLiteral("flight"), QStringLiteral("Helicopters"), QString::number(helicopters), QStringLiteral("flew"),
         counted(bases, QStringLiteral("base")) + QStringLiteral(" active"), std::nullopt, false},
    };
}

QWidget* StatsPanels::kpis(const FlightStats& stats, int contentWidth)
{
    const DisplayTheme& theme = statsPanelsTheme();
    const int columns = kpiColumns(contentWidth);
    // Takes off the gaps between columns first; the 10 must match the grid's spacing below. At a
    // width of 1140 there are 5 columns, 40 pixels of gaps and tiles of 220. Integer division
    // drops any remainder, so a row never gets too wide by rounding.
    const int tileWidth = (contentWidth - (columns - 1) * 10) / columns;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("stats-kpis"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    const QList<Kpi> tiles = kpisOf(stats, theme.scheme.primary, theme.look.warn);
    for (int i = 0; i < tiles.size(); ++i) {
        const Kpi& k = tiles[i];
        auto* tile = new QFrame;
        tile->setObjectName(QStringLiteral("stats-kpi"));
        // The lower limit of 60 takes over in very narrow content: with two columns and one gap
        // the grid stays 130 wide even if less was offered.
        tile->setFixedSize(std::max(60, tileWidth), 92);
        QColor border = k.highlighted ? theme.scheme.primary : theme.scheme.outline;
        if (k.highlighted) border.setAlphaF(0.6);
        // The colour is written part by part because QColor::name() would leave out the alpha that
        // a highlighted border carries.
        tile->setStyleSheet(QStringLiteral("#stats-kpi { border: 1px solid rgba(%1,%2,%3,%4); border-radius: 12px; }")
                                .arg(border.red()).arg(border.green()).arg(border.blue()).arg(border.alphaF()));
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(10, 8, 10, 8);
        column->setSpacing(2);
        column->addWidget(new HintLabel(k.icon, k.label.toUpper(), QStringLiteral("labelSmall"),
                                        legibleText(k.colour.value_or(theme.scheme.onSurfaceVariant), theme), 14, k.label));
        auto* valueRow = new QHBoxLayout;
        valueRow->setSpacing(4);
        const QColor valueColour = legibleText(k.colour.value_or(theme.scheme.onSurface), theme);
        valueRow->addWidget(statsPanelsLabel(k.value, QStringLiteral("color: %1; font-size: 18pt; font-weight: 800;").arg(valueColour.name()),
                                             QStringLiteral("stats-kpi-value")),
                            0, Qt::AlignBottom);
        valueRow->addWidget(statsPanelsLabel(k.unit, statsPanelsSecondary() + QStringLiteral(" font-size: 9pt;"), QStringLiteral("stats-kpi-unit")),
                            0, Qt::AlignBottom);
        // Takes the spare width, so the unit stays right beside its value.
        valueRow->addStretch();
        column->addLayout(valueRow);
        auto* sub = statsPanelsLabel(k.sub, statsPanelsSecondary() + QStringLiteral(" font-size: 9pt;"), QStringLiteral("stats-kpi-sub"));
        // The tile has a fixed size and the line does not wrap, so the tooltip gives the full text
        // where it is cut.
        sub->setToolTip(k.sub);
        column->addWidget(sub);
        // Fills row by row: with 4 columns tile 6 goes to row 1, column 2.
        grid->addWidget(tile, i / columns, i % columns);
    }
    return box;
}

QWidget* StatsPanels::mix(const FlightStats& stats, const StatsKindColours& kinds)
{
    const DisplayTheme& theme = statsPanelsTheme();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("stats-mix"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const QList<StatsBucket> ranked = FlightStats::ranked(stats.byKind);
    QList<std::pair<QColor, double>> parts;
    // The outer loop follows the ranking, so the arcs come in the same order as the rows below. A
    // kind without an entry in the colour list gets no arc, but keeps its row with an
    // outline-coloured square.
    for (const StatsBucket& b : ranked)
        for (const auto& [kind, colour] : kinds)
            if (kind == b.key) parts.append({colour, double(b.flightMinutes)});
    auto* donut = new StatsDonut(parts);
    // The layout sits on the donut itself, which places the total and its caption over the hole.
    auto* centre = new QVBoxLayout(donut);
    centre->setAlignment(Qt::AlignCenter);
    auto* total = statsPanelsLabel(formatDuration(stats.total.flightMinutes), QStringLiteral("font-size: 16pt; font-weight: 800;"),
                                   QStringLiteral("stats-mix-total"));
    total->setAlignment(Qt::AlignCenter);
    centre->addWidget(total);
    auto* hours = statsPanelsLabel(QStringLiteral("hours"), statsPanelsSecondary());
    hours->setAlignment(Qt::AlignCenter);
    centre->addWidget(hours);
    column->addWidget(donut);
    column->addSpacing(10);
    // The donut is still shown above this text, as a plain ring with its total.
    if (ranked.isEmpty()) column->addWidget(empty(QStringLiteral("No flights in this period")));
    for (const StatsBucket& b : ranked) {
        QColor colour = theme.scheme.outline;
        for (const auto& [kind, c] : kinds)
            if (kind == b.key) colour = c;
        auto* row = new QHBoxLayout;
        row->addWidget(legend(colour, b.label));
        row->addStretch();
        // Each share is rounded by itself, so the column need not add up to 100: three equal kinds
        // show 33% each. A total of 0 gives 0 and avoids the division.
        const int share = stats.total.flightMinutes > 0 ? statsPanelsRound(b.flightMinutes * 100.0 / stats.total.flightMinutes) : 0;
        row->addWidget(statsPanelsLabel(formatDuration(b.flightMinutes) + QStringLiteral(" h · ") + QString::number(share) + u'%', QString(),
                                        QStringLiteral("stats-mix-share")));
        column->addLayout(row);
    }
    column->addSpacing(8);
    const int night = stats.nightMinutes;
    // Day is not counted separately but is what the night leaves of the total: 500 minutes with
    // 120 at night gives 380.
    const int day = stats.total.flightMinutes - night;
    QList<std::pair<QColor, double>> split;
    // Only positive weights go to the bar, so a period flown wholly by day or by night fills it
    // with one colour.
    if (day > 0) split.append({theme.look.warn, double(day)});
    if (night > 0) split.append({ScreenColours::now().nightSeries, double(night)});
    auto* bar = new StatsProportionBar(split, 8);
    bar->setObjectName(QStringLiteral("stats-split"));
    column->addWidget(bar);
    auto* texts = new QHBoxLayout;
    auto* sun = new QLabel;
    sun->setPixmap(materialIconPixmap(QStringLiteral("wb_sunny"), 14, theme.look.warn));
    texts->addWidget(sun);
    texts->addWidget(statsPanelsLabel(QStringLiteral("Day ") + formatDuration(day), QString(), QStringLiteral("stats-split-day")));
    texts->addStretch();
    texts->addWidget(statsPanelsLabel(QStringLiteral("Night ") + formatDuration(night), QString(), QStringLiteral("stats-split-night")));
    auto* moon = new QLabel;
    moon->setPixmap(materialIconPixmap(QStringLiteral("dark_mode"), 14, ScreenColours::now().nightSeries));
    texts->addWidget(moon);
    column->addLayout(texts);
    return box;
}

QWidget* StatsPanels::ranking(const QList<StatsBucket>& buckets, const StatsKindColours& kinds,
                              std::function<void(const StatsBucket&)> onTap, const std::optional<QString>& selectedKey)
{
    if (buckets.isEmpty()) return empty(QStringLiteral("No flights in this period"));
    const DisplayTheme& theme = statsPanelsTheme();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("stats-ranking"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Expects the largest bucket first, as its time is the full length for all the bars. The list
    // is not sorted here, so a caller passing another order would get bars on the wrong scale.
    const int top = buckets.first().flightMinutes;
    for (const StatsBucket& b : buckets) {
        auto* row = new TapArea;
        // The bucket is copied into the handler, because the tap comes long after the caller's
        // list may have gone. Without a callback a tap does nothing.
        QObject::connect(row, &TapArea::tapped, row, [onTap, b] {
            if (onTap) onTap(b);
        });
        // The key in the name lets the style below apply to this one row, as the selector uses the
        // same name.
        row->setObjectName(QStringLiteral("stats-row-") + b.key);
        // An unset key means that no row is selected, which differs from an empty key: that one
        // can match a bucket whose own key is empty.
        const bool selected = selectedKey && *selectedKey == b.key;
        row->setProperty("selected", selected);
        row->setAttribute(Qt::WA_StyledBackground, selected);
        if (selected)
            row->setStyleSheet(QStringLiteral("#%1 { background: rgba(%2,%3,%4,0.12); border-radius: 8px; }")
                                   .arg(row->objectName())
                                   .arg(theme.scheme.primary.red())
                                   .arg(theme.scheme.primary.green())
                                   .arg(theme.scheme.primary.blue()));
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(6, 4, 6, 4);
        lines->setSpacing(3);
        auto* head = new QHBoxLayout;
        // The label is rich text, so names are escaped; otherwise a "<" in a name would be read as
        // markup.
        QString title = QStringLiteral("<b>%1</b>").arg(b.label.toHtmlEscaped());
        if (!b.sub.isEmpty())
            title += QStringLiteral("  <span style=\"color:%1; font-size:9pt;\">%2</span>")
                         .arg(theme.scheme.onSurfaceVariant.name(), b.sub.toHtmlEscaped());
        head->addWidget(statsPanelsLabel(title, QString(), QStringLiteral("stats-row-title")), 1);
        head->addWidget(statsPanelsLabel(formatDuration(b.flightMinutes) + QStringLiteral(" h"), QStringLiteral("font-weight: 800;"),
                                         QStringLiteral("stats-row-time")));
        lines->addLayout(head);
        QList<std::pair<QColor, double>> parts;
        // Parts follow the order of the colour list and not their size, so the same kind sits in
        // the same place in each row and rows can be compared.
        for (const auto& [kind, colour] : kinds) {
            const auto it = b.minutesByKind.find(kind);
            if (it != b.minutesByKind.end() && it->second >= 1) parts.append({colour, double(it->second)});
        }
        // Fills up to the longest row, which makes the coloured length comparable between rows.
        // With a top of 120, a bucket of 60 minutes split 40 and 20 gets weights 40, 20 and 60, so
        // half the bar is coloured.
        if (b.flightMinutes < top) parts.append({theme.scheme.outline, double(top - b.flightMinutes)});
        if (top == 0) parts.clear();
        auto* bar = new StatsProportionBar(parts, 6);
        bar->setObjectName(QStringLiteral("stats-row-bar"));
        lines->addWidget(bar);
        lines->addWidget(statsPanelsLabel(counted(b.legs, QStringLiteral("leg")) + QStringLiteral(" · ") +
                                              counted(b.dutyIds.size(), QStringLiteral("duty"), QStringLiteral("duties")) +
                                              QStringLiteral(" · block ") + formatDuration(b.blockMinutes) + QStringLiteral(" h"),
                                          statsPanelsSecondary() + QStringLiteral(" font-size: 9pt;"), QStringLiteral("stats-row-detail")));
        column->addWidget(row);
    }
    return box;
}

namespace {

// The column heads of the wide crew table.
QHBoxLayout* statsPanelsCrewHead(const QString& headStyle)
{
    // The order of these heads and their width of 70 must match the cells in
    // statsPanelsWidePerson. The rows are separate layouts, not a grid, so nothing else keeps the
    // columns in line.
    auto* head = new QHBoxLayout;
    head->addWidget(statsPanelsLabel(QStringLiteral("NAME"), headStyle), 1);
    for (const char* name : {"DUTIES", "LEGS", "CAPTAIN", "CO-PILOT", "OTHER", "NIGHT", "FLIGHT"}) {
        auto* label = statsPanelsLabel(QString::fromLatin1(name), headStyle);
        label->setFixedWidth(70);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        head->addWidget(label);
    }
    return head;
}

// The minutes one person flew as captain, as co-pilot and in another seat.
struct StatsPanelsSeatMinutes {
    int captain;
    int copilot;
    int other;
};

StatsPanelsSeatMinutes statsPanelsSeatMinutes(const PersonStats& person)
{
    const int captain = statsPanelsRoleMinutes(person, CrewRole::commander);
    const int copilot = statsPanelsRoleMinutes(person, CrewRole::copilot);
    // The other seats are the remainder, so roles besides these two need no list: 300 minutes with
    // 180 as captain and 90 as co-pilot leaves 30.
    return {captain, copilot, person.flightMinutes - captain - copilot};
}

// Wide: the name over its bar, then a column a figure.
void statsPanelsWidePerson(TapArea* row, QLabel* nameLabel, const PersonStats& person, int most)
{
    const DisplayTheme& theme = statsPanelsTheme();
    const StatsPanelsSeatMinutes seats = statsPanelsSeatMinutes(person);
    auto* line = new QHBoxLayout(row);
    // Below the border.
    line->setContentsMargins(0, 7, 0, 6);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->addWidget(nameLabel);
    nameColumn->addSpacing(4);
    // Scaled to the highest flight time among the people, so the bars compare them with one
    // another.
    nameColumn->addWidget(StatsPanels::miniBar(person.flightMinutes, most));
    line->addLayout(nameColumn, 1);
    const QString secondary = statsPanelsSecondary();
    const QString main = QStringLiteral("color: %1;").arg(theme.scheme.onSurface.name());
    // One entry for each column head, in the same order. The flight time is written out even when
    // it is zero, while the seat and night figures turn to a dash.
    const QList<std::pair<QString, QString>> cells{
        {QString::number(person.dutyIds.size()), secondary},
        {QString::number(person.legs), secondary},
        {statsPanelsDash(seats.captain), main},
        {statsPanelsDash(seats.copilot), main},
        {statsPanelsDash(seats.other), main},
        {statsPanelsDash(person.nightMinutes), QStringLiteral("color: %1;").arg(ScreenColours::now().nightSeries.name())},
        {formatDuration(person.flightMinutes), QStringLiteral("color: %1;").arg(theme.scheme.primary.name())},
    };
    for (const auto& [text, style] : cells) {
        auto* cell = statsPanelsLabel(text, style, QStringLiteral("stats-person-cell"));
        // Same width as the column heads; the name column takes whatever is left.
        cell->setFixedWidth(70);
        cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(cell);
    }
}

// Narrow: the name and the flight time, the bar, and the other figures in one line.
void statsPanelsNarrowPerson(TapArea* row, QLabel* nameLabel, const PersonStats& person, int most)
{
    const DisplayTheme& theme = statsPanelsTheme();
    const StatsPanelsSeatMinutes seats = statsPanelsSeatMinutes(person);
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 7, 0, 6);
    auto* head = new QHBoxLayout;
    // The stretch gives the name the free width and pushes the flight time to the right edge.
    head->addWidget(nameLabel, 1);
    head->addWidget(statsPanelsLabel(formatDuration(person.flightMinutes) + QStringLiteral(" h"),
                                     QStringLiteral("font-weight: 800; color: %1;").arg(theme.scheme.primary.name())));
    lines->addLayout(head);
    lines->addSpacing(4);
    lines->addWidget(StatsPanels::miniBar(person.flightMinutes, most));
    lines->addSpacing(3);
    // Duties and legs are listed even when zero. The seats and the night follow only when they
    // have minutes, so the line stays short on a narrow screen, and the letters before each time
    // replace the missing column heads.
    QStringList parts{counted(person.dutyIds.size(), QStringLiteral("duty"), QStringLiteral("duties")),
                      counted(person.legs, QStringLiteral("leg"))};
    if (seats.captain > 0) parts << QStringLiteral("Capt ") + formatDuration(seats.captain);
    if (seats.copilot > 0) parts << QStringLiteral("F/O ") + formatDuration(seats.copilot);
    if (seats.other > 0) parts << QStringLiteral("crew ") + formatDuration(seats.other);
    if (person.nightMinutes > 0) parts << QStringLiteral("night ") + formatDuration(person.nightMinutes);
    lines->addWidget(statsPanelsLabel(parts.join(QStringLiteral(" · ")), statsPanelsSecondary() + QStringLiteral(" font-size: 9pt;"),
                                      QStringLiteral("stats-person-detail")));
}

// One person's row, opening their logbook when they have an account.
TapArea* statsPanelsPersonRow(Repo& repo, QWidget* box, const PersonStats& person, bool wide, int most)
{
    const DisplayTheme& theme = statsPanelsTheme();
    std::function<void()> open;
    if (person.userId) {
        // Copies, since the person belongs to the caller's list and the tap comes later. The repo
        // is kept as a pointer and must outlive the row.
        const QString userId = *person.userId;
        const QString name = person.name;
        Repo* r = &repo;
        // The box is captured as the place to push the page from. The row becomes a child of that
        // box, so the box still exists whenever the row can be tapped.
        open = [box, r, userId, name] { pushPage(box, new LogbookScreen(*r, userId, name, false)); };
    }
    auto* row = new TapArea;
    // Without an account there is no logbook to open, so the row neither reacts nor lights up.
    row->setTappable(bool(open));
    row->setHighlight(bool(open));
    if (open) QObject::connect(row, &TapArea::tapped, row, open);
    row->setObjectName(QStringLiteral("stats-person"));
    row->setProperty("userId", person.userId.value_or(QString()));
    row->setAttribute(Qt::WA_StyledBackground);
    // Each row draws the line above itself, which separates the rows without extra widgets and
    // explains the larger top margin in the row layouts.
    row->setStyleSheet(QStringLiteral("#stats-person { border-top: 1px solid %1; }").arg(theme.scheme.outlineVariant.name()));
    auto* nameLabel = statsPanelsLabel(person.name, QStringLiteral("font-weight: bold;"), QStringLiteral("stats-person-name"));
    nameLabel->setWordWrap(true);
    // Both variants take the label and fill the row with a layout of their own, so exactly one of
    // them may run.
    if (wide) statsPanelsWidePerson(row, nameLabel, person, most);
    else statsPanelsNarrowPerson(row, nameLabel, person, most);
    return row;
}

} // namespace

QWidget* StatsPanels::crew(Repo& repo, const QList<PersonStats>& people, bool showAll, std::function<void()> toggle, int width)
{
    if (people.isEmpty()) return empty(QStringLiteral("Nobody on duty in this period"));
    const DisplayTheme& theme = statsPanelsTheme();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("stats-crew"));
    // The seven figure columns take 490 pixels, so at 640 about 150 remain for the name. Below
    // that the figures move under the name.
    const bool wide = width >= 640;
    box->setProperty("wide", wide);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    int most = 0;
    // Looks at the whole list and not just at the visible rows, so the bars keep their scale when
    // the rest is shown or hidden.
    for (const PersonStats& p : people) most = std::max(most, p.flightMinutes);
    const QString headStyle = statsPanelsSecondary() + QStringLiteral(" font-size: 8pt; font-weight: bold; letter-spacing: 1px;");
    if (wide) column->addLayout(statsPanelsCrewHead(headStyle));
    // Shows the first ten in the order given; the list is not sorted here. With 7 people all 7
    // appear, with 25 only 10 until showAll is set.
    const qsizetype shown = showAll ? people.size() : std::min<qsizetype>(10, people.size());
    for (qsizetype i = 0; i < shown; ++i) column->addWidget(statsPanelsPersonRow(repo, box, people[i], wide, most));
    // With ten or fewer there is nothing to unfold, so no button is made.
    if (people.size() > 10) {
        auto* more = new QPushButton(showAll ? QStringLiteral("Show the first 10") : QStringLiteral("Show all ") + QString::number(people.size()));
        more->setObjectName(QStringLiteral("stats-crew-more"));
        more->setIcon(materialIcon(showAll ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), theme.scheme.primary));
        more->setFlat(true);
        more->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.primary.name()));
        // The panel does not change its own rows. The choice lives with the caller, who learns of
        // the click through toggle and passes showAll to the next build.
        QObject::connect(more, &QPushButton::clicked, box, [toggle] {
            if (toggle) toggle();
        });
        column->addWidget(more, 0, Qt::AlignLeft);
    }
    return box;
}

QWidget* StatsPanels::destinations(const FlightStats& stats)
{
    QList<std::pair<QString, int>> entries;
    for (const auto& [name, count] : stats.destinations) entries.append({name, count});
    // Highest count first, then by name, so that places with equal counts keep a fixed order from
    // one build to the next.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
    if (entries.isEmpty()) return empty(QStringLiteral("No legs in this period"));
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("stats-destinations"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // Comes after the check for an empty list, because first() needs an entry. After the sort it
    // is the highest count, which fills its bar.
    const int top = entries.first().second;
    // At most eight places are shown; the rest are left out without a note.
    for (qsizetype i = 0; i < std::min<qsizetype>(8, entries.size()); ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(statsPanelsLabel(entries[i].first, QStringLiteral("font-weight: bold; letter-spacing: 0.5px;"),
                                        QStringLiteral("stats-destination")),
                       3);
        // Name and bar share the width 3 to 4, and the fixed width of the count makes the bars end
        // at the same place in each row.
        row->addWidget(miniBar(entries[i].second, top), 4);
        auto* count = statsPanelsLabel(QString::number(entries[i].second), QString(), QStringLiteral("stats-destination-count"));
        count->setFixedWidth(44);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(count);
        column->addLayout(row);
    }
    return box;
}

QWidget* StatsPanels::fuel(const FlightStats& stats, const Repo& repo)
{
    // Both early returns come before any widget is made, so nothing is left without an owner. The
    // activity filter is checked first, so its explanation is given even when there are no uplifts
    // either.
    if (stats.filter.activityId) return empty(QStringLiteral("Fuel uplifts belong to a helicopter and a base, not to an activity."));
    if (stats.uplifts == 0) return empty(QStringLiteral("No fuel uplifts with a quantity in this period"));
    const DisplayTheme& theme = statsPanelsTheme();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("stats-fuel"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(statsPanelsLabel(QString::number(statsPanelsRound(stats.fuelKg)),
                                     QStringLiteral("color: %1; font-size: 18pt; font-weight: 800;").arg(theme.look.warn.name()),
                                     QStringLiteral("stats-fuel-total")),
                    0, Qt::AlignBottom);
    head->addWidget(statsPanelsLabel(QStringLiteral("kg in ") + counted(stats.uplifts, QStringLiteral("uplift")),
                                     statsPanelsSecondary() + QStringLiteral(" font-size: 9pt;")),
                    0, Qt::AlignBottom);
    head->addStretch();
    column->addLayout(head);
    column->addSpacing(8);
    QList<std::pair<QString, double>> entries;
    for (const auto& [id, kg] : stats.fuelByHelicopter) entries.append({id, kg});
    // The stable sort leaves helicopters with equal amounts in the order of the map.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const double top = entries.isEmpty() ? 0 : entries.first().second;
    for (const auto& [id, kg] : entries) {
        // An empty id skips the lookup. That case and an id the lookup does not find both show
        // "?", and the amount is still listed.
        const auto heli = id.isEmpty() ? std::nullopt : Lookups::helicopter(repo, id);
        auto* row = new QHBoxLayout;
        auto* name = statsPanelsLabel(heli ? heli->registration() : QStringLiteral("?"), QString(), QStringLiteral("stats-fuel-heli"));
        name->setFixedWidth(70);
        row->addWidget(name);
        QList<std::pair<QColor, double>> parts;
        // Works like miniBar but on fractions of a kilogram, which miniBar's whole numbers would
        // lose. With a top of 400, an uplift of 100 gets weights 100 and 300; with a top of 0 the
        // bar stays plain.
        if (top > 0) {
            if (kg > 0) parts.append({theme.look.warn, kg});
            if (top - kg > 0) parts.append({theme.scheme.outline, top - kg});
        }
        row->addWidget(new StatsProportionBar(parts, 4), 1);
        auto* amount = statsPanelsLabel(QString::number(statsPanelsRound(kg)) + QStringLiteral(" kg"), QString(), QStringLiteral("stats-fuel-kg"));
        amount->setFixedWidth(64);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(amount);
        column->addLayout(row);
    }
    return box;
}

QStringList StatsPanels::footnoteLines(const FlightStats& stats)
{
    QStringList lines;
    if (stats.total.legs == 0) lines << QStringLiteral("No flights with complete times in this period.");
    // Noun and verbs follow the number: one leg "misses" a time and "is" not counted, several
    // "miss" and "are".
    if (const int n = stats.incompleteLegs; n > 0)
        lines << counted(n, QStringLiteral("leg misses"), QStringLiteral("legs miss")) + QStringLiteral(" a block or flight time and ") +
                     oneOrMany(n, QStringLiteral("is"), QStringLiteral("are")) +
                     QStringLiteral(" not counted.");
    // Added in every case, so the list is never empty and the footnote has at least one row.
    lines << QStringLiteral("Times come from the legs of the flight logs (OFP); night counts night shifts and legs marked night.");
    return lines;
}

QWidget* StatsPanels::footnote(const FlightStats& stats)
{
    const DisplayTheme& theme = statsPanelsTheme();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("stats-footnote"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    for (const QString& line : footnoteLines(stats)) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setPixmap(materialIconPixmap(QStringLiteral("info"), 14, theme.scheme.onSurfaceVariant));
        // Keeps the icon beside the first line when the text wraps.
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* text = statsPanelsLabel(line, statsPanelsSecondary() + QStringLiteral(" font-size: 9pt;"), QStringLiteral("stats-footnote-line"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    return box;
}
