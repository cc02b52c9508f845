/*
 * Lists the service types as editable rows and writes changes straight to the repo. The rows are
 * made inside the page's build function, which reads the signed-in person and the types when it
 * runs. Adding writes a record with an empty name and the next free order, and the name is then
 * typed into its row. Removing goes through a question first.
 */
#include "ui/paychecks/service_types_screen.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "personnel/paycheck.h"
#include "services/repo.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Waits for the answer without blocking the event loop, so id and name come by value: the row that
// started this may be gone by then. The repo is a reference and has to outlive the wait.
QCoro::Task<> serviceTypesRemove(QWidget* page, Repo& repo, QString id, QString name)
{
    // Tells after the wait whether the screen still exists; if it is gone, nothing is removed even
    // after a yes.
    QPointer<QWidget> self(page);
    if (!co_await confirm(page, QStringLiteral("Remove \"") + name + QStringLiteral("\"?"),
                          QStringLiteral("Days that already have it keep it; it is no longer offered."), QStringLiteral("Remove")) ||
        !self)
        co_return;
    repo.remove(ServiceType::recordType, id);
}
} // namespace

// Steps past each order at or above the current candidate: orders 0, 4 and 2 take it to 1, then 5,
// and leave it there. The list need not be sorted, and gaps below the highest order are not
// filled.
int ServiceTypesScreen::nextOrder(Repo& repo)
{
    int order = 0;
    for (const ServiceType& t : PaycheckLookups::serviceTypes(repo))
        if (t.order() >= order) order = t.order() + 1;
    return order;
}

ServiceTypesScreen::ServiceTypesScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("service-types-screen"));
    auto* page = new BuiltPage(repo, QStringLiteral("Service types"), [this, &repo](BuiltPage*) -> QWidget* {
        const std::optional<Person> me = repo.signedInPerson();
        const bool manager = PaycheckRules::isReviewer(me);
        auto* body = new PageBody(720);
        auto* card = new SectionCard(QStringLiteral("Service types"),
                                     {.subtitle = QStringLiteral("Shown as choices on every day of a paycheck. The services planned in the "
                                                                 "roster are added automatically."),
                                      .icon = QStringLiteral("category")});
        const QList<ServiceType> types = PaycheckLookups::serviceTypes(repo);
        if (types.isEmpty()) card->addWidget(new QLabel(QStringLiteral("No types yet.")));
        for (const ServiceType& t : types) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("service-type-") + t.id());
            auto* l = new QHBoxLayout(row);
            l->setContentsMargins(0, 0, 0, 0);
            // The id is copied because t belongs to a list that ends with the build function, long
            // before the text is edited. Only the name is patched, so the order is not part of
            // this write.
            auto* name = new AutoField(t.name(), [&repo, id = t.id()](const QString& text) {
                repo.patch(ServiceType::recordType, id, {{QStringLiteral("name"), toJson(text.trimmed())}});
            }, {.label = QStringLiteral("Name"), .enabled = manager, .autofocus = manager && t.name().isEmpty()});
            name->setObjectName(QStringLiteral("service-type-name-") + t.id());
            l->addWidget(name, 1);
            if (manager) {
                auto* remove = new QToolButton;
                remove->setObjectName(QStringLiteral("service-type-remove-") + t.id());
                remove->setIcon(materialIcon(QStringLiteral("delete")));
                remove->setToolTip(QStringLiteral("Remove"));
                // Hands over the screen and not the row, so rows rebuilt while the question is
                // open do not call off the removal.
                connect(remove, &QToolButton::clicked, this, [this, &repo, id = t.id(), n = t.name()] { serviceTypesRemove(this, repo, id, n); });
                l->addWidget(remove);
            }
            card->addWidget(row);
        }
        body->addWidget(card);
        body->columnLayout()->addSpacing(72);
        return body;
    });
    page->setFab(QStringLiteral("add"), QStringLiteral("Add type"), QStringLiteral("service-type-add"), [&repo] {
        repo.patch(ServiceType::recordType, QStringLiteral("serviceType:") + newId(),
                    {{QStringLiteral("name"), toJson(QString())}, {QStringLiteral("order"), Json(ServiceTypesScreen::nextOrder(repo))}});
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}
