#pragma once

#include <QObject>
#include <QString>

#include <optional>

class Repo;

// The helicopter chosen on the Flight tab or in the flight list, carried from one to the other.
class FlightHelicopterSelection : public QObject {
    Q_OBJECT
public:
    // The program's, kept with its store.
    static FlightHelicopterSelection& of(const Repo& repo);
    const std::optional<QString>& value() const { return value_; }
    void set(const std::optional<QString>& id);
    void reset() { value_.reset(); }

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> value_;
};
