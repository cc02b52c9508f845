#pragma once

#include "ui/widgets/dialogs.h"

#include <QString>

#include <cstdint>
#include <memory>

class QLabel;
class ServiceClock;
class ServiceTimer;

// Shows the time since the start on the recording's clock; after five minutes it sends by itself.
class RecordingDialog : public AskDialog {
    Q_OBJECT
public:
    static constexpr qint64 limitMillis = 300'000;
    static constexpr qint64 tickMillis = 250;

    RecordingDialog(QWidget* context, const ServiceClock& clock, std::int64_t startedAtMillis);
    ~RecordingDialog() override;
    QString shownTime() const;

private:
    void tick();

    const ServiceClock& clock_;
    std::int64_t startedAt_;
    QLabel* time_;
    std::unique_ptr<ServiceTimer> timer_;
};
