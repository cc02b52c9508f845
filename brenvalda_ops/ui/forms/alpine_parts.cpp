/*
 * Holds the permission check and the locked note that the text and patients editors both call, so
 * that they agree on who may edit.
 */
#include "ui/forms/alpine_parts.h"

#include "forms/defs/alpine_report_form.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

// False when no person is signed in; otherwise the report rules decide from that person and the
// duty, if there is one.
bool AlpineParts::canFill(Repo& repo, const FormContext& ctx)
{
    const auto me = repo.signedInPerson();
    return me && AlpineReportRules::canFill(*me, ctx.duty());
}

QWidget* AlpineParts::lockedNote(const QString& who, const QString& name, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new IconLabel(QStringLiteral("lock"), 16, {}, w));
    auto* t = new QLabel(QStringLiteral("Only ") + who + QStringLiteral(" can change this."), w);
    t->setObjectName(name + QStringLiteral("-text"));
    t->setStyleSheet(QStringLiteral("font-size:12pt;"));
    l->addWidget(t, 1);
    return w;
}
