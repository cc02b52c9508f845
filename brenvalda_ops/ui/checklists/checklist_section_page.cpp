/*
 * Shows a single section as a page of its own. The page holds ids rather than the data: the
 * function given to RepoBuilder looks up checklist, section and helicopter each time it runs and
 * builds a ChecklistSectionView from them, or a short notice when the section can't be found.
 */
#include "ui/checklists/checklist_section_page.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/checklists/checklist_section_view.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/repo_builder.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

ChecklistSectionPage::ChecklistSectionPage(Repo& repo, const QString& checklistId, const QString& sectionId,
                                           const QString& helicopterId, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("section-page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The ids are captured by value because the function outlives the constructor's arguments. The
    // repo is captured by reference and must outlive the page.
    column->addWidget(new RepoBuilder(repo, [&repo, checklistId, sectionId, helicopterId]() -> QWidget* {
        const auto checklist = ChecklistLookups::checklist(repo, checklistId);
        const auto section = checklist ? checklist->section(sectionId) : std::nullopt;
        const auto heli = Lookups::helicopter(repo, helicopterId);
        // A missing helicopter only blanks its part of the title; the section still opens.
        const QString title = (heli ? heli->registration() : QString()) + QStringLiteral("  ") +
                              (checklist ? checklistName(*checklist) : QString());
        if (!checklist || !section) {
            auto* gone = checklistMuted(QStringLiteral("This section was removed."));
            gone->setObjectName(QStringLiteral("section-removed"));
            return new PageScaffold(title, gone);
        }
        return new PageScaffold(title, checklistScroll(new ChecklistSectionView(repo, *checklist, *section, helicopterId, 12)));
    }));
}
