#pragma once

// What a page shipped with the program may load and where it may go: only the content it was
// handed, never the network, files or another page.

#include <QUrl>

namespace LocalPageRules {

// A request of the page (a script, a picture, a frame): inline data only.
inline bool allowsRequest(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("data") || scheme == QLatin1String("about") || scheme == QLatin1String("blob");
}

// A navigation of the main frame or a frame: the first load of the handed content, and
// nothing after it.
inline bool allowsNavigation(const QUrl& url, bool firstLoad)
{
    return firstLoad && allowsRequest(url);
}

// The program's own pages live under one address of their own scheme, served by the program.
inline constexpr char appScheme[] = "brenvalda";
inline constexpr char appHost[] = "app";
inline QUrl appPageUrl() { return QUrl(QStringLiteral("brenvalda://app/index.html")); }

// A request of a program page: its own files and inline data, nothing else.
inline bool allowsAppPageRequest(const QUrl& url)
{
    if (allowsRequest(url)) return true;
    return url.scheme() == QLatin1String(appScheme) && url.host() == QLatin1String(appHost) && url.userInfo().isEmpty()
        && url.port() == -1;
}

// The page itself, once; no navigation after it.
inline bool allowsAppPageNavigation(const QUrl& url, bool firstLoad)
{
    return firstLoad && url.adjusted(QUrl::RemoveFragment) == appPageUrl();
}

// An outside page an administrator set: the web and its inline data, never files or the
// program's own schemes.
inline bool allowsWebPageRequest(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http") || scheme == QLatin1String("wss")
        || scheme == QLatin1String("ws") || allowsRequest(url);
}

// Where such a page's frames may go: web addresses only.
inline bool allowsWebPageNavigation(const QUrl& url)
{
    const QString scheme = url.scheme();
    return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

} // namespace LocalPageRules
