#pragma once

// The places where crews stay overnight (bases, hotels, private accommodation with its rooms),
// the place and room dialogs, and a hotel's booking list with its e-mail.

#include "travel/stay.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;
class RepoBuilder;
class QPushButton;

class StayScreen : public QWidget {
    Q_OBJECT
public:
    explicit StayScreen(Repo& repo, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* build();
    QWidget* placeTile(const StayPlace& place, bool editor);

    Repo& repo_;
    RepoBuilder* builder_;
    bool wide_ = false;
};

// Adds a place of the kind (no hotel given) or edits or removes the one given.
QCoro::Task<> editStayPlace(QWidget* context, Repo& repo, std::optional<QString> hotelId, StayKind kind = StayKind::hotel);
// Adds a room to the place (no room given), or changes or removes the room.
QCoro::Task<> editStayRoom(QWidget* context, Repo& repo, QString hotelId, std::optional<StayRoom> room = std::nullopt);

// "mailto:" with the address, subject and body each encoded as one URI component.
QUrl stayMailto(const QString& to, const QString& subject, const QString& body);

namespace StayMailLink {
// Hands a link to the desktop; tests replace it.
extern std::function<bool(const QUrl&)> openUrl;
} // namespace StayMailLink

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
