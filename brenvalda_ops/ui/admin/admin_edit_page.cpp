#include "ui/admin/admin_edit_page.h"

#include "model/access.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"

#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

AdminEditPage::AdminEditPage(Repo* repo, const QString& objectName, Build build, MayEdit mayEdit, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scaffold_ = new PageScaffold(QString(), new QWidget);
    layout->addWidget(scaffold_);
    QPointer<Repo> store(repo);
    builder_ = new RepoBuilder(repo, [scaffold = scaffold_, build, store, mayEdit]() -> QWidget* {
        QWidget* body = build(scaffold);
        if (store && mayEdit && !mayEdit(*store)) body->setEnabled(false);
        return body;
    });
    auto* holder = new QVBoxLayout(scaffold_->body());
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(builder_);
}

bool AdminEdit::managesBases(const Repo& repo)
{
    const SyncRecord* me = repo.me();
    return me && PersonAccess::can(*me, Access::manageBases);
}

QString AdminEdit::folderName(const QString& typed)
{
    QString out = typed.trimmed();
    out.replace(u'/', u'-');
    out.replace(u'\\', u'-');
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    out.replace(dots, QStringLiteral("."));
    return out;
}

void AdminEdit::closePage(QWidget* from)
{
    if (from) popPage(from);
}
