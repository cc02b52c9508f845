/*
 * Wraps a caller's build function in a scaffold and a RepoBuilder, so the body can be made again
 * while the title bar around it stays.
 */
#include "ui/admin/fleet_page.h"

#include "services/repo.h"
#include "ui/admin/fleet_common.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/repo_builder.h"

#include <QPointer>
#include <QVBoxLayout>

FleetPage::FleetPage(Repo& repo, const QString& objectName, Build build, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new PageScaffold(QString(), new QWidget);
    layout->addWidget(scaffold);
    QPointer<Repo> store(&repo);
    builder_ = new RepoBuilder(repo, [scaffold, build, store]() -> QWidget* {
        QWidget* body = build(scaffold);
        // Asked on each build, so changed rights show at the next one; disabling the body disables
        // the controls inside it.
        if (store && !Fleet::canEdit(*store)) body->setEnabled(false);
        return body;
    });
    auto* holder = new QVBoxLayout(scaffold->body());
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(builder_);
}
