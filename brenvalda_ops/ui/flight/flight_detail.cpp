#include "ui/flight/flight_detail.h"

#include "model/access.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "ui/flight/flight_screen.h"
#include "ui/flight/flight_widgets.h"
#include "ui/today/duty_actions.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/page_stack.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoroTask>

namespace {

QCoro::Task<> detailDeleteFlow(QPointer<FlightDetailScreen> screen, Repo* repo, QPointer<FlightRecorder> recorder, QString id)
{
    const bool yes = co_await confirm(screen, QStringLiteral("Delete this flight?"),
                                      QStringLiteral("Its times, places and track are removed everywhere."),
                                      QStringLiteral("Delete"));
    if (!yes || !screen) co_return;
    if (recorder && recorder->activeId == id) co_await recorder->close();
    DutyActions(*repo).deleteRecordedFlight(id);
    if (screen && !popPage(screen) && screen->isWindow()) screen->close();
}

} // namespace

FlightDetailScreen::FlightDetailScreen(Repo& repo, FlightRecorder* recorder, QString flightLogId, QWidget* parent)
    : QWidget(parent), repo_(repo), recorder_(recorder), id_(std::move(flightLogId))
{
    setObjectName(QStringLiteral("flight-detail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    body_ = new QWidget(this);
    body_->setMaximumWidth(1100);
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(body_);
    rebuildSoon_.setSingleShot(true);
    rebuildSoon_.setInterval(0);
    connect(&rebuildSoon_, &QTimer::timeout, this, &FlightDetailScreen::rebuild);
    connect(&repo_, &Repo::changed, &rebuildSoon_, qOverload<>(&QTimer::start));
    if (recorder_) connect(recorder_, &FlightRecorder::changed, &rebuildSoon_, qOverload<>(&QTimer::start));
    rebuild();
}

bool FlightDetailScreen::mayEdit(const Repo& repo, const FlightLog& log)
{
    const auto person = Lookups::person(repo, repo.userId());
    if (!person) return false;
    return log.recordedBy() == person->id() || PersonAccess::can(person->record(), Access::managePeople);
}

void FlightDetailScreen::deleteFlight() { detailDeleteFlow(this, &repo_, recorder_, id_); }

void FlightDetailScreen::rebuild()
{
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* l = item->layout())
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) w->deleteLater();
                delete inner;
            }
        delete item;
    }
    const std::optional<FlightLog> log = LandingSiteLookups::flightLog(repo_, id_);
    if (!log) {
        auto* gone = new QLabel(QStringLiteral("This flight was deleted."), body_);
        gone->setObjectName(QStringLiteral("flight-deleted"));
        column_->addWidget(gone, 0, Qt::AlignCenter);
        return;
    }
    const bool editable = mayEdit(repo_, *log);
    const auto heli = Lookups::helicopter(repo_, log->helicopterId());

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(formDate(log->date()) + QStringLiteral("  ") + (heli ? heli->registration() : QString()), body_);
    title->setObjectName(QStringLiteral("flight-detail-title"));
    title->setStyleSheet(QStringLiteral("font-weight: 900; font-size: 16pt;"));
    titleRow->addWidget(title, 1);
    if (editable) {
        auto* remove = new QPushButton(QStringLiteral("Delete"), body_);
        remove->setObjectName(QStringLiteral("flight-delete"));
        remove->setToolTip(QStringLiteral("Delete flight"));
        connect(remove, &QPushButton::clicked, this, &FlightDetailScreen::deleteFlight);
        titleRow->addWidget(remove);
    }
    column_->addLayout(titleRow);

    auto* chip = new QPushButton(heli ? heli->registration() + QStringLiteral("  ") + heli->model()
                                      : QStringLiteral("Choose the helicopter"), body_);
    chip->setObjectName(QStringLiteral("flight-detail-heli"));
    chip->setEnabled(editable);
    const QString id = id_;
    connect(chip, &QPushButton::clicked, this, [this, id, current = log->helicopterId().value_or(QString())] {
        pickFlightHelicopter(this, repo_, current, [repo = &repo_, id](std::optional<QString> chosen) {
            if (chosen) repo->patch(FlightLog::recordType, id, FieldChanges{}.set(QStringLiteral("helicopterId"), *chosen));
        });
    });
    column_->addWidget(chip);

    const auto recorder = Lookups::person(repo_, log->recordedBy());
    auto* by = new QLabel(QStringLiteral("Recorded by ") + (recorder ? recorder->fullName() : QStringLiteral("someone")), body_);
    by->setObjectName(QStringLiteral("flight-detail-recorded-by"));
    column_->addWidget(by);

    const QDateTime now = recorder_ ? recorder_->now() : QDateTime::currentDateTimeUtc();
    column_->addWidget(new FlightTimes(*log, now, body_));

    EventActions actions;
    if (editable && recorder_) {
        QPointer<FlightRecorder> r = recorder_;
        actions.onAdjust = [r, id](FlightEvent e, int minutes) {
            if (r) r->adjust(e, minutes, id);
        };
        actions.onClear = [r, id](FlightEvent e) {
            if (r) r->clear(e, id);
        };
        actions.onFuelStep = [r, id](FlightEvent e, int step) {
            if (r) r->adjustFuel(e, step, id);
        };
        actions.onFuelSet = [r, id](FlightEvent e, std::optional<double> kg) {
            if (r) r->setFuel(e, kg, id);
        };
    }
    column_->addWidget(new EventGrid(repo_, log, std::nullopt, actions, {}, body_), 1);
}
