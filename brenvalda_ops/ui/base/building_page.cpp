/*
 * Shows a web address inside the program when the store's factory yields a widget, and hands it to
 * LinkOpener otherwise. setWebViewFactory() keeps the factory in the store's state, where
 * BuildingPage::start() reads it after construction. Until then the page shows a busy bar, which
 * the view replaces.
 */
#include "ui/base/building_page.h"

#include "services/repo.h"
#include "services/store_state.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace BuildingLinks {

std::optional<QUrl> buildingUri(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // The test is for "://" anywhere in the text, not for a known scheme; a foreign scheme such as
    // ftp passes here and is refused below.
    if (!t.contains(QStringLiteral("://"))) t = QStringLiteral("https://") + t;
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") return std::nullopt;
    if (url.host().isEmpty()) return std::nullopt;
    return url;
}

namespace {
struct BuildingWebViews {
    WebViewFactory make;
};
} // namespace

void setWebViewFactory(const Repo& store, WebViewFactory factory) { StoreState::of<BuildingWebViews>(store).make = std::move(factory); }

} // namespace BuildingLinks

BuildingPage::BuildingPage(const Repo& store, QUrl address, QString title, QWidget* parent)
    : QWidget(parent), store_(store), address_(std::move(address))
{
    setObjectName(QStringLiteral("building-page"));
    body_ = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body_);
    auto* progress = new QProgressBar(body_);
    progress->setObjectName(QStringLiteral("building-progress"));
    progress->setRange(0, 0);
    bodyLayout->addStretch();
    bodyLayout->addWidget(progress, 0, Qt::AlignCenter);
    bodyLayout->addStretch();
    auto* scaffold = new PageScaffold(title, body_, this);
    auto* open = new QToolButton;
    open->setObjectName(QStringLiteral("building-open-browser"));
    open->setIcon(materialIcon(QStringLiteral("open_in_new")));
    open->setToolTip(QStringLiteral("Open in the browser"));
    connect(open, &QToolButton::clicked, this, [this] { LinkOpener::open(store_, address_); });
    scaffold->addAction(open);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    // Runs once control is back in the event loop, when showBuilding() has already pushed the
    // page, so popPage() in start() has a page to remove. With this as context the call is dropped
    // if the page is destroyed first.
    QTimer::singleShot(0, this, &BuildingPage::start);
}

void BuildingPage::start()
{
    // Without the host's web engine every page opens in the browser.
    const BuildingLinks::WebViewFactory& make = StoreState::of<BuildingLinks::BuildingWebViews>(store_).make;
    // An unset factory is an empty std::function, and calling that would throw. The view gets
    // body_ as its parent.
    QWidget* view = make ? make(address_, body_) : nullptr;
    if (!view) {
        // No embedded view: the browser opens the page and this page goes.
        LinkOpener::open(store_, address_);
        popPage(this);
        return;
    }
    view_ = view;
    QLayoutItem* item;
    // takeAt() hands over the layout item but not its widget, so both are disposed of here. The
    // stretches have no widget.
    while ((item = body_->layout()->takeAt(0))) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    body_->layout()->addWidget(view_);
}

void showBuilding(QWidget* context, const Repo& store, const QUrl& address, const QString& title)
{
    // The page itself falls back to the browser where no embedded view can be had.
    if (!pushPage(context, new BuildingPage(store, address, title))) LinkOpener::open(store, address);
}
