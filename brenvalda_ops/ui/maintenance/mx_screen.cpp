/*
 * Frames a titled page and fills it by running the caller's build function inside a RepoBuilder.
 * Each run makes a new body and column, but the floating button is a child of the screen and
 * survives the run, so a build that no longer wants it has to call setFab with an empty label.
 */
#include "ui/maintenance/mx_screen.h"

#include "services/repo.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/repo_builder.h"

#include <QPushButton>
#include <QVBoxLayout>

MxScreen::MxScreen(Repo& repo, const QString& title, std::function<void(MxScreen*, QVBoxLayout*)> build, QWidget* parent)
    : QWidget(parent), repo_(repo)
{
    builder_ = new RepoBuilder(repo, [this, build] {
        auto* body = new PageBody(900);
        body->setObjectName(QStringLiteral("mx-page"));
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // The screen is passed along so that the build can call setFab. If the build runs while
        // RepoBuilder is being constructed, builder_ and scaffold_ are not set yet; fab_ already
        // is.
        build(this, layout);
        layout->addSpacing(72); // the floating button covers no row
        body->addWidget(column);
        return body;
    });
    scaffold_ = new PageScaffold(title, builder_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
}

void MxScreen::rebuild() { builder_->rebuild(); }

void MxScreen::setFab(const QString& icon, const QString& label, const QString& key, std::function<void()> onPressed)
{
    // Builds may run while the screen shows its children: the old button goes later.
    if (fab_) {
        fab_->hide();
        // Without its name, the button waiting for deletion cannot be found in place of a new one
        // with the same key.
        fab_->setObjectName(QString());
        fab_->deleteLater();
    }
    fab_ = nullptr;
    if (label.isEmpty()) return;
    fab_ = new QPushButton(materialIcon(icon), label, this);
    fab_->setObjectName(key);
    fab_->setProperty("filled", true);
    connect(fab_, &QPushButton::clicked, this, std::move(onPressed));
    // A child added to a parent that is already visible stays hidden until it is shown.
    fab_->show();
    placeFab();
}

void MxScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFab();
}

void MxScreen::placeFab()
{
    // Keeps the button 16 pixels from the right and bottom edges: 120 wide on a screen of 800, its
    // left edge is at 664. Raising it keeps it above the scaffold.
    if (!fab_) return;
    fab_->adjustSize();
    fab_->move(width() - fab_->width() - 16, height() - fab_->height() - 16);
    fab_->raise();
}
