/*
 * Turns a progress count into a small coloured label, all in the constructor, and keeps the tone
 * as a word beside the colour.
 */
#include "ui/checklists/progress_pill.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"

namespace {

} // namespace

ProgressPill::ProgressPill(ChecklistProgress progress, QWidget* parent) : QLabel(parent), progress_(progress)
{
    setObjectName(QStringLiteral("progress-pill"));
    // With nothing to tick the pill takes no room and its tone stays empty. Returning here also
    // keeps 0 of 0 from counting as complete below.
    if (progress.total == 0) {
        hide();
        setMaximumSize(0, 0);
        return;
    }
    const DisplayTheme& theme = displayThemeOf(parent);
    QColor colour = theme.scheme.onSurfaceVariant;
    tone_ = QStringLiteral("muted");
    // 3 of 3 is good, 2 of 3 is warn and 0 of 3 stays muted.
    if (progress.done >= progress.total) {
        colour = theme.look.ok;
        tone_ = QStringLiteral("good");
    } else if (progress.done > 0) {
        colour = theme.look.warn;
        tone_ = QStringLiteral("warn");
    }
    const QString text = QStringLiteral("%1/%2").arg(progress.done).arg(progress.total);
    setText(progress.done >= progress.total ? QStringLiteral("✓ ") + text : text);
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 9px; padding: 1px 8px; }")
                      .arg(colour.name(), cssColour(colour, 0.14), cssColour(colour, 0.6)));
}
