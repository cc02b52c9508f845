/*
 * Lays out one section: a header card, extra buttons where the section calls for them, then its
 * lines. The constructor reads the time and the run once and uses them for progress and ticks
 * alike, so both are judged at the same moment. The visible items are split into common, left and
 * right lists, and sectionViewAddLines() turns each list into ChecklistLine widgets. After that
 * only placeSeats() rearranges anything, moving the two seat columns when the width crosses the
 * limit.
 */
#include "ui/checklists/checklist_section_view.h"

#include "services/repo.h"
#include "ui/checklists/caution_banner.h"
#include "ui/checklists/checklist_line.h"
#include "ui/checklists/checklist_section_parts.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/checklists/progress_pill.h"
#include "ui/checklists/power_check_actions.h"
#include "ui/checklists/qrh_pages_button.h"
#include "ui/checklists/whole_tick.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "util/counted.h"
#include "util/owned_coroutine.h"
#include "ui/theme/screen_colours.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A role other than "left" or "right", the empty one included, gives an empty string, which the
// view takes as a line for the whole crew.
QString sectionViewSeat(const ChecklistItem& item)
{
    if (item.role == QStringLiteral("left")) return QStringLiteral("left");
    if (item.role == QStringLiteral("right")) return QStringLiteral("right");
    return {};
}

// A numbered block of lines (the common lines, or one seat column).
void sectionViewAddLines(QVBoxLayout* column, Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                         const QList<ChecklistItem>& lines, const QString& helicopterId,
                         const std::optional<ChecklistRun>& run, const QDateTime& now)
{
    // Starting with an empty group means that leading lines without a group get no heading. Only
    // neighbours are compared, so a group that comes back further down gets its heading again.
    QString group;
    int counter = 0;
    for (const ChecklistItem& item : lines) {
        if (item.group != group) {
            if (!item.group.isEmpty()) {
                auto* heading = new QLabel(item.group.toUpper());
                heading->setObjectName(QStringLiteral("group-label"));
                heading->setStyleSheet(QStringLiteral("font-style: italic; font-weight: 600;"));
                column->addWidget(heading);
            }
            group = item.group;
            // Each change of group restarts the numbers: lines of groups A, A, B are numbered 1,
            // 2, 1.
            counter = 0;
        }
        // An instruction takes 0, which shows no number, and leaves the counter alone: item,
        // instruction, item become 1, none, 2.
        const int number = ChecklistSectionParts::isInstruction(item) ? 0 : ++counter;
        const auto tick = run ? run->tick(checklist.id(), section.id, item.id, now) : std::nullopt;
        column->addWidget(new ChecklistLine(repo, checklist, section, item, number, helicopterId, tick));
    }
}

QWidget* sectionViewHeader(Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                           const QString& helicopterId, ChecklistProgress progress, const QColor& colour)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("section-header"));
    // The id selector limits the frame to the card, so the labels inside don't get a border of
    // their own.
    card->setStyleSheet(QStringLiteral("#section-header { background: %1; border-left: 4px solid %2; border-radius: 6px; }")
                            .arg(cssColour(colour, 0.12), colour.name()));
    auto* row = new QHBoxLayout(card);
    auto* icon = new QLabel;
    icon->setPixmap(materialIconPixmap(sectionIcon(section.title), 24, colour));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* title = checklistBold(section.title, 3);
    title->setObjectName(QStringLiteral("section-title"));
    texts->addWidget(title);
    // Empty parts are dropped before joining, so no separator stands at an end or doubles up. The
    // mode appears for normal checklists only.
    QStringList parts;
    if (!section.chapter.isEmpty()) parts << section.chapter;
    if (checklist.kind() == ChecklistKind::normal) parts << label(section.mode);
    if (!section.source.isEmpty()) parts << section.source;
    auto* line = checklistMuted(parts.join(QStringLiteral("  ·  ")), true);
    line->setObjectName(QStringLiteral("section-subtitle"));
    texts->addWidget(line);
    row->addLayout(texts, 1);
    row->addWidget(new ProgressPill(progress, card));
    // With nothing done there is nothing to restart, so the button is left out.
    if (progress.done > 0) {
        auto* restart = new QToolButton;
        restart->setObjectName(QStringLiteral("section-restart"));
        restart->setIcon(materialIcon(QStringLiteral("restart_alt")));
        restart->setToolTip(QStringLiteral("Clear the ticks of this section"));
        // Copied as strings for the slot, because the checklist and section references may be gone
        // by the time of the click.
        const QString checklistId = checklist.id();
        const QString sectionId = section.id;
        const QString sectionTitle = section.title;
        QObject::connect(restart, &QToolButton::clicked, restart,
                         ownedSlot([restart, &repo, checklistId, sectionId, sectionTitle, helicopterId]() -> QCoro::Task<> {
                             // The button can be deleted while the dialog waits for an answer. The
                             // pointer is then null and nothing is cleared.
                             QPointer<QToolButton> self(restart);
                             const bool ok = co_await confirm(restart, QStringLiteral("Start ") + sectionTitle + QStringLiteral(" again?"),
                                                              QStringLiteral("The ticks of this section are cleared for the whole crew."),
                                                              QStringLiteral("Clear"));
                             if (!ok || !self) co_return;
                             ChecklistWrites::clearTicks(repo, helicopterId, ChecklistRun::sectionPrefix(checklistId, sectionId));
                         }));
        row->addWidget(restart);
    }
    return card;
}

} // namespace

namespace {

// The lines and everything a seat's column needs to draw them.
struct SectionViewLines {
    // The members are all references to what the view's constructor holds, so this must not be
    // stored or captured for later use.
    Repo& repo;
    const Checklist& checklist;
    const ChecklistSection& section;
    const QString& helicopterId;
    const std::optional<ChecklistRun>& run;
    const QDateTime& now;
};

// The lines of one seat under the name of its role.
QWidget* sectionViewSeatColumn(const SectionViewLines& v, const QString& roleId, const char* fallback, const QList<ChecklistItem>& lines)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("seat-") + roleId);
    auto* c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    // The checklist's own name for the role comes first; the fallback is for a checklist that
    // doesn't define it.
    const auto role = v.checklist.role(roleId);
    auto* heading = checklistBold((role ? role->name : QString::fromLatin1(fallback)).toUpper());
    heading->setObjectName(QStringLiteral("seat-heading"));
    c->addWidget(heading);
    sectionViewAddLines(c, v.repo, v.checklist, v.section, lines, v.helicopterId, v.run, v.now);
    // Keeps the lines at the top when the other seat's column is taller.
    c->addStretch();
    return w;
}

} // namespace

ChecklistSectionView::ChecklistSectionView(Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                                           const QString& helicopterId, int margin, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("section-view-") + section.id);
    const QDateTime now = checklistNow(repo);
    const auto run = checklistRunOf(repo, helicopterId);
    const QList<ChecklistItem> visible = Checklists::visibleItems(section, run);
    const ChecklistProgress progress = Checklists::progress(checklist, section, run, now);
    const QColor colour = sectionColor(checklist, section, displayThemeOf(parent).scheme.onSurfaceVariant);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(6);
    if (!checklist.caution().isEmpty()) column->addWidget(new CautionBanner(checklist.caution()));
    column->addWidget(sectionViewHeader(repo, checklist, section, helicopterId, progress, colour));
    if (!section.note.isEmpty()) {
        auto* note = checklistMuted(section.note, true);
        note->setObjectName(QStringLiteral("section-note"));
        column->addWidget(note);
    }
    if (!section.pages.isEmpty()) column->addWidget(new QrhPagesButton(repo, checklist, section));
    if (checklist.isPowerCheck()) column->addWidget(new PowerCheckActions(repo, checklist, section, helicopterId));
    // A section without items still needs something to tick, so one tick under the wholeSection
    // key stands for it. The test looks at all items, not the visible ones: a section whose lines
    // are merely hidden doesn't get it.
    if (section.items.isEmpty() && section.mode != ChecklistMode::reference) {
        const auto tick = run ? run->tick(checklist.id(), section.id, ChecklistRun::wholeSection, now) : std::nullopt;
        column->addWidget(new WholeTick(repo, checklist, section, helicopterId, tick));
    }

    // Order is kept within each list but not between them: common A, left B, common C, right D
    // become A and C, B, and D.
    QList<ChecklistItem> common, left, right;
    for (const ChecklistItem& item : visible) {
        const QString seat = sectionViewSeat(item);
        (seat.isEmpty() ? common : seat == u"left" ? left : right).append(item);
    }
    const SectionViewLines lines{.repo = repo, .checklist = checklist, .section = section, .helicopterId = helicopterId, .run = run, .now = now};
    auto* commonBlock = new QWidget;
    commonBlock->setObjectName(QStringLiteral("common-block"));
    auto* commonColumn = new QVBoxLayout(commonBlock);
    commonColumn->setContentsMargins(0, 0, 0, 0);
    sectionViewAddLines(commonColumn, repo, checklist, section, common, helicopterId, run, now);
    // One line for either seat is enough to build both columns, so placeSeats() can rely on both
    // pointers once the grid exists. The two empty flags decide what is shown.
    if (!left.isEmpty() || !right.isEmpty()) {
        seatBlock_ = new QWidget;
        seatBlock_->setObjectName(QStringLiteral("seat-block"));
        seatGrid_ = new QGridLayout(seatBlock_);
        seatGrid_->setContentsMargins(0, 0, 0, 0);
        leftColumn_ = sectionViewSeatColumn(lines, QStringLiteral("left"), "Left seat", left);
        rightColumn_ = sectionViewSeatColumn(lines, QStringLiteral("right"), "Right seat", right);
        leftEmpty_ = left.isEmpty();
        rightEmpty_ = right.isEmpty();
        // Needs the columns and the flags set above. The view has no final width yet;
        // resizeEvent() corrects the placing later.
        placeSeats();
    }
    // The first visible line decides which block is on top, so hiding lines can change the order.
    const bool seatsFirst = !visible.isEmpty() && !sectionViewSeat(visible.first()).isEmpty();
    addBlocks(column, commonBlock, seatsFirst);
    // With 12 items of which 9 are visible, the note speaks of 3 lines.
    const int hidden = static_cast<int>(section.items.size() - visible.size());
    if (hidden > 0) {
        auto* note = checklistMuted(counted(hidden, QStringLiteral("line is"), QStringLiteral("lines are")) +
                                        QStringLiteral(" hidden by the switches above."),
                                    false, true);
        note->setObjectName(QStringLiteral("hidden-lines"));
        column->addWidget(note);
    }
    column->addStretch();
}

// The lines for the whole crew and the seats' columns, in the order the section starts with.
void ChecklistSectionView::addBlocks(QVBoxLayout* column, QWidget* commonBlock, bool seatsFirst)
{
    // The common block is added even without lines, while a section without seat lines has no seat
    // block at all.
    if (seatBlock_ && seatsFirst) {
        column->addWidget(seatBlock_);
        column->addSpacing(12);
        column->addWidget(commonBlock);
        return;
    }
    column->addWidget(commonBlock);
    if (seatBlock_) {
        column->addSpacing(12);
        column->addWidget(seatBlock_);
    }
}

// Runs on each resize, but placeSeats() returns early unless the layout has to change.
void ChecklistSectionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSeats();
}

void ChecklistSectionView::placeSeats()
{
    // There is no grid when no visible line belongs to a seat.
    if (!seatGrid_) return;
    const bool wide = width() >= seatColumnsWidth;
    // The count tells the first call from later ones. sideBySide_ starts as false, so a narrow
    // first call would otherwise look already done and leave the grid empty. A width of 639 stacks
    // the columns, 640 puts them side by side.
    if (wide == sideBySide_ && seatGrid_->count() > 0) return;
    sideBySide_ = wide;
    // Both columns leave their old cells first, as the right one moves between row 1 and column 1.
    // On the first call they are in no cell and this does nothing.
    seatGrid_->removeWidget(leftColumn_);
    seatGrid_->removeWidget(rightColumn_);
    if (wide) {
        seatGrid_->addWidget(leftColumn_, 0, 0);
        seatGrid_->addWidget(rightColumn_, 0, 1);
        // Equal stretch gives each seat half the width, even when one side has no lines.
        seatGrid_->setColumnStretch(0, 1);
        seatGrid_->setColumnStretch(1, 1);
        // Side by side, an empty side keeps its place but shows nothing.
        leftColumn_->setVisible(true);
        // Visibility is set only after addWidget(), which gives the columns their parent; shown
        // without one, they would open as separate windows.
        rightColumn_->setVisible(true);
        // The heading is found by the name that sectionViewSeatColumn() gives it, so the two names
        // must stay the same.
        leftColumn_->findChild<QLabel*>(QStringLiteral("seat-heading"))->setVisible(!leftEmpty_);
        rightColumn_->findChild<QLabel*>(QStringLiteral("seat-heading"))->setVisible(!rightEmpty_);
    } else {
        seatGrid_->addWidget(leftColumn_, 0, 0);
        seatGrid_->addWidget(rightColumn_, 1, 0);
        // The second column is empty when stacked and would still claim width if it kept its
        // stretch.
        seatGrid_->setColumnStretch(1, 0);
        // Stacked, an empty side is hidden as a whole, so it leaves no gap above or below the
        // other.
        leftColumn_->setVisible(!leftEmpty_);
        rightColumn_->setVisible(!rightEmpty_);
    }
}
