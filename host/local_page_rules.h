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

} // namespace LocalPageRules
