/*
 * Shows one checklist line on the cockpit picture and lets a person who may edit checklists mark
 * its boxes. The whole content is made anew from the held line, the map and the signed-in person:
 * once on construction and again after each placement, so there are no single widgets to keep in
 * step. Opening goes through a function that first finds the map of the helicopter's model and
 * shows a message if there is none.
 */
#include "ui/checklists/cockpit_view.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/checklists/cockpit_area_editor.h"
#include "ui/checklists/cockpit_canvas.h"
#include "ui/checklists/cockpit_close_up.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "util/owned_coroutine.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

// The line is copied, but the repo and the map are only referred to: both must outlive the screen,
// and the map must not be null, as it is used without a test.
CockpitViewScreen::CockpitViewScreen(Repo& repo, const CockpitMap* map, const ChecklistItem& item, const QString& checklistId,
                                     const QString& sectionId, QWidget* parent)
    : QWidget(parent), repo_(repo), map_(map), item_(item), checklistId_(checklistId), sectionId_(sectionId)
{
    setObjectName(QStringLiteral("cockpit-view"));
    // build adds its content to this layout, so the layout has to exist before the call.
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    build();
}

QString CockpitViewScreen::caption() const
{
    // areasOf can return boxes even if the line has none of its own. That is why the text below
    // tests item_.areas, and not boxes, to tell a suggestion from a marked place.
    const QList<CockpitArea> boxes = map_->areasOf(item_);
    const bool mayPlace = ChecklistRules::canEdit(repo_.signedInPerson());
    if (boxes.isEmpty())
        return QStringLiteral("Needs placement: no place is marked for this line yet.") +
               (mayPlace ? QStringLiteral(" Tap Place it and draw a box over the control.") : QStringLiteral(" The office can mark it."));
    QStringList labels;
    // Boxes without a label are left out, or the join would leave separators with nothing between
    // them.
    for (const CockpitArea& a : boxes)
        if (!a.label.isEmpty()) labels << a.label;
    QString text = labels.join(QStringLiteral("  ·  "));
    if (item_.areas.isEmpty()) {
        text += QStringLiteral("\nSuggested from the name of the line, not checked against the exact control.");
        if (mayPlace) text += QStringLiteral(" Tap Adjust to mark the exact control.");
    }
    return text;
}

void CockpitViewScreen::place(const QList<CockpitArea>& boxes)
{
    // The checklist is read again at the time of writing, so the sections written back are the
    // present ones and not those from when the screen opened. If it no longer exists, nothing is
    // written and the screen stays as it was.
    const auto checklist = ChecklistLookups::checklist(repo_, checklistId_);
    if (!checklist) return;
    // The sections are written as one list, so the ones that don't hold this line go in unchanged
    // and in their old order.
    JsonArray sections;
    for (const ChecklistSection& s : checklist->sections()) {
        if (s.id != sectionId_) {
            sections.push_back(s.toJson());
            continue;
        }
        QList<ChecklistItem> items = s.items;
        for (ChecklistItem& i : items)
            if (i.id == item_.id) i = i.copyWith(boxes);
        sections.push_back(s.copyWith({.items = items}).toJson());
    }
    repo_.patch(Checklist::recordType, checklistId_, {{"sections", Json(sections)}});
    // The screen draws from its own copy of the line, so that copy needs the new boxes too, before
    // build runs; otherwise the old ones would show again.
    item_ = item_.copyWith(boxes);
    build();
}

void CockpitViewScreen::build()
{
    // On the first call this is null, which delete accepts. Later it removes the old content with
    // all its children and takes it out of the layout.
    delete content_;
    content_ = new QWidget;
    layout()->addWidget(content_);
    const QList<CockpitArea> boxes = map_->areasOf(item_);
    const bool mayPlace = ChecklistRules::canEdit(repo_.signedInPerson());
    auto* body = new QWidget;
    QString title = item_.text;
    if (!item_.value.isEmpty()) title += QStringLiteral(" · ") + item_.value;
    auto* scaffold = new PageScaffold(title, body);
    if (mayPlace) {
        auto* placeButton = new QToolButton;
        placeButton->setObjectName(QStringLiteral("cockpit-place"));
        placeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        placeButton->setIcon(materialIcon(QStringLiteral("edit_location_alt")));
        placeButton->setText(boxes.isEmpty() ? QStringLiteral("Place it") : QStringLiteral("Adjust"));
        connect(placeButton, &QToolButton::clicked, this, ownedSlot([this]() -> QCoro::Task<> {
            // The screen can be closed while the editor is open. The guarded pointer turns null
            // then, and the result is dropped instead of being placed on a deleted screen. An
            // empty result changes nothing either.
            QPointer<CockpitViewScreen> self(this);
            const auto result = co_await editCockpitAreas(this, map_, item_.text, map_->areasOf(item_));
            if (result && self) self->place(*result);
        }));
        scaffold->addAction(placeButton);
    }
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // Without boxes there is nothing to cut out, so the canvas gets the space alone. With them,
    // the stretches 34 and 66 give the close-up about a third of the height.
    if (!boxes.isEmpty()) {
        auto* strip = new QWidget;
        strip->setStyleSheet(QStringLiteral("background: %1;").arg(cssColour(ScreenColours::now().stage)));
        strip->setMinimumHeight(160);
        auto* s = new QVBoxLayout(strip);
        s->setContentsMargins(0, 0, 0, 0);
        s->addWidget(new CockpitCloseUp(map_, boxes));
        column->addWidget(strip, 34);
    }
    column->addWidget(new CockpitCanvas(map_, boxes, false), 66);
    // The local label hides the method of the same name, hence the call through this.
    auto* caption = new QLabel(this->caption());
    caption->setObjectName(QStringLiteral("cockpit-caption"));
    caption->setWordWrap(true);
    column->addWidget(caption);
    auto* c = new QVBoxLayout(content_);
    c->setContentsMargins(0, 0, 0, 0);
    c->addWidget(scaffold);
}

void openCockpit(QWidget* context, Repo& repo, const QString& checklistId, const QString& helicopterId,
                 const ChecklistItem& item, const QString& sectionId)
{
    const auto helicopter = Lookups::helicopter(repo, helicopterId);
    // An unknown helicopter and a model without a map both end as null and get the same message.
    const CockpitMap* map = helicopter ? CockpitMap::of(helicopter->model()) : nullptr;
    if (!map) {
        showMessage(context, QStringLiteral("This helicopter type has no cockpit picture yet."),
                    MessageOptions{.duration = std::chrono::milliseconds(4000)});
        return;
    }
    pushPage(context, new CockpitViewScreen(repo, map, item, checklistId, sectionId));
}
