/*
 * Sums up who is aboard one leg in a tappable row and opens the passengers card of the whole duty
 * from it. The row takes its figures from the boarding list once, when it is made, and does not
 * follow the store itself. The page it opens does: store changes are gathered into one rebuild per
 * turn of the event loop, and newly arrived names rebuild it directly. Row and page share the same
 * clock.
 */
#include "ui/mission/leg_passengers_link.h"

#include "line/boarding_list.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/mission/pax_names.h"
#include "ui/mission/passengers_section.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

std::function<QDateTime()> legPaxClock(std::function<QDateTime()> clock)
{
    // An empty function would throw when called, so the current UTC time stands in; a caller's own
    // clock is used unchanged.
    if (clock) return clock;
    return [] { return QDateTime::currentDateTimeUtc(); };
}

// The duty's passengers card, built again after each change of the store.
class LegPassengersPage : public PageScaffold
{
public:
    LegPassengersPage(Repo& repo, QString dutyId, std::function<QDateTime()> clock)
        : PageScaffold(QStringLiteral("Passengers"), new PageBody), repo_(repo), dutyId_(std::move(dutyId)), clock_(std::move(clock))
    {
        setObjectName(QStringLiteral("leg-passengers-page"));
        // Created before the first rebuild, which passes it to the card. The client is looked up
        // whenever the cache asks for it, and is null where no app services are found.
        names_ = new PaxNames::Cache(
            [this]() -> std::shared_ptr<ApiClient> {
                if (AppServices* services = AppScope::of(this)) return services->session().client();
                return nullptr;
            },
            this);
        connect(names_, &PaxNames::Cache::updated, this, &LegPassengersPage::rebuild);
        connect(&repo_, &Repo::changed, this, [this] {
            // Several changes in a row, say three patches from one action, lead to one rebuild.
            // The flag is cleared before rebuilding, so a change made during the rebuild queues
            // another.
            if (queued_) return;
            queued_ = true;
            QTimer::singleShot(0, this, [this] {
                queued_ = false;
                rebuild();
            });
        });
        rebuild();
    }

private:
    void rebuild()
    {
        QVBoxLayout* column = static_cast<PageBody*>(body())->columnLayout();
        // Null on the first build. Later the old card is hidden at once and deleted from the event
        // loop, since the change that led here may have come from one of its own controls.
        if (card_) {
            column->removeWidget(card_);
            card_->hide();
            card_->deleteLater();
        }
        card_ = Passengers::section(repo_, dutyId_, clock_, names_);
        column->insertWidget(0, card_);
    }

    Repo& repo_;
    QString dutyId_;
    std::function<QDateTime()> clock_;
    QPointer<QWidget> card_;
    PaxNames::Cache* names_ = nullptr;
    bool queued_ = false;
};

} // namespace

namespace Passengers {

QWidget* legPassengersLink(Repo& repo, const Leg& leg, std::function<QDateTime()> clock)
{
    const QString dutyId = leg.record().str("dutyId").value_or(QString());
    const std::optional<Duty> duty = Lookups::duty(repo, dutyId);
    // The caller gets a widget in either case and need not test for null.
    if (!duty) return new QWidget;
    clock = legPaxClock(std::move(clock));
    const BoardList list = BoardingList::of(repo, *duty, {.now = clock().toUTC()});
    std::optional<BoardFlight> flight;
    // A leg that the boarding list does not hold leaves flight empty, which counts as nobody
    // aboard.
    for (const BoardFlight& f : list.flights)
        if (f.id == leg.id()) flight = f;
    const qsizetype aboard = flight ? flight->onBoard.size() : 0;
    QString title = QStringLiteral("Nobody on board");
    QString subtitle = QStringLiteral("From the Mission tab passengers. Tap to board or leave.");
    if (aboard > 0) {
        // Rounded to whole kilograms: two people with 163.5 kg together read "2 on board · 164
        // kg".
        title = QStringLiteral("%1 on board · %2 kg").arg(aboard).arg(static_cast<qint64>(std::llround(flight->kg())));
        subtitle = QStringLiteral("%1 board · %2 stay · %3 leave. Tap to change.")
                       .arg(flight->boarding().size())
                       .arg(flight->staying().size())
                       .arg(flight->leaving().size());
    }
    auto* chevron = new QLabel;
    chevron->setPixmap(materialIcon(QStringLiteral("chevron_right")).pixmap(20, 20));
    auto* entry = new ListEntry(title, {.icon = QStringLiteral("airline_seat_recline_normal"), .subtitle = subtitle, .trailing = chevron});
    entry->setObjectName(leg.id() + QStringLiteral("/pax-link"));
    Repo* store = &repo;
    // The duty id and the clock are copied, so the leg may go away before the tap. The store is
    // held by pointer and must outlive the row and the page.
    QObject::connect(entry, &TapArea::tapped, entry, [entry, store, dutyId, clock] {
        pushPage(entry, new LegPassengersPage(*store, dutyId, clock));
    });
    return entry;
}

} // namespace Passengers
