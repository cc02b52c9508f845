#pragma once

#include "util/json.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class Session;

// The address of the person's roster feed, from the server.
class CalendarSection : public QWidget {
    Q_OBJECT
public:
    CalendarSection(Session* session, std::function<bool(const QUrl&)> openUrl = {}, QWidget* parent = nullptr);

    // The buttons are there once the server answered.
    bool hasLink() const { return !url_.isNull(); }
    const QString& url() const { return url_; }
    const QString& webcal() const { return webcal_; }

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load(Session* session);
    void showAnswer(const JsonObject& answer);
    void showError();

    std::function<bool(const QUrl&)> openUrl_;
    QVBoxLayout* content_;
    QString url_;
    QString webcal_;
};

// The feed address starts with a private-network or loopback host.
bool isPrivateNetworkUrl(const QString& url);
// The Google Calendar page that adds a calendar by address.
QUrl googleCalendarAddUrl(const QString& webcal);
