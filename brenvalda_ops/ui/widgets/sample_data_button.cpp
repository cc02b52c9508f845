/*
 * Offers a styled button that runs the caller's action, but only if AdminRules allows it for the
 * signed-in person. The check is made once, in the constructor, and its outcome shows in whether
 * button_ is set.
 */
#include "ui/widgets/sample_data_button.h"

#include "model/admin_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QColor>
#include <QHBoxLayout>

namespace {

QColor creatorYellow() { return ScreenColours::now().scopeEditing; }

} // namespace

SampleDataButton::SampleDataButton(Repo& repo, std::function<void()> onPressed, SampleDataButtonOptions options,
                                   QWidget* parent)
    : QWidget(parent)
{
    const auto me = repo.signedInPerson();
    // Leaves button_ null, which is what isOffered() reports, so callers must expect button() to
    // return null here. The explicit hide also keeps the widget hidden when its parent is shown.
    if (!AdminRules::canMakeSampleData(me)) {
        hide(); // no gap either
        setFixedSize(0, 0);
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 0);
    button_ = new QPushButton(materialIcon(QStringLiteral("auto_fix_high"), creatorYellow()), options.label, this);
    button_->setObjectName(QStringLiteral("generate-test-data"));
    button_->setIconSize(QSize(18, 18));
    button_->setToolTip(options.tooltip.value_or(
        QStringLiteral("Creator only. Fills what is empty here with [Sample] demo data, saved for everybody.")));
    // The fill is the colour at 10% opacity and the border at 70%. Both are written as HexArgb
    // because the default name() drops the alpha and would give solid colours.
    button_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                                          " border-radius: 16px; padding: 4px 12px; }")
                               .arg(legibleText(creatorYellow()).name(), withOpacity(creatorYellow(), 0.10).name(QColor::HexArgb),
                                    withOpacity(creatorYellow(), 0.70).name(QColor::HexArgb)));
    connect(button_, &QPushButton::clicked, this, [onPressed] { if (onPressed) onPressed(); });
    row->addWidget(button_, 0, Qt::AlignLeft);
    row->addStretch(1);
}
