/*
 * Shows the weather service's page under a title bar, with a busy bar until the first load
 * succeeds. If there is no web engine, or the page cannot be made or loaded, the address goes to
 * the browser and the page takes itself off the stack. Building the widgets and starting the load
 * are separate steps, and the load callback completes the second one.
 */
#include "ui/map/weather_web.h"
#include "ui/theme/map_look.h"

#include "ui/map/weather_views.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

WindyPage::WindyPage(const Repo& store, QUrl address, QWidget* parent) : QWidget(parent), store_(store), address_(std::move(address))
{
    setObjectName(QStringLiteral("windy-page"));
    body_ = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* progress = new QProgressBar(body_);
    progress->setObjectName(QStringLiteral("windy-page-progress"));
    // Equal minimum and maximum make the bar show activity without a percentage.
    progress->setRange(0, 0);
    bodyLayout->addStretch();
    bodyLayout->addWidget(progress, 0, Qt::AlignCenter);
    bodyLayout->addStretch();
    auto* scaffold = new PageScaffold(QStringLiteral("Windy"), body_, this);
    auto* open = new QToolButton;
    open->setObjectName(QStringLiteral("windy-open-browser"));
    open->setIcon(materialIcon(QStringLiteral("open_in_new")));
    open->setToolTip(QStringLiteral("Open in the browser"));
    connect(open, &QToolButton::clicked, this, [this] { WindyViews::launch(store_, address_); });
    scaffold->addAction(open);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    // Runs from the event loop, after the constructor has returned, because start() may call
    // popPage() on this page at once.
    QTimer::singleShot(0, this, &WindyPage::start);
}

WindyPage::~WindyPage() = default;

void WindyPage::start()
{
    WebViewFactory* views = WindyViews::webViews(store_);
    QString why;
    // The load report may come after the page is gone, so the callback checks this pointer and
    // does not rely on a captured this.
    QPointer<WindyPage> self(this);
    if (views)
        page_ = views->createWebPage(body_, {.background = MapLook::current().bright, .onLoaded = [self](bool ok) {
                                                 // Only reports up to the first success count. A
                                                 // later failure, such as a link followed inside the
                                                 // page, does not close it.
                                                 if (!self || self->ready_) return;
                                                 if (!ok) {
                                                     WindyViews::launch(self->store_, self->address_);
                                                     popPage(self);
                                                     return;
                                                 }
                                                 self->ready_ = true;
                                                 // The spinner goes once the page is there.
                                                 for (QProgressBar* bar : self->body_->findChildren<QProgressBar*>()) bar->hide();
                                                 self->page_->widget()->show();
                                             }},
                                     &why);
    // Covers three cases: no engine, no page created, and a load refused at once.
    if (!page_ || !page_->load(address_)) {
        if (!why.isEmpty()) qDebug() << "Windy page:" << why;
        page_.reset();
        WindyViews::launch(store_, address_);
        popPage(this);
        return;
    }
    QWidget* view = page_->widget();
    view->setObjectName(QStringLiteral("windy-page-view"));
    // Hidden until the callback reports success, so that the busy bar stands alone meanwhile.
    view->hide();
    body_->layout()->addWidget(view);
    // The spacers around the bar have stretch 0, so a factor of 1 gives the view the free height.
    qobject_cast<QVBoxLayout*>(body_->layout())->setStretchFactor(view, 1);
}
