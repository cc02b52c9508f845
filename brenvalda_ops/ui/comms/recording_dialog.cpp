/*
 * Counts the elapsed recording time and asks whether to send. The constructor shows the first time
 * and starts the timer; each tick() then either accepts at the limit or updates the label and
 * starts the timer again. The dialog does not touch the recorder, which its caller has to stop.
 */
#include "ui/comms/recording_dialog.h"

#include "comms/comms.h"
#include "services/service_clock.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RecordingDialog::RecordingDialog(QWidget* context, const ServiceClock& clock, std::int64_t startedAtMillis)
    : AskDialog(context, QStringLiteral("Recording"), QStringLiteral("Send")), clock_(clock), startedAt_(startedAtMillis),
      timer_(clock_.makeTimer())
{
    setObjectName(QStringLiteral("voice-recording"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new IconLabel(QStringLiteral("mic"), 32, kAlertRed, body);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    time_ = new QLabel(body);
    time_->setObjectName(QStringLiteral("voice-recording-time"));
    time_->setAlignment(Qt::AlignCenter);
    QFont big = time_->font();
    big.setPixelSize(36);
    time_->setFont(big);
    layout->addWidget(time_);
    setBody(body);
    actionButton()->setIcon(materialIcon(QStringLiteral("send")));
    connect(timer_.get(), &ServiceTimer::timeout, this, &RecordingDialog::tick);
    time_->setText(shownTime());
    timer_->start(tickMillis);
}

// Defined here, where ServiceTimer is a complete type, as the unique_ptr needs for deleting it.
RecordingDialog::~RecordingDialog() = default;

QString RecordingDialog::shownTime() const
{
    return ChatMessage::formatDuration(clock_.nowMillis() - startedAt_);
}

void RecordingDialog::tick()
{
    // With 299,900 ms elapsed the label is updated and the timer restarted; the tick about 250 ms
    // later sees some 300,150 ms and accepts.
    if (clock_.nowMillis() - startedAt_ >= limitMillis) {
        accept();
        return;
    }
    time_->setText(shownTime());
    timer_->start(tickMillis);
}
