/*
 * Builds three kinds of web view, each with a memory-only profile of its own: fixed HTML, a
 * program page served over a private scheme with a channel back, and an outside page from the web.
 * Limits sit in layers: an interceptor on the profile judges requests, the page class judges
 * navigations and opens no windows, and settings close the rest, with the address rules in
 * LocalPageRules. All of this is in place before content loads. A "pageEnded" property on the view
 * records that its process died; the handles read it before they act on the page.
 */
#include "web_view_plugin.h"

#include "local_page_rules.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace {

// The reason is worded to stand inside a sentence, so it has no capital and no full stop; the
// notice adds both around it.
QString webViewEndText(QWebEnginePage::RenderProcessTerminationStatus status)
{
    switch (status) {
    case QWebEnginePage::CrashedTerminationStatus: return QStringLiteral("the page crashed");
    case QWebEnginePage::KilledTerminationStatus: return QStringLiteral("the page was stopped by the system");
    default: return QStringLiteral("the page ended unexpectedly");
    }
}

// Stands over a view whose page ended, so that nothing half-drawn or frozen stays on screen.
class PageEndedNotice : public QLabel {
public:
    // The view is the parent, so the notice is destroyed with it.
    PageEndedNotice(const QString& text, const QColor& background, QWidget* view) : QLabel(text, view)
    {
        setObjectName(QStringLiteral("web-page-ended"));
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setMargin(16);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, background);
        // Keeps the text readable on the page's own colour. For 0x10, 0x20, 0x30 the lightness is
        // (16 + 48) / 2 / 255, about 0.13, so the text is white.
        colours.setColor(QPalette::WindowText, background.lightnessF() < 0.5 ? Qt::white : Qt::black);
        setPalette(colours);
        setGeometry(view->rect());
        // No layout holds the notice, so it watches the view's resizes to keep covering it.
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only looks on: the base class's answer is passed back, so the view still handles its own
        // resize.
        if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return QLabel::eventFilter(watched, event);
    }
};

// The page's process ended (a crash, the system stopping it): its view shows why instead of the
// page (a see-through page just goes), the owner hears of it, and the rest of the program goes on.
void watchPageProcess(QWebEnginePage* page, QWebEngineView* view, const QColor& background,
                      std::function<void(const QString&)> onEnded)
{
    // The view is the connection's context, so the handler goes when the view does and cannot run
    // with a dead pointer.
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, view,
                     [view, background, onEnded = std::move(onEnded)](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                         // One end is reported once. The mark is set before anything else happens,
                         // so code called from here already finds the page ended.
                         if (view->property("pageEnded").toBool()) return;
                         view->setProperty("pageEnded", true);
                         const QString why = webViewEndText(status);
                         qWarning("A web page ended: %s", qUtf8Printable(why));
                         if (background.alpha() == 0) {
                             view->hide();
                         } else {
                             // Direct children only, which takes in the widget the engine draws
                             // into. This comes before the notice is made, so the notice is not
                             // among them.
                             for (QWidget* child : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->hide();
                             auto* notice = new PageEndedNotice(QStringLiteral("This page stopped: ") + why + u'.', background, view);
                             notice->show();
                             notice->raise();
                         }
                         // Comes last, when the view already shows its final state. Local pages
                         // pass an empty function, as they have no owner to tell.
                         if (onEnded) onEnded(why);
                     });
}

// A view that is already destroyed counts as ended, so callers need no null check of their own for
// it.
bool pageEnded(const QWebEngineView* view) { return !view || view->property("pageEnded").toBool(); }

class LocalRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        // Blocks only; a request that passes goes on as the engine would have sent it.
        if (!LocalPageRules::allowsRequest(info.requestUrl())) info.block(true);
    }
};

class LocalPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        // The rules treat the first navigation apart, because that is the program putting its HTML
        // in. The chance is used up even when the answer is no, so later navigations are judged as
        // not first.
        const bool first = !loaded_;
        loaded_ = true;
        return LocalPageRules::allowsNavigation(url, first);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    bool loaded_ = false;
};

// Requests of a program page: its own scheme and inline data.
class AppPageRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!LocalPageRules::allowsAppPageRequest(info.requestUrl())) info.block(true);
    }
};

class AppPageWebPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        // Frames are refused before loaded_ is touched, so a frame cannot use up the page's one
        // first navigation.
        if (!isMainFrame) return false;
        const bool first = !loaded_;
        loaded_ = true;
        return LocalPageRules::allowsAppPageNavigation(url, first);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    bool loaded_ = false;
};

// Requests of an outside page: the web and inline data.
class WebPageRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!LocalPageRules::allowsWebPageRequest(info.requestUrl())) info.block(true);
    }
};

class OutsideWebPage : public QWebEnginePage {
public:
    OutsideWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
    {
        // No camera, microphone, position, notifications or screen for an outside page.
        connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
            // An answer is given at once, so the page gets a refusal instead of a request left
            // open.
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
        });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        // There is no first-load exception here, because the owner may load new addresses at any
        // time. The page itself is held to the navigation rule, while frames within it follow the
        // rule for requests.
        return isMainFrame ? LocalPageRules::allowsWebPageNavigation(url) : LocalPageRules::allowsWebPageRequest(url);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

// A handle that does not own its view: the view belongs to its parent widget and may be destroyed
// first. The guarded pointers then turn null, widget() returns null, and the other calls do
// nothing.
class WebEngineWebPage : public WebViewFactory::WebPage {
public:
    WebEngineWebPage(QWebEngineView* view, QWebEnginePage* page) : view_(view), page_(page) {}
    QWidget* widget() const override { return view_; }
    // True means only that the load has begun; how it went comes later through onLoaded. False
    // means nothing was started.
    bool load(const QUrl& address) override
    {
        // A new load would start a page whose process just ended over its notice again.
        if (!page_ || pageEnded(view_) || !LocalPageRules::allowsWebPageNavigation(address)) return false;
        page_->load(address);
        return true;
    }
    void runScript(const QString& script) override
    {
        if (page_ && !pageEnded(view_)) page_->runJavaScript(script);
    }

private:
    QPointer<QWebEngineView> view_;
    QPointer<QWebEnginePage> page_;
};

// The page's files, from the program; the channel's script from the web channel module.
class AppPageFiles : public QWebEngineUrlSchemeHandler {
public:
    AppPageFiles(std::function<std::optional<WebViewFactory::PageFile>(const QString&)> file, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), file_(std::move(file))
    {
    }
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        if (job->requestMethod() != "GET" || url.host() != QLatin1String(LocalPageRules::appHost)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QString path = url.path();
        std::optional<WebViewFactory::PageFile> found;
        // Answered before the owner's function is asked, so the page gets the script that belongs
        // to the library in use, and the owner cannot replace it under this path.
        if (path == QLatin1String("/qwebchannel.js")) {
            QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
            if (f.open(QIODevice::ReadOnly)) found = WebViewFactory::PageFile{"application/javascript", f.readAll()};
        } else if (file_) {
            found = file_(path);
        }
        // Only a missing file ends here. A file that was found but is empty is still answered,
        // with an empty body.
        if (!found) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The engine reads the buffer after this method has returned, so it belongs to the job and
        // lives as long as the job does. The data goes in before opening, because an open QBuffer
        // does not take new data.
        auto* body = new QBuffer(job);
        body->setData(found->data);
        body->open(QIODevice::ReadOnly);
        job->reply(found->mimeType, body);
    }

private:
    std::function<std::optional<WebViewFactory::PageFile>(const QString&)> file_;
};

} // namespace

// The object a program page reaches as BrenvaldaApp through the web channel.
class AppPageChannelObject : public QObject {
    Q_OBJECT

public:
    AppPageChannelObject(std::function<void(const QString&)> onMessage, QObject* parent)
        : QObject(parent), onMessage_(std::move(onMessage))
    {
    }
    // Q_INVOKABLE is what lets the web channel offer this method to the page's script.
    Q_INVOKABLE void postMessage(const QString& message)
    {
        if (onMessage_) onMessage_(message);
    }

private:
    std::function<void(const QString&)> onMessage_;
};

namespace {

class WebEngineAppPage : public WebViewFactory::AppPage {
public:
    WebEngineAppPage(QWebEngineView* view, QWebEnginePage* page) : view_(view), page_(page) {}
    // Unlike the outside page's handle, this one owns the view, and the page and profile go with
    // it. If the parent widget destroyed the view first, the pointer is null and the delete does
    // nothing.
    ~WebEngineAppPage() override { delete view_.data(); }
    QWidget* widget() const override { return view_; }
    void runScript(const QString& script) override
    {
        if (page_ && !pageEnded(view_)) page_->runJavaScript(script);
    }
    void setSuspended(bool suspended) override
    {
        // An ended page has no process to freeze or wake. The check also covers a view that is
        // gone.
        if (!page_ || pageEnded(view_)) return;
        // A visible page cannot be frozen; it stays as it is then.
        if (suspended && view_ && view_->isVisible()) return;
        // To suspend a page, the owner therefore hides it first and then calls this. Waking has no
        // such condition.
        page_->setLifecycleState(suspended ? QWebEnginePage::LifecycleState::Frozen
                                           : QWebEnginePage::LifecycleState::Active);
    }

private:
    QPointer<QWebEngineView> view_;
    QPointer<QWebEnginePage> page_;
};

void registerAppPageScheme()
{
    // Once, before the engine starts.
    static const bool registered = [] {
        QWebEngineUrlScheme scheme(LocalPageRules::appScheme);
        // Host syntax gives addresses a host and a path but no port or user name, which is the
        // form the file handler takes apart.
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        // Not a local scheme: the page reads its own files but never file: addresses. Only the
        // program pages' profiles serve it; every other page's requests for it are blocked.
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
        // The handler is installed later under the same scheme name; without this registration the
        // engine would not apply the syntax and flags set above.
        QWebEngineUrlScheme::registerScheme(scheme);
        return true;
    }();
    (void)registered;
}

class WebEngineViews : public WebViewFactory {
public:
    // Registering here puts the scheme ahead of every view, since views are made only through a
    // factory.
    WebEngineViews() { registerAppPageScheme(); }
    bool available() const override { return true; }
    std::optional<QString> version() const override { return QString::fromLatin1(qWebEngineVersion()); }

    QWidget* createLocalPage(QWidget* parent, const QColor& background, const QString& html, QString* error) override
    {
        // setHtml goes through a data address, which has a size limit.
        if (html.toUtf8().size() > 2 * 1024 * 1024 - 64) {
            if (error) *error = QStringLiteral("The page is too large to show.");
            return nullptr;
        }
        auto* view = new QWebEngineView(parent);
        // Off the record and private to the view: no cookies, cache or storage on disk.
        auto* profile = new QWebEngineProfile(view);
        profile->setUrlRequestInterceptor(new LocalRequestFilter(profile));
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        auto* page = new LocalPage(profile, view);
        QWebEngineSettings* s = page->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        page->setBackgroundColor(background);
        watchPageProcess(page, view, background, {});
        view->setPage(page);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        // Comes after the filter, settings and process watch, so they hold from the first byte.
        // With about:blank as its base, the HTML has no site or folder for relative addresses to
        // lead to.
        page->setHtml(html, QUrl(QStringLiteral("about:blank")));
        return view;
    }

    std::unique_ptr<AppPage> createAppPage(QWidget* parent, AppPageSpec spec, QString* error) override
    {
        // Checked first, while there is no view to clean up. The file function is the page's only
        // source of content apart from the channel script.
        if (!spec.file) {
            if (error) *error = QStringLiteral("The page has no content.");
            return nullptr;
        }
        auto* view = new QWebEngineView(parent);
        // Off the record and private to the view; its scheme is served to this profile alone.
        auto* profile = new QWebEngineProfile(view);
        profile->setUrlRequestInterceptor(new AppPageRequestFilter(profile));
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        // The handler belongs to the profile. spec.file is moved into it and must not be used
        // after this line.
        profile->installUrlSchemeHandler(LocalPageRules::appScheme, new AppPageFiles(std::move(spec.file), profile));
        auto* page = new AppPageWebPage(profile, view);
        // The profile must outlive its page: it goes last of the view's children.
        profile->setParent(nullptr);
        // QObject deletes its children in the order they were added, and the profile was added
        // before the page. Setting the same parent again would change nothing, so it is taken out
        // first and then added at the end.
        profile->setParent(view);
        QWebEngineSettings* s = page->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::WebGLEnabled, true);
        page->setBackgroundColor(spec.background);
        watchPageProcess(page, view, spec.background, std::move(spec.onEnded));
        auto* channel = new QWebChannel(page);
        // The name is part of the contract with the page's script, which looks for
        // objects.BrenvaldaApp. The object is registered before the page loads, so it is there
        // when the script connects.
        channel->registerObject(QStringLiteral("BrenvaldaApp"), new AppPageChannelObject(std::move(spec.onMessage), channel));
        page->setWebChannel(channel);
        view->setPage(page);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        // Starts the load last, when the scheme handler, filter and channel are in place.
        page->load(LocalPageRules::appPageUrl());
        return std::make_unique<WebEngineAppPage>(view, page);
    }

    // Never refuses, so the error text goes unused. The view stays empty until the owner calls
    // load() on the handle.
    std::unique_ptr<WebPage> createWebPage(QWidget* parent, WebPageSpec spec, QString*) override
    {
        auto* view = new QWebEngineView(parent);
        // Off the record and private to the view: nothing of the outside page stays on disk.
        auto* profile = new QWebEngineProfile(view);
        profile->setUrlRequestInterceptor(new WebPageRequestFilter(profile));
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        // Each download is cancelled as soon as it is announced, before any receiver connected
        // later hears of it.
        QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, [](QWebEngineDownloadRequest* download) { download->cancel(); });
        auto* page = new OutsideWebPage(profile, view);
        // The profile must outlive its page: it goes last of the view's children.
        profile->setParent(nullptr);
        profile->setParent(view);
        QWebEngineSettings* s = page->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        // Without the viewer the engine treats a PDF as a download, which the handler above then
        // cancels.
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        page->setBackgroundColor(spec.background);
        watchPageProcess(page, view, spec.background, std::move(spec.onEnded));
        // Connected before the handle is given out, so the first load's result cannot be missed.
        // It is called for each finished load, with false when the load failed.
        if (spec.onLoaded) QObject::connect(page, &QWebEnginePage::loadFinished, view, std::move(spec.onLoaded));
        view->setPage(page);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        return std::make_unique<WebEngineWebPage>(view, page);
    }
};

} // namespace

// Each call makes a new factory; the scheme is still registered only once in the process.
std::unique_ptr<WebViewFactory> makeWebViewFactory() { return std::make_unique<WebEngineViews>(); }

#include "web_view_plugin.moc"
