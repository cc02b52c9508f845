#pragma once

// The root of the window: the sign-in page while no token or no user is known, the shell
// otherwise; while the sign-in the store names is still being read from protected storage, an
// empty page (for a moment at most), so that a signed-in start does not build the sign-in page
// only to throw it away. It swaps the page when the session changes, stacks the reconnect banner above it,
// keeps a page stack over the shell and wraps that in the alarm overlay while someone is signed
// in, and keeps the display look in force (resolved again every minute and on every preference
// change).

#include "ui/display_mode/display_scope.h"
#include "ui/shell/login_screen.h"
#include "ui/shell/shell_view.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;
class PageStack;
class ReconnectBanner;
class Repo;
class Session;
class SyncService;
class UiPrefs;

struct RootOptions {
    Shell::ShellOptions shell{};
    // Wraps the signed-in page; the key is "alarms-" and the user id, so that another user gets
    // a fresh overlay. Without one the page is shown as it is.
    std::function<QWidget*(QWidget* page, const QString& key)> alarmOverlay{};
    // Where automatic mode looks at the sun; the fallback place when empty.
    std::function<DisplayPlaceInputs()> placeInputs{};
    // The clock of the display look; the store's clock when empty.
    std::function<QDateTime()> now{};
    std::chrono::milliseconds displayInterval{60000};
    // How long a start waits for the sign-in kept in protected storage before it offers the
    // sign-in page (a keychain that asks the person to unlock it may take a while).
    std::chrono::milliseconds restoreWait{2000};
    LoginOptions login{};
    // The services the shell owns while it lives (chat watch, chat sound), made for each new
    // shell; none without it.
    std::function<void(QWidget* shell)> shellServices{};
};

class RootApp : public QWidget {
    Q_OBJECT
public:
    RootApp(Session& session, SyncService& sync, UiPrefs& prefs, Repo& repo, RootOptions options = {},
            QWidget* parent = nullptr);
    ~RootApp() override;

    bool showsLogin() const { return login_ != nullptr; }
    LoginScreen* login() const { return login_; }
    // Why the sign-in the program was started with failed: said on the sign-in page until
    // someone signs in.
    void showSignInProblem(const QString& text, const QString& server);
    Shell::ShellView* shell() const { return shell_; }
    QWidget* page() const { return page_; }
    ReconnectBanner* reconnectBanner() const { return banner_; }
    PageStack* pages() const { return stack_; }
    DisplayScope& display() { return *display_; }
    ResolvedDisplay look() const { return display_->resolved(); }
    // What the window's title names: the page in front (its title), else the section shown;
    // empty on the sign-in page.
    QString pageTitle() const;

private:
    void sessionChanged();
    bool waitsForRestore() const;
    void rebuild();
    void updateWindowTitle();
    void applyLook(ResolvedDisplay look);
    QDateTime sourcesNow() const;

    Session& session_;
    SyncService& sync_;
    UiPrefs& prefs_;
    Repo& repo_;
    RootOptions options_;
    std::unique_ptr<DisplayScope> display_;
    QVBoxLayout* layout_;
    ReconnectBanner* banner_;
    PageStack* stack_;
    QPointer<QWidget> page_;
    QPointer<LoginScreen> login_;
    QPointer<Shell::ShellView> shell_;
    QPointer<PageStack> shellPages_;
    QMetaObject::Connection topTitle_;
    bool built_ = false;
    bool signedIn_ = false;
    // The page shown waits for the session's restore; the wait is over after a bound.
    bool restoreWait_ = false;
    bool restoreWaitOver_ = false;
    std::optional<QString> user_;
};
