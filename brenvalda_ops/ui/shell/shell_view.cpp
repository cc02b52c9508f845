#include "ui/shell/shell_view.h"

#include "model/access.h"
#include "model/person.h"
#include "model/roles.h"
#include "services/app_services.h"
#include "services/card_cache.h"
#include "services/repo.h"
#include "services/repo_reads.h"
#include "ui/comms/mission_here.h"
#include "ui/comms/oc_view.h"
#include "ui/mission/new_mission_page.h"
#include "ui/mission/mission_edit.h"
#include "ui/map/pick_on_map.h"
#include "ui/shell/bottom_bar.h"
#include "ui/shell/nav_bars.h"
#include "ui/shell/side_bar.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_scaffold.h"

#include <QApplication>
#include <QBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace Shell {

namespace {

// Whom the pages are built for: the person, their roles and rights and the act-as-all-roles
// preference, which decide what a page offers.
QString viewerOf(const ShellContext& c)
{
    if (!c.person) return {};
    QStringList parts{c.person->id, c.creatorAllRoles ? QStringLiteral("all") : QStringLiteral("own")};
    for (UserRole role : Person(*c.person).roles()) parts << key(role);
    parts << QString();
    for (Access right : AccessRules::effective(*c.person).toList()) parts << key(right);
    return parts.join(u',');
}

QString personOf(const QString& viewer) { return viewer.section(u',', 0, 0); }

} // namespace

ShellView::ShellView(Repo& repo, ShellOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(std::move(options)), layout_(new QBoxLayout(QBoxLayout::LeftToRight, this)),
      content_(new QWidget(this)), contentLayout_(new QVBoxLayout(content_))
{
    setObjectName(QStringLiteral("shell"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->setSpacing(0);
    layout_->addWidget(content_, 1);
    if (options_.banners) {
        banners_ = options_.banners();
        if (banners_) contentLayout_->addWidget(banners_);
    }
    // Not laid out yet, the shell takes its window's width: the bar it builds is then the one
    // the window shows, not one thrown away at the first resize.
    wide_ = window()->width() >= kWideFrom;
    marksWaiting_ = options_.marksAfterFirstFrame;
    connect(&repo_, &Repo::changed, this, &ShellView::noticed);
    rebuild();
    mapPick_ = &MapPick::of(repo_);
    mapPick_->addHost();
    missionEdit_ = &MissionEdit::of(repo_);
    missionEdit_->addHost();
    connect(mapPick_, &MapPick::changed, this, &ShellView::pickChanged);
    connect(missionEdit_, &MissionEdit::changed, this, &ShellView::pickChanged);
    // "Mission here" on the map: a new mission at that point, written for the centre whose view
    // is taken.
    connect(&MissionHere::of(repo_), &MissionHere::opened, this, [this] {
        const std::optional<Person> centre = OcView::centre(repo_, repo_.userId());
        NewMissionPage::open(this, repo_, centre ? std::optional(centre->id()) : std::nullopt);
    });
}

ShellView::~ShellView()
{
    // Both go with the store, which may have gone first.
    if (mapPick_) disconnect(mapPick_, nullptr, this, nullptr);
    if (missionEdit_) disconnect(missionEdit_, nullptr, this, nullptr);
    if (mapPick_) mapPick_->removeHost();
    if (missionEdit_) missionEdit_->removeHost();
    if (mapPick_) mapPick_->finish(std::nullopt);
    if (missionEdit_) missionEdit_->finish(false);
    delete pickOverlay_.data();
}

ShellContext ShellView::context() const
{
    ShellContext c;
    c.repo = &repo_;
    c.person = repo_.me();
    c.wide = wide_;
    c.creatorAllRoles = options_.creatorAllRoles ? options_.creatorAllRoles() : true;
    if (AppServices* app = AppScope::of(this)) c.cards = &app->cardCache();
    c.host = content_;
    return c;
}

void ShellView::noticed()
{
    // Another person signed in along with changes of records: the sections are theirs.
    if (repo_.userId() == prefsUser_ && !repo_.noticeIsLocal() && !reads_.concerns(repo_.changes())) return;
    scheduleRebuild();
}

void ShellView::scheduleRebuild()
{
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        pending_ = false;
        rebuild();
    }, Qt::QueuedConnection);
}

void ShellView::rebuild()
{
    ++builds_;
    RepoReads reads(&repo_);
    const ShellContext c = context();
    // The user's preferred sections, loaded once per user.
    const std::optional<QString> user = repo_.userId();
    if (user != prefsUser_) {
        prefsUser_ = user;
        prefs_ = user ? NavPrefs::fromJson(repo_.metaText(NavPrefs::settingKey(*user)).value_or(QString()))
                               : NavPrefs();
    }
    // The start section, the first time the person is known, unless they went somewhere already.
    if (!startChosen_ && c.person) {
        startChosen_ = true;
        currentId_ = startSection(*c.person, c.creatorAllRoles);
    }
    sections_ = buildSections(options_.table, c, marksWaiting_ ? Marks::later : Marks::read);
    // Once read, a type stays watched: a count kept from an earlier read reads nothing.
    RepoReads::learn(reads_, reads.reads());
    pruneKept();
    refreshBar();
    showPage(true);
}

void ShellView::watchCards(CardCache* cards)
{
    if (cards == cards_) return;
    if (cards_) disconnect(cards_, nullptr, this, nullptr);
    cards_ = cards;
    if (cards) connect(cards, &CardCache::changed, this, &ShellView::scheduleRebuild);
}

void ShellView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window's services are known by the time it shows, and the cards only learn
    // something once a page asks.
    if (AppServices* app = AppScope::of(this)) watchCards(&app->cardCache());
    watchFirstFrame();
}

void ShellView::watchFirstFrame()
{
    if (!marksWaiting_ || watchedWindow_) return;
    QWindow* handle = window()->windowHandle();
    if (!handle) return;
    watchedWindow_ = handle;
    watchedTop_ = window();
    // The first exposure draws the window; in a window drawn already (the sign-in page before
    // the shell) the repaint that draws the shell, which is asked for behind what is posted now.
    // What either posts comes after that frame.
    firstFrameIsRepaint_ = handle->isExposed();
    handle->installEventFilter(this);
    watchedTop_->installEventFilter(this);
}

bool ShellView::eventFilter(QObject* watched, QEvent* event)
{
    const bool frame = firstFrameIsRepaint_ ? event->type() == QEvent::UpdateRequest
                                            : watched == watchedWindow_ && event->type() == QEvent::Expose && watchedWindow_->isExposed();
    if (marksWaiting_ && (watched == watchedWindow_ || watched == watchedTop_) && frame) {
        stopWatchingFirstFrame();
        readMarksLater();
    }
    return QWidget::eventFilter(watched, event);
}

void ShellView::stopWatchingFirstFrame()
{
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    if (watchedTop_) watchedTop_->removeEventFilter(this);
}

void ShellView::readMarksLater()
{
    QMetaObject::invokeMethod(this, [this] {
        if (!marksWaiting_) return;
        marksWaiting_ = false;
        stopWatchingFirstFrame();
        RepoReads reads(&repo_);
        readMarks(options_.table, context(), sections_);
        RepoReads::learn(reads_, reads.reads());
        refreshBar();
        // The home grid's tiles show the marks.
        if (currentIndex() < 0) showPage(true);
    }, Qt::QueuedConnection);
}

QString ShellView::barState() const
{
    QStringList parts{QString::number(currentIndex()), wide_ ? QStringLiteral("wide") : QStringLiteral("narrow"),
                      prefs_.toJson()};
    for (const Section& s : sections_)
        parts << QStringList{s.id, s.label, s.icon, s.selectedIcon, QString::number(s.primary), key(s.group)}.join(QChar(0x1f));
    return parts.join(QChar(0x1e));
}

void ShellView::refreshBar()
{
    if (!bar_ || barState() != barState_) {
        rebuildBar();
        return;
    }
    // The same entries: their marks change in place.
    if (auto* side = qobject_cast<SideBar*>(bar_)) side->showMarks(sections_);
    else if (auto* bottom = qobject_cast<BottomBar*>(bar_)) bottom->showMarks(sections_);
}

QWidget* ShellView::syncBadge() const
{
    // Pages and bars on their way out may still hold one.
    for (QWidget* badge : findChildren<QWidget*>(QStringLiteral("sync-badge")))
        if (badge->isVisibleTo(this)) return badge;
    return nullptr;
}

void ShellView::placeSyncBadge()
{
    if (!options_.syncBadge) return;
    auto* grid = qobject_cast<HomeGrid*>(page_.data());
    if (wide_) {
        // The side bar carries it.
        delete pageBadge_.data();
        if (grid) grid->setHeaderAction({});
        return;
    }
    if (grid) {
        if (!grid->headerAction()) grid->setHeaderAction(options_.syncBadge);
        return;
    }
    if (pageBadge_ || !page_) return;
    // The first title bar of the page: the section's own. A page may build its body when it is
    // first shown, so a page without one yet is looked at again once that has happened.
    if (auto* scaffold = page_->findChild<PageScaffold*>()) {
        if (QWidget* badge = options_.syncBadge()) {
            scaffold->addAction(badge);
            pageBadge_ = badge;
        }
    } else if (!badgeRetry_) {
        badgeRetry_ = true;
        QMetaObject::invokeMethod(this, [this] {
            badgeRetry_ = false;
            if (page_ && !page_->findChild<PageScaffold*>()) return;
            placeSyncBadge();
        }, Qt::QueuedConnection);
    }
}

QString ShellView::shownId() const
{
    if (currentId_ == QLatin1String("home")) return currentId_;
    if (!wide_ && currentId_ == QLatin1String("helicopters")) return QStringLiteral("admin");
    if (wide_ && currentId_ == QLatin1String("admin")) return lastAdminPage_;
    return currentId_;
}

int ShellView::currentIndex() const
{
    const QString id = shownId();
    if (id == QLatin1String("home")) return options_.home ? -1 : (sections_.isEmpty() ? -1 : 0);
    const int index = indexOf(sections_, id);
    return index >= 0 ? index : (sections_.isEmpty() ? -1 : 0);
}

void ShellView::rebuildBar()
{
    NavInputs in;
    in.sections = sections_;
    in.current = currentIndex();
    in.select = [this](int index) { selectIndex(index); };
    in.home = [this] { showHome(); };
    in.prefs = prefs_;
    in.setPreferred = [this](Group group, int index) { setPreferred(group, index); };
    in.logoTaps = logoTaps_;
    if (wide_) in.syncBadge = options_.syncBadge;
    barState_ = barState();
    if (bar_) {
        layout_->removeWidget(bar_);
        bar_->hide();
        bar_->deleteLater();
    }
    if (wide_) {
        layout_->setDirection(QBoxLayout::LeftToRight);
        bar_ = new SideBar(in, this);
        layout_->insertWidget(0, bar_);
    } else {
        layout_->setDirection(QBoxLayout::TopToBottom);
        bar_ = new BottomBar(in, this);
        layout_->addWidget(bar_);
    }
    bar_->show();
    placeSyncBadge();
}

void ShellView::showPage(bool rebuildHome)
{
    const int index = currentIndex();
    const QString id = index >= 0 ? sections_[index].id : QStringLiteral("home");
    if (page_ && id == pageId_ && !(rebuildHome && index < 0)) return;
    if (page_) {
        contentLayout_->removeWidget(page_);
        // The sync badge is the shell's: it goes, and comes again when the page is shown.
        if (pageBadge_) {
            pageBadge_->hide();
            pageBadge_->deleteLater();
        }
        pageBadge_ = nullptr;
        keepPage(page_, pageId_);
    }
    const bool moved = id != pageId_;
    pageId_ = id;
    std::optional<KeptPage> kept;
    if (index >= 0) kept = takeKept(id);
    QWidget* next = kept ? kept->page.data() : nullptr;
    if (next) {
        pageViewer_ = kept->viewer;
    } else {
        pageViewer_ = viewerOf(context());
        // What the page reads is its own: it follows the store by itself.
        RepoReads pageReads(&repo_);
        if (index >= 0) next = sections_[index].page();
        else if (options_.home) next = options_.home(sections_, [this](int i) { selectIndex(i); });
    }
    page_ = next;
    if (next) {
        contentLayout_->addWidget(next, 1);
        next->show();
        if (kept && kept->carried) {
            // Made anew for other rights: what the person left goes into it, laid out first so
            // that it opens as wide as it is shown.
            contentLayout_->activate();
            LiveSwap::restore(next, kept->carried->view);
            LiveSwap::putTyped(next, kept->carried->typed);
        } else if (QWidget* focus = kept ? kept->focus.data() : nullptr;
                   focus && next->isAncestorOf(focus) && focus->isVisible() && focus->isEnabled()) {
            // Back in a page left while typing, the typing goes on where it was.
            focus->setFocus(Qt::OtherFocusReason);
        }
    }
    placeSyncBadge();
    if (moved) Q_EMIT sectionChanged(id);
}

QWidget* ShellView::pageFocus() const
{
    if (!page_) return nullptr;
    // Once the focus went to the bar, the page still knows its focus child.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !page_->isAncestorOf(focus)) focus = page_->focusWidget();
    return focus && page_->isAncestorOf(focus) ? focus : nullptr;
}

void ShellView::keepPage(QWidget* page, const QString& id)
{
    QWidget* focus = std::exchange(leavingFocus_, nullptr).data();
    if (!focus || !page->isAncestorOf(focus)) focus = pageFocus();
    page->hide();
    // The home grid is made anew each time: its tiles show the sections' marks.
    if (id == QLatin1String("home") || indexOf(sections_, id) < 0) {
        page->deleteLater();
        return;
    }
    std::erase_if(kept_, [&](const KeptPage& k) { return k.id == id; });
    kept_.push_back({id, page, focus, pageViewer_, std::nullopt});
    pruneKept();
    while (std::ssize(kept_) > kKeptPages) {
        auto oldest = std::find_if(kept_.begin(), kept_.end(), [this](const KeptPage& k) { return k.id != pinnedId_; });
        if (oldest == kept_.end()) break;
        if (oldest->page) oldest->page->deleteLater();
        kept_.erase(oldest);
    }
}

std::optional<ShellView::KeptPage> ShellView::takeKept(const QString& id)
{
    const auto it = std::find_if(kept_.begin(), kept_.end(), [&](const KeptPage& k) { return k.id == id; });
    if (it == kept_.end()) return std::nullopt;
    KeptPage kept = std::move(*it);
    kept_.erase(it);
    return kept;
}

void ShellView::pruneKept()
{
    const QString viewer = viewerOf(context());
    std::erase_if(kept_, [&](KeptPage& k) {
        const bool stays = indexOf(sections_, k.id) >= 0 && !viewer.isEmpty() && personOf(k.viewer) == personOf(viewer);
        if (stays && k.page && k.viewer != viewer) {
            // Built for other rights: it goes, and what the person left in it waits for the new one.
            Carried carried{LiveSwap::capture(k.page), LiveSwap::typedIn(k.page)};
            if (k.focus && k.page->isAncestorOf(k.focus)) carried.view.focusPath = LiveSwap::pathOf(k.page, k.focus);
            k.carried = std::move(carried);
            k.page->deleteLater();
            k.page = nullptr;
        }
        if (stays && (k.page || k.carried)) return false;
        if (k.page) k.page->deleteLater();
        return true;
    });
}

void ShellView::select(const QString& id)
{
    leavingFocus_ = pageFocus();
    currentId_ = id;
    // A section the person went to before their record arrived stays: the first
    // synchronisation does not take them to the start section.
    startChosen_ = true;
    if (wide_ && (id == QLatin1String("helicopters") || id == QLatin1String("server"))) lastAdminPage_ = id;
    refreshBar();
    showPage();
    leavingFocus_ = nullptr;
}

void ShellView::selectIndex(int index)
{
    if (index < 0 || index >= sections_.size()) return;
    select(sections_[index].id);
}

void ShellView::showHome() { select(QStringLiteral("home")); }

void ShellView::setPreferred(Group group, int index)
{
    if (index < 0 || index >= sections_.size()) return;
    prefs_.set(group, sections_[index].id);
    if (prefsUser_) repo_.setMeta(NavPrefs::settingKey(*prefsUser_), prefs_.toJson());
    // The bars read the preferences (the Map tab and the groups open the preferred page).
    rebuildBar();
    showMessage(this, label(group) + QStringLiteral(" opens ") + sections_[index].label);
}

void ShellView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= kWideFrom;
    if (wide == wide_) return;
    wide_ = wide;
    // The frame and the sections that depend on it ("helicopters" and "admin") change.
    sections_ = buildSections(options_.table, context(), marksWaiting_ ? Marks::later : Marks::read);
    pruneKept();
    rebuildBar();
    showPage(true);
}

} // namespace Shell
