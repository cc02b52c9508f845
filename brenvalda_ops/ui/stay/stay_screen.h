#pragma once

// The places where crews stay overnight (bases, hotels, private accommodation with its rooms)
// and the place and room dialogs.

#include "travel/stay.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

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
