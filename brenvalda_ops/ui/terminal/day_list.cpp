/*
 * Fetches the passengers of a day's line flights and draws them as a scrolling column of leg
 * blocks. The first show starts the fetch, which moves the state to pending and then to done or
 * failed, and each step redraws the body from that state. Repository changes redraw a finished
 * list without asking the server again. A generation number and a life token keep late answers
 * from touching a newer fetch or a destroyed page.
 */
#include "ui/terminal/day_list.h"

#include "line/line_swap.h"
#include "model/lookups.h"
#include "services/api_client.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/booking/booking_calls.h"
#include "services/terminal_api.h"
#include "ui/terminal/leg_block.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/live_swap.h"
#include "ui/widgets/rebuild_gate.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"

#include <QScopeGuard>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

TerminalDayList::TerminalDayList(Repo& repo, Session* session, QDate day, QList<LineFlight> flights, QWidget* parent)
    : QWidget(parent), repo_(repo), session_(session), day_(day), flights_(std::move(flights))
{
    setObjectName(QStringLiteral("terminal-day-list-page"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // A redraw waits while the person presses or opens something on the list.
    auto* gate = new RebuildGate(this, [this] { draw(); });
    // Only a finished list shows repository data, so changes in the other states need no redraw.
    connect(&repo_, &Repo::changed, gate, [this, gate] {
        if (fetch_ == Fetch::done) gate->request();
    });
    draw();
}

// Ending the life token makes answers still on their way return before they touch a member.
TerminalDayList::~TerminalDayList() { life_.end(); }

QString TerminalDayList::title() const { return QStringLiteral("Boarding list ") + formDate(isoDate(day_)); }

void TerminalDayList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!started_) {
        started_ = true;
        reload();
    }
}

void TerminalDayList::reload()
{
    // Without a client the fetch state and the passengers already held stay as they are.
    const std::shared_ptr<ApiClient> api = bookingClient(this, session_);
    if (!api) {
        draw();
        return;
    }
    fetch_ = Fetch::pending;
    passengers_.clear();
    // Answers belonging to an earlier reload carry a lower number and are dropped in finish.
    const int generation = ++generation_;
    draw();
    // Every flight asked at once; the page waits for all answers.
    auto left = std::make_shared<int>(int(flights_.size()));
    auto failure = std::make_shared<QString>();
    auto result = std::make_shared<QHash<QString, QList<ManifestPax>>>();
    // Runs once per answer, good or bad. With three flights the count goes 3, 2, 1, 0 and only the
    // last call draws. The token is tested before generation_, because that member is gone once
    // the page is destroyed.
    const auto finish = [this, generation, left, failure, result, alive = life_.token()] {
        if (--*left > 0 || !*alive || generation_ != generation) return;
        fetch_ = failure->isEmpty() ? Fetch::done : Fetch::failed;
        error_ = *failure;
        passengers_ = *result;
        draw();
    };
    // With no flights nothing would call finish and the page would stay pending, so the count goes
    // from 0 to 1 and finish takes it straight back to 0.
    if (flights_.isEmpty()) {
        ++*left;
        finish();
        return;
    }
    // The lambda captures nothing and takes its data by value, so the coroutine keeps its own
    // copies after the temporary lambda is gone. Unreadable passenger records are skipped singly,
    // but one failed flight fails the whole page, with the first error kept.
    for (const LineFlight& f : flights_)
        [](std::shared_ptr<ApiClient> api, QString id, std::shared_ptr<QString> failure,
           std::shared_ptr<QHash<QString, QList<ManifestPax>>> result, std::function<void()> finish) -> QCoro::Task<> {
            const CallResult<JsonObject> answer = co_await tryCall(TerminalApi::passengers(api, id));
            if (answer) {
                QList<ManifestPax> list;
                if (const Json* items = answer->if_contains("passengers"); items && items->is_array())
                    for (const Json& item : items->as_array())
                        try {
                            if (auto p = ManifestPax::fromJson(item)) list.append(std::move(*p));
                        } catch (const RecordFormatError&) {
                        }
                result->insert(id, list);
            } else if (failure->isEmpty()) {
                *failure = TerminalApi::errorText(answer.failure());
            }
            finish();
        }(api, f.id(), failure, result, finish);
}

void TerminalDayList::draw()
{
    // The list's scroll comes back on the new drawing.
    const LiveSwap::ViewState view = LiveSwap::capture(body_);
    // Runs when draw returns, so body_ is by then the new widget.
    const auto restoreView = qScopeGuard([&view, this] { LiveSwap::restore(body_, view); });
    BookingFormat::drop(body_);
    // With a client but no fetch yet, the next branch shows the busy bar instead.
    if (!bookingClient(this, session_) && fetch_ == Fetch::none) {
        body_ = new EmptyHint(QStringLiteral("cloud_off"), QStringLiteral("The boarding list needs a connection to the server."));
    } else if (fetch_ == Fetch::pending || fetch_ == Fetch::none) {
        auto* bar = new QProgressBar;
        // An empty range makes Qt show a moving bar without a percentage.
        bar->setRange(0, 0);
        bar->setMaximumHeight(4);
        bar->setTextVisible(false);
        body_ = bar;
    } else if (fetch_ == Fetch::failed) {
        body_ = new EmptyHint(QStringLiteral("cloud_off"), error_);
    } else {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* v = new QVBoxLayout(content);
        int blocks = 0;
        for (const LineFlight& stale : flights_) {
            // The flight is read afresh so that edits show; the copy given at construction serves
            // when the lookup finds none.
            const LineFlight flight = LineFlightLookups::lineFlight(repo_, stale.id()).value_or(stale);
            const int legs = TerminalDesk::legCount(LineRouteLookups::lineStops(repo_, flight));
            for (int i = 0; i < legs; ++i, ++blocks) v->addWidget(new LegBlock(repo_, flight, i, passengers_.value(flight.id())));
        }
        // Legs are counted, not flights, so flights without a leg also lead to this hint.
        if (blocks == 0) v->addWidget(new EmptyHint(QStringLiteral("flight"), QStringLiteral("No line flights this day.")));
        v->addStretch(1);
        scroll->setWidget(content);
        body_ = scroll;
    }
    body_->setObjectName(body_->objectName().isEmpty() ? QStringLiteral("terminal-day-list-body") : body_->objectName());
    layout_->addWidget(body_);
}
