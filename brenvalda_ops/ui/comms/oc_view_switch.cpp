/*
 * Shows whose view is active and offers the others in a menu. A click only writes the choice to
 * OcViewHolder; its changed signal, like the store's, comes back to refresh(), which rebuilds
 * menu, text and colours from the current state.
 */
#include "ui/comms/oc_view_switch.h"

#include "services/repo.h"
#include "ui/comms/oc_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include "comms/coc_person.h"

#include <QMenu>

OcViewSwitch::OcViewSwitch(Repo& repo, QWidget* parent) : QToolButton(parent), repo_(repo)
{
    setObjectName(QStringLiteral("oc-view-switch"));
    setToolTip(QStringLiteral("Operation Center view"));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIcon(materialIcon(QStringLiteral("support_agent")));
    setMenu(new QMenu(this));
    connect(&OcViewHolder::of(repo_), &OcViewHolder::changed, this, &OcViewSwitch::refresh);
    connect(&repo_, &Repo::changed, this, &OcViewSwitch::refresh);
    refresh();
}

void OcViewSwitch::refresh()
{
    // Without a centre to act for, the chip hides and its menu is left empty.
    const QList<Person> centres = OcView::centres(repo_, repo_.userId());
    setVisible(!centres.isEmpty());
    QMenu* m = menu();
    m->clear();
    if (centres.isEmpty()) return;
    // This is also empty when the held centre may no longer be viewed, so the chip then falls back
    // to "My view" and ticks the own entry.
    const std::optional<Person> viewed = OcView::centre(repo_, repo_.userId());
    setText(viewed ? viewed->fullName() : QStringLiteral("My view"));
    const ColorScheme& s = displayThemeOf(this).scheme;
    setStyleSheet(viewed ? QStringLiteral("QToolButton { background: %1; color: %2; border-radius: 14px; padding: 4px 10px; }")
                               .arg(s.errorContainer.name(), s.onErrorContainer.name())
                         : QStringLiteral("QToolButton { border-radius: 14px; padding: 4px 10px; }"));
    // An empty value stands for the person's own view: it names the action "oc-view-own" and
    // becomes nullopt in setCentre. Label and value are separate because two centres may share a
    // full name.
    const auto add = [&](const QString& label, const QString& value, bool ticked) {
        QAction* action = m->addAction(label);
        action->setObjectName(QStringLiteral("oc-view-") + (value.isEmpty() ? QStringLiteral("own") : value));
        action->setCheckable(true);
        action->setChecked(ticked);
        connect(action, &QAction::triggered, this, [this, value] {
            OcViewHolder::of(repo_).setCentre(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        });
    };
    add(QStringLiteral("My own view"), QString(), !viewed);
    for (const Person& centre : centres) add(centre.fullName(), centre.id(), viewed && viewed->id() == centre.id());
}
