#pragma once

// The page of the chats: two tabs, "Chats" (every chat of the person in three groups, the
// chat shown beside the list on windows at least 900 wide, on a page of its own otherwise) and
// "Frequencies". While a people manager has taken an operation centre's view, the list is that
// centre's and every chat opened acts for it; read and hidden marks stay the manager's own.

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QStackedWidget;
class QTabBar;
class Repo;
class RepoBuilder;
struct ChatInfo;

class CommsScreen : public QWidget {
    Q_OBJECT
    // The chat shown beside the list: a new build of the page opens it again (LiveSwap).
    Q_PROPERTY(QString viewState READ viewState WRITE setViewState)
public:
    static constexpr int wideFrom = 900;

    explicit CommsScreen(Repo& repo, QWidget* parent = nullptr);

    const std::optional<QString>& selectedChatId() const { return selectedChatId_; }
    bool isWide() const { return width() >= wideFrom; }
    void openChat(const QString& chatId);
    QString viewState() const { return isWide() ? selectedChatId_.value_or(QString()) : QString(); }
    void setViewState(const QString& chatId)
    {
        if (!chatId.isEmpty() && isWide()) openChat(chatId);
    }
    QCoro::Task<> newChat();
    QTabBar* tabs() const { return tabs_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildList();
    QWidget* buildSide();
    QWidget* chatRow(const ChatInfo& info);
    // The fill of the chosen chat's row, set on the rows shown.
    void showSelected(QWidget* row, bool selected);
    void showSelection();
    QCoro::Task<> chatOptions(QString chatId);
    void viewChanged();
    void refreshTitle();

    Repo& repo_;
    std::optional<QString> selectedChatId_;
    bool wasWide_ = false;
    class QLabel* title_;
    QTabBar* tabs_;
    QStackedWidget* pages_;
    RepoBuilder* list_;
    QWidget* divider_;
    QWidget* sideBox_;
    QWidget* side_ = nullptr;
};

// A chat on a page of its own ("Comms"); it closes itself when the chat is deleted.
QWidget* chatPage(Repo& repo, const QString& chatId, const std::optional<QString>& onBehalfOf);
