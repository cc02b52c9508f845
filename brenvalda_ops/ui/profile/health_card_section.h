#pragma once

#include "util/json.h"

#include <QCoro/QCoroTask>
#include <QByteArray>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;
class Session;

// The signed-in person's health card photo, kept on the company server only; the tax code read
// from it goes to the profile through the function given.
class HealthCardSection : public QWidget {
    Q_OBJECT
public:
    // taxCode gives the profile's tax code at the moment a read code arrives.
    HealthCardSection(Session* session, std::function<QString()> taxCode, std::function<void(const QString&)> onTaxCode,
                      QWidget* parent = nullptr);

    const std::optional<JsonObject>& status() const { return status_; }
    bool busy() const { return busy_; }

Q_SIGNALS:
    void settled();

private:
    QCoro::Task<> load(bool fill);
    QCoro::Task<> addPhoto();
    QCoro::Task<> readTaxCode();
    QCoro::Task<> remove();
    void rebuild();
    void setBusy(bool on);

    Session* session_;
    std::function<QString()> taxCode_;
    std::function<void(const QString&)> onTaxCode_;
    std::optional<JsonObject> status_;
    std::optional<QByteArray> photo_;
    QString error_;
    bool busy_ = false;
    QVBoxLayout* content_;
};
