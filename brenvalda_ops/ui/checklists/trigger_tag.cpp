/*
 * Builds the small tag that tells what ticking a line sets off: an icon and a hint in the theme's
 * warning colour, plus a button for the FMS setup. Everything is fixed in the constructor, so a
 * change of theme or trigger needs a new tag.
 */
#include "ui/checklists/trigger_tag.h"

#include "ui/flight/fms_setup_screen.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TriggerTag::TriggerTag(ChecklistTrigger trigger, Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trigger-tag"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const QColor amber = displayThemeOf(parent).look.warn;
    auto* icon = new QLabel;
    // Any trigger other than engine start and shutdown gets the route symbol, including ones added
    // later.
    const QString symbol = trigger == ChecklistTrigger::engineStart      ? QStringLiteral("play_arrow")
                           : trigger == ChecklistTrigger::engineShutdown ? QStringLiteral("stop")
                                                                         : QStringLiteral("route");
    icon->setObjectName(QStringLiteral("trigger-icon"));
    icon->setPixmap(materialIconPixmap(symbol, 14, amber, devicePixelRatioF()));
    row->addWidget(icon);
    auto* tag = new QLabel(hint(trigger));
    tag->setObjectName(QStringLiteral("trigger-hint"));
    // Both %1 places are filled by the single arg call, which keeps text and border in the same
    // colour.
    tag->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 8px; padding: 1px 6px; font-size: 11px;")
                           .arg(amber.name()));
    row->addWidget(tag);
    // The FMS page can be opened again without unticking the line.
    if (trigger == ChecklistTrigger::fmsSetup) {
        auto* reopen = new QToolButton;
        reopen->setObjectName(QStringLiteral("trigger-fms-open"));
        reopen->setText(QStringLiteral("FMS setup"));
        reopen->setIcon(materialIcon(QStringLiteral("open_in_new")));
        reopen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        reopen->setAutoRaise(true);
        // The repo is captured by reference, so it must outlive the tag.
        connect(reopen, &QToolButton::clicked, this, [this, &repo] { FmsSetupScreen::open(this, repo); });
        row->addWidget(reopen);
    }
    row->addStretch();
}
