#pragma once

// The card of an operation-centre mission message (in chats, on the mission alert, on the map
// and the mission screen) and the five actions that change a mission's state: take, decline,
// close, reopen and archive. Each action writes the message record with one patch.

#include "comms/comms.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class Duty;
class QPushButton;
class Repo;
class QVBoxLayout;
struct CocMission;
struct ColorScheme;

// "Change mission" for a person allowed to change the message; nullptr otherwise.
QWidget* editMissionButton(Repo& repo, const ChatMessage& message, QWidget* parent = nullptr);

struct MissionCardOptions {
    // The card may show its row of action buttons.
    bool actions = false;
    // The large form of the mission alert; it never shows the action row.
    bool large = false;
};

class MissionCard : public QFrame {
    Q_OBJECT
public:
    MissionCard(Repo& repo, const ChatMessage& message, MissionCardOptions options = {}, QWidget* parent = nullptr);

    // The texts of the card, top to bottom (title, then the lines).
    const QStringList& texts() const { return texts_; }
    // The action buttons shown, in order.
    QStringList actionLabels() const;

private:
    void addHeader(QVBoxLayout* layout, const ChatMessage& message, const CocMission& mission, const ColorScheme& s, bool open);
    void addPlaceLines(QVBoxLayout* layout, const CocMission& mission);
    void addRecordLines(QVBoxLayout* layout, const ChatMessage& message, const CocMission& mission);
    void addCrewLines(QVBoxLayout* layout, const ChatMessage& message);
    void addReadBy(QVBoxLayout* layout, const ChatMessage& message);
    void addEndLines(QVBoxLayout* layout, const ChatMessage& message, bool open);
    QWidget* line(const QString& icon, const QString& text, const QString& name = {});
    void addActions(const ChatMessage& message);

    Repo& repo_;
    QString messageId_;
    MissionCardOptions options_;
    QStringList texts_;
    QList<QPushButton*> actions_;
};

namespace MissionActions {

struct TakeOptions {
    bool ask = true;
    std::optional<QString> dutyId{};
};

// The signed-in user takes the mission (for the duty when given); answers every ringing alarm.
QCoro::Task<> takeMission(QWidget* context, Repo& repo, QString messageId, TakeOptions options = {});
// The duty declines (on) or withdraws its decline; a decline answers every ringing alarm.
void declineMission(Repo& repo, const ChatMessage& message, const Duty& duty, bool on = true);
QCoro::Task<> closeMission(QWidget* context, Repo& repo, QString messageId);
QCoro::Task<> reopenMission(QWidget* context, Repo& repo, QString messageId);
void archiveMission(Repo& repo, const ChatMessage& message, bool archive);

} // namespace MissionActions
