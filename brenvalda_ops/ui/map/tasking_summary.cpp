/*
 * Builds the box for one tasking: its route, a summary line, an optional weather badge and the
 * buttons the caller's two permissions allow. Everything is laid out once in the constructor, and
 * nothing here refreshes it when the record changes. The buttons act on the repo through
 * cancelFlight() or a direct patch.
 */
#include "ui/map/tasking_summary.h"
#include "ui/theme/map_look.h"

#include "duty/flight_ops.h"
#include "duty/tasking.h"
#include "services/repo.h"
#include "ui/flight/cancel_flight_dialog.h"
#include "ui/flight/wx_brief_view.h"
#include "ui/map/tasking_bar.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TaskingSummary::TaskingSummary(Repo& store, const Tasking& tasking, bool mayClose, bool mayTask, QWidget* parent) : QFrame(parent)
{
    // The handlers below hold this by reference, so the caller's repo must outlive the widget.
    Repo& repo = store;
    setObjectName(QStringLiteral("tasking-summary-") + tasking.id());
    // The rule is tied to the object name because QLabel is a QFrame too, and an open rule would
    // give the labels the border as well. A colon in the id is escaped, since in a style sheet it
    // would begin a pseudo-state.
    setStyleSheet(mapSheet(QStringLiteral("#%1 { background: @amber/1f; border: 1px solid %2; border-radius: 10px; }"))
                      .arg(objectName().replace(QLatin1Char(':'), QStringLiteral("\\:")), MapLook::current().amber.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconLabel(QStringLiteral("near_me"), 18, MapLook::current().amber, this));
    auto* title = new QLabel(QStringLiteral("FLY TO  ") + tasking.routeLabel(), this);
    title->setObjectName(QStringLiteral("tasking-summary-title"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(MapLook::current().amber.name()));
    head->addWidget(title, 1);
    const QString id = tasking.id();
    if (mayTask) {
        auto* cancel = iconButton(QStringLiteral("tasking-cancel-") + id, QStringLiteral("close"), QStringLiteral("Cancel this tasking"),
                                  this, {.colour = MapLook::current().text, .autoRaise = true});
        // The tasking is copied into the handler, as the constructor's reference may be gone by
        // the time of the click.
        connect(cancel, &QToolButton::clicked, this, [this, &repo, tasking] {
            cancelFlight(this, repo, tasking, QStringLiteral("Legs already in the flight plan stay; the crew removes them if needed."));
        });
        head->addWidget(cancel);
    }
    column->addLayout(head);
    auto* line = new QLabel(TaskingBarText::summaryLine(repo, tasking), this);
    line->setObjectName(QStringLiteral("tasking-summary-line"));
    line->setWordWrap(true);
    line->setStyleSheet(mapSheet(QStringLiteral("color: @note; font-size: 11px;")));
    column->addWidget(line);
    if (const std::optional<WxBrief> brief = FlightOpsTasking::wxBrief(tasking)) {
        // Stays empty without the right to task, so the badge is then given no deny action.
        std::function<void()> deny;
        if (mayTask)
            deny = [guard = QPointer<TaskingSummary>(this), &repo, tasking] {
                if (guard) cancelFlight(guard, repo, tasking, {}, CancelReason::weather);
            };
        column->addWidget(new WxVerdictBadge(*brief, QStringLiteral("Fly to ") + tasking.routeLabel(), deny, this));
    }
    if (mayClose) {
        auto* done = new QPushButton(QStringLiteral("Done"), this);
        done->setObjectName(QStringLiteral("tasking-done-") + id);
        // Writes the status field alone, and needs only the record id. It depends on mayClose,
        // independently of the cancel button.
        connect(done, &QPushButton::clicked, this,
                [&repo, id] { repo.patch(Tasking::recordType, id, {{QStringLiteral("status"), toJson(QStringLiteral("done"))}}); });
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(done);
        column->addLayout(row);
    }
}

