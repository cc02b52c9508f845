/*
 * Builds the tile of one planned flight in a single pass from its expected entry: a coloured
 * marker, the time, the details and the buttons side by side, with the flown recordings below. The
 * tile does not refresh itself, so changed data needs a new tile. After construction it keeps only
 * the repo and the tasking's id, and its handlers capture whatever else they need. Showing and
 * editing on the map both go through showOnMap, and both ways of cancelling go through
 * cancelFlight. The child widgets carry the tasking's id in their object names, which keeps the
 * tiles of one panel apart.
 */
#include "ui/flight/planned_flight_tile.h"

#include "duty/flight_ops.h"
#include "duty/tasking.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "ui/flight/cancel_flight_dialog.h"
#include "ui/flight/flight_log_tile.h"
#include "ui/flight/flight_mini_map.h"
#include "ui/flight/flight_screen.h"
#include "ui/flight/preplanned_flights.h"
#include "ui/flight/wx_brief_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_openers.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gives an empty string both for an empty id and for a person the lookup does not find, so callers
// need a single test.
QString preplannedPersonName(const Repo& repo, const QString& id)
{
    if (id.isEmpty()) return {};
    const auto person = Lookups::person(repo, id);
    return person ? person->fullName() : QString();
}

} // namespace

// Joins the parts that apply, so a tasking with none of them gives an empty string and the tile
// then leaves the line out. A done flight reads like "marked done by A · Planned by B" followed by
// the local date and time of sending.
QString PlannedFlightTile::statusLine(const Repo& repo, const Tasking& tasking)
{
    QStringList parts;
    const TaskingStatus status = parseTaskingStatus(tasking.record().str("status"));
    // The field has two uses: on a cancelled tasking it can hold the word "replaced", and on a
    // done one it is looked up as a person's id.
    const QString closedBy = tasking.record().str("closedBy").value_or(QString());
    if (status == TaskingStatus::cancelled && closedBy == QLatin1String("replaced"))
        parts << QStringLiteral("a newer flight took its place");
    if (status == TaskingStatus::done) {
        const QString name = preplannedPersonName(repo, closedBy);
        parts << QStringLiteral("marked done by ") + (name.isEmpty() ? QStringLiteral("someone") : name);
    }
    if (const QString planner = preplannedPersonName(repo, tasking.sentBy()); !planner.isEmpty())
        parts << QStringLiteral("Planned by ") + planner;
    if (const auto sent = tasking.sentAt()) {
        const QDateTime local = toLocal(*sent);
        parts << formDate(isoDate(local.date())) + QLatin1Char(' ') + hhmm(local);
    }
    return parts.join(QStringLiteral(" · "));
}

PlannedFlightTile::PlannedFlightTile(Repo& repo, FlightRecorder* recorder, const ExpectedEntry& entry, bool canTask,
                                     QWidget* parent)
    : QFrame(parent), repo_(repo), taskingId_(entry.tasking.id())
{
    const Tasking& tasking = entry.tasking;
    const QString id = tasking.id();
    setObjectName(QStringLiteral("planned-") + id);
    setCursor(Qt::PointingHandCursor);
    const DisplayTheme& theme = displayThemeOf(parent);
    const QColor primary = theme.scheme.primary;
    // The first rule names the class, so the background and the rounded corners stay on the tile
    // itself. The QLabel rule reaches the labels inside, and those that need another colour set it
    // in their own style sheet.
    setStyleSheet(QStringLiteral("PlannedFlightTile { background: %1; border-radius: 12px; } QLabel { color: %2; }")
                      .arg(theme.scheme.surfaceContainerHigh.name(), theme.scheme.onSurface.name()));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 8, 8);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    outer->addLayout(row);

    auto* marker = new QFrame(this);
    marker->setObjectName(QStringLiteral("planned-marker-") + id);
    marker->setFixedWidth(5);
    marker->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(primary.name()));
    row->addWidget(marker);

    row->addLayout(timeColumn(tasking, primary));
    // The stretch of 1 gives this column the spare width, which pushes the buttons to the right
    // edge.
    row->addLayout(middleColumn(tasking, canTask, theme), 1);
    QHBoxLayout* right = rightButtons(tasking, canTask, theme);
    row->addLayout(right);
    row->setAlignment(right, Qt::AlignTop);

    if (!entry.logs.empty()) outer->addWidget(flownPart(entry, recorder));
}

// When: the planned moment, else the sending time, else now.
QVBoxLayout* PlannedFlightTile::timeColumn(const Tasking& tasking, const QColor& primary)
{
    const QString id = tasking.id();
    QDateTime when = tasking.plannedAt().value_or(tasking.sentAt().value_or(QDateTime::currentDateTimeUtc()));
    // The conversion comes before both labels because the local date can differ from the UTC one:
    // two hours ahead of UTC, 23:30 is shown as 01:30 under the next day's date. An "any time"
    // flight hides the hour but still takes its date from here.
    when = toLocal(when);
    auto* timeColumn = new QVBoxLayout;
    auto* time = new QLabel(tasking.anyTime() ? QStringLiteral("any time") : hhmm(when), this);
    time->setObjectName(QStringLiteral("planned-time-") + id);
    QFont timeFont = time->font();
    timeFont.setPointSizeF(tasking.anyTime() ? 13 : 20);
    timeFont.setWeight(QFont::ExtraBold);
    time->setFont(timeFont);
    time->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
    auto* date = new QLabel(formDate(isoDate(when.date())), this);
    date->setObjectName(QStringLiteral("planned-date-") + id);
    date->setStyleSheet(QStringLiteral("font-size: 11pt;"));
    timeColumn->addWidget(time);
    timeColumn->addWidget(date);
    timeColumn->addStretch();
    return timeColumn;
}

// The helicopter, the route, the weather verdict, the status and the flight plan to send.
QVBoxLayout* PlannedFlightTile::middleColumn(const Tasking& tasking, bool canTask, const DisplayTheme& theme)
{
    const QString id = tasking.id();
    const QColor primary = theme.scheme.primary;
    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    // A helicopter that is not found shows the plain word "Helicopter" here, while the badge's
    // title gets an empty registration.
    const auto heli = Lookups::helicopter(repo_, tasking.helicopterId());
    const QString registration = heli ? heli->registration() : QString();
    auto* reg = new QLabel(heli ? registration : QStringLiteral("Helicopter"), this);
    reg->setObjectName(QStringLiteral("planned-heli-") + id);
    QFont regFont = reg->font();
    regFont.setPointSizeF(15);
    regFont.setWeight(QFont::Black);
    regFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    reg->setFont(regFont);
    middle->addWidget(reg);
    auto* route = new QLabel(tasking.routeLabel(), this);
    route->setObjectName(QStringLiteral("planned-route-") + id);
    route->setWordWrap(true);
    middle->addWidget(route);
    if (const std::optional<WxBrief> brief = FlightOpsTasking::wxBrief(tasking)) {
        // Stays empty for someone who may not task, so the badge is then given no action for
        // refusing the flight.
        std::function<void()> deny;
        if (canTask) {
            // The badge keeps this callback, so it holds a guarded pointer to the tile and its own
            // copy of the tasking; the entry passed to the constructor need not live that long.
            // The repo is held by reference and has to outlive the tile.
            QPointer<PlannedFlightTile> self = this;
            deny = [self, &repo = repo_, tasking] {
                if (self) cancelFlight(self, repo, tasking, {}, CancelReason::weather);
            };
        }
        auto* badge = new WxVerdictBadge(*brief, registration + QLatin1Char(' ') + tasking.routeLabel(), deny, this);
        badge->setObjectName(QStringLiteral("planned-wx-") + id);
        middle->addWidget(badge, 0, Qt::AlignLeft);
    }
    if (const QString status = statusLine(repo_, tasking); !status.isEmpty()) {
        auto* line = new QLabel(status, this);
        line->setObjectName(QStringLiteral("planned-status-") + id);
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("font-size: 11pt; color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
        middle->addWidget(line);
    }
    auto* fpl = new QPushButton(materialIcon(QStringLiteral("outgoing_mail"), primary), QStringLiteral("Send flight plan to ARO Roma"), this);
    fpl->setObjectName(QStringLiteral("planned-fpl-") + id);
    fpl->setFlat(true);
    connect(fpl, &QPushButton::clicked, this, [this, id] {
        // The opener is looked up at the click and not when the tile is built, so one installed
        // later still works. Without an opener the click does nothing.
        if (pageOpeners().aroFlightPlan) pageOpeners().aroFlightPlan(this, repo_, id);
    });
    middle->addWidget(fpl, 0, Qt::AlignLeft);
    middle->addStretch();
    return middle;
}

// The flight plan's sent mark, the map, and for who may task, editing and cancelling.
QHBoxLayout* PlannedFlightTile::rightButtons(const Tasking& tasking, bool canTask, const DisplayTheme& theme)
{
    const QString id = tasking.id();
    const QColor primary = theme.scheme.primary;
    auto* right = new QHBoxLayout;
    right->setSpacing(2);
    if (tasking.aroSentAt()) {
        auto* sent = new QLabel(this);
        sent->setObjectName(QStringLiteral("planned-aro-sent-") + id);
        sent->setPixmap(materialIconPixmap(QStringLiteral("mark_email_read"), 20, theme.look.ok, devicePixelRatioF()));
        sent->setToolTip(QStringLiteral("Sent to ARO"));
        right->addWidget(sent);
    }
    auto* map = iconButton(QStringLiteral("planned-map-") + id, QStringLiteral("map"), QStringLiteral("Show on the map"), this,
                           {.iconSize = 22, .colour = primary, .autoRaise = true});
    connect(map, &QToolButton::clicked, this, [this] { showOnMap(false); });
    // Offered only where the map can show a planned flight.
    map->setVisible(bool(PreplannedMap::showPlanned(repo_)));
    right->addWidget(map);
    // The edit and cancel buttons are not created at all for someone who may not task. Editing
    // opens the same map as the map button, with the edit flag set.
    if (canTask) {
        auto* edit = iconButton(QStringLiteral("planned-edit-") + id, QStringLiteral("edit_location_alt"),
                                QStringLiteral("Edit route, date and time"), this, {.iconSize = 22, .colour = primary, .autoRaise = true});
        connect(edit, &QToolButton::clicked, this, [this] { showOnMap(true); });
        edit->setVisible(bool(PreplannedMap::showPlanned(repo_)));
        right->addWidget(edit);
        auto* cancel = iconButton(QStringLiteral("planned-cancel-") + id, QStringLiteral("cancel"), QStringLiteral("Cancel this flight"),
                                  this, {.iconSize = 22, .colour = theme.look.bad, .autoRaise = true});
        // The tasking is captured by value because the parameter is only a reference that ends
        // with the constructor. No reason is passed here, unlike the badge's callback, which names
        // the weather.
        connect(cancel, &QToolButton::clicked, this, [this, tasking] { cancelFlight(this, repo_, tasking); });
        right->addWidget(cancel);
    }
    return right;
}

// The recorded flights that flew it, each with its small map.
QWidget* PlannedFlightTile::flownPart(const ExpectedEntry& entry, FlightRecorder* recorder)
{
    auto* actual = new QWidget(this);
    actual->setObjectName(QStringLiteral("planned-actual-") + entry.tasking.id());
    auto* flown = new QVBoxLayout(actual);
    flown->setContentsMargins(15, 4, 0, 0);
    auto* label = new QLabel(QStringLiteral("FLOWN"), actual);
    QFont labelFont = label->font();
    labelFont.setPointSizeF(11);
    labelFont.setWeight(QFont::ExtraBold);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(labelFont);
    flown->addWidget(label);
    // The recorder is not owned by the tile and may be null or go away before a click. The guarded
    // pointer then reads as null instead of dangling.
    QPointer<FlightRecorder> rec = recorder;
    for (const FlightLog& log : entry.logs) {
        auto* line = new QHBoxLayout;
        line->addWidget(new FlightMiniMap(repo_, log, 56, actual));
        line->addWidget(new FlightLogTile(repo_, log, false,
                                          [this, rec](const QString& logId) { openFlight(this, repo_, rec, logId); }, actual), 1);
        flown->addLayout(line);
    }
    return actual;
}

void PlannedFlightTile::showOnMap(bool edit)
{
    // The hook may be empty, and an empty std::function throws when called, so it is tested first.
    // It receives the tasking's id, not the tasking.
    if (const auto& show = PreplannedMap::showPlanned(repo_)) show(this, taskingId_, edit);
}

// Makes the whole tile act as a map button. The buttons handle their own left clicks, so those do
// not arrive here, while clicks on plain labels pass up to the tile. A release outside the tile's
// rectangle is ignored, which lets the user abandon a click by dragging away.
void PlannedFlightTile::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) showOnMap(false);
}
