/*
 * Builds the last question before a day is deleted or closed: the lines of the dry run, what is
 * kept, and a warning, all in a scrolling body. The action button starts locked and follows the
 * tick box, so the dialog cannot be accepted through it without the tick.
 */
#include "ui/documents/purge_confirm_dialog.h"

#include "ui/documents/documents_parts.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "util/dates.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Reads the summary only while building and keeps no reference to it. The closing flag changes the
// title and the button text; the lists come from the summary in both cases.
PurgeConfirmDialog::PurgeConfirmDialog(QWidget* context, const QString& who, const QString& date, const PurgeSummary& summary, bool closing)
    : AskDialog(context,
                (closing ? QStringLiteral("Close the duty of ") : QStringLiteral("Delete all data of ")) + formDate(date) + u'?',
                closing ? QStringLiteral("Close duty") : QStringLiteral("Delete permanently"))
{
    setObjectName(QStringLiteral("purge-confirm"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* l = new QVBoxLayout(body);
    l->addWidget(new IconLabel(QStringLiteral("delete_forever"), 48, ScreenColours::now().red, body), 0, Qt::AlignHCenter);
    const QStringList lines = summary.lines();
    QStringList text;
    // purgeDay stops before this dialog when a plain deletion finds a total of 0 and no files,
    // while a closing comes here even then. That is the case the sentence about marking the day
    // speaks of.
    if (lines.isEmpty()) {
        text << QStringLiteral("Nothing else to remove: the day is only marked as closed.");
    } else {
        text << QStringLiteral("For ") + who + QStringLiteral(" this permanently deletes:");
        for (const QString& line : lines) text << QStringLiteral("• ") + line;
    }
    l->addWidget(purgeDayText(text.join(u'\n'), body, "purge-lines"));
    // Without kept entries the heading is left out too, so "Kept:" never stands above an empty
    // list.
    if (!summary.kept.isEmpty()) {
        auto* kept = purgeDayText(QStringLiteral("Kept:"), body);
        QFont bold = kept->font();
        bold.setBold(true);
        kept->setFont(bold);
        l->addWidget(kept);
        QStringList keptLines;
        for (const QString& entry : summary.kept) keptLines << QStringLiteral("• ") + entry;
        l->addWidget(purgeDayText(keptLines.join(u'\n'), body, "purge-kept"));
    }
    l->addWidget(purgeDayText(QStringLiteral("The data disappears from the server and from every device. It cannot be restored."), body));
    understood_ = new QCheckBox(QStringLiteral("I understand that this cannot be undone"), body);
    understood_->setObjectName(QStringLiteral("purge-understood"));
    l->addWidget(understood_);
    scroll->setWidget(body);
    setBody(scroll);
    const ScreenColours& colours = ScreenColours::now();
    actionButton()->setIcon(materialIcon(QStringLiteral("delete"), colours.onFill));
    // The disabled state needs its own rule because a style sheet replaces the native greyed look.
    // 0x80 / 255 is about 0.5, so the locked button shows the same red at half strength.
    actionButton()->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; } QPushButton:disabled { background: %3; }")
                                      .arg(cssColour(colours.red), cssColour(colours.onFill), cssColour(withOpacity(colours.red, 0x80 / 255.0))));
    // toggled fires only on a change, so the unticked start has to be set by hand. After that the
    // box drives the button both ways: taking the tick away locks it again.
    actionButton()->setEnabled(false);
    connect(understood_, &QCheckBox::toggled, actionButton(), &QPushButton::setEnabled);
}
