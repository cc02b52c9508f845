#pragma once

// The phone fallback: whom to call at a base with their numbers, the open mission of that base
// as a text to read aloud or to send by text message, the company's steps ticked one by one
// into a run record, and the outcome. A run belongs to one opening of the page.

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class QComboBox;
class QPlainTextEdit;
class Repo;
class RepoBuilder;
class ChatMessage;
class Base;
class FallbackChecklist;
class FallbackRun;
class QDateTime;
class QFrame;
class SectionCard;

namespace FallbackLinks {
QUrl telLink(const QString& number);
QUrl smsLink(const QString& number, const QString& text);
} // namespace FallbackLinks

// The mission to read aloud: type, base, place, position (degrees and decimal minutes, and
// MGRS) and notes; no patient details.
QString missionText(const Repo& repo, const ChatMessage& message);

class FallbackPage : public QWidget {
    Q_OBJECT
public:
    FallbackPage(Repo& repo, std::optional<QString> baseId, std::optional<QString> reason, QWidget* parent = nullptr);
    // The page with its title bar "Fallback checklist" (and "Edit the steps" for those who may).
    static QWidget* scaffold(Repo& repo, std::optional<QString> baseId, std::optional<QString> reason);

    const std::optional<QString>& runId() const { return runId_; }
    const std::optional<QString>& chosenBase() const { return baseId_; }

private:
    QWidget* build();
    std::optional<ChatMessage> openMissionOfBase(const QDateTime& now) const;
    QFrame* reasonCard();
    QWidget* baseRow(const QList<Base>& bases, bool running);
    SectionCard* contactsCard(const QDateTime& now, const std::optional<QString>& text);
    QWidget* crewLine(const QString& id, const QDateTime& now, const std::optional<QString>& text);
    SectionCard* aloudCard(const QString& text);
    SectionCard* stepsCard(const FallbackChecklist& checklist, const std::optional<FallbackRun>& run);
    QString ensureRun();
    void tick(const QString& stepId, bool on);
    void finish();

    Repo& repo_;
    std::optional<QString> baseId_;
    std::optional<QString> reason_;
    std::optional<QString> runId_;
    std::optional<QString> missionId_;
    QPlainTextEdit* outcome_;
    class QPushButton* finishButton_;
    class QLabel* finishedLabel_;
    RepoBuilder* builder_ = nullptr;
};
