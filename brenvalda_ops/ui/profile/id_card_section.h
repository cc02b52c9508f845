#pragma once

// The signed-in person's identity card (front, rear, number), kept on the company server only
// (what the section learns of it goes to the window's CardCache, for the to-do list); and the
// dialog that shows another person's stored identity card.

#include "util/json.h"

#include <QCoro/QCoroTask>
#include <QByteArray>
#include <QMap>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class Session;

class IdCardSection : public QWidget {
    Q_OBJECT
public:
    explicit IdCardSection(Session* session, QWidget* parent = nullptr);

    const std::optional<JsonObject>& status() const { return status_; }
    bool busy() const { return busy_; }

Q_SIGNALS:
    // After every load, change and failure.
    void settled();

private:
    QCoro::Task<> load();
    QCoro::Task<> addPhoto(QString side);
    QCoro::Task<> sendNumber(QString number);
    QCoro::Task<> readNumber();
    QCoro::Task<> remove();
    void rebuild();
    void setBusy(bool on);

    Session* session_;
    std::optional<JsonObject> status_;
    QString error_;
    QMap<QString, QByteArray> photos_;
    bool busy_ = false;
    QVBoxLayout* content_;
};

// "ID card of <name>": number and both photos of another person's stored card.
QCoro::Task<> showIdCardDialog(QWidget* context, Session* session, QString name, QString userId);
