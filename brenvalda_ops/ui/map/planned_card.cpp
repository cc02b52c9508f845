/*
 * Builds the card of one planned flight from a tasking read at construction. The constructor
 * stacks the title row, route, status line, weather badge and buttons, and the build helpers make
 * those parts with the card as parent. mayTask decides whether editing and cancelling are offered;
 * the flight plan button does not depend on it. A cancellation started from the badge or the
 * button runs as a coroutine that awaits cancelFlight and then calls onClose only if the flight
 * was cancelled. Nothing here follows later changes of the record, so a changed tasking needs a
 * new card.
 */
#include "ui/map/planned_card.h"
#include "ui/theme/map_look.h"

#include "duty/flight_ops.h"
#include "duty/tasking.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/wx_brief.h"
#include "services/repo.h"
#include "ui/flight/cancel_flight_dialog.h"
#include "ui/flight/wx_brief_view.h"
#include "ui/map/flight_plan_page.h"
#include "ui/map/planned_layers.h"
#include "ui/map/planned_parts.h"
#include "ui/map/tasking_bar.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "util/dates.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPushButton* plannedCardButton(const QString& key, const QString& text, const QString& icon, const QString& style, QWidget* parent)
{
    auto* b = new QPushButton(materialIcon(icon, MapLook::current().glass), text, parent);
    b->setObjectName(key);
    b->setStyleSheet(style);
    return b;
}

} // namespace

// The options last only as long as the constructor, so each callback needed later is copied into
// the connection or coroutine that uses it. The repo is kept by address in those lambdas and must
// outlive the card and a cancellation in progress.
PlannedCard::PlannedCard(Repo& repo, const Tasking& tasking, Options options, QWidget* parent) : QFrame(parent)
{
    const QString id = tasking.id();
    setObjectName(QStringLiteral("planned-card-") + id);
    // In a style sheet selector a bare colon starts a pseudo-state, so the id is escaped there:
    // a:b becomes a\:b. The object name keeps the plain id, and the two still match.
    setStyleSheet(mapSheet(QStringLiteral("#planned-card-%1 { background: @glass/f0; border: 1px solid %2; border-radius: 14px; }"))
                      .arg(QString(id).replace(QLatin1Char(':'), QStringLiteral("\\:")), PlannedParts::lilac(0.6).name(QColor::HexArgb)));
    auto* glow = new QGraphicsDropShadowEffect(this);
    glow->setColor(PlannedParts::lilac(0.25));
    glow->setBlurRadius(24);
    // With no offset the shadow spreads evenly on all sides and reads as a glow.
    glow->setOffset(0, 0);
    setGraphicsEffect(glow);
    const QString registration = PlannedParts::registration(repo, tasking);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 10, 14);
    column->setSpacing(8);
    column->addLayout(buildHead(tasking, registration, options.onClose));

    auto* route = PlannedParts::label(tasking.routeLabel(), PlannedParts::text(), 13, false, this);
    route->setObjectName(QStringLiteral("planned-card-route"));
    route->setWordWrap(true);
    column->addWidget(route);

    // Read once so that the status line and the text of the flight plan button agree on whether
    // the plan was sent.
    const std::optional<QDateTime> aro = tasking.aroSentAt();
    column->addWidget(buildStatus(repo, tasking, aro));
    // A tasking without a briefing gives no badge and leaves no gap; the left alignment keeps the
    // badge at its own width instead of the full column.
    if (QWidget* badge = buildWxBadge(repo, tasking, registration, options)) column->addWidget(badge, 0, Qt::AlignLeft);
    column->addLayout(buildButtons(repo, tasking, options, aro.has_value()));
}

// Returns a layout without a parent; the constructor's addLayout adopts it, while the widgets in
// it already belong to the card.
QHBoxLayout* PlannedCard::buildHead(const Tasking& tasking, const QString& registration, const std::function<void()>& onClose)
{
    auto* head = new QHBoxLayout;
    head->addWidget(PlannedParts::icon(QString(), QStringLiteral("calendar_month"), PlannedParts::lilac(), 20, this));
    QString when;
    if (const auto at = tasking.plannedAt()) {
        const QDateTime local = toLocal(*at);
        // The date leads here and carries the year, as in "05/03/2025 14:30" or "05/03/2025 any
        // time".
        when = local.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + (tasking.anyTime() ? QStringLiteral("any time") : hhmm(local));
    }
    auto* title = PlannedParts::label(registration + QStringLiteral(" · ") + when, PlannedParts::text(), 16, true, this);
    title->setObjectName(QStringLiteral("planned-card-title"));
    head->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("planned-card-close"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    close->setIcon(materialIcon(QStringLiteral("close"), PlannedParts::text()));
    // The callback is captured by copy, because onClose is a reference into the constructor's
    // options. When it is empty, the button does nothing.
    connect(close, &QToolButton::clicked, this, [onClose] {
        if (onClose) onClose();
    });
    head->addWidget(close, 0, Qt::AlignTop);
    return head;
}

// Joins the known parts with a dot, for example "Planned by A B · sent to ARO 14:30 05/03/2025".
// If the sender is not found, that part drops out together with its separator; the ARO part is
// there in both cases, and the line is green only once the plan was sent.
QLabel* PlannedCard::buildStatus(Repo& repo, const Tasking& tasking, const std::optional<QDateTime>& aro)
{
    QStringList status;
    if (const auto person = Lookups::person(repo, tasking.sentBy())) status << QStringLiteral("Planned by ") + person->fullName();
    if (aro) {
        const QDateTime local = toLocal(*aro);
        status << QStringLiteral("sent to ARO ") + hhmm(local) + QLatin1Char(' ') + local.toString(QStringLiteral("dd/MM/yyyy"));
    } else {
        status << QStringLiteral("not sent to ARO");
    }
    auto* statusLine = PlannedParts::label(status.join(QStringLiteral(" · ")), aro ? MapLook::current().green : PlannedParts::muted(),
                                          12, false, this);
    statusLine->setObjectName(QStringLiteral("planned-card-status"));
    statusLine->setWordWrap(true);
    return statusLine;
}

QWidget* PlannedCard::buildWxBadge(Repo& repo, const Tasking& tasking, const QString& registration, const Options& options)
{
    const std::optional<WxBrief> brief = FlightOpsTasking::wxBrief(tasking);
    if (!brief) return nullptr;
    QPointer<PlannedCard> self(this);
    Repo* store = &repo;
    const std::function<void()> closeCard = options.onClose;
    // Stays empty without mayTask, and the badge is then handed an empty callback.
    std::function<void()> deny;
    if (options.mayTask)
        deny = [self, store, tasking, closeCard]() -> void {
            // The coroutine lambda has no captures on purpose: parameters are copied into the
            // coroutine's frame, whereas captures would die with the closure while cancelFlight is
            // still awaited. The weather reason is what sets this path apart from the Cancel
            // flight button.
            [](QPointer<PlannedCard> card, Repo& repo, Tasking flight, std::function<void()> done) -> QCoro::Task<> {
                if (!card) co_return;
                const bool cancelled = co_await cancelFlight(card, repo, flight, {}, CancelReason::weather);
                // done is the coroutine's own copy, so it can be called even if the card was
                // destroyed during the wait; card itself must not be used here without a new
                // check.
                if (cancelled && done) done();
            }(self, *store, tasking, closeCard);
        };
    auto* badge = new WxVerdictBadge(*brief, registration + QLatin1Char(' ') + tasking.routeLabel(), deny, this);
    badge->setObjectName(QStringLiteral("planned-card-wx-") + tasking.id());
    return badge;
}

// Makes up to three buttons in a wrapping row: Edit and Cancel flight need mayTask, the flight
// plan is offered either way and only changes its wording once sent.
FlowLayout* PlannedCard::buildButtons(Repo& repo, const Tasking& tasking, const Options& options, bool aroSent)
{
    const QString id = tasking.id();
    QPointer<PlannedCard> self(this);
    Repo* store = &repo;
    const std::function<void()> closeCard = options.onClose;
    auto* buttons = new FlowLayout(8, 8);
    if (options.mayTask) {
        auto* edit = plannedCardButton(QStringLiteral("planned-edit-") + id, QStringLiteral("Edit"), QStringLiteral("edit_location_alt"),
                                       mapActionStyle(), this);
        connect(edit, &QPushButton::clicked, this, [onEdit = options.onEdit] {
            if (onEdit) onEdit();
        });
        buttons->addWidget(edit);
    }
    const QString outlined = QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                                            " border-radius: 10px; padding: 7px 12px; }")
                                 .arg(PlannedParts::lilac().name());
    auto* fpl = new QPushButton(materialIcon(QStringLiteral("description"), PlannedParts::lilac()),
                                aroSent ? QStringLiteral("Flight plan") : QStringLiteral("Flight plan to ARO"), this);
    fpl->setObjectName(QStringLiteral("planned-aro-") + id);
    fpl->setStyleSheet(outlined);
    // Capturing this is fine because the card is also the connection's context, so the connection
    // ends with it. Only the id is passed on, not the tasking the card was built from.
    connect(fpl, &QPushButton::clicked, this, [this, store, id] { openAroFlightPlan(this, *store, id); });
    buttons->addWidget(fpl);
    if (options.mayTask) {
        auto* cancel = new QPushButton(materialIcon(QStringLiteral("event_busy"), PlannedParts::lilac()), QStringLiteral("Cancel flight"), this);
        cancel->setObjectName(QStringLiteral("planned-cancel-") + id);
        cancel->setFlat(true);
        cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 7px 8px; }").arg(PlannedParts::lilac().name()));
        connect(cancel, &QPushButton::clicked, this, [self, store, tasking, closeCard] {
            // State travels as parameters for the same reason as in the weather badge; the
            // QPointer is null if the card is already gone, and then nothing is started.
            [](QPointer<PlannedCard> card, Repo& repo, Tasking flight, std::function<void()> done) -> QCoro::Task<> {
                if (!card) co_return;
                const bool cancelled = co_await cancelFlight(card, repo, flight);
                if (cancelled && done) done();
            }(self, *store, tasking, closeCard);
        });
        buttons->addWidget(cancel);
    }
    return buttons;
}

