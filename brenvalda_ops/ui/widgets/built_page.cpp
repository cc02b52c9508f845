/*
 * Puts a rebuilt body into a scaffold and floats a button over its lower right corner. The build
 * callback receives the page and can call setFab() and setActions(), each of which retires the
 * widgets of the call before. The button belongs to no layout, so placeFab() positions it after
 * every change of size.
 */
#include "ui/widgets/built_page.h"

#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/repo_builder.h"

#include <QPushButton>
#include <QVBoxLayout>

BuiltPage::BuiltPage(Repo& repo, const QString& title, Build build, QWidget* parent) : QWidget(parent), repo_(repo)
{
    // The builder builds at once and may set the title and the actions: the scaffold comes first.
    auto* holder = new QWidget;
    auto* inner = new QVBoxLayout(holder);
    inner->setContentsMargins(0, 0, 0, 0);
    scaffold_ = new PageScaffold(title, holder);
    builder_ = new RepoBuilder(repo, [this, build] { return build(this); });
    inner->addWidget(builder_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
}

void BuiltPage::setFab(const QString& icon, const QString& label, const QString& key, std::function<void()> onPressed)
{
    if (fab_) {
        // deleteLater() waits for the event loop, so the old button is hidden and loses its name
        // at once; a search by name then finds only the new one.
        fab_->hide();
        fab_->setObjectName(QString());
        fab_->deleteLater();
    }
    fab_ = nullptr;
    if (label.isEmpty()) return;
    fab_ = new QPushButton(icon.isEmpty() ? QIcon() : materialIcon(icon), label, this);
    fab_->setObjectName(key);
    fab_->setProperty("filled", true);
    connect(fab_, &QPushButton::clicked, this, std::move(onPressed));
    fab_->show();
    placeFab();
}

void BuiltPage::setFab(const QWidget* icon, const QString& label, const QString& key, std::function<void()> onPressed)
{
    setFab(QString(), label, key, std::move(onPressed));
    if (fab_ && icon) {
        // Sized in device pixels: a 24 by 24 icon at ratio 2 is drawn into 48 by 48.
        QPixmap pm(icon->size() * devicePixelRatioF());
        pm.setDevicePixelRatio(devicePixelRatioF());
        pm.fill(Qt::transparent);
        const_cast<QWidget*>(icon)->render(&pm, {}, {}, QWidget::DrawChildren);
        fab_->setIcon(QIcon(pm));
        fab_->setIconSize(icon->size());
        placeFab();
    }
}

void BuiltPage::setActions(const QList<QWidget*>& actions)
{
    // The widgets of the earlier call are deleted, so each call needs new ones.
    for (QWidget* old : actions_) {
        old->hide();
        old->setObjectName(QString());
        old->deleteLater();
    }
    actions_ = actions;
    for (QWidget* a : actions) scaffold_->addAction(a);
}

void BuiltPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFab();
}

void BuiltPage::placeFab()
{
    if (!fab_) return;
    fab_->adjustSize();
    fab_->move(width() - fab_->width() - 16, height() - fab_->height() - 16);
    // The scaffold joins the page after the first build and would otherwise cover a button made
    // during it.
    fab_->raise();
}
