/*
 * Draws one checklist item as a row and turns mouse input into actions on it. The constructor
 * builds the whole look from the item, the tick and the section's mode it is given; nothing here
 * redraws it later, so a changed tick needs a new line. Press and release share a timer and a flag
 * to tell a tap from a long press. A tap writes the tick through ChecklistWrites and, when it sets
 * one, goes on to the item's trigger; a long press opens the cockpit.
 */
#include "ui/checklists/checklist_line.h"

#include "model/lookups.h"
#include "services/app_services.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "ui/checklists/checklist_section_parts.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/checklists/cockpit_view.h"
#include "ui/checklists/trigger_tag.h"
#include "ui/flight/fms_setup_screen.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/paint_kit.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The arguments come by value because the coroutine still needs them after it has suspended and
// the caller has returned. Any trigger other than engineStart lands in the shutdown branch, so
// fmsSetup must be handled before this is called.
QCoro::Task<> checklistLineTrigger(QPointer<QWidget> context, ChecklistTrigger trigger, QString helicopterId)
{
    AppServices* services = AppScope::of(context);
    auto* recorder = services ? qobject_cast<FlightRecorder*>(services->flightRecorder()) : nullptr;
    if (!recorder) co_return;
    QPointer<FlightRecorder> guard(recorder);
    try {
        if (trigger == ChecklistTrigger::engineStart) {
            co_await recorder->engineStartFromChecklist(std::optional<QString>(helicopterId));
            // The widget may have been deleted or hidden during the wait. The recorder step then
            // still counts, only the message is left out.
            if (context && context->isVisible()) showMessage(context, QStringLiteral("Engine on: the block time started in the Flight tab."));
        } else {
            co_await recorder->engineShutdownFromChecklist();
            if (context && context->isVisible()) showMessage(context, QStringLiteral("Engine off: the block time stopped in the Flight tab."));
        }
    } catch (...) {
        // A failed recorder step shows nothing.
    }
}

} // namespace

void runChecklistTrigger(QWidget* context, Repo& repo, const std::optional<ChecklistTrigger>& trigger, const QString& helicopterId)
{
    if (!trigger) return;
    if (*trigger == ChecklistTrigger::fmsSetup) {
        FmsSetupScreen::open(context, repo);
        return;
    }
    // The task is not awaited: the caller goes on while the recorder step runs.
    checklistLineTrigger(QPointer<QWidget>(context), *trigger, helicopterId);
}

ChecklistLine::ChecklistLine(Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                             const ChecklistItem& item, int number, const QString& helicopterId,
                             const std::optional<ChecklistTick>& tick, QWidget* parent)
    : QFrame(parent), repo_(repo), checklistId_(checklist.id()), section_(section), item_(item), helicopterId_(helicopterId),
      tick_(tick), number_(number), instruction_(ChecklistSectionParts::isInstruction(item))
{
    // Section and item id together make the name: section "s1" with item "i2" gives "line-s1-i2".
    setObjectName(QStringLiteral("line-") + section.id + u'-' + item.id);
    // Holding the button for 500 ms makes a long press. Single shot keeps a longer hold from
    // opening the cockpit again.
    pressTimer_.setSingleShot(true);
    pressTimer_.setInterval(500);
    connect(&pressTimer_, &QTimer::timeout, this, [this] {
        longPressed_ = true;
        longPress();
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    // An instruction ends here with its text alone, so it gets no number, note, trigger tag or box
    // and who_ stays empty.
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
    // The type selector keeps the background and the stripe on the line itself; a bare style would
    // pass them on to the child labels.
    setStyleSheet(QStringLiteral("ChecklistLine { %1 }").arg(frame));
    auto* num = new QLabel(numberText());
    num->setObjectName(QStringLiteral("line-number"));
    row->addWidget(num, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    // The label shows rich text, so the item's own text and value are escaped; a "<" in them would
    // otherwise be read as markup.
    QString shown = item.text.toHtmlEscaped();
    // This colour is for an open line only: once ticked, the value turns grey whatever its flags.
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
    // Reference sections get no box, matching tap(), which ignores them.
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
    // A running timer means a short press: released after 300 ms it can still tap, after 600 ms it
    // cannot. This has to be read before stop(), which makes the timer inactive in both cases.
    const bool wasLong = longPressed_ || !pressTimer_.isActive();
    pressTimer_.stop();
    event->accept();
    // Moving off the line before letting go cancels the tap.
    if (!wasLong && rect().contains(event->position().toPoint())) tap();
}

void ChecklistLine::tap()
{
    if (section_.mode == ChecklistMode::reference) return;
    // The direction comes from the tick this line was built with, not from a new look at the
    // store.
    const bool ticking = !tick_.has_value();
    const QString helicopterId = helicopterId_;
    const auto trigger = item_.trigger;
    QPointer<QWidget> context(parentWidget());
    // The write rebuilds the view (and this line) on the next pass.
    ChecklistWrites::setTick(repo_, helicopterId_, checklistId_, section_.id, item_.id, ticking);
    // Only a new tick runs the trigger. Taking back an engine start tick leaves the recorder as it
    // is.
    if (ticking && context) runChecklistTrigger(context, repo_, trigger, helicopterId);
}

// Unlike a tap, this also works in reference sections.
void ChecklistLine::longPress() { openCockpit(this, repo_, checklistId_, helicopterId_, item_, section_.id); }
