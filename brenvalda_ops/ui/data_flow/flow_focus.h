#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The id the map is asked to select; announces every set, a repeated id included.
class FlowFocus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<QString>& value() const { return value_; }
    void set(std::optional<QString> value);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> value_;
};
