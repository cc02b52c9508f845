#include "ui/shell/root_app.h"

#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "services/ui_prefs.h"
#include "ui/mission/patient_purge.h"
#include "ui/shell/reconnect_banner.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/hud.h"
#include "ui/theme/nvis_filter.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/keyboard_use.h"
#include "ui/widgets/sync_badge.h"

#include <QTimer>
#include <QVBoxLayout>

RootApp::RootApp(Session& session, SyncService& sync, UiPrefs& prefs, Repo& repo, RootOptions options,
                 QWidget* parent)
    : QWidget(parent), session_(session), sync_(sync), prefs_(prefs), repo_(repo), options_(std::move(options))
{
    // Before the first widget: registering the icon font drops every font loaded before it.
    AppFonts::ready();
    installKeyboardUse();
    installAccessibility();
    if (!options_.shell.syncBadge) options_.shell.syncBadge = [this] { return new SyncBadge(sync_); };
    setObjectName(QStringLiteral("root-app"));

    DisplayScope::Sources sources;
    sources.mode = [this] { return prefs_.displayMode(); };
    sources.place = [this] {
        const QDateTime now = sourcesNow();
        return displayPlace(options_.placeInputs ? options_.placeInputs() : DisplayPlaceInputs{}, now);
    };
    sources.now = [this] { return sourcesNow(); };
    sources.interval = options_.displayInterval;
    display_ = std::make_unique<DisplayScope>(std::move(sources));
    DisplayScope::install(this, display_.get());
    connect(display_.get(), &DisplayScope::resolvedChanged, this, &RootApp::applyLook);
    connect(&prefs_, &UiPrefs::changed, display_.get(), &DisplayScope::refresh);
    // The look before the first widget: a widget with a style sheet of its own (the banner's
    // failure line) keeps the font it was made with.
    applyLook(display_->resolved());

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    banner_ = new ReconnectBanner(session_, sync_, repo_, this);
    layout_->addWidget(banner_);
    // Pages opened "as a new page" cover the whole page below the banner.
    stack_ = new PageStack(this);
    layout_->addWidget(stack_, 1);
    // The minute tick also tells the banner that time has passed.
    connect(&display_->timer(), &QTimer::timeout, banner_, &ReconnectBanner::refresh);
    connect(&session_, &Session::changed, this, &RootApp::sessionChanged);
    // Archived patient data leave the devices of those who may no longer open them.
    PatientPurge::startPurging(repo_, this);
    rebuild();
}

void RootApp::applyLook(ResolvedDisplay look)
{
    // Head-up views paint from Hud, so it must hold the new look before the style change
    // reaches them.
    Hud::use(buildDisplayTheme(look));
    applyDisplayTheme(look);
    withNvisFilter(look, this);
}

RootApp::~RootApp() = default;

QDateTime RootApp::sourcesNow() const
{
    return options_.now ? options_.now() : pollNow(repo_);
}

bool RootApp::waitsForRestore() const
{
    return session_.restorePending() && !restoreWaitOver_;
}

void RootApp::sessionChanged()
{
    // The session notifies for every server list or token change; the page changes only when
    // someone signs in or out, or another user signs in.
    if (built_ && session_.isSignedIn() == signedIn_ && session_.userId() == user_ && waitsForRestore() == restoreWait_)
        return;
    rebuild();
}

void RootApp::showSignInProblem(const QString& text, const QString& server)
{
    if (session_.isSignedIn()) return;
    options_.login.problem = text;
    if (options_.login.initialServer.isEmpty()) options_.login.initialServer = server;
    if (login_) login_->showProblem(text, server);
}

void RootApp::rebuild()
{
    built_ = true;
    signedIn_ = session_.isSignedIn();
    user_ = session_.userId();
    login_ = nullptr;
    shell_ = nullptr;
    Hud::use(displayThemeOf(this));
    const auto show = [this](QWidget* page) {
        page_ = page;
        // The old pages go later: the sign-in page may still be in the middle of its own call.
        stack_->setRoot(page);
        page->show();
    };
    restoreWait_ = waitsForRestore();
    if (restoreWait_) {
        auto* waiting = new QWidget;
        waiting->setObjectName(QStringLiteral("session-restoring"));
        show(waiting);
        QTimer::singleShot(options_.restoreWait, this, [this] {
            restoreWaitOver_ = true;
            if (restoreWait_) rebuild();
        });
    } else if (!signedIn_) {
        LoginOptions login = options_.login;
        if (login.initialServer.isEmpty() && session_.serverAddress()) login.initialServer = *session_.serverAddress();
        login_ = new LoginScreen(session_, std::move(login));
        show(login_);
    } else {
        options_.login.problem.clear();
        // Built from the outside in: under the application's style sheet, a widget given a new
        // parent restyles its whole tree, so the shell is made in its place, not moved there.
        // Pages opened "as a new page" (the sign-in again, details) cover the shell.
        auto* stack = new PageStack;
        shellPages_ = stack;
        QWidget* page = stack;
        if (options_.alarmOverlay) page = options_.alarmOverlay(stack, QStringLiteral("alarms-") + user_.value_or(QString()));
        show(page);
        shell_ = new Shell::ShellView(repo_, options_.shell, stack);
        if (options_.shellServices) options_.shellServices(shell_);
        stack->setRoot(shell_);
        // Heard from here on: the title is set once, below, for the page just built.
        connect(shell_, &Shell::ShellView::sectionChanged, this, &RootApp::updateWindowTitle);
        connect(stack, &PageStack::pagesChanged, this, &RootApp::updateWindowTitle);
    }
    banner_->refresh();
    updateWindowTitle();
}

namespace {

// What names a page pushed over the shell: the page itself, or the title bar it is built on.
QWidget* titledPage(QWidget* page)
{
    if (!page || !page->windowTitle().isEmpty()) return page;
    if (auto* scaffold = page->findChild<PageScaffold*>()) return scaffold;
    return page;
}

} // namespace

QString RootApp::pageTitle() const
{
    if (!shell_) return {};
    if (shellPages_ && shellPages_->canPop())
        if (QWidget* page = titledPage(shellPages_->top()); page && !page->windowTitle().isEmpty()) return page->windowTitle();
    const int index = shell_->currentIndex();
    if (index < 0) return QStringLiteral("Home");
    return shell_->sections().value(index).label;
}

void RootApp::updateWindowTitle()
{
    // A page's title may change while it is in front (a record's name typed or arriving).
    disconnect(topTitle_);
    if (shellPages_ && shellPages_->canPop())
        if (QWidget* page = titledPage(shellPages_->top()))
            topTitle_ = connect(page, &QWidget::windowTitleChanged, this, &RootApp::updateWindowTitle);
    const QString page = pageTitle();
    window()->setWindowTitle(page.isEmpty() ? QStringLiteral("Brenvalda Ops") : page + QStringLiteral(" - Brenvalda Ops"));
}
