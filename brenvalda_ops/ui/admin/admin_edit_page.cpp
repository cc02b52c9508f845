/*
 * Builds a pushed page around a body that is made afresh by a RepoBuilder, and holds the helpers
 * for removal and folder names that such pages call. The scaffold stays while only the body inside
 * it is replaced. The removal button leads through confirmRemoval to the store and then to
 * closePage.
 */
#include "ui/admin/admin_edit_page.h"

#include "model/base.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

AdminEditPage::AdminEditPage(Repo& repo, const QString& objectName, Build build, MayEdit mayEdit, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scaffold_ = new PageScaffold(QString(), new QWidget);
    layout->addWidget(scaffold_);
    QPointer<Repo> store(&repo);
    builder_ = new RepoBuilder(repo, [scaffold = scaffold_, build, store, mayEdit]() -> QWidget* {
        QWidget* body = build(scaffold);
        // Disabling the body root disables its child controls too, so the builders need no
        // read-only variant. Without a mayEdit rule the body stays enabled.
        if (store && mayEdit && !mayEdit(*store)) body->setEnabled(false);
        return body;
    });
    auto* holder = new QVBoxLayout(scaffold_->body());
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(builder_);
}

bool AdminEdit::managesBases(const Repo& repo)
{
    return BaseRules::canManage(repo.signedInPerson());
}

QString AdminEdit::folderName(const QString& typed)
{
    QString out = typed.trimmed();
    out.replace(u'/', u'-');
    out.replace(u'\\', u'-');
    // Slashes are replaced first, then dots: "a/../b" becomes "a-..-b" and then "a-.-b".
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    out.replace(dots, QStringLiteral("."));
    return out;
}

void AdminEdit::closePage(QWidget* from)
{
    if (from) popPage(from);
}

// Arguments come by value because the coroutine is suspended while the dialog is open, long after
// the click handler has returned.
QCoro::Task<> AdminEdit::confirmRemoval(QPointer<QWidget> from, QString title, QString message, std::function<void()> then)
{
    if (!from || !from->isVisible()) co_return;
    const bool yes = co_await confirm(from, title, message, QStringLiteral("Remove"));
    if (yes && then) then();
}

void AdminEdit::addRemoveButton(PageBody* body, const QString& key, const QString& label, const QString& title, const QString& message,
                                Repo& repo, const QString& type, const QString& id)
{
    auto* remove = new QPushButton(materialIcon(QStringLiteral("delete_outline")), label);
    remove->setObjectName(key);
    QPointer<Repo> store(&repo);
    QObject::connect(remove, &QPushButton::clicked, remove, [remove, store, title, message, type, id] {
        QPointer<QWidget> from(remove);
        // The weak pointers are tested after the answer, since the store or the button may be gone
        // by then; closePage does nothing on null.
        confirmRemoval(from, title, message, [from, store, type, id] {
            if (!store) return;
            store->remove(type, id);
            closePage(from);
        });
    });
    auto* row = new QHBoxLayout;
    row->addWidget(remove);
    row->addStretch();
    body->columnLayout()->addLayout(row);
}
