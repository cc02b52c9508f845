#pragma once

// The shell: one section of the application at a time, chosen through the bottom bar on
// windows narrower than 760 logical pixels and through the side bar on wider ones. It builds
// its sections from the navigation table for the signed-in person, rebuilds its frame whenever
// the store changes, keeps each user's preferred section per group and picks the start section
// the first time the person is known.

#include "ui/shell/home_grid.h"
#include "ui/shell/nav_table.h"
#include "ui/shell/triple_tap_logo.h"
#include "ui/widgets/live_swap.h"
#include "model/record_changes.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QWindow;

class QBoxLayout;
class QVBoxLayout;
class QStackedWidget;
class CardCache;
class MapPick;
class MissionEdit;
class Repo;

namespace Shell {

struct ShellOptions {
    std::vector<SectionSpec> table = navigationTable();
    // The home grid; without one, home shows the first section.
    std::function<QWidget*(const QList<Section>& sections, std::function<void(int)> open)> home = homePage;
    // The notices above every page (update, password, sign-in, server version).
    std::function<QWidget*()> banners = {};
    std::function<bool()> creatorAllRoles = {};
    // The synchronisation state button: at the foot of the side bar on wide windows, in the
    // title bar of the page (or the home page's head) on narrow ones. None without one.
    std::function<QWidget*()> syncBadge = {};
    // The first frame comes before the sections' badges and dots, which may read every record
    // they count: they follow once the window has been drawn.
    bool marksAfterFirstFrame = false;
};

class ShellView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 760;

    ShellView(Repo& repo, ShellOptions options = {}, QWidget* parent = nullptr);
    ~ShellView() override;

    // Shows a section ("home" for the home grid); an unknown id shows the first section.
    void select(const QString& id);
    void selectIndex(int index);
    void showHome();
    void setPreferred(Group group, int sectionIndex);

    QString currentId() const { return currentId_; }
    // The index of the section shown, -1 for home.
    int currentIndex() const;
    const QList<Section>& sections() const { return sections_; }
    // How often the sections were made again.
    int builds() const { return builds_; }
    const NavPrefs& prefs() const { return prefs_; }
    bool isWide() const { return wide_; }
    QWidget* page() const { return page_; }
    QWidget* frameBar() const { return bar_; }
    // The synchronisation state button on screen now, if any.
    QWidget* syncBadge() const;

Q_SIGNALS:
    void sectionChanged(const QString& id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void watchCards(CardCache* cards);
    // The marks left out of the first build, once the window has been drawn.
    void watchFirstFrame();
    void stopWatchingFirstFrame();
    void readMarksLater();
    void rebuildBar();
    // The bar is built again only when its entries changed: a new bar loses the pointer's
    // hover, a tooltip on its way, an open panel and the keyboard focus. Marks change in place.
    void refreshBar();
    // The bar's entries, marks aside.
    QString barState() const;
    void placeSyncBadge();
    // The home grid is built again on every call: its tiles show the sections' marks.
    void showPage(bool rebuildHome = false);
    QString shownId() const;
    void noticed();
    ShellContext context() const;
    // A question or a mission edit for the map (ui/shell/shell_map_pick): the Map section comes
    // forward, or the map over everything while a page is pushed above the shell; once neither
    // is pending, back to where the user was.
    void pickChanged();

    Repo& repo_;
    ShellOptions options_;
    QList<Section> sections_;
    NavPrefs prefs_;
    std::optional<QString> prefsUser_;
    QString currentId_ = QStringLiteral("today");
    QString lastAdminPage_ = QStringLiteral("helicopters");
    QString pageId_;
    bool startChosen_ = false;
    bool wide_ = true;
    bool pending_ = false;
    // What the sections' rights, badges and labels read: only notices of those rebuild.
    RecordInterest reads_;
    int builds_ = 0;
    bool marksWaiting_ = false;
    QPointer<QWindow> watchedWindow_;
    QPointer<QWidget> watchedTop_;
    bool firstFrameIsRepaint_ = false;

    QBoxLayout* layout_;
    QWidget* content_;
    QVBoxLayout* contentLayout_;
    QPointer<QWidget> banners_;
    QPointer<QWidget> page_;
    QPointer<QWidget> bar_;
    QString barState_;
    QPointer<QWidget> pageBadge_;
    bool badgeRetry_ = false;
    std::shared_ptr<LogoTaps> logoTaps_ = std::make_shared<LogoTaps>();
    QPointer<QWidget> pickOverlay_;
    // The store's map questions; gone with the store, which may go before the window.
    QPointer<MapPick> mapPick_;
    QPointer<MissionEdit> missionEdit_;
    // The window's cards: what it learns changes the To-do count without any record changing.
    QPointer<CardCache> cards_;
    std::optional<QString> pickReturn_;
    // The pages of sections left lately, hidden as they were (an open chat, a typed draft, the
    // scroll): back to its section, its page shows again instead of a new one. A few at most,
    // the oldest go first; the page that asked the map stays while the map answers. When the
    // person's roles or rights change, a kept page goes and what the person left in it is kept
    // instead, for the page built anew on the way back.
    struct Carried {
        LiveSwap::ViewState view;
        QList<LiveSwap::Typed> typed;
    };
    struct KeptPage {
        QString id;
        QPointer<QWidget> page;
        QPointer<QWidget> focus; // what had the focus in it when it was left
        QString viewer;          // whom it was built for (see viewerOf)
        std::optional<Carried> carried; // in place of a page built for other rights
    };
    static constexpr int kKeptPages = 4;
    void keepPage(QWidget* page, const QString& id);
    // The entry of a kept page for the section, taken out of the list.
    std::optional<KeptPage> takeKept(const QString& id);
    // Drops the kept pages that no longer fit what the shell shows: their section went or
    // another person signed in; a page built for the person's roles or rights before leaves
    // what they left in it.
    void pruneKept();
    // What had the focus in the page shown, read before the bars change (a bar hidden passes
    // the focus of its tapped button on into the page).
    QWidget* pageFocus() const;
    std::vector<KeptPage> kept_;
    QPointer<QWidget> leavingFocus_;
    QString pageViewer_; // whom the page shown was built for
    QString pinnedId_;
};

} // namespace Shell
