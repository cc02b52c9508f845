/*
 * Shows a landing site for reading in a bottom sheet and offers its procedures as a strip of
 * chips. The functions in LandingSiteSheet make the text, SiteProcedures makes the strip, and
 * showLandingSite stacks both into one column and waits for the sheet. The content is a snapshot
 * taken before the sheet opens, whereas a procedure chip looks its procedure up again when it is
 * clicked.
 */
#include "ui/landing_sites/landing_site_sheet.h"

#include "flight/flight_log.h"
#include "model/procedures.h"
#include "services/repo.h"
#include "ui/procedures/procedure_editor.h"
#include "ui/procedures/procedure_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace LandingSiteSheet {

// The radius is rounded to whole metres, so 249.6 reads "radius 250 m".
QString summaryLine(const LandingSite& site)
{
    const QString sep = QStringLiteral("  ·  ");
    const QString position = site.point() ? formatPosition(*site.point()) : QString();
    return label(site.kind()) + sep + position + sep + QStringLiteral("radius ") +
           QString::number(std::llround(site.radius())) + QStringLiteral(" m");
}

// Two overlapping sites A and B give "Overlaps with A, B."; an empty list gives empty text, not a
// sentence without names.
QString overlapLine(const std::vector<LandingSite>& overlapping)
{
    if (overlapping.empty()) return {};
    QStringList names;
    for (const LandingSite& s : overlapping) names.append(s.record().str(u"name").value_or(QString()));
    return QStringLiteral("Overlaps with ") + names.join(QStringLiteral(", ")) + u'.';
}

// The kind is tested first, so a site card shows the fixed text even when it has a name of its
// own.
QString chipLabel(const Procedure& procedure)
{
    if (procedure.kind() == ProcedureKind::siteCard) return QStringLiteral("Approach vision");
    if (!procedure.name().isEmpty()) return procedure.name();
    return procedure.label();
}

} // namespace LandingSiteSheet

// Collects the procedures whose site id matches and makes a chip for each, in the order of the
// lookup. With canAdd the strip is never empty, because the add button alone fills it.
SiteProcedures::SiteProcedures(Repo& repo, const LandingSite& site, bool canAdd, bool compact, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("site-procedures-") + site.id());
    QList<Procedure> own;
    for (const Procedure& p : ProcedureLookups::procedures(repo))
        if (p.siteId() == site.id()) own.append(p);
    empty_ = own.isEmpty() && !canAdd;
    // An empty strip hides itself and gets no layout; callers can ask isEmpty() and leave it out
    // altogether.
    if (empty_) {
        hide();
        return;
    }
    auto* flow = new FlowLayout(this, 4, 4);
    flow->setContentsMargins(0, compact ? 0 : 8, 0, 0);
    const QPointer<QWidget> self(this);
    for (const Procedure& p : own) {
        auto* chip = new QToolButton;
        chip->setObjectName(QStringLiteral("site-procedure-") + p.id());
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setIcon(materialIcon(QStringLiteral("flight_land")));
        chip->setIconSize({14, 14});
        chip->setText(LandingSiteSheet::chipLabel(p));
        chip->setStyleSheet(QStringLiteral("font-size: 11px;"));
        // The chip keeps the id, not the procedure, so a click shows the current version and does
        // nothing when the procedure can no longer be found.
        connect(chip, &QToolButton::clicked, this, [this, &repo, id = p.id()] {
            if (const auto procedure = ProcedureLookups::procedure(repo, id)) showProcedure(this, repo, *procedure);
        });
        flow->addWidget(chip);
    }
    if (canAdd) {
        auto* add = new QToolButton;
        add->setObjectName(QStringLiteral("site-add-procedure-") + site.id());
        add->setIcon(materialIcon(QStringLiteral("add")));
        add->setToolTip(QStringLiteral("Add a procedure"));
        connect(add, &QToolButton::clicked, this, [this, &repo, id = site.id()] {
            pushPage(this, new ProcedureEditor(repo, {.siteId = id}));
        });
        flow->addWidget(add);
    }
    if (compact) setMaximumWidth(260);
}

// site is a reference, so it is read completely before the co_await; after that the caller's
// object may be gone. A QCoro task starts running at once, which lets a caller such as
// editLandingSite ignore the returned task.
QCoro::Task<> showLandingSite(QWidget* context, Repo& repo, const LandingSite& site, std::vector<LandingSite> overlapping)
{
    // The sheet shows the site as it is now, not as it changes later.
    const QColor warn = displayThemeOf(context).look.warn;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("landing-site-sheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    // Adds one styled label with a gap above it. The label ends up as the last item of the column,
    // which the lines that set "muted" rely on.
    const auto text = [column](const QString& name, const QString& value, const QString& style, int above) {
        auto* label = new QLabel(value);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setStyleSheet(style);
        column->addSpacing(above);
        column->addWidget(label);
    };
    text(QStringLiteral("site-sheet-name"), site.displayName(), QStringLiteral("font-size: 18pt; font-weight: bold;"), 0);
    text(QStringLiteral("site-sheet-line"), LandingSiteSheet::summaryLine(site), QStringLiteral(""), 0);
    column->itemAt(column->count() - 1)->widget()->setProperty("muted", true);
    const QString notes = site.record().str(u"notes").value_or(QString()).trimmed();
    if (!notes.isEmpty()) text(QStringLiteral("site-sheet-notes"), notes, {}, 8);
    if (!overlapping.empty())
        text(QStringLiteral("site-sheet-overlaps"), LandingSiteSheet::overlapLine(overlapping), QStringLiteral("color: %1;").arg(warn.name()), 8);
    // Created without a parent, so it must either go into the column, which takes it over, or be
    // deleted here. It offers no add button, as the sheet is for reading.
    auto* procedures = new SiteProcedures(repo, site, false, false);
    if (!procedures->isEmpty()) column->addWidget(procedures, 0, Qt::AlignLeft);
    else delete procedures;
    column->addSpacing(8);
    text(QStringLiteral("site-sheet-foot"), QStringLiteral("Landing sites are added and changed by the company (Office, Management, Creator)."),
         QStringLiteral("font-size: 12pt;"), 0);
    column->itemAt(column->count() - 1)->widget()->setProperty("muted", true);
    auto* sheet = new BottomSheet(context, content, {});
    sheet->setObjectName(QStringLiteral("landing-site-sheet-frame"));
    // Suspends until the sheet is done, so a caller that awaits this function continues only then.
    co_await sheet->open();
}
