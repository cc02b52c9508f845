#include "ui/today/expected_flights.h"

#include "line/booking.h"
#include "line/terminal.h"
#include "model/lookups.h"
#include "operations/ofp_breaks.h"
#include "services/repo.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "util/dates.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* expectedLabel(const QString& text, QWidget* parent, int pt = 0, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    QFont f = l->font();
    if (pt > 0) f.setPointSize(pt);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// A red dashed outline around an emergency's box, less its lower margin.
class ExpectedDashedBorder : public QWidget {
public:
    explicit ExpectedDashedBorder(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(ScreenColours::now().red, 2);
        pen.setDashPattern({3, 2}); // dashes of 6 every 10, in pen widths
        p.setPen(pen);
        p.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 10), 8, 8);
    }
};

class ExpectedEmergency : public QWidget {
public:
    ExpectedEmergency(QWidget* child, const QString& key) : border_(new ExpectedDashedBorder(this))
    {
        setObjectName(key);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(3, 3, 3, 11);
        l->addWidget(child);
        border_->raise();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        border_->setGeometry(rect());
        border_->raise();
    }

private:
    ExpectedDashedBorder* border_;
};

QString expectedWhen(const PlannedBlock& block)
{
    if (!block.time) return {};
    return formDate(isoDate(block.time->date())) + u' ' + (block.anyTime ? QStringLiteral("any time") : hhmm(*block.time));
}

} // namespace

namespace ExpectedBoxes {

void syncOfpBreaks(Repo& repo, const Duty& duty, DutyActions::Clock clock)
{
    const QList<Leg> due = OfpBreaks::due(repo, duty);
    if (due.isEmpty()) return;
    const QString dutyId = duty.id();
    QStringList legIds;
    for (const Leg& l : due) legIds << l.id();
    QTimer::singleShot(0, &repo, [&repo, dutyId, legIds, clock] {
        FieldChanges marks;
        for (const QString& legId : legIds) {
            marks.set("autoBreak." + legId, Json(true));
            const auto d = Lookups::duty(repo, dutyId);
            const auto leg = Lookups::leg(repo, legId);
            if (d && leg) DutyActions(repo, clock).addOfpBreak(*d, *leg);
        }
        if (Lookups::duty(repo, dutyId)) repo.patch(Duty::recordType, dutyId, marks);
    });
}

std::function<void()> applyOf(Repo& repo, const Leg& leg)
{
    const auto block = PlannedLinks::plannedFor(repo, leg);
    if (!block) return {};
    FieldChanges changes;
    if (!block->from.isEmpty() && block->from != leg.from()) changes.set(QStringLiteral("from"), toJson(block->from));
    if (!block->to.isEmpty() && block->to != leg.to()) changes.set(QStringLiteral("to"), toJson(block->to));
    if (!block->lid.isEmpty() && block->lid != leg.lid()) changes.set(QStringLiteral("lid"), toJson(block->lid));
    if (changes.empty()) return {};
    const QString legId = leg.id();
    return [&repo, legId, changes] { repo.patch(Leg::recordType, legId, changes); };
}

void drop(Repo& repo, const Duty& duty, const QString& legId, const std::optional<PlannedBlock>& block)
{
    const Duty current = Lookups::duty(repo, duty.id()).value_or(duty);
    const FieldChanges changes = PlannedLinks::move(repo, current, legId, block);
    if (!changes.empty()) repo.patch(Duty::recordType, duty.id(), changes);
}

QWidget* ofpBreakBar(const QString& key, const QString& text, std::function<void()> action)
{
    auto* bar = new QFrame;
    bar->setObjectName(key);
    styleFromLook(bar, [key](const DisplayTheme& theme) {
        const ScreenColours& c = ScreenColours::of(theme);
        return QStringLiteral("QFrame#%1 { background: %2; border-radius: 4px; } QLabel, QPushButton { color: %3; }")
            .arg(key, cssColour(c.orange), cssColour(c.onFill));
    });
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(8, 2, 8, 2);
    auto* label = expectedLabel(text, bar, 0, true);
    label->setAlignment(Qt::AlignCenter);
    l->addWidget(label, 1);
    if (action) {
        auto* remove = new QPushButton(QStringLiteral("Remove"), bar);
        remove->setObjectName("remove-break-" + key.mid(QStringLiteral("ofp-break-").size()));
        remove->setFlat(true);
        QObject::connect(remove, &QPushButton::clicked, remove, std::move(action));
        l->addWidget(remove);
    }
    return bar;
}

LegDropTarget::LegDropTarget(std::function<bool(const QString&)> accepts, std::function<void(const QString&)> dropped, QWidget* parent)
    : QFrame(parent), accepts_(std::move(accepts)), dropped_(std::move(dropped))
{
    setAcceptDrops(true);
}

bool LegDropTarget::dropLeg(const QString& legId)
{
    setHovered(false);
    if (!accepts_(legId)) return false;
    dropped_(legId);
    return true;
}

void LegDropTarget::setHovered(bool on)
{
    if (on == hovered_) return;
    hovered_ = on;
    Q_EMIT hoverChanged(on);
}

void LegDropTarget::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime && mime->hasFormat(legMime) && accepts_(QString::fromUtf8(mime->data(legMime)))) {
        setHovered(true);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void LegDropTarget::dragLeaveEvent(QDragLeaveEvent*) { setHovered(false); }

void LegDropTarget::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    const QString legId = mime ? QString::fromUtf8(mime->data(legMime)) : QString();
    // Done after the drag returns: the drop rewrites the duty, which rebuilds this card.
    if (!accepts_(legId)) return event->ignore();
    event->acceptProposedAction();
    setHovered(false);
    QPointer<LegDropTarget> self(this);
    QTimer::singleShot(0, this, [self, legId] {
        if (self) self->dropped_(legId);
    });
}

namespace {

// The head (expected, mission, cancelled or suspended), the route, when and by whom, and the decision's line.
QVBoxLayout* expectedTexts(const PlannedBlock& block, const std::optional<PlanStatus>& status, bool flown, QWidget* box)
{
    const bool cancelled = status && status->status == PlanDecision::cancelled;
    const bool suspended = status && status->status == PlanDecision::suspended;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QString head = block.isMission ? QStringLiteral("EXPECTED · MISSION") : QStringLiteral("EXPECTED");
    if (cancelled) head += flown ? QStringLiteral(" · CANCELLED AFTER TAKEOFF") : QStringLiteral(" · CANCELLED");
    else if (suspended) head += QStringLiteral(" · SUSPENDED");
    auto* headLabel = expectedLabel(head, box, 8, true);
    headLabel->setObjectName("expected-head-" + block.id);
    QFont spaced = headLabel->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    headLabel->setFont(spaced);
    texts->addWidget(headLabel);
    auto* route = expectedLabel(block.title, box, 0, true);
    route->setObjectName("expected-route-" + block.id);
    QFont rf = route->font();
    rf.setStrikeOut(cancelled);
    route->setFont(rf);
    texts->addWidget(route);
    QStringList third;
    if (const QString when = expectedWhen(block); !when.isEmpty()) third << when;
    if (!block.plannedBy.isEmpty()) third << "Planned by " + block.plannedBy;
    if (!block.detail.isEmpty()) third << block.detail;
    if (!third.isEmpty()) texts->addWidget(expectedLabel(third.join(QStringLiteral(" · ")), box, 8));
    if (!status) return texts;
    QStringList parts;
    if (const QString why = status->why(); !why.isEmpty()) parts << why;
    if (!status->by.isEmpty()) parts << "by " + status->by;
    if (status->at) parts << hhmm(toLocal(*status->at));
    if (parts.isEmpty()) return texts;
    auto* line = expectedLabel(parts.join(QStringLiteral(" · ")), box, 8);
    line->setObjectName("expected-status-" + block.id);
    QFont it = line->font();
    it.setItalic(true);
    line->setFont(it);
    texts->addWidget(line);
    return texts;
}

} // namespace

QWidget* expectedTarget(const TodayContext& ctx, const Duty& duty, const PlannedBlock& block, std::function<void()> apply,
                        std::function<void(const QString&)> dropped, bool mayDecide, bool flown)
{
    Repo& repo = *ctx.repo;
    const Duty d = duty;
    const PlannedBlock b = block;
    auto* target = new LegDropTarget([&repo, d, b](const QString& legId) {
        const Duty current = Lookups::duty(repo, d.id()).value_or(d);
        return !legId.isEmpty() && !PlannedLinks::legsOf(repo, current, b).contains(legId);
    }, std::move(dropped));
    target->setObjectName("expected-target-" + block.id);
    auto* tl = new QVBoxLayout(target);
    tl->setContentsMargins(0, 0, 0, 0);

    const auto status = PlannedLinks::statusOf(duty, block.id);
    const bool cancelled = status && status->status == PlanDecision::cancelled;
    const bool suspended = status && status->status == PlanDecision::suspended;
    auto* box = new QFrame;
    box->setObjectName("expected-" + block.id);
    const auto look = [box, cancelled, suspended](bool highlighted) {
        const ScreenColours& c = ScreenColours::now();
        const QColor fill = cancelled ? c.expectedCancelled : suspended ? c.expectedSuspended : c.brand;
        box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; border: %3; } QLabel { color: %4; }")
                               .arg(box->objectName(), cssColour(fill),
                                    highlighted ? QStringLiteral("2.5px solid ") + cssColour(c.onFill) : QStringLiteral("none"),
                                    cssColour(c.onFill)));
    };
    look(false);
    box->setProperty("highlighted", false);
    QObject::connect(target, &LegDropTarget::hoverChanged, box, [box, look](bool on) {
        box->setProperty("highlighted", on);
        look(on);
    });
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 6, 8);
    row->addLayout(expectedTexts(block, status, flown, box), 1);
    if (mayDecide) {
        auto* settings = new QToolButton(box);
        settings->setObjectName("expected-settings-" + block.id);
        settings->setToolTip(QStringLiteral("Cancel, suspend or fly this expected flight"));
        settings->setIcon(materialIcon(QStringLiteral("settings"), ScreenColours::now().onFill));
        settings->setAutoRaise(true);
        QObject::connect(settings, &QToolButton::clicked, settings, [settings, &repo, d, b] { showPlanDecision(settings, repo, d, b); });
        row->addWidget(settings, 0, Qt::AlignTop);
    }
    if (apply) {
        auto* inherit = new QToolButton(box);
        inherit->setObjectName("apply-expected-" + block.id);
        inherit->setToolTip(QStringLiteral("Inherit takeoff, landing and LID from expected"));
        inherit->setIcon(materialIcon(QStringLiteral("download"), ScreenColours::now().onFill));
        inherit->setAutoRaise(true);
        QObject::connect(inherit, &QToolButton::clicked, inherit, std::move(apply));
        row->addWidget(inherit, 0, Qt::AlignTop);
    }
    tl->addWidget(block.emergency ? static_cast<QWidget*>(new ExpectedEmergency(box, "emergency-border-" + block.id)) : box);
    return target;
}

QWidget* noExpectedTarget(std::function<void(const QString&)> dropped)
{
    auto* target = new LegDropTarget([](const QString& legId) { return !legId.isEmpty(); }, std::move(dropped));
    target->setObjectName(QStringLiteral("drop-no-expected"));
    const auto look = [target](bool on) {
        const QColor go = ScreenColours::now().go;
        QColor tint = go;
        tint.setAlpha(31);
        target->setStyleSheet(on ? QStringLiteral("QFrame#drop-no-expected { border: 2px solid %1; background: %2; border-radius: 8px; }")
                                       .arg(cssColour(go), cssColour(tint))
                                 : QStringLiteral("QFrame#drop-no-expected { border: 1px solid %1; border-radius: 8px; }").arg(cssColour(go)));
    };
    look(false);
    QObject::connect(target, &LegDropTarget::hoverChanged, target, look);
    auto* l = new QVBoxLayout(target);
    auto* text = expectedLabel(QStringLiteral("Drop here: a flight that was not planned"), target);
    text->setAlignment(Qt::AlignCenter);
    styleFromLook(text, [](const DisplayTheme& theme) { return QStringLiteral("color: %1;").arg(cssColour(ScreenColours::of(theme).go)); });
    l->addWidget(text);
    return target;
}

QWidget* plannedWaiting(const TodayContext& ctx, const Duty& duty, const PlannedBlock& block, bool overdue,
                        std::function<void(const QString&)> dropped, bool mayDecide)
{
    auto* card = new QWidget;
    card->setObjectName("planned-waiting-" + block.id);
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(expectedTarget(ctx, duty, block, {}, std::move(dropped), mayDecide, false));
    const auto status = PlannedLinks::statusOf(duty, block.id);
    if (status) {
        l->addWidget(expectedLabel(status->status == PlanDecision::cancelled
                                       ? QStringLiteral("Cancelled: not flown. A flight that took off and re-landed can be dragged here.")
                                       : QStringLiteral("Suspended: not linked to a flight until it is set to be flown again."),
                                   card, 8));
    } else if (overdue) {
        auto* warning = new QFrame(card);
        warning->setObjectName("planned-warning-" + block.id);
        styleFromLook(warning, [warning](const DisplayTheme& theme) {
            const QColor orange = ScreenColours::of(theme).orange;
            QColor tint = orange;
            tint.setAlpha(31);
            return QStringLiteral("QFrame#%1 { background: %2; } QLabel { color: %3; }").arg(warning->objectName(), cssColour(tint), cssColour(orange));
        });
        auto* wl = new QHBoxLayout(warning);
        wl->addWidget(new IconLabel(QStringLiteral("warning"), 18, ScreenColours::now().orange, warning));
        wl->addWidget(expectedLabel("Planned " + block.title + " has no flight linked to it.", warning), 1);
        l->addWidget(warning);
    } else {
        auto* none = expectedLabel(QStringLiteral("No flight yet."), card, 8);
        none->setAlignment(Qt::AlignCenter);
        l->addWidget(none);
    }
    return card;
}

namespace {

class ExpectedDragHandle : public QLabel {
public:
    ExpectedDragHandle(QString legId, QString title, std::function<void()> onStart, std::function<void()> onEnd)
        : QLabel(QStringLiteral("⠿")), legId_(std::move(legId)), title_(std::move(title)), onStart_(std::move(onStart)), onEnd_(std::move(onEnd))
    {
        setObjectName("drag-leg-" + legId_);
        setToolTip(QStringLiteral("Drag this flight to another expected flight"));
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { pressAt_ = e->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!(e->buttons() & Qt::LeftButton) || (e->position().toPoint() - pressAt_).manhattanLength() < 6) return;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setData(ExpectedBoxes::legMime, legId_.toUtf8());
        mime->setText(title_);
        drag->setMimeData(mime);
        // A chip with the flight's title follows the pointer.
        QLabel chip(QStringLiteral("✈ ") + title_);
        const ScreenColours& colours = ScreenColours::now();
        chip.setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 4px 8px; border-radius: 10px;")
                               .arg(cssColour(colours.brand), cssColour(colours.onFill)));
        chip.adjustSize();
        drag->setPixmap(chip.grab());
        setEnabled(false); // the faded copy left in place
        if (onStart_) onStart_();
        QPointer<ExpectedDragHandle> self(this);
        drag->exec(Qt::MoveAction);
        if (self) {
            setEnabled(true);
            if (onEnd_) onEnd_();
        }
    }

private:
    QString legId_, title_;
    std::function<void()> onStart_, onEnd_;
    QPoint pressAt_;
};

} // namespace

QWidget* dragHandle(const QString& legId, const QString& title, std::function<void()> onStart, std::function<void()> onEnd)
{
    return new ExpectedDragHandle(legId, title, std::move(onStart), std::move(onEnd));
}

namespace {

// The passengers booked on the block's sector of its line flight.
int planDecisionBooked(const PlannedBlock& block)
{
    int booked = 0;
    if (!block.lineFlight) return booked;
    const auto terminal = LineFlightTerminal::terminalPax(*block.lineFlight);
    const QList<LoadPax> pax = LineFlightTerminal::hasTerminalData(*block.lineFlight) ? terminal.value_or(QList<LoadPax>())
                                                                                       : LineFlightTerminal::expectedPax(*block.lineFlight);
    for (const LoadPax& p : pax)
        if (block.sectors == 1 || p.onLeg(block.sector)) ++booked;
    return booked;
}

// The reason and the note of a decision other than flying.
struct PlanDecisionDetails {
    QWidget* details;
    QComboBox* reason;
    QLineEdit* note;
};

PlanDecisionDetails planDecisionDetails(QWidget* body, const PlannedBlock& block, const std::optional<PlanStatus>& before)
{
    auto* details = new QWidget(body);
    auto* dl = new QVBoxLayout(details);
    dl->setContentsMargins(0, 0, 0, 0);
    auto* reason = new QComboBox(details);
    reason->setObjectName(QStringLiteral("plan-reason"));
    reason->setToolTip(QStringLiteral("Reason"));
    reason->addItem(QStringLiteral("Reason"), QString());
    for (NoticeReason r : allNoticeReasons) reason->addItem(label(r), key(r));
    if (before && before->reason) reason->setCurrentIndex(reason->findData(key(*before->reason)));
    dl->addWidget(reason);
    auto* note = new QLineEdit(before ? before->note : QString(), details);
    note->setObjectName(QStringLiteral("plan-note"));
    note->setPlaceholderText(QStringLiteral("Note for the office (optional)"));
    dl->addWidget(note);
    if (block.lineFlight) {
        const int booked = planDecisionBooked(block);
        dl->addWidget(expectedLabel("The Line roster shows it, and the office sees it under Line > Cancellations to tell the " +
                                        (booked == 1 ? QStringLiteral("booked passenger") : QString::number(booked) + " booked passengers") + ".",
                                    details, 8));
    }
    return {details, reason, note};
}

// The decision as written on the duty: none to fly, else cancelled or suspended by the signed-in person now.
std::optional<PlanStatus> planDecisionOf(const Repo& repo, const QString& choice, const std::optional<NoticeReason>& reason, const QString& note)
{
    if (choice == u"fly") return std::nullopt;
    PlanStatus s;
    s.status = choice == u"suspended" ? PlanDecision::suspended : PlanDecision::cancelled;
    s.reason = reason;
    s.note = note;
    const auto me = repo.signedInPerson();
    s.by = me ? me->fullName() : QString();
    s.at = QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC);
    return s;
}

} // namespace

QCoro::Task<bool> showPlanDecision(QPointer<QWidget> context, Repo& repo, Duty duty, PlannedBlock block)
{
    if (!context) co_return false;
    const auto before = PlannedLinks::statusOf(Lookups::duty(repo, duty.id()).value_or(duty), block.id);
    const bool hasLegs = !PlannedLinks::legsOf(repo, Lookups::duty(repo, duty.id()).value_or(duty), block).isEmpty();
    QString choice = QStringLiteral("fly");
    if (before && before->status == PlanDecision::cancelled) choice = hasLegs ? QStringLiteral("relanded") : QStringLiteral("cancelled");
    else if (before) choice = QStringLiteral("suspended");

    QPointer<AskDialog> dialog = new AskDialog(context, block.title, QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("plan-decision"));
    dialog->cancelButton()->setText(QStringLiteral("Close"));
    dialog->actionButton()->setObjectName(QStringLiteral("plan-save"));
    dialog->setFixedWidth(460);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    if (block.time) bl->addWidget(expectedLabel("Expected " + expectedWhen(block), body, 8));
    auto* group = new QButtonGroup(body);
    const auto option = [&](const QString& value, const QString& key, const QString& title, const QString& sub) {
        auto* r = new QRadioButton(title + "\n" + sub, body);
        r->setObjectName(key);
        r->setProperty("value", value);
        r->setChecked(choice == value);
        group->addButton(r);
        bl->addWidget(r);
    };
    option(QStringLiteral("fly"), QStringLiteral("plan-fly"), QStringLiteral("To be flown"), QStringLiteral("As planned"));
    option(QStringLiteral("cancelled"), QStringLiteral("plan-cancel"), QStringLiteral("Cancelled"),
           hasLegs ? QStringLiteral("Not flown: its flight goes to the next expected flight") : QStringLiteral("Not flown"));
    if (hasLegs)
        option(QStringLiteral("relanded"), QStringLiteral("plan-relanded"), QStringLiteral("Cancelled after takeoff"),
               QStringLiteral("Took off and re-landed: the flight stays here"));
    option(QStringLiteral("suspended"), QStringLiteral("plan-suspend"), QStringLiteral("Suspended"), QStringLiteral("Not now: it may still be flown"));
    const PlanDecisionDetails parts = planDecisionDetails(body, block, before);
    QWidget* details = parts.details;
    QLineEdit* note = parts.note;
    QComboBox* reason = parts.reason;
    bl->addWidget(details);
    details->setVisible(choice != u"fly");
    QObject::connect(group, &QButtonGroup::buttonToggled, details, [details, &choice](QAbstractButton* b, bool on) {
        if (!on) return;
        choice = b->property("value").toString();
        details->setVisible(choice != u"fly");
    });
    QString typedNote = note->text();
    std::optional<NoticeReason> chosenReason = before ? before->reason : std::nullopt;
    QObject::connect(dialog, &QDialog::finished, note, [&typedNote, &chosenReason, note, reason] {
        typedNote = note->text();
        chosenReason = tryParseNoticeReason(toJson(reason->currentData().toString()));
    });
    scroll->setWidget(body);
    dialog->setBody(scroll);

    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    const bool saved = (co_await result).value_or(false);
    if (dialog) dialog->deleteLater();
    if (!saved) co_return false;
    const std::optional<PlanStatus> decision = planDecisionOf(repo, choice, chosenReason, typedNote);
    if (!decision && !before) co_return true;
    const Duty current = Lookups::duty(repo, duty.id()).value_or(duty);
    const FieldChanges changes = PlannedLinks::decide(repo, current, block, decision, choice == u"relanded");
    if (!changes.empty()) repo.patch(Duty::recordType, duty.id(), changes);
    co_return true;
}

} // namespace ExpectedBoxes
