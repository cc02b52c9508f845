#pragma once

#include "ui/widgets/dialogs.h"

#include <QString>

#include <cstdint>
#include <memory>

class QLabel;
class ServiceTimer;

// Shows the time since the start; after five minutes it sends by itself.
class RecordingDialog : public AskDialog {
    Q_OBJECT
public:
    static constexpr qint64 limitMillis = 300'000;
    static constexpr qint64 tickMillis = 250;

    RecordingDialog(QWidget* context, std::int64_t startedAtMillis);
    ~RecordingDialog() override;
    QString shownTime() const;

private:
    void tick();

    std::int64_t startedAt_;
    QLabel* time_;
    std::unique_ptr<ServiceTimer> timer_;
};
