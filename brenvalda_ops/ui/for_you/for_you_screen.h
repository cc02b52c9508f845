#pragma once

// The shell's "foryou" section: the signed-in person's warnings, to-do items by section, open
// duty tasks, the timeline of dated items, recent notifications and the hidden items. Every
// item leads somewhere: a tap opens the shell section named by its tab or runs its action.

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppNotification;
class CardCache;
class Repo;
class RepoBuilder;
class UiPrefs;
struct ForYouItem;

class ForYouScreen : public QWidget {
    Q_OBJECT
public:
    using Select = std::function<void(const QString& sectionId)>;
    using Clock = std::function<QDateTime()>;
    // Without onSelect a tap selects the section in the shell the screen lives in.
    ForYouScreen(Repo& repo, UiPrefs* prefs = nullptr, Select onSelect = {}, Clock clock = {}, QWidget* parent = nullptr);

    RepoBuilder* builder() const { return builder_; }
    // Marks the unread ones of the notifications read, all at one time.
    static void markRead(Repo& repo, const QList<AppNotification>& notifications, const QDateTime& now);

private:
    // What a row does when tapped: open a section, run its action, hide it.
    struct ForYouCalls {
        std::function<void(const QString&)> open;
        std::function<void(const ForYouItem&)> run;
        std::function<void(const ForYouItem&)> hide;
    };
    QWidget* build();
    ForYouCalls forYouCalls();
    QWidget* forYouWarningsCard(const QList<AppNotification>& warnings, const ForYouCalls& calls);
    QWidget* forYouMissionCard(const QList<ForYouItem>& mission, const ForYouCalls& calls);
    QWidget* forYouNotificationsCard(const QList<AppNotification>& notifications, const QList<AppNotification>& shown, int unread,
                                     const ForYouCalls& calls);
    QWidget* forYouSectionCard(const QString& section, const QString& icon, const QList<ForYouItem>& group, const ForYouCalls& calls);
    void select(const QString& id);
    QDateTime now() const;

    Repo& repo_;
    UiPrefs* prefs_;
    Select onSelect_;
    Clock clock_;
    RepoBuilder* builder_ = nullptr;
    QPointer<CardCache> cards_;
};
