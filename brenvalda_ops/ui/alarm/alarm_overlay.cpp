/*
 * Starts the alarm service around the wrapped page and, on each change it reports, creates,
 * refreshes or removes the one alarm screen depending on whether anything rings.
 */
#include "ui/alarm/alarm_overlay.h"

#include "services/repo.h"
#include "services/session.h"

#include <QResizeEvent>
#include <QVBoxLayout>

AlarmOverlay::AlarmOverlay(Session& session, Repo& repo, QWidget* child, AlarmServiceOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), child_(child)
{
    setObjectName(QStringLiteral("alarm-overlay"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    service_ = std::make_unique<AlarmService>(session, repo, std::move(options));
    // Connected before start, so that a change reported while starting is not missed.
    connect(service_.get(), &AlarmService::changed, this, &AlarmOverlay::serviceChanged);
    service_->start();
}

AlarmOverlay::~AlarmOverlay()
{
    // The screen holds a reference to the service, so it has to go first. Left to the QWidget
    // destructor, it would outlive service_.
    delete screen_;
    screen_ = nullptr;
    service_->dispose();
}

void AlarmOverlay::serviceChanged()
{
    if (service_->ringing().isEmpty()) {
        // The mute question of an answered screen is not asked again by the next alarm. The
        // screen may be in the middle of its own click.
        if (screen_) {
            screen_->hide();
            screen_->deleteLater();
        }
        screen_ = nullptr;
        return;
    }
    if (!screen_) {
        screen_ = new AlarmScreen(*service_, repo_, this);
        // The screen is in no layout, so its size is set here and again on each resize.
        screen_->setGeometry(rect());
        screen_->show();
    } else {
        screen_->refresh();
    }
    screen_->raise();
}

void AlarmOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (screen_) screen_->setGeometry(rect());
}
