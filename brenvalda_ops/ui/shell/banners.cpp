/*
 * Shows a column of notices about updates, sign-in, passwords and the local store. A change in the
 * sync, session, repo or updater queues one refresh, which gathers the state into a BannerInputs,
 * has bannerSpecs turn it into a list of specs, and builds a strip for each. bannerSpecs works
 * from its inputs alone, so the rules of what is shown stay apart from the widgets. A click on a
 * strip's button goes to act with a copy of its spec. Strips are not updated in place: each
 * refresh replaces them all.
 */
#include "ui/shell/banners.h"

#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "model/json_members.h"
#include "model/person.h"
#include "ui/profile/change_password.h"
#include "ui/shell/login_screen.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace Shell {

namespace {

const QString kUpdateIcon = QStringLiteral("system_update");

// The download for this platform from the server's app details, or an empty address when there is
// none to offer; bannerSpecs then shows a disabled button instead.
QUrl downloadUrl(const BannerInputs& in)
{
    const auto downloads = in.app.find("downloads");
    if (downloads == in.app.end() || !downloads->value().is_object()) return {};
    const std::optional<QString> path = JsonMembers::string(downloads->value().as_object(), in.platformKey.toStdString());
    if (!path || path->trimmed().isEmpty()) return {};
    // A relative path is resolved against the server's address, while a full address stands on its
    // own. Without a server address a relative path ends up with no scheme and is refused below.
    const QUrl url = QUrl(in.serverAddress).resolved(QUrl(path->trimmed()));
    // Only web addresses go to the browser.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) return {};
    return url;
}

// The ring of a running download: the share done, or a turning arc while it is unknown.
class ProgressRing : public QWidget {
public:
    // The share is fixed for the ring's life: a new value comes with the next refresh, which
    // builds a new ring. The endless animation, one turn in 1.2 seconds, runs only while the share
    // is unknown.
    ProgressRing(std::optional<double> progress, QWidget* parent) : QWidget(parent), progress_(progress)
    {
        setObjectName(QStringLiteral("banner-progress"));
        setFixedSize(24, 24);
        if (!progress_) {
            auto* turn = new QVariantAnimation(this);
            turn->setStartValue(0.0);
            turn->setEndValue(360.0);
            turn->setDuration(1200);
            turn->setLoopCount(-1);
            connect(turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
                angle_ = v.toDouble();
                update();
            });
            turn->start();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = displayThemeOf(this).scheme.primary;
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::FlatCap));
        if (progress_) {
            // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting
            // at 90 * 16 puts the start at the top and the negative span runs clockwise: a share
            // of 0.25 gives -1440, a quarter turn.
            p.drawArc(box, 90 * 16, -static_cast<int>(std::clamp(*progress_, 0.0, 1.0) * 360 * 16));
        } else {
            // A quarter arc whose start moves clockwise as the angle grows.
            p.drawArc(box, static_cast<int>(-angle_ * 16), 90 * 16);
        }
    }

private:
    std::optional<double> progress_;
    double angle_ = 0;
};

// The local database's notices: rows set aside at opening, damage found since, saving refused.
void storeBanners(const BannerInputs& in, std::vector<BannerSpec>& out)
{
    if (!in.keptRowsNotice.isEmpty())
        out.push_back({.kind = BannerKind::keptRows, .icon = QStringLiteral("warning"), .text = in.keptRowsNotice,
                       .alarming = true});
    if (!in.damageNotice.isEmpty()) {
        BannerSpec damaged{.kind = BannerKind::damaged, .icon = QStringLiteral("warning"), .text = in.damageNotice,
                           .button = QStringLiteral("Keep the intact records"), .action = BannerAction::keepIntactRecords,
                           .alarming = true};
        // Sending is offered beside the repair only while changes still wait to be uploaded.
        if (in.pending > 0) {
            damaged.secondButton = QStringLiteral("Send what was not sent");
            damaged.secondAction = BannerAction::sendNow;
        }
        out.push_back(damaged);
    }
    if (!in.writeProblem.isEmpty())
        out.push_back({.kind = BannerKind::cannotSave, .icon = QStringLiteral("save"), .text = in.writeProblem,
                       .alarming = true});
}

} // namespace

// The order of the pushes is the order on screen: the updater first, then password or sign-in,
// storage, the store's notices and last the server's version notice. Several can show at once.
std::vector<BannerSpec> bannerSpecs(const BannerInputs& in)
{
    std::vector<BannerSpec> out;
    switch (in.update) {
    case UpdateState::none: break;
    case UpdateState::downloading: {
        QString text = QStringLiteral("Downloading the update");
        // The percentage is rounded to the nearest whole, so 0.426 reads "(43%)"; with no known
        // share it is left out.
        if (in.progress) text += QStringLiteral(" (%1%)").arg(std::lround(*in.progress * 100));
        // The empty icon is what makes strip() draw the progress ring. The button stays visible
        // but disabled, as the download is already running.
        out.push_back({.kind = BannerKind::update, .icon = {}, .progress = in.progress, .text = text + QStringLiteral("..."),
                       .button = QStringLiteral("Update"), .enabled = false, .action = BannerAction::install});
        break;
    }
    case UpdateState::needsPermission:
        out.push_back({.kind = BannerKind::update, .icon = kUpdateIcon,
                       .text = QStringLiteral("Allow \"Install unknown apps\" for Brenvalda Ops on the page that opened, "
                                              "then come back: the update goes on by itself."),
                       .button = QStringLiteral("Update"), .action = BannerAction::install});
        break;
    case UpdateState::failed:
        out.push_back({.kind = BannerKind::update, .icon = kUpdateIcon,
                       .text = QStringLiteral("The update failed: ") + in.updateError,
                       .button = QStringLiteral("Try again"), .action = BannerAction::install});
        break;
    case UpdateState::available: {
        QString text = QStringLiteral("A new version");
        if (!in.offeredVersion.isEmpty()) text += QStringLiteral(" (") + in.offeredVersion + QStringLiteral(")");
        out.push_back({.kind = BannerKind::update, .icon = kUpdateIcon,
                       .text = text + QStringLiteral(" is available. One tap installs it."),
                       .button = QStringLiteral("Update"), .action = BannerAction::install});
        break;
    }
    }

    // An expired session hides the password notice, so the user is asked to sign in first and to
    // choose a password afterwards.
    if (!in.expired && in.mustChangePassword)
        out.push_back({.kind = BannerKind::password, .icon = QStringLiteral("password"),
                       .text = QStringLiteral("Please choose your own password. The one you received was made by the office."),
                       .button = QStringLiteral("Change password"), .action = BannerAction::changePassword});
    if (in.expired)
        out.push_back({.kind = BannerKind::signIn, .icon = QStringLiteral("lock_clock"),
                       .text = QStringLiteral("Please sign in again. Your changes are kept on this device and will be uploaded."),
                       .button = QStringLiteral("Sign in"), .action = BannerAction::signIn});
    if (!in.storageNotice.isEmpty())
        out.push_back({.kind = BannerKind::storage, .icon = QStringLiteral("no_encryption"), .text = in.storageNotice});
    storeBanners(in, out);

    // Both versions are optional; a missing one never raises the notice on its own.
    const std::optional<QString> minVersion = JsonMembers::string(in.app, "minVersion");
    const std::optional<QString> latest = JsonMembers::string(in.app, "latestVersion");
    const bool tooOld = minVersion && AppServices::compareVersions(in.runningVersion, *minVersion) < 0;
    const bool newer = latest && AppServices::compareVersions(in.runningVersion, *latest) < 0;
    // The updater's own banner takes precedence: while it has anything to report, this notice is
    // held back, so two update strips do not show together.
    if ((tooOld || newer) && in.update == UpdateState::none) {
        QString text;
        if (tooOld) {
            // Without a latest version the server's minimum is what to update to.
            text = QStringLiteral("This version (") + in.runningVersion + QStringLiteral(") is too old for the server. Please update to ")
                + (latest ? *latest : *minVersion) + QStringLiteral(".");
        } else {
            // Reaching this branch means the version is not too old but newer is true, so latest
            // is certain to hold a value. The server's own message is added only here, not to the
            // too-old text.
            text = QStringLiteral("A new version (") + *latest + QStringLiteral(") is available.");
            const std::optional<QString> message = JsonMembers::string(in.app, "message");
            if (message && !message->isEmpty()) text += QLatin1Char(' ') + *message;
        }
        const QUrl url = downloadUrl(in);
        // Only a version below the minimum takes the error colours; a merely newer one is an
        // ordinary notice.
        BannerSpec spec{.kind = BannerKind::serverVersion, .icon = kUpdateIcon, .text = text, .alarming = tooOld};
        if (url.isValid() && !url.isEmpty()) {
            spec.button = QStringLiteral("Update");
            spec.action = BannerAction::openDownload;
            spec.download = url;
        } else {
            // With no usable download the button serves as a hint and cannot be clicked.
            spec.button = QStringLiteral("Ask the office for the update");
            spec.enabled = false;
        }
        out.push_back(spec);
    }
    return out;
}

// The first refresh runs directly rather than queued, so the strips and the visibility are right
// as soon as the widget exists.
Banners::Banners(BannerServices services, QWidget* parent) : QFrame(parent), s_(std::move(services)), column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("banners"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    connect(&s_.sync, &SyncService::changed, this, &Banners::scheduleRefresh);
    connect(&s_.session, &Session::changed, this, &Banners::scheduleRefresh);
    connect(&s_.repo, &Repo::changed, this, &Banners::scheduleRefresh);
    connect(&s_.updater, &AppUpdater::changed, this, &Banners::scheduleRefresh);
    refresh();
}

BannerInputs Banners::inputs() const
{
    BannerInputs in;
    in.update = s_.updater.state();
    in.offeredVersion = s_.updater.offeredVersion();
    in.progress = s_.updater.progress();
    in.updateError = s_.updater.errorText();
    in.expired = s_.session.isExpired();
    // There may be no record of the user yet; then no password change is asked for.
    const SyncRecord* me = s_.repo.me();
    in.mustChangePassword = me && Person(*me).mustChangePassword();
    in.storageNotice = s_.session.storageNotice();
    in.keptRowsNotice = s_.repo.keptAsideNotice();
    in.damageNotice = s_.repo.damageNotice();
    in.pending = s_.repo.pendingCount();
    in.writeProblem = s_.sync.writeProblem();
    in.app = s_.sync.app();
    in.runningVersion = s_.version;
    // A key given with the services wins over the one of the running platform.
    in.platformKey = s_.platformKey.isEmpty() ? AppServices::platformKey() : s_.platformKey;
    in.serverAddress = s_.session.serverAddress().value_or(QString());
    return in;
}

// Merges bursts of changes: if all four sources signal before the event loop runs again, the
// strips are rebuilt once. The queued call also lets the sender finish first, and Qt drops it if
// this widget is destroyed meanwhile.
void Banners::scheduleRefresh()
{
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the refresh, so a change signalled during it queues another one instead
        // of being lost.
        pending_ = false;
        refresh();
    }, Qt::QueuedConnection);
}

void Banners::refresh()
{
    // The updater itself limits how often it really asks the server.
    if (const std::optional<QString>& server = s_.session.serverAddress()) s_.updater.check(*server);
    specs_ = bannerSpecs(inputs());
    // takeAt hands over the layout item but not its widget, so both are disposed of here. The
    // widget is hidden at once because deleteLater waits for the event loop, and old and new
    // strips would otherwise show together.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const BannerSpec& spec : specs_) column_->addWidget(strip(spec));
    // With nothing to say the whole frame is hidden and takes no room in the layout above the
    // page.
    setVisible(!specs_.empty());
}

// The name ends up in the strip's object name, such as "banner-kept-rows", and from there in its
// style sheet selector, so it must stay valid as an identifier there.
QString bannerName(BannerKind kind)
{
    // A switch, not a table: a new kind without a name is a compiler warning, not a read past the end.
    switch (kind) {
    case BannerKind::update: return QStringLiteral("update");
    case BannerKind::password: return QStringLiteral("password");
    case BannerKind::signIn: return QStringLiteral("signin");
    case BannerKind::serverVersion: return QStringLiteral("server");
    case BannerKind::storage: return QStringLiteral("storage");
    case BannerKind::keptRows: return QStringLiteral("kept-rows");
    case BannerKind::damaged: return QStringLiteral("damaged");
    case BannerKind::cannotSave: return QStringLiteral("cannot-save");
    }
    // Reached only by a value outside the enum.
    return QStringLiteral("banner");
}

// Builds the row for one spec: ring or icon, text, then up to two buttons. The second button is
// looked at only when there is a first.
QWidget* Banners::strip(const BannerSpec& spec)
{
    const QString name = bannerName(spec.kind);
    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("banner-") + name);
    strip->setProperty("banner", true);
    if (spec.alarming) {
        const ColorScheme& s = displayThemeOf(this).scheme;
        // A theme without an error container colour falls back to its plain error colour.
        const QColor fill = s.errorContainer.isValid() ? s.errorContainer : s.error;
        // The selector names this strip because QLabel is a QFrame too; a bare QFrame rule would
        // also restyle the labels inside.
        strip->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; color: %3; }")
                                 .arg(strip->objectName(), fill.name(), s.onErrorContainer.name()));
    }
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    if (spec.icon.isEmpty()) row->addWidget(new ProgressRing(spec.progress, strip));
    else row->addWidget(new IconLabel(spec.icon, 24, {}, strip));
    auto* text = new QLabel(spec.text, strip);
    text->setObjectName(QStringLiteral("banner-text"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    if (spec.button.isEmpty()) return strip;
    auto* button = new QPushButton(spec.button, strip);
    button->setObjectName(QStringLiteral("banner-button"));
    button->setProperty("outlined", true);
    button->setEnabled(spec.enabled);
    // The spec is captured by value, since the next refresh replaces specs_ and the reference
    // passed in would not outlast it.
    connect(button, &QPushButton::clicked, this, [this, spec] { act(spec.action, spec); });
    row->addWidget(button);
    if (spec.secondButton.isEmpty()) return strip;
    auto* second = new QPushButton(spec.secondButton, strip);
    second->setObjectName(QStringLiteral("banner-second-button"));
    second->setProperty("outlined", true);
    connect(second, &QPushButton::clicked, this, [this, spec] { act(spec.secondAction, spec); });
    row->addWidget(second);
    return strip;
}

QCoro::Task<> Banners::keepIntactRecords()
{
    // The repair is awaited and the banners may be gone when it ends. The repair still completes
    // then; only the message is skipped.
    QPointer<Banners> self(this);
    try {
        const QString kept = co_await s_.repo.keepIntactRecords();
        if (self)
            showMessage(this, QStringLiteral("The intact records are in a new local database; the damaged one was kept as %1.").arg(kept),
                        {.duration = std::chrono::milliseconds(8000)});
    } catch (const StoreError& e) {
        // A failure stays on screen until dismissed, while the success message goes after eight
        // seconds.
        if (self) showMessage(this, e.message(), {.error = true, .persistent = true});
    }
}

// Runs what a button stands for. The spec is needed only for its download address; the other
// actions work on the services.
void Banners::act(BannerAction action, const BannerSpec& spec)
{
    switch (action) {
    case BannerAction::none: break;
    case BannerAction::keepIntactRecords: keepIntactRecords(); break;
    case BannerAction::sendNow: s_.sync.syncNow(); break;
    case BannerAction::install: s_.updater.install(); break;
    case BannerAction::changePassword: changePassword(this, s_.session); break;
    case BannerAction::signIn: {
        LoginOptions options;
        // The known server is filled in, so signing in again starts from the same address.
        options.initialServer = s_.session.serverAddress().value_or(QString());
        auto* login = new LoginScreen(s_.session, options);
        // The page can be closed by its way back before the sign-in ends, so the pointer is
        // checked before popping it.
        QPointer<LoginScreen> page(login);
        connect(login, &LoginScreen::signedIn, this, [page] { if (page) popPage(page); });
        // Over the shell the sign-in is a page like any other, with its way back.
        pushPage(this, new PageScaffold(LoginTexts::title, login));
        break;
    }
    case BannerAction::openDownload:
        // A caller can supply its own way to open the address; without one the desktop's default
        // handler takes it.
        if (s_.openUrl) s_.openUrl(spec.download);
        else QDesktopServices::openUrl(spec.download);
        break;
    }
}

} // namespace Shell
