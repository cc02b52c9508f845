/*
 * Lists flights with a swap issue in a red banner, one tappable row per issue, built once in the
 * constructor. The issues are read only there, so showing later changes takes a new banner. With
 * nothing to list the frame hides itself and offered() stays false.
 */
#include "ui/booking/swap_issues_banner.h"

#include "line/line_swap.h"
#include "services/repo.h"
#include "ui/booking/flight_resolve_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SwapIssuesBanner::SwapIssuesBanner(const Repo& repo, std::function<void(const LineFlight&)> onOpen, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("swap-issues"));
    const std::optional<Person> me = repo.signedInPerson();
    // Without a signed-in person who may plan, the lookup is skipped and the empty list hides the
    // banner.
    const QList<SwapIssue> issues =
        me && BookingRules::canPlan(*me) ? LineSwapLookups::swapIssues(repo, FlightResolveParts::now(repo)) : QList<SwapIssue>();
    if (issues.isEmpty()) {
        hide();
        return;
    }
    offered_ = true;
    QColor tint = kAlertRed;
    tint.setAlphaF(0.1f);
    setAttribute(Qt::WA_StyledBackground);
    // The selector needs the object name set above and keeps the border off the child widgets.
    // HexArgb carries the tint's alpha, which the plain colour name would drop.
    setStyleSheet(QStringLiteral("#swap-issues { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(tint.name(QColor::HexArgb), kAlertRed.name(QColor::HexArgb)));
    auto* v = new QVBoxLayout(this);
    v->addWidget(FlightResolveParts::text(QStringLiteral("Helicopter change: needs the office"), kAlertRed, QStringLiteral("swap-issues-title"), true));
    for (const SwapIssue& issue : issues) {
        const std::optional<QDateTime> depart = issue.flight.departAt();
        const QString when = depart ? formDate(isoDate(toLocal(*depart).date())) + u' ' + hhmm(toLocal(*depart)) : QStringLiteral("–");
        auto* tap = new TapArea;
        tap->setObjectName(QStringLiteral("swap-issue-") + issue.flight.id());
        auto* h = new QHBoxLayout(tap);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(FlightResolveParts::text(when + u' ' + issue.flight.routeLabel() + QStringLiteral(": ") + issue.text(), {}, QStringLiteral("swap-issue-text")));
        // The handler needs its own copy, as the list of issues ends with the constructor.
        const LineFlight flight = issue.flight;
        connect(tap, &TapArea::tapped, this, [onOpen, flight] { onOpen(flight); });
        v->addWidget(tap);
    }
}
