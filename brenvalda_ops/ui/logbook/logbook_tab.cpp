/*
 * Looks up the signed-in person once, in the constructor, and builds either a hint or a page stack
 * rooted at that person's logbook.
 */
#include "ui/logbook/logbook_tab.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/logbook/logbook_screen.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/page_stack.h"

#include <QVBoxLayout>

LogbookTab::LogbookTab(Repo& repo, LogbookScreenOptions options, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("logbook-tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::optional<Person> me = repo.signedInPerson();
    if (!me) {
        // With nobody signed in, the tab ends here with the hint alone, so me is dereferenced
        // below just when it holds a person.
        layout->addWidget(new EmptyHint(QStringLiteral("menu_book"), QStringLiteral("Sign in to see your logbook.")));
        return;
    }
    auto* stack = new PageStack;
    stack->setRoot(new LogbookScreen(repo, me->id(), me->fullName(), true, std::move(options)));
    layout->addWidget(stack);
}
