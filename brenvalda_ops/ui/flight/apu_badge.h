#pragma once

#include <QDateTime>
#include <QFrame>

#include <optional>

// The pill of a running APU mode, with the time it started when known.
class ApuBadge : public QFrame {
    Q_OBJECT
public:
    explicit ApuBadge(const std::optional<QDateTime>& since, QWidget* parent = nullptr);
};
