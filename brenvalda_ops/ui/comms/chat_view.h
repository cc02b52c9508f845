#pragma once

// One chat: a header that says what the chat is and who is in it, the messages from oldest to
// newest, and a composer for text, photos, positions and voice messages. It marks the chat read
// for the signed-in user while it is shown (after the frame that showed unread messages) and
// may act for an operation centre: then every message sent carries "onBehalfOf".

#include "comms/comms.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class ChatMessageList;
class Person;
class QHBoxLayout;
class QLineEdit;
struct ColorScheme;
class QPlainTextEdit;
class QScrollArea;
class Repo;
class RepoBuilder;

class ChatView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxTextUnits = 4000;

    ChatView(Repo& repo, QString chatId, std::optional<QString> onBehalfOf, std::function<void()> onChatDeleted = {},
             QWidget* parent = nullptr);

    const QString& chatId() const { return chatId_; }
    int lastMarkedCount() const { return lastMarkedCount_; }
    QPlainTextEdit* composer() const { return text_; }
    // Sends the composer's text (trimmed; nothing when empty).
    void send();

    // The text cut to at most 4000 UTF-16 units, never inside a surrogate pair.
    static QString cutText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The first showing puts the keyboard in the message field.
    void showEvent(QShowEvent* event) override;

private:
    struct HeaderFacts;
    QWidget* buildHeader();
    HeaderFacts headerFacts(const Person& me) const;
    std::pair<QString, QString> addHeaderLead(QHBoxLayout* row, QWidget* header, const HeaderFacts& f, const ColorScheme& s);
    void addHeaderActions(QHBoxLayout* row, QWidget* header, const HeaderFacts& f);
    void markRead();
    FieldChanges behalf() const;
    QCoro::Task<> attach();
    QCoro::Task<> chatMenu();

    Repo& repo_;
    QString chatId_;
    std::optional<QString> onBehalfOf_;
    std::function<void()> onChatDeleted_;
    int lastMarkedCount_ = -1;
    RepoBuilder* header_;
    ChatMessageList* messages_ = nullptr;
    QWidget* composerBox_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QWidget* voiceButton_ = nullptr;
    bool focusedOnce_ = false;
};
