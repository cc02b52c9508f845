/*
 * Builds one list row from a flight log and the repo, with its texts, symbol and marks worked out
 * once in the constructor. Nothing here listens to the repo, so a changed record or sync state
 * shows only when the list builds a new tile. The two free functions make the title and subtitle
 * without needing a widget, and the constructor puts their results into labels. After that the
 * tile needs just its stored id and the callback, which a left click brings together.
 */
#include "ui/flight/flight_log_tile.h"

#include "flight/flight_merge.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/flight/flight_widgets.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/hud.h"
#include "ui/widgets/material_icon.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

QString flightLogTileTitle(const Repo& repo, const FlightLog& log)
{
    const auto heli = Lookups::helicopter(repo, log.helicopterId().value_or(QString()));
    return formDate(log.date()) + QStringLiteral("  ") + (heli ? heli->registration() : QStringLiteral("No helicopter"));
}

QString flightLogTileSubtitle(const Repo& repo, const FlightLog& log)
{
    QStringList parts;
    // Block times come first. Without a block-off the row starts at the log's first time, and
    // without a block-on it ends at engine-off. Either can still be missing, so flightTime() is
    // handed an empty optional in that case.
    const auto start = log.time(FlightEvent::blockOff) ? log.time(FlightEvent::blockOff) : log.firstTime();
    const auto end = log.time(FlightEvent::blockOn) ? log.time(FlightEvent::blockOn) : log.time(FlightEvent::engineOff);
    parts << flightTime(start) + QStringLiteral(" - ") + flightTime(end);
    const QString from = FlightLogLeg::placeName(repo, log, FlightEvent::takeoff);
    const QString to = FlightLogLeg::placeName(repo, log, FlightEvent::landing);
    // One known end is enough for a route: a takeoff at LIBD without a landing place reads "LIBD
    // to ?". With neither end known the part is left out, so no "? to ?" appears.
    if (!from.isEmpty() || !to.isEmpty())
        parts << (from.isEmpty() ? QStringLiteral("?") : from) + QStringLiteral(" to ") + (to.isEmpty() ? QStringLiteral("?") : to);
    if (const auto minutes = log.minutes()) parts << QStringLiteral("flight ") + formatDuration(*minutes);
    // The count is that of the whole merge group, so a flight recorded by two devices reads "from
    // 2 recordings" and a lone recording adds no part.
    const auto recordings = FlightMerge::of(repo, log).recordings().size();
    if (recordings > 1) parts << QStringLiteral("from %1 recordings").arg(recordings);
    return parts.join(QStringLiteral("  ·  "));
}

FlightLogTile::FlightLogTile(const Repo& repo, const FlightLog& log, bool active, std::function<void(const QString&)> open,
                             QWidget* parent)
    : QFrame(parent), id_(log.id()), open_(std::move(open))
{
    setObjectName(QStringLiteral("flight-log-") + log.id());
    setCursor(Qt::PointingHandCursor);
    const DisplayTheme& theme = displayThemeOf(parent);
    // The FlightLogTile selector keeps background and border off the child labels. The QLabel
    // colour is a default for them, which the subtitle overrides with its own style sheet.
    setStyleSheet(QStringLiteral("FlightLogTile { background: %1; border: 1px solid %2; border-radius: 14px; } QLabel { color: %3; }")
                      .arg(theme.scheme.surfaceContainerHigh.name(),
                           (active ? theme.scheme.primary : theme.scheme.outlineVariant).name(), theme.scheme.onSurface.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);

    // Being the active log is not enough for the red symbol: once the log has an engine-off time
    // it shows the folder, though the border stays in the active colour.
    const bool recording = active && !log.time(FlightEvent::engineOff);
    leading_ = recording ? QStringLiteral("record") : QStringLiteral("folder");
    auto* lead = new QLabel(this);
    lead->setObjectName(QStringLiteral("flight-log-lead"));
    lead->setPixmap(materialIconPixmap(recording ? QStringLiteral("fiber_manual_record") : QStringLiteral("folder"), 22,
                                       recording ? kAlertRed : theme.scheme.primary, devicePixelRatioF()));
    row->addWidget(lead);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(flightLogTileTitle(repo, log), this);
    title->setObjectName(QStringLiteral("flight-log-title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* subtitle = new QLabel(flightLogTileSubtitle(repo, log), this);
    subtitle->setObjectName(QStringLiteral("flight-log-subtitle"));
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    // Adds a label at the right end of the row and its name to marks_ in one go, so the order of
    // the calls below is both the order on screen and the order marks() reports.
    const auto mark = [&](const QString& name, const QString& icon, const QColor& colour, const QString& tip) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("flight-log-mark-") + name);
        label->setPixmap(materialIconPixmap(icon, 20, colour, devicePixelRatioF()));
        label->setToolTip(tip);
        row->addWidget(label);
        marks_ << name;
    };
    // Two or more candidate sites at either end leave the question open; a single candidate needs
    // no mark.
    if (log.siteChoices(FlightEvent::takeoff).size() >= 2 || log.siteChoices(FlightEvent::landing).size() >= 2)
        mark(QStringLiteral("help"), QStringLiteral("help"), theme.look.warn, QString());
    // A leg id can be present but empty, which counts as no leg.
    if (log.legId() && !log.legId()->isEmpty())
        mark(QStringLiteral("description"), QStringLiteral("description"), theme.look.ok, QString());
    // One of the two cloud marks is added in either case, so a tile has at least one mark and the
    // sync state comes last.
    if (repo.hasPending(log.id()))
        mark(QStringLiteral("cloud_upload"), QStringLiteral("cloud_upload"), theme.look.warn,
             QStringLiteral("Saved on this device, syncs with the server"));
    else
        mark(QStringLiteral("cloud_done"), QStringLiteral("cloud_done"), NvisPalette::dim(theme.scheme.onSurfaceVariant),
             QStringLiteral("On the server"));
}

void FlightLogTile::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // A release outside the tile cancels the click, and an empty callback makes the tile inert.
    // The callback runs last, after the base class has had the event.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && open_) open_(id_);
}
