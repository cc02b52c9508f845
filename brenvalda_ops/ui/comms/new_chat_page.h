#pragma once

// Everything the page's person can open a chat with: the other people (by role group, home base
// and user-made group, or found by a search), the operation centres and region chats, the base
// chats the person belongs to, and the base chats the person may join for 24 hours. A choice
// closes the page with its chat id; the only write is the join of a base chat.

#include <QHash>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLineEdit;
class Repo;
class RepoBuilder;
class Person;
class CocRegion;
class PageBody;
class QFrame;

class NewChatPage : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 joinMillis = 24LL * 3600 * 1000;

    NewChatPage(Repo& repo, std::optional<QString> onBehalfOf, QWidget* parent = nullptr);

    // Pushes the page and completes with the chosen chat id, nullopt when it is left.
    static QCoro::Task<std::optional<QString>> choose(QWidget* from, Repo& repo, std::optional<QString> onBehalfOf);

    QLineEdit* search() const { return search_; }

Q_SIGNALS:
    void chosen(const QString& chatId);

private:
    struct ChatFacts;
    QWidget* build();
    ChatFacts chatFacts(const Person& owner) const;
    QFrame* centresCard(const ChatFacts& f);
    QWidget* centreTile(const Person& owner, const Person& c);
    QWidget* regionTile(const CocRegion& r, bool isAlpine);
    void addPeopleGroups(PageBody* body, const ChatFacts& f);
    void addFoundPeople(PageBody* body, const ChatFacts& f);
    void addJoinTiles(PageBody* body, const ChatFacts& f);
    QWidget* personTile(const Person& owner, const Person& person);
    QWidget* group(const QString& title, const QString& icon, const QList<QWidget*>& tiles);
    void open(const QString& chatId);

    Repo& repo_;
    std::optional<QString> onBehalfOf_;
    QString query_;
    QHash<QString, bool> openGroups_;
    QLineEdit* search_;
    RepoBuilder* body_;
};
