/*
 * Builds a maintenance checklist as one table per section, with a row for each item and its last
 * recorded tick. The run of the helicopter is read once in the constructor and handed to each row,
 * whose last cell offers either a first tick or the actions on an existing one. Those buttons
 * write through ChecklistWrites and leave the widgets alone, so a new tick shows when the view is
 * built again. The application's width decides between four columns and a stacked layout.
 */
#include "ui/checklists/maintenance_view.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "util/dates.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes the last cell of a row in one of two forms: without a tick a note and a Done button, with
// one the day, time and person beside two small actions.
QWidget* maintenanceViewStatus(Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                               const ChecklistItem& item, const QString& helicopterId, const std::optional<ChecklistRun>& run)
{
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("mx-status"));
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    // The key joins the ids of checklist, section and item, so equal item ids in two sections keep
    // separate ticks. A helicopter without a run is treated like an item without a tick.
    const auto tick = run ? ChecklistTick::fromJson(run->record()[ChecklistRun::tickKey(checklist.id(), section.id, item.id)])
                          : std::nullopt;
    const QString checklistId = checklist.id();
    const QString sectionId = section.id;
    const QString itemId = item.id;
    // The slots run long after this function has returned, so the ids are captured as copies. The
    // repo is captured by reference and must outlive the cell.
    const auto set = [&repo, helicopterId, checklistId, sectionId, itemId](bool on) {
        ChecklistWrites::setTick(repo, helicopterId, checklistId, sectionId, itemId, on);
    };
    if (!tick) {
        row->addWidget(checklistMuted(QStringLiteral("Not recorded")));
        auto* done = new QPushButton(QStringLiteral("Done"));
        done->setObjectName(QStringLiteral("mx-done"));
        QObject::connect(done, &QPushButton::clicked, cell, [set] { set(true); });
        row->addWidget(done);
        row->addStretch();
        return cell;
    }
    // Only the part after the last space is kept: a text such as "Mon 14:05" would become "14:05".
    // The day comes from maintenanceTickDay instead, so that it stands in full however old the
    // tick is.
    const QString time = tickTime(tick->at, checklistNow(repo)).section(u' ', -1);
    auto* text = new QLabel(maintenanceTickDay(tick->at) + u' ' + time + u'\n' + shortPersonName(Lookups::person(repo, tick->by)));
    text->setObjectName(QStringLiteral("mx-last"));
    // Within the 150 of the column a long name wraps rather than being cut.
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(displayThemeOf(cell).look.ok.name()));
    row->addWidget(text, 1);
    // The two actions one above the other, beside the two lines of text.
    auto* actions = new QVBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(0);
    // Each action is a fixed square of 22, so the two stacked without spacing take 44 in height
    // and leave most of the narrow column to the text.
    const auto iconAction = [cell](const QString& key, const QString& icon, const QString& tip) {
        auto* b = new QToolButton(cell);
        b->setObjectName(key);
        b->setAutoRaise(true);
        b->setIcon(materialIcon(icon));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(22, 22);
        b->setToolTip(tip);
        return b;
    };
    auto* again = iconAction(QStringLiteral("mx-again"), QStringLiteral("replay"), QStringLiteral("Done again now"));
    // Done again makes the same write as the first Done; Clear below passes false.
    QObject::connect(again, &QToolButton::clicked, cell, [set] { set(true); });
    actions->addWidget(again);
    auto* clear = iconAction(QStringLiteral("mx-clear"), QStringLiteral("close"), QStringLiteral("Clear"));
    QObject::connect(clear, &QToolButton::clicked, cell, [set] { set(false); });
    actions->addWidget(clear);
    row->addLayout(actions);
    return cell;
}

QWidget* maintenanceViewTask(const ChecklistItem& item)
{
    auto* cell = new QWidget;
    auto* c = new QVBoxLayout(cell);
    c->setContentsMargins(0, 0, 0, 0);
    auto* note = new QLabel(item.note);
    note->setWordWrap(true);
    c->addWidget(note);
    auto* extract = new QHBoxLayout;
    extract->setSpacing(4);
    auto* book = new IconLabel(QStringLiteral("menu_book"), 14, displayThemeOf(cell).scheme.onSurfaceVariant, cell);
    book->setObjectName(QStringLiteral("mx-book"));
    extract->addWidget(book, 0, Qt::AlignTop);
    // This text is the same for each task and takes nothing from the item. The stretch of 1 gives
    // it the width left beside the icon.
    extract->addWidget(checklistMuted(QStringLiteral("[Placeholder] Manual extract not loaded yet"), true, true), 1);
    c->addLayout(extract);
    return cell;
}

} // namespace

// The conversion comes before the formatting because it can change the date: 23:30 UTC on 8 March
// is already "09.03.2025" in a zone one hour ahead.
QString maintenanceTickDay(const QDateTime& at) { return toLocal(at).toString(QStringLiteral("dd.MM.yyyy")); }

MaintenanceChecklistView::MaintenanceChecklistView(Repo& repo, const Checklist& checklist, const QString& helicopterId,
                                                   int appWidth, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-checklist"));
    // The width is passed in because the widget has not been laid out yet while it is being
    // constructed. At 760 the table has four columns, at 759 the cells are stacked.
    const bool wide = appWidth >= wideWidth;
    const auto run = checklistRunOf(repo, helicopterId);
    auto* column = new QVBoxLayout(this);
    const QList<ChecklistSection> sections = checklist.sections();
    if (sections.isEmpty()) {
        auto* none = checklistMuted(QStringLiteral("This checklist has no inspections yet."));
        none->setObjectName(QStringLiteral("mx-empty"));
        column->addWidget(none);
    }
    for (const ChecklistSection& section : sections) {
        auto* header = new QFrame;
        header->setObjectName(QStringLiteral("mx-header"));
        // The selector names the frame, so the background rule isn't taken over by the icon and
        // the title inside it.
        header->setStyleSheet(QStringLiteral("#mx-header { background: palette(alternate-base); }"));
        auto* bar = new QHBoxLayout(header);
        bar->setContentsMargins(4, 4, 4, 4);
        bar->setSpacing(6);
        bar->addWidget(new IconLabel(QStringLiteral("build"), 16, displayThemeOf(this).scheme.primary, header));
        auto* title = new QLabel(section.title, header);
        title->setObjectName(QStringLiteral("mx-header-title"));
        title->setStyleSheet(QStringLiteral("font-weight: 700;"));
        bar->addWidget(title, 1);
        column->addWidget(header);
        if (!section.note.isEmpty()) column->addWidget(checklistMuted(section.note, true, true));
        auto* table = new QWidget;
        auto* grid = new QGridLayout(table);
        grid->setContentsMargins(0, 0, 0, 0);
        // Counts the rows of this section's grid. In the wide form the column heads take row 0 and
        // the items start at 1; in the narrow form they start at 0.
        int row = 0;
        if (wide) {
            int col = 0;
            for (const char* head : {"ACTION", "PERIODICITY", "NOTE - TASK", "LAST DONE"}) {
                auto* h = checklistMuted(QString::fromLatin1(head), false, true);
                h->setObjectName(QStringLiteral("mx-column-head"));
                grid->addWidget(h, row, col++);
            }
            // Heads and items lie in separate grids, so these stretches and the width of 150 must
            // match those set for each item below, or the heads drift away from their columns.
            // With 1250 to share and spacing left aside, 1100 remains and splits 3 : 3 : 5 into
            // 300, 300 and 500.
            grid->setColumnStretch(0, 3);
            grid->setColumnStretch(1, 3);
            grid->setColumnStretch(2, 5);
            grid->setColumnMinimumWidth(3, 150);
            ++row;
        }
        for (const ChecklistItem& item : section.items) {
            auto* task = new QWidget;
            task->setObjectName(QStringLiteral("mx-") + section.id + u'-' + item.id);
            auto* action = checklistBold(item.text);
            auto* period = new QLabel(item.value);
            QWidget* taskCell = maintenanceViewTask(item);
            QWidget* status = maintenanceViewStatus(repo, checklist, section, item, helicopterId, run);
            if (wide) {
                auto* line = new QGridLayout(task);
                line->setContentsMargins(0, 2, 0, 2);
                line->addWidget(action, 0, 0);
                line->addWidget(period, 0, 1);
                line->addWidget(taskCell, 0, 2);
                line->addWidget(status, 0, 3);
                line->setColumnStretch(0, 3);
                line->setColumnStretch(1, 3);
                line->setColumnStretch(2, 5);
                // Fixed and not just a minimum: a long name would otherwise widen the column in
                // its own row only, since each row has its own grid.
                status->setFixedWidth(150);
                // The row is a single widget with its own grid inside, so it spans all four
                // columns of the outer one.
                grid->addWidget(task, row++, 0, 1, 4);
            } else {
                auto* stack = new QVBoxLayout(task);
                stack->setContentsMargins(0, 2, 0, 6);
                // The list in braces needs one element type, hence the casts to QWidget. Its order
                // is the order from top to bottom.
                for (QWidget* w : {static_cast<QWidget*>(action), static_cast<QWidget*>(period), taskCell, status}) stack->addWidget(w);
                grid->addWidget(task, row++, 0);
            }
        }
        column->addWidget(table);
    }
    // Takes up the spare height, so that short tables stay together at the top.
    column->addStretch();
}
