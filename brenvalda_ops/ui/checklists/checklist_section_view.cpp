#include "ui/checklists/checklist_section_view.h"

#include "model/lookups.h"
#include "services/app_services.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/checklists/cockpit_view.h"
#include "ui/checklists/power_check_log.h"
#include "ui/checklists/qrh_pages.h"
#include "ui/flight/fms_setup_screen.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/paint_kit.h"
#include "util/counted.h"
#include "util/owned_coroutine.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString sectionViewRgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha, 0, 'f', 2);
}

bool sectionViewIsInstruction(const ChecklistItem& item) { return item.has(ChecklistItem::flagInfo) && !item.trigger; }

QString sectionViewSeat(const ChecklistItem& item)
{
    if (item.role == QStringLiteral("left")) return QStringLiteral("left");
    if (item.role == QStringLiteral("right")) return QStringLiteral("right");
    return {};
}

QCoro::Task<> sectionViewTrigger(QPointer<QWidget> context, ChecklistTrigger trigger, QString helicopterId)
{
    AppServices* services = AppScope::of(context);
    auto* recorder = services ? qobject_cast<FlightRecorder*>(services->flightRecorder()) : nullptr;
    if (!recorder) co_return;
    QPointer<FlightRecorder> guard(recorder);
    try {
        if (trigger == ChecklistTrigger::engineStart) {
            co_await recorder->engineStartFromChecklist(std::optional<QString>(helicopterId));
            if (context && context->isVisible()) showMessage(context, QStringLiteral("Engine on: the block time started in the Flight tab."));
        } else {
            co_await recorder->engineShutdownFromChecklist();
            if (context && context->isVisible()) showMessage(context, QStringLiteral("Engine off: the block time stopped in the Flight tab."));
        }
    } catch (...) {
        // A failed recorder step shows nothing.
    }
}

// A numbered block of lines (the common lines, or one seat column).
void sectionViewAddLines(QVBoxLayout* column, Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                         const QList<ChecklistItem>& lines, const QString& helicopterId,
                         const std::optional<ChecklistRun>& run, const QDateTime& now)
{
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
            counter = 0;
        }
        const int number = sectionViewIsInstruction(item) ? 0 : ++counter;
        const auto tick = run ? run->tick(checklist.id(), section.id, item.id, now) : std::nullopt;
        column->addWidget(new ChecklistLine(repo, checklist, section, item, number, helicopterId, tick));
    }
}

QWidget* sectionViewHeader(Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                           const QString& helicopterId, ChecklistProgress progress, const QColor& colour)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("section-header"));
    card->setStyleSheet(QStringLiteral("#section-header { background: %1; border-left: 4px solid %2; border-radius: 6px; }")
                            .arg(sectionViewRgba(colour, 0.12), colour.name()));
    auto* row = new QHBoxLayout(card);
    auto* icon = new QLabel;
    icon->setPixmap(materialIconPixmap(sectionIcon(section.title), 24, colour));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* title = checklistBold(section.title, 3);
    title->setObjectName(QStringLiteral("section-title"));
    texts->addWidget(title);
    QStringList parts;
    if (!section.chapter.isEmpty()) parts << section.chapter;
    if (checklist.kind() == ChecklistKind::normal) parts << label(section.mode);
    if (!section.source.isEmpty()) parts << section.source;
    auto* line = checklistMuted(parts.join(QStringLiteral("  ·  ")), true);
    line->setObjectName(QStringLiteral("section-subtitle"));
    texts->addWidget(line);
    row->addLayout(texts, 1);
    row->addWidget(new ProgressPill(progress, card));
    if (progress.done > 0) {
        auto* restart = new QToolButton;
        restart->setObjectName(QStringLiteral("section-restart"));
        restart->setIcon(materialIcon(QStringLiteral("restart_alt")));
        restart->setToolTip(QStringLiteral("Clear the ticks of this section"));
        const QString checklistId = checklist.id();
        const QString sectionId = section.id;
        const QString sectionTitle = section.title;
        QObject::connect(restart, &QToolButton::clicked, restart,
                         ownedSlot([restart, &repo, checklistId, sectionId, sectionTitle, helicopterId]() -> QCoro::Task<> {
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

void runChecklistTrigger(QWidget* context, Repo& repo, const std::optional<ChecklistTrigger>& trigger, const QString& helicopterId)
{
    if (!trigger) return;
    if (*trigger == ChecklistTrigger::fmsSetup) {
        FmsSetupScreen::open(context, repo);
        return;
    }
    sectionViewTrigger(QPointer<QWidget>(context), *trigger, helicopterId);
}

CautionBanner::CautionBanner(const QString& text, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("caution-banner"));
    const QColor red = ScreenColours::now().coral;
    setStyleSheet(QStringLiteral("#caution-banner { border: 2px solid %1; background: %2; border-radius: 6px; }")
                      .arg(red.name(), sectionViewRgba(red, 0.16)));
    auto* row = new QHBoxLayout(this);
    auto* icon = new QLabel;
    icon->setPixmap(materialIconPixmap(QStringLiteral("warning"), 22, red));
    row->addWidget(icon);
    auto* label = checklistBold(text);
    label->setObjectName(QStringLiteral("caution-text"));
    row->addWidget(label, 1);
}

TriggerTag::TriggerTag(ChecklistTrigger trigger, Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trigger-tag"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const QColor amber = displayThemeOf(parent).look.warn;
    auto* icon = new QLabel;
    const QString symbol = trigger == ChecklistTrigger::engineStart      ? QStringLiteral("play_arrow")
                           : trigger == ChecklistTrigger::engineShutdown ? QStringLiteral("stop")
                                                                         : QStringLiteral("route");
    icon->setObjectName(QStringLiteral("trigger-icon"));
    icon->setPixmap(materialIconPixmap(symbol, 14, amber, devicePixelRatioF()));
    row->addWidget(icon);
    auto* tag = new QLabel(hint(trigger));
    tag->setObjectName(QStringLiteral("trigger-hint"));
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
        connect(reopen, &QToolButton::clicked, this, [this, &repo] { FmsSetupScreen::open(this, repo); });
        row->addWidget(reopen);
    }
    row->addStretch();
}

ChecklistLine::ChecklistLine(Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                             const ChecklistItem& item, int number, const QString& helicopterId,
                             const std::optional<ChecklistTick>& tick, QWidget* parent)
    : QFrame(parent), repo_(repo), checklistId_(checklist.id()), section_(section), item_(item), helicopterId_(helicopterId),
      tick_(tick), number_(number), instruction_(sectionViewIsInstruction(item))
{
    setObjectName(QStringLiteral("line-") + section.id + u'-' + item.id);
    pressTimer_.setSingleShot(true);
    pressTimer_.setInterval(500);
    connect(&pressTimer_, &QTimer::timeout, this, [this] {
        longPressed_ = true;
        longPress();
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    if (instruction_) {
        auto* text = checklistMuted(item.text, true);
        text->setObjectName(QStringLiteral("line-text"));
        row->addWidget(text);
        return;
    }
    const DisplayTheme& theme = displayThemeOf(parent);
    const bool ticked = tick.has_value();
    const QColor flag = checklistFlagColor(item);
    QString frame = QStringLiteral("border-radius: 8px;");
    if (ticked) frame += QStringLiteral(" background: %1;").arg(cssColour(withOpacity(ScreenColours::of(theme).green, 0.05)));
    if (flag.isValid()) frame += QStringLiteral(" border-left: 4px solid %1;").arg(flag.name());
    setStyleSheet(QStringLiteral("ChecklistLine { %1 }").arg(frame));
    auto* num = new QLabel(numberText());
    num->setObjectName(QStringLiteral("line-number"));
    row->addWidget(num, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    QString shown = item.text.toHtmlEscaped();
    const QColor valueColour = item.has(ChecklistItem::flagTcm) ? ScreenColours::of(theme).checklistTcm : theme.scheme.primary;
    if (!item.value.isEmpty())
        shown += QStringLiteral(" <span style=\"color:%1\">%2</span>")
                     .arg(ticked ? theme.scheme.onSurfaceVariant.name() : valueColour.name(), item.value.toHtmlEscaped());
    if (ticked) shown = QStringLiteral("<s>") + shown + QStringLiteral("</s>");
    auto* text = new QLabel(shown);
    text->setObjectName(QStringLiteral("line-text"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    if (ticked) text->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    texts->addWidget(text);
    if (!item.note.isEmpty()) texts->addWidget(checklistMuted(item.note, true));
    if (item.trigger) texts->addWidget(new TriggerTag(*item.trigger, repo_, this));
    if (ticked && Checklists::showWho(repo)) {
        who_ = shortPersonName(Lookups::person(repo, tick->by)) + QStringLiteral(" · ") + tickTime(tick->at, checklistNow(repo));
        auto* who = new QLabel(who_);
        who->setObjectName(QStringLiteral("line-who"));
        who->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(theme.look.ok.name()));
        texts->addWidget(who);
    }
    row->addLayout(texts, 1);
    if (section.mode != ChecklistMode::reference) {
        auto* box = new QLabel(ticked ? QStringLiteral("✓") : QString());
        box->setObjectName(QStringLiteral("line-box"));
        box->setAlignment(Qt::AlignCenter);
        box->setFixedSize(26, 26);
        box->setStyleSheet(ticked ? QStringLiteral("background: %1; color: %2; border-radius: 4px; font-weight: 700;")
                                        .arg(theme.look.ok.name(), cssColour(ScreenColours::of(theme).ink))
                                  : QStringLiteral("border: 2px solid palette(placeholder-text); border-radius: 4px;"));
        row->addWidget(box, 0, Qt::AlignVCenter);
    }
}

void ChecklistLine::mousePressEvent(QMouseEvent* event)
{
    if (instruction_ || event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    longPressed_ = false;
    pressTimer_.start();
    event->accept();
}

void ChecklistLine::mouseReleaseEvent(QMouseEvent* event)
{
    if (instruction_ || event->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(event);
    const bool wasLong = longPressed_ || !pressTimer_.isActive();
    pressTimer_.stop();
    event->accept();
    if (!wasLong && rect().contains(event->position().toPoint())) tap();
}

void ChecklistLine::tap()
{
    if (section_.mode == ChecklistMode::reference) return;
    const bool ticking = !tick_.has_value();
    const QString helicopterId = helicopterId_;
    const auto trigger = item_.trigger;
    QPointer<QWidget> context(parentWidget());
    // The write rebuilds the view (and this line) on the next pass.
    ChecklistWrites::setTick(repo_, helicopterId_, checklistId_, section_.id, item_.id, ticking);
    if (ticking && context) runChecklistTrigger(context, repo_, trigger, helicopterId);
}

void ChecklistLine::longPress() { openCockpit(this, repo_, checklistId_, helicopterId_, item_, section_.id); }

WholeTick::WholeTick(Repo& repo, const Checklist& checklist, const ChecklistSection& section, const QString& helicopterId,
                     const std::optional<ChecklistTick>& tick, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("whole-tick"));
    if (tick) {
        QString text = QStringLiteral("Carried out");
        if (Checklists::showWho(repo))
            text += QStringLiteral(" · ") + shortPersonName(Lookups::person(repo, tick->by)) + QStringLiteral(" · ") +
                    tickTime(tick->at, checklistNow(repo));
        button->setText(text);
        button->setIcon(materialIcon(QStringLiteral("check_circle"), displayThemeOf(parent).look.ok));
    } else {
        button->setText(QStringLiteral("Mark as carried out"));
        button->setIcon(materialIcon(QStringLiteral("check_circle_outline")));
    }
    const bool on = !tick.has_value();
    const QString checklistId = checklist.id();
    const QString sectionId = section.id;
    connect(button, &QPushButton::clicked, this, [&repo, helicopterId, checklistId, sectionId, on] {
        ChecklistWrites::setTick(repo, helicopterId, checklistId, sectionId, ChecklistRun::wholeSection, on);
    });
    row->addWidget(button);
    row->addStretch();
}

namespace {

// The lines and everything a seat's column needs to draw them.
struct SectionViewLines {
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
    const auto role = v.checklist.role(roleId);
    auto* heading = checklistBold((role ? role->name : QString::fromLatin1(fallback)).toUpper());
    heading->setObjectName(QStringLiteral("seat-heading"));
    c->addWidget(heading);
    sectionViewAddLines(c, v.repo, v.checklist, v.section, lines, v.helicopterId, v.run, v.now);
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
    if (section.items.isEmpty() && section.mode != ChecklistMode::reference) {
        const auto tick = run ? run->tick(checklist.id(), section.id, ChecklistRun::wholeSection, now) : std::nullopt;
        column->addWidget(new WholeTick(repo, checklist, section, helicopterId, tick));
    }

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
    if (!left.isEmpty() || !right.isEmpty()) {
        seatBlock_ = new QWidget;
        seatBlock_->setObjectName(QStringLiteral("seat-block"));
        seatGrid_ = new QGridLayout(seatBlock_);
        seatGrid_->setContentsMargins(0, 0, 0, 0);
        leftColumn_ = sectionViewSeatColumn(lines, QStringLiteral("left"), "Left seat", left);
        rightColumn_ = sectionViewSeatColumn(lines, QStringLiteral("right"), "Right seat", right);
        leftEmpty_ = left.isEmpty();
        rightEmpty_ = right.isEmpty();
        placeSeats();
    }
    const bool seatsFirst = !visible.isEmpty() && !sectionViewSeat(visible.first()).isEmpty();
    addBlocks(column, commonBlock, seatsFirst);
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

void ChecklistSectionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSeats();
}

void ChecklistSectionView::placeSeats()
{
    if (!seatGrid_) return;
    const bool wide = width() >= seatColumnsWidth;
    if (wide == sideBySide_ && seatGrid_->count() > 0) return;
    sideBySide_ = wide;
    seatGrid_->removeWidget(leftColumn_);
    seatGrid_->removeWidget(rightColumn_);
    if (wide) {
        seatGrid_->addWidget(leftColumn_, 0, 0);
        seatGrid_->addWidget(rightColumn_, 0, 1);
        seatGrid_->setColumnStretch(0, 1);
        seatGrid_->setColumnStretch(1, 1);
        // Side by side, an empty side keeps its place but shows nothing.
        leftColumn_->setVisible(true);
        rightColumn_->setVisible(true);
        leftColumn_->findChild<QLabel*>(QStringLiteral("seat-heading"))->setVisible(!leftEmpty_);
        rightColumn_->findChild<QLabel*>(QStringLiteral("seat-heading"))->setVisible(!rightEmpty_);
    } else {
        seatGrid_->addWidget(leftColumn_, 0, 0);
        seatGrid_->addWidget(rightColumn_, 1, 0);
        seatGrid_->setColumnStretch(1, 0);
        leftColumn_->setVisible(!leftEmpty_);
        rightColumn_->setVisible(!rightEmpty_);
    }
}
