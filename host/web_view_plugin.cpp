#include "web_view_plugin.h"

#include "local_page_rules.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace {

class LocalRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!LocalPageRules::allowsRequest(info.requestUrl())) info.block(true);
    }
};

class LocalPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        const bool first = !loaded_;
        loaded_ = true;
        return LocalPageRules::allowsNavigation(url, first);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    bool loaded_ = false;
};

class WebEngineViews : public WebViewFactory {
public:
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
        view->setPage(page);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        page->setHtml(html, QUrl(QStringLiteral("about:blank")));
        return view;
    }
};

} // namespace

std::unique_ptr<WebViewFactory> makeWebViewFactory() { return std::make_unique<WebEngineViews>(); }
