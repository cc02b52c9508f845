/*
 * Opens the QRH pages of a section on the page stack, after looking the checklist up afresh by its
 * id; if it is gone by then, a press does nothing.
 */
#include "ui/checklists/qrh_pages_button.h"

#include "services/repo.h"
#include "ui/checklists/qrh_pages.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"

QrhPagesButton::QrhPagesButton(Repo& repo, const Checklist& checklist, const ChecklistSection& section, QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("qrh-pages"));
    setIcon(materialIcon(QStringLiteral("menu_book")));
    setText(section.pages.size() == 1 ? QStringLiteral("Open the QRH page")
                                      : QStringLiteral("Open the %1 QRH pages").arg(section.pages.size()));
    // Without a document there is nothing to open, so the button stays visible but disabled. This
    // is decided once, at construction.
    setEnabled(checklist.document().has_value());
    // Views point into the store: look the checklist up again when pressed.
    const QString id = checklist.id();
    connect(this, &QPushButton::clicked, this, [this, &repo, id, section] {
        if (const auto current = ChecklistLookups::checklist(repo, id)) pushPage(this, new QrhPagesScreen(repo, *current, section));
    });
}
