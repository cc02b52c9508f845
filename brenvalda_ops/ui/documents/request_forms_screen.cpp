/*
 * Builds a page with one checkable row per request form and, below the rows, a single panel that
 * fills the chosen form. A click on a row goes through select, which hands the form to the panel
 * and sets the check of each row to match. The constructor ends with the same call for the first
 * form, so rows and panel agree from the start.
 */
#include "ui/documents/request_forms_screen.h"

#include "ui/documents/request_form_panel.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/section_card.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

RequestFormsScreen::RequestFormsScreen(PeopleServices services, QWidget* parent) : QWidget(parent), forms_(RequestForms::of())
{
    setObjectName(QStringLiteral("request-forms-screen"));
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    auto* list = new SectionCard(QStringLiteral("Request forms"), {.subtitle = QStringLiteral("Filled from your profile, vehicles and ID card")}, body);
    list->setObjectName(QStringLiteral("request-list"));
    for (const RequestForm& form : forms_) {
        auto* row = new QPushButton(materialIcon(QStringLiteral("picture_as_pdf")), form.title + u'\n' + form.reference, list);
        row->setObjectName(QStringLiteral("request-pick-") + form.id);
        row->setCheckable(true);
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("text-align:left;"));
        const QString id = form.id;
        connect(row, &QPushButton::clicked, this, [this, id] { select(id); });
        rows_.insert(form.id, row);
        list->addWidget(row);
    }
    bl->addWidget(list);
    // The list of forms must not be empty: first() has no fallback, here or in the closing select.
    panel_ = new RequestFormPanel(services, forms_.first(), body);
    bl->addWidget(panel_, 1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    auto* scaffold = new PageScaffold(QStringLiteral("Request forms"), scroll, this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scaffold);
    select(forms_.first().id);
}

void RequestFormsScreen::select(const QString& formId)
{
    for (const RequestForm& form : forms_)
        if (form.id == formId) panel_->setForm(form);
    // A click on a checkable button flips its own check, so a second click on the current row
    // would clear it; this loop sets it again. setChecked does not emit clicked, so select is not
    // entered twice.
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) it.value()->setChecked(it.key() == formId);
}
