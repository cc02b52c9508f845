/*
 * Builds the texts and read-outs shown below a flight's event tiles: how each time was recorded,
 * the merged recordings, the sensor summary and the track's legend. FlightDetailTexts turns
 * records into strings, and the widget functions lay them out with the theme of their parent,
 * which owns the result. The sources and merged sections return null when they have nothing to
 * show, so the caller must test them before adding them. Nothing here refreshes itself: the one
 * action that writes, choosing the recording that counts, patches the repo and relies on the
 * screen being built again.
 */
#include "ui/flight/flight_detail_sections.h"

#include "flight/flight_merge.h"
#include "flight/flight_source.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/flight/flight_widgets.h"
#include "ui/flight/hud_section_title.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tap_area.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// In the order of a flight. The rows, the merged cells and the joined times all follow this array,
// so its order is also their order on the screen.
constexpr std::array<FlightEvent, 4> detailSectionEvents{FlightEvent::engineOn, FlightEvent::takeoff, FlightEvent::landing,
                                                         FlightEvent::engineOff};

// Empty for an unknown person, which lets each caller choose its own way out: "Someone" in a
// title, or no box at all in the summary.
QString detailSectionName(const Repo& repo, const QString& userId)
{
    const auto person = Lookups::person(repo, userId);
    return person ? person->fullName() : QString();
}

// A user record's full name; nothing for ids of other kinds of records.
QString detailSectionUserName(const Repo& repo, const QString& userId)
{
    // An empty id is not looked up in the repo at all.
    const SyncRecord* r = userId.isEmpty() ? nullptr : repo.get(userId);
    if (!r || r->type != QLatin1String("user")) return {};
    return detailSectionName(repo, userId);
}

QLabel* detailSectionLabel(const QString& text, const QString& key, QWidget* parent, const QString& css = {})
{
    auto* label = new QLabel(text, parent);
    // The key becomes the object name by which the label can be found; an empty key or style
    // leaves the label's default in place.
    if (!key.isEmpty()) label->setObjectName(key);
    if (!css.isEmpty()) label->setStyleSheet(css);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
qint64 FlightDetailTexts::roundHalfAway(double value) { return static_cast<qint64>(std::round(value)); }

std::vector<FlightDetailTexts::SummaryBox> FlightDetailTexts::sensorSummary(const Repo& repo, const FlightLog& log)
{
    const std::vector<TrackPoint> track = log.track();
    // These start empty and not at zero, so a reading that no point carries gives no box instead
    // of a false 0. Each extreme is taken over the points that have that reading, whichever others
    // they lack.
    std::optional<double> alt, speed, pressure, load;
    for (const TrackPoint& p : track) {
        if (p.alt && (!alt || *p.alt > *alt)) alt = p.alt;
        if (p.speed && (!speed || *p.speed > *speed)) speed = p.speed;
        // The one comparison that runs the other way, since the lowest pressure is wanted.
        if (p.pressure && (!pressure || *p.pressure < *pressure)) pressure = p.pressure;
        if (p.accelPeak && (!load || *p.accelPeak > *load)) load = p.accelPeak;
    }
    std::vector<SummaryBox> out;
    // Points and Sensors are there for every flight, even with an empty track, where the count
    // reads 0; the other boxes depend on the data.
    out.push_back({QStringLiteral("Points"), QString::number(track.size())});
    // Altitudes are turned from metres into feet and rounded afterwards: 100 m gives 328.084 and
    // is shown as 328 ft.
    if (alt) out.push_back({QStringLiteral("Max altitude"), QString::number(roundHalfAway(*alt * 3.28084)) + QStringLiteral(" ft")});
    if (speed)
        out.push_back({QStringLiteral("Max ground speed"), QString::number(roundHalfAway(*speed * 1.943844)) + QStringLiteral(" kt")});
    if (pressure) out.push_back({QStringLiteral("Lowest pressure"), QString::number(*pressure, 'f', 1) + QStringLiteral(" hPa")});
    if (load) out.push_back({QStringLiteral("Highest load"), QString::number(*load, 'f', 2) + QStringLiteral(" g")});
    const QStringList sensors = log.sensors();
    out.push_back({QStringLiteral("Sensors"), sensors.isEmpty() ? QStringLiteral("none") : sensors.join(QStringLiteral(", "))});
    if (!log.device().isEmpty()) out.push_back({QStringLiteral("Device"), log.device()});
    if (const QString name = detailSectionName(repo, log.recordedBy()); !name.isEmpty())
        out.push_back({QStringLiteral("Recorded by"), name});
    return out;
}

// Joins one part per event, also for an event without a time, so that the third part is the
// landing in every recording and the lines can be compared. The flag reports whether any part was
// left out of the merge.
QString FlightDetailTexts::mergedTimes(const FlightMerge& group, const FlightLog& member, bool* leftOut)
{
    QStringList parts;
    bool any = false;
    for (FlightEvent e : detailSectionEvents) {
        QString part = flightTime(member.recorded(e));
        // The mark needs a time to stand behind, so an event without one does not get it.
        if (member.recorded(e) && member.isAuto(e)) part += QStringLiteral(" auto");
        for (const FlightLog& out : group.outliers(e))
            if (out.id() == member.id()) {
                part += QStringLiteral(" (left out)");
                any = true;
            }
        parts << part;
    }
    // Written for both outcomes, so an old value in the caller's variable does not survive. A
    // caller that does not need the flag may pass null.
    if (leftOut) *leftOut = any;
    return parts.join(QStringLiteral("  ·  "));
}

QString FlightDetailTexts::deviceLine(const FlightLog& log)
{
    const QStringList sensors = log.sensors();
    // Both halves have words for missing data, so the line keeps its shape: "device not recorded ·
    // no sensors" for a log with neither.
    return (log.device().isEmpty() ? QStringLiteral("device not recorded") : QStringLiteral("device: ") + log.device()) +
           QStringLiteral(" · ") + (sensors.isEmpty() ? QStringLiteral("no sensors") : sensors.join(QStringLiteral(", ")));
}

QString FlightDetailTexts::legendLine(const Repo& repo, const FlightLog& log)
{
    // Goes through the stricter lookup, so an id that belongs to another kind of record ends up as
    // "Someone".
    const QString name = detailSectionUserName(repo, log.recordedBy());
    return (name.isEmpty() ? QStringLiteral("Someone") : name) + QStringLiteral(" · ") + deviceLine(log) + QStringLiteral(" · ") +
           QString::number(log.track().size()) + QStringLiteral(" positions");
}

QString FlightDetailTexts::ofpLine(const Repo& repo, const FlightLog& log)
{
    const auto leg = Lookups::leg(repo, log.legId());
    // A deleted leg counts as no leg, and the text goes back to explaining how to link one.
    if (!leg || leg->isDeleted())
        return QStringLiteral("Not used in an OFP yet. In the OFP, the button \"Link recorded flight\" on a leg links it to these "
                              "times and places.");
    QString text = QStringLiteral("Used for leg ");
    if (!leg->from().isEmpty()) text += leg->from() + QStringLiteral(" - ") + leg->to();
    return text + QLatin1Char('.');
}

QColor flightTrackColour(int index, const QColor& primary)
{
    // The flight itself has index 0 and the theme's primary colour; the other recordings share
    // four accents in turn. Index 1 gives route2, index 4 gives route5, and index 5 starts again
    // at route2.
    if (index <= 0) return primary;
    const ScreenColours& c = ScreenColours::now();
    const std::array<QColor, 4> accents{c.route2, c.route3, c.route4, c.route5};
    return accents[static_cast<std::size_t>((index - 1) % 4)];
}

QWidget* flightSourcesSection(const Repo& repo, const FlightLog& log, QWidget* parent)
{
    const DisplayTheme& theme = displayThemeOf(parent);
    const FlightSource::NameOf nameOf = [&repo](const QString& id) { return detailSectionName(repo, id); };
    struct Line { FlightEvent event; QString text; };
    std::vector<Line> lines;
    // The lines are gathered before any widget is made, so that a flight without a single
    // described time returns null and leaves no empty heading behind.
    for (FlightEvent e : detailSectionEvents)
        if (const auto text = FlightSource::describe(log, e, nameOf)) lines.push_back({e, *text});
    if (lines.empty()) return nullptr;
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new HudSectionTitle(QStringLiteral("history"), QStringLiteral("HOW EACH TIME WAS RECORDED"), section));
    auto* box = new QFrame(section);
    box->setObjectName(QStringLiteral("flight-sources"));
    box->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(box);
    grid->setColumnMinimumWidth(0, 96);
    // The first column has a minimum width for the event names, the second holds the time, and the
    // description takes the rest of the row.
    grid->setColumnStretch(2, 1);
    int row = 0;
    for (const Line& line : lines) {
        grid->addWidget(detailSectionLabel(label(line.event).toUpper(), {}, box), row, 0);
        // The recorded time belongs to the description beside it, so it goes first; time() fills
        // in where nothing was recorded.
        grid->addWidget(detailSectionLabel(flightTime(log.recorded(line.event) ? log.recorded(line.event) : log.time(line.event)),
                                           QStringLiteral("flight-source-time-") + key(line.event), box,
                                           QStringLiteral("font-weight: bold;")),
                        row, 1);
        // Automatic times stand out in the primary colour, and the rest keep the normal text
        // colour.
        const QColor colour = log.isAuto(line.event) ? theme.scheme.primary : theme.scheme.onSurface;
        grid->addWidget(detailSectionLabel(line.text, QStringLiteral("flight-source-") + key(line.event), box,
                                           QStringLiteral("color: %1;").arg(colour.name())),
                        row, 2);
        ++row;
    }
    column->addWidget(box);
    return section;
}

namespace {

// The merged time of each event, and how many recordings agree on it.
QFrame* flightMergedTimes(const FlightMerge& group, QWidget* section, const DisplayTheme& theme)
{
    auto* box = new QFrame(section);
    box->setFrameShape(QFrame::StyledPanel);
    auto* cells = new QHBoxLayout(box);
    for (FlightEvent e : detailSectionEvents) {
        auto* cell = new QVBoxLayout;
        cell->addWidget(detailSectionLabel(label(e).toUpper(), {}, box, QStringLiteral("font-size: 9pt;")));
        cell->addWidget(detailSectionLabel(flightTime(group.time(e)), QStringLiteral("merged-time-") + key(e), box,
                                           QStringLiteral("font-size: 18pt; font-weight: bold;")));
        // A count of one says nothing about agreement between recordings, so the line starts at
        // two.
        if (const int agree = group.agreeing(e); agree > 1)
            cell->addWidget(detailSectionLabel(QString::number(agree) + QStringLiteral(" agree"), QStringLiteral("merged-agree-") + key(e),
                                               box, QStringLiteral("color: %1;").arg(legibleText(theme.look.ok, theme).name())));
        // Equal stretch gives the four events the same width, whether or not they have an "agree"
        // line.
        cells->addLayout(cell, 1);
    }
    return box;
}

// What a recording's tile needs of its group.
struct FlightMergedGroup {
    // The references are valid only while flightMergedSection() runs, except for the repo, which
    // the button's handler goes on using. Handlers on the tiles copy the other members they need.
    Repo& repo;
    const FlightMerge& group;
    const FlightLog& log;
    bool anyPrimary;
    QStringList groupIds;
    bool mayUse;
    std::function<void(const QString&)> open;
};

// One recording of the group: who recorded it, its times and sources, and the choice of which counts.
TapArea* flightMergedMember(const FlightMergedGroup& g, const FlightLog& member, QWidget* section, const DisplayTheme& theme)
{
    Repo& repo = g.repo;
    const bool own = member.id() == g.log.id();
    const QString memberId = member.id();
    // Stays empty for the recording already on the screen and when the caller gave no way to open
    // one. The tile is then neither tappable nor highlighted.
    std::function<void()> openThis;
    if (!own && g.open) openThis = [open = g.open, memberId] { open(memberId); };
    auto* tile = new TapArea(section);
    tile->setTappable(bool(openThis));
    tile->setHighlight(bool(openThis));
    if (openThis) QObject::connect(tile, &TapArea::tapped, tile, openThis);
    tile->setObjectName(QStringLiteral("merged-") + member.id());
    auto* row = new QHBoxLayout(tile);
    auto* icon = new QLabel(tile);
    icon->setPixmap(materialIconPixmap(own ? QStringLiteral("smartphone") : QStringLiteral("person_outline"), 20,
                                       own ? theme.scheme.primary : theme.scheme.onSurfaceVariant, tile->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    QString title = detailSectionName(repo, member.recordedBy());
    if (title.isEmpty()) title = QStringLiteral("Someone");
    if (own) title += QStringLiteral(" (this recording)");
    // There are three cases. The marked recording counts; if another one is marked, this one is
    // not used; with none marked the title gets no addition, because the recordings are merged
    // together.
    if (member.primary()) title += QStringLiteral(" (the one that counts)");
    else if (g.anyPrimary) title += QStringLiteral(" (not used)");
    texts->addWidget(detailSectionLabel(title, QStringLiteral("merged-title-") + member.id(), tile, QStringLiteral("font-weight: bold;")));
    // Filled by mergedTimes() and used twice below: for the warning colour and as a property of
    // the label.
    bool leftOut = false;
    const QString times = FlightDetailTexts::mergedTimes(g.group, member, &leftOut);
    auto* timesLabel = detailSectionLabel(times, QStringLiteral("merged-times-") + member.id(), tile,
                                          QStringLiteral("color: %1;").arg((leftOut ? theme.look.warn : theme.scheme.onSurfaceVariant).name()));
    timesLabel->setProperty("leftOut", leftOut);
    texts->addWidget(timesLabel);
    texts->addWidget(detailSectionLabel(FlightDetailTexts::deviceLine(member), QStringLiteral("merged-device-") + member.id(), tile));
    const FlightSource::NameOf nameOf = [&repo](const QString& id) { return detailSectionName(repo, id); };
    QStringList sources;
    // Events without a source are skipped here, while the line of times above keeps a place for
    // each event.
    for (FlightEvent e : detailSectionEvents)
        if (const auto brief = FlightSource::brief(member, e, nameOf)) sources << label(e) + QStringLiteral(": ") + *brief;
    texts->addWidget(detailSectionLabel(sources.join(QStringLiteral("  ·  ")), QStringLiteral("merged-sources-") + member.id(), tile));
    row->addLayout(texts, 1);
    auto* use = new QPushButton(member.primary() ? QStringLiteral("Use all recordings") : QStringLiteral("Use only this"), tile);
    use->setObjectName(QStringLiteral("use-only-") + member.id());
    use->setFlat(true);
    // Enabled for the whole group or for none of it, since a click writes to each recording.
    use->setEnabled(g.mayUse);
    const bool wasPrimary = member.primary();
    // Sets the mark on this recording and clears it on the others, or clears all of them if this
    // one had it. With A marked among A, B and C, a click on B writes null, true and null; once B
    // is marked, its button writes null to all three. Going through the whole group leaves no
    // second mark behind.
    QObject::connect(use, &QPushButton::clicked, tile, [&repo, groupIds = g.groupIds, memberId, wasPrimary] {
        for (const QString& id : groupIds)
            repo.patch(FlightLog::recordType, id,
                        {{"primary", !wasPrimary && id == memberId ? Json(true) : Json()}});
    });
    row->addWidget(use, 0, Qt::AlignTop);
    return tile;
}

} // namespace

QWidget* flightMergedSection(Repo& repo, const FlightLog& log, bool mayUse, std::function<void(const QString&)> open,
                             QWidget* parent)
{
    const FlightMerge group = FlightMerge::of(repo, log);
    const std::vector<FlightLog>& recordings = group.recordings();
    // With fewer than two recordings there is nothing to merge or compare, and the caller adds no
    // section.
    if (recordings.size() < 2) return nullptr;
    const DisplayTheme& theme = displayThemeOf(parent);
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("flight-merged"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new HudSectionTitle(QStringLiteral("merge"),
                                          QStringLiteral("MERGED FLIGHT · FROM %1 RECORDINGS").arg(recordings.size()), section));
    column->addWidget(flightMergedTimes(group, section, theme));
    // This tells the reader the rule in words; the times themselves come from FlightMerge, so a
    // change of the rule there has to be repeated in this text.
    column->addWidget(detailSectionLabel(QStringLiteral("Times within 2 minutes of each other are averaged; a pressed button counts "
                                                        "before an automatic time. The OFP leg takes these merged times."),
                                         {}, section, QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name())));
    QStringList groupIds;
    for (const FlightLog& r : recordings) groupIds << r.id();
    // Whether any recording is marked must be known before the first tile is built, because a tile
    // calls its recording "not used" on the strength of a mark on another.
    const FlightMergedGroup g{.repo = repo, .group = group, .log = log,
                              .anyPrimary = std::any_of(recordings.begin(), recordings.end(), [](const FlightLog& r) { return r.primary(); }),
                              .groupIds = groupIds, .mayUse = mayUse, .open = std::move(open)};
    for (const FlightLog& member : recordings) column->addWidget(flightMergedMember(g, member, section, theme));
    return section;
}

QWidget* flightSensorSummary(const Repo& repo, const FlightLog& log, QWidget* parent)
{
    const DisplayTheme& theme = displayThemeOf(parent);
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("flight-sensor-summary"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const FlightDetailTexts::SummaryBox& box : FlightDetailTexts::sensorSummary(repo, log)) {
        auto* frame = new QFrame(panel);
        // The caption is part of both object names, so rewording it in sensorSummary() also
        // renames these widgets.
        frame->setObjectName(QStringLiteral("flight-summary-") + box.caption);
        frame->setFrameShape(QFrame::StyledPanel);
        auto* column = new QVBoxLayout(frame);
        column->addWidget(detailSectionLabel(box.caption, {}, frame,
                                             QStringLiteral("font-size: 9pt; color: %1;").arg(theme.scheme.onSurfaceVariant.name())));
        column->addWidget(detailSectionLabel(box.value, QStringLiteral("flight-summary-value-") + box.caption, frame,
                                             QStringLiteral("font-weight: bold;")));
        // Four boxes to a row: the sixth box has i = 5 and lands in row 1, column 1, counted from
        // zero.
        grid->addWidget(frame, i / 4, i % 4);
        ++i;
    }
    return panel;
}

QWidget* flightTrackLegend(const Repo& repo, const FlightLog& log, QWidget* parent)
{
    const DisplayTheme& theme = displayThemeOf(parent);
    auto* legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("track-legend"));
    auto* column = new QVBoxLayout(legend);
    column->setContentsMargins(0, 4, 0, 4);
    // The flight on the screen goes first to get index 0 and with it the primary colour.
    std::vector<FlightLog> rows{log};
    const FlightMerge group = FlightMerge::of(repo, log);
    for (const FlightLog& member : group.recordings())
        if (member.id() != log.id()) rows.push_back(member);
    int index = 0;
    for (const FlightLog& r : rows) {
        auto* line = new QHBoxLayout;
        auto* bar = new QFrame(legend);
        bar->setFixedSize(14, 4);
        // The colour follows from the row's position and not from the recording, so the same
        // recording can have another colour when a different flight of the group is open.
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(flightTrackColour(index, theme.scheme.primary).name()));
        line->addWidget(bar);
        line->addWidget(detailSectionLabel(FlightDetailTexts::legendLine(repo, r), QStringLiteral("track-legend-") + r.id(), legend,
                                           QStringLiteral("font-size: 9pt; color: %1;").arg(theme.scheme.onSurfaceVariant.name())),
                        1);
        column->addLayout(line);
        ++index;
    }
    return legend;
}
