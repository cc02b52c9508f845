/*
 * Builds a machine's defect list as one tile per check returned by MelLookups::melStatus. The
 * panel works out the status and the right to assess once, in its constructor, and hands both to
 * the tiles. Each tile takes its colour, icon and state text from the level of its check. The
 * buttons go back to the repo by defect id when clicked, while the texts stay as they were at
 * construction.
 */
#include "ui/maintenance/defects_panel.h"

#include "maintenance/mel.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/maintenance/mel_widgets.h"
#include "ui/maintenance/mx_common.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scope_banner.h"
#include "util/dates.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Joins just the parts that are present, so a defect with ATA 32 and neither reporter nor time
// gives "ATA 32" with no stray separator. With none of them the result is empty, and the tile then
// leaves the line out.
QString melWidgetsReportLine(const Defect& d)
{
    QStringList parts;
    if (!d.ata().isEmpty()) parts << QStringLiteral("ATA ") + d.ata();
    if (!d.reportedByName().isEmpty()) parts << QStringLiteral("reported by ") + d.reportedByName();
    if (const auto at = d.reportedTime()) parts << at->toString(QStringLiteral("dd/MM/yyyy")) + u' ' + hhmm(*at);
    return parts.join(QStringLiteral(" · "));
}

class MelDefectTile : public QFrame {
public:
    // The repo is kept by reference in the click handlers, so it must outlive the tile; the check
    // is read here and not kept.
    MelDefectTile(Repo& repo, const DefectCheck& check, bool mayAssess, const Machine& machine)
        : colour_(MxColours::of(check.level))
    {
        setObjectName(QStringLiteral("defect-tile:") + check.defect.id());
        auto* column = new QVBoxLayout(this);
        // The left margin of 12 clears the 4 pixel bar drawn in paintEvent and leaves 8 pixels
        // before the texts.
        column->setContentsMargins(12, 8, 8, 8);
        column->setSpacing(3);
        auto* description = new QLabel(check.defect.description());
        description->setWordWrap(true);
        description->setStyleSheet(QStringLiteral("font-weight: 600;"));
        column->addWidget(description);
        if (const QString line = melWidgetsReportLine(check.defect); !line.isEmpty()) column->addWidget(mxSmall(line));
        auto* state = new QHBoxLayout;
        state->setSpacing(6);
        state->addWidget(new IconLabel(MxColours::icon(check.level), 16, colour_), 0, Qt::AlignTop);
        auto* explanation = mxColoured(label(check.level) + QStringLiteral(": ") + check.text, colour_, true);
        explanation->setObjectName(QStringLiteral("defect-state"));
        state->addWidget(explanation, 1);
        column->addLayout(state);
        // The item is tested first because a check can come without one, and then there is no
        // procedure to show.
        if (check.item && !check.item->operationsProc().isEmpty())
            column->addWidget(mxSmall(QStringLiteral("(O) ") + check.item->operationsProc()));
        if (!check.defect.measure().isEmpty())
            column->addWidget(mxSmall(QStringLiteral("Measure adopted: ") + check.defect.measure()));
        if (mayAssess) {
            auto* buttons = new QHBoxLayout;
            auto* link = new QPushButton(materialIcon(QStringLiteral("link")), check.defect.melItemId()
                                                                                 ? QStringLiteral("Change MEL item")
                                                                                 : QStringLiteral("Compare with MEL"));
            link->setObjectName(QStringLiteral("link-defect:") + check.defect.id());
            auto* rectified = new QPushButton(materialIcon(QStringLiteral("build")), QStringLiteral("Rectified"));
            rectified->setObjectName(QStringLiteral("close-defect:") + check.defect.id());
            const Defect defect = check.defect;
            const QString defectId = defect.id();
            // Captures the id and a copy of the machine, since the constructor's references may be
            // gone by the time of a click. The record is fetched anew, so the dialog starts from
            // the defect as it is stored then; if the repo no longer has it, the click does
            // nothing.
            QObject::connect(link, &QPushButton::clicked, this, [this, &repo, defectId, machine] {
                if (const SyncRecord* r = repo.get(defectId)) assessDefect(this, repo, Defect(*r), machine);
            });
            QObject::connect(rectified, &QPushButton::clicked, this, [this, &repo, defectId] {
                if (const SyncRecord* r = repo.get(defectId)) closeDefect(this, repo, Defect(*r));
            });
            buttons->addWidget(link);
            buttons->addWidget(rectified);
            buttons->addStretch();
            column->addLayout(buttons);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // On the lowest surface of the look, so that the faint tint leaves its texts and its
        // buttons the contrast they have on a card.
        p.fillRect(rect(), displayThemeOf(this).scheme.surfaceContainerLowest);
        // An alpha of 0.06 mixes about 6% of the level's colour into the surface below. The bar is
        // filled last, at full strength, so the tint does not dull it.
        QColor faint = colour_;
        faint.setAlphaF(0.06);
        p.fillRect(rect(), faint);
        p.fillRect(QRect(0, 0, 4, height()), colour_);
    }

private:
    QColor colour_;
};

} // namespace

DefectsPanel::DefectsPanel(Repo& repo, const Machine& machine, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("defects-") + machine.id);
    const MachineStatus status = MelLookups::melStatus(repo, machine.id, MxRepo::today(repo));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    empty_ = status.checks.isEmpty();
    if (empty_) {
        // Takes the panel's height away in the parent's layout; the signed-in person is not looked
        // up in this case.
        setFixedHeight(0);
        return;
    }
    const auto me = repo.signedInPerson();
    // With nobody signed in this is false before canAssess is reached, and the tiles show their
    // texts without buttons.
    const bool mayAssess = me && MelRules::canAssess(*me);
    for (const DefectCheck& check : status.checks) column->addWidget(new MelDefectTile(repo, check, mayAssess, machine));
}
