#pragma once

// A hotel's booking list: who stays which nights, with the e-mail that books them.

#include "travel/stay.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;
class RepoBuilder;

// "mailto:" with the address, subject and body each encoded as one URI component.
QUrl stayMailto(const QString& to, const QString& subject, const QString& body);

class StayBookingListPage : public QWidget {
    Q_OBJECT
public:
    StayBookingListPage(Repo& repo, QString placeId, QWidget* parent = nullptr);
    QString first() const { return from_; }
    QString last() const { return to_; }
    void setRange(const QString& first, const QString& last);
    std::optional<bool> serverSends() const { return serverSends_; }
    QCoro::Task<> send();

private:
    QWidget* build();
    QWidget* rangeTile(int stayCount);
    QWidget* guestRow(const StayNights& s);
    QWidget* mailButtons(const StayMail& mail, bool canMail);
    QCoro::Task<> askServer();
    void pick();

    Repo& repo_;
    QString placeId_;
    QString from_, to_;
    std::optional<bool> serverSends_;
    bool sending_ = false;
    RepoBuilder* builder_;
};
