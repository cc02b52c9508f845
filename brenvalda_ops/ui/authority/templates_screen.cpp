/*
 * Lists the stored request templates and opens the editor for one of them, either tapped in the
 * list or just made from the add menu. The list is read from the repo on every build, so the
 * screen keeps no copy of its own. Adding is a coroutine that waits for the menu's answer, stores
 * the new template and only then opens the editor, which is given the id.
 */
#include "ui/authority/templates_screen.h"

#include "model/lookups.h"
#include "personnel/ato_forms.h"
#include "personnel/authority.h"
#include "personnel/enac_forms.h"
#include "services/repo.h"
#include "ui/authority/template_editor.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TemplatesScreen::TemplatesScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("templates-screen"));
    auto* page = new BuiltPage(repo, QStringLiteral("Request templates"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

QWidget* TemplatesScreen::build(BuiltPage* page)
{
    page->setFab(QStringLiteral("add"), QStringLiteral("Add"), QStringLiteral("template-add"), [this] { add(); });
    if (page->fab()) page->fab()->setToolTip(QStringLiteral("Add a template"));
    auto* body = new PageBody(900);
    const QList<AuthorityTemplate> templates = AuthorityLookups::authorityTemplates(repo_);
    if (templates.isEmpty())
        body->addWidget(new EmptyHint(QStringLiteral("description"), QStringLiteral("No templates yet. Add one from the ENAC forms.")));
    for (const AuthorityTemplate& t : templates) {
        QStringList parts{label(t.subject()), QStringLiteral("%1 fields").arg(t.fields().size()),
                          QStringLiteral("%1 attachments").arg(t.attachments().size())};
        if (!t.pecTo().isEmpty()) parts.append(t.pecTo());
        auto* e = new ListEntry(t.name(), {.icon = QStringLiteral("description"), .subtitle = parts.join(QStringLiteral(" · "))});
        e->setObjectName(QStringLiteral("template-") + t.id());
        // The handler keeps its own copy of the id, because t refers to a list that ends with this
        // build.
        const QString id = t.id();
        connect(e, &TapArea::tapped, this, [this, id] { pushPage(this, new TemplateEditor(repo_, id)); });
        body->addWidget(e);
    }
    body->columnLayout()->addStretch();
    body->columnLayout()->addSpacing(88);
    return body;
}

QCoro::Task<> TemplatesScreen::add()
{
    // The menu can stay open for as long as the user likes, and the screen may be deleted
    // meanwhile. The guarded pointer tells after the wait whether this still exists.
    QPointer<TemplatesScreen> self(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("template-add-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ModalResult<QString> chosen;
    for (EnacForm form : allEnacForms)
        menu->addAction(QStringLiteral("From ENAC: ") + EnacForms::title(form))->setData(EnacForms::key(form));
    menu->addAction(QStringLiteral("From ATO: ") + AtoForms::title(AtoForm::applicant))
        ->setData(QStringLiteral("ato:") + AtoForms::key(AtoForm::applicant));
    // The empty string is a real choice, so the test after the wait asks whether there is a value
    // at all and not whether it has text.
    menu->addAction(QStringLiteral("Empty template"))->setData(QString());
    connect(menu, &QMenu::triggered, menu, [chosen](QAction* a) { chosen.complete(a->data().toString()); });
    // A dismissed menu triggers no action. Its destruction then completes the result with none, as
    // otherwise the coroutine would wait for ever.
    connect(menu, &QObject::destroyed, [chosen] { chosen.complete(std::nullopt); });
    menu->popup(mapToGlobal(rect().center()));
    const std::optional<QString> value = co_await chosen;
    if (!value || !self) co_return;
    const QString id = AuthorityTemplates::create(repo_, *value);
    pushPage(this, new TemplateEditor(repo_, id));
}
