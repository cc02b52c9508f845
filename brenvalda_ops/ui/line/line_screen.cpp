/*
 * Shows one of the line section's tabs under a selector that is a row of buttons when wide and a
 * drop-down when narrow. Store changes, and resizes that switch the form, go through the gate to
 * rebuild(), while pick() calls it directly. rebuild() works out the permitted tabs and the one to
 * show, then replaces the selector and the content separately, each only when it has changed. The
 * content therefore survives store changes as long as its tab stays the same.
 */
#include "ui/line/line_screen.h"

#include "line/booking.h"
#include "line/planned_links.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/booking/booking_screen.h"
#include "ui/line/cancellations.h"
#include "ui/line/line_roster.h"
#include "ui/terminal/terminal_screen.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/rebuild_gate.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kLineTabKey = QStringLiteral("ui.lineTab");

} // namespace

LineScreen::LineScreen(Repo& repo, Session* session, QWidget* parent) : QWidget(parent), repo_(repo), session_(session)
{
    setObjectName(QStringLiteral("line-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::optional<QString> stored = repo_.metaText(kLineTabKey);
    // A terminal login ignores the stored tab, so it starts on the terminal tab however the device
    // was last used.
    if (stored && !terminalLogin(repo_)) chosen_ = *stored;
    // A store change waits while a tab is pressed or the tab list is open.
    gate_ = new RebuildGate(this, [this] { rebuild(); });
    connect(&repo_, &Repo::changed, gate_, &RebuildGate::request);
    rebuild();
}

bool LineScreen::terminalLogin(const Repo& repo)
{
    const SyncRecord* me = repo.me();
    if (!me) return false;
    return Person(*me).isStation() && !me->str("stationTerminalId").value_or(QString()).trimmed().isEmpty();
}

int LineScreen::openCancellations(const Repo& repo)
{
    const SyncRecord* me = repo.me();
    // The count is for planners, the same people who get the cancellations tab; for others it
    // stays 0.
    if (!me || !BookingRules::canPlan(Person(*me))) return 0;
    int open = 0;
    for (const LineCancellation& c : recentCancellations(repo))
        if (!c.handled()) ++open;
    return open;
}

QList<LineTab> LineScreen::tabs(const Repo& repo, int openCancellations)
{
    // The roster tab is there even with nobody signed in, so the list is never empty and rebuild()
    // may take its front.
    QList<LineTab> out{{QStringLiteral("roster"), QStringLiteral("Line roster"), QStringLiteral("calendar_month")}};
    const SyncRecord* me = repo.me();
    if (!me) return out;
    const Person person(*me);
    const bool canPlan = BookingRules::canPlan(person);
    if (canPlan || !person.seats(repo.creatorActsAsAllRoles()).isEmpty())
        out.append({QStringLiteral("booking"), QStringLiteral("Booking"), QStringLiteral("airplane_ticket")});
    if (PersonTerminal::canWorkTerminal(person)) out.append({QStringLiteral("terminal"), QStringLiteral("Terminal"), QStringLiteral("door_front")});
    if (canPlan)
        out.append({QStringLiteral("cancellations"),
                    openCancellations >= 1 ? QStringLiteral("Cancellations (%1)").arg(openCancellations) : QStringLiteral("Cancellations"),
                    QStringLiteral("event_busy")});
    return out;
}

void LineScreen::pick(const QString& key)
{
    if (key.isEmpty()) return;
    chosen_ = key;
    picked_ = true;
    repo_.setMeta(kLineTabKey, key);
    rebuild();
}

void LineScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The number of tabs does not depend on the count of cancellations, so 0 will do here. With
    // four tabs the form switches at 130 * 4 + 40 = 560: a width of 559 gives the drop-down, 560
    // the row. Before the first build there is no form to compare with.
    if (builtSegmented_ && *builtSegmented_ != segmented(width(), int(tabs(repo_, 0).size()))) scheduleRebuild();
}

void LineScreen::scheduleRebuild() { gate_->request(); }

QWidget* LineScreen::makeContent(const QString& key)
{
    if (key == u"booking") return new BookingScreen(repo_, session_);
    if (key == u"terminal") return new TerminalScreen(repo_, session_);
    if (key == u"roster") return new LineRoster(repo_);
    // rebuild() passes only keys found in the tab list, so cancellations is the one left here.
    return new LineCancellations(repo_, session_);
}

void LineScreen::rebuild()
{
    const int open = openCancellations(repo_);
    const QList<LineTab> list = tabs(repo_, open);
    // Until a tab is picked by hand, a terminal login shows the terminal; after that the picked
    // tab counts. If the person has no right to the tab, the first one is shown, but chosen_ keeps
    // its value, so the tab comes back when the right does.
    QString shown = terminalLogin(repo_) && !picked_ ? QStringLiteral("terminal") : chosen_;
    if (std::none_of(list.begin(), list.end(), [&](const LineTab& t) { return t.key == shown; })) shown = list.front().key;

    const bool rowForm = segmented(width(), int(list.size()));
    builtSegmented_ = rowForm;
    // The tabs stay as they are while what they show stays.
    QStringList signature{shown, rowForm ? QStringLiteral("row") : QStringLiteral("list")};
    for (const LineTab& t : list) signature << t.key << t.label << t.icon;
    // The label carries the count of open cancellations, so a changed count alone renews the
    // selector and with it the red icon.
    if (signature != selectorSignature_ || !selector_) {
        selectorSignature_ = signature;
        BookingFormat::drop(selector_);
        placeSelector(list, shown, rowForm, open);
    }

    // The shown tab alone decides this. Making the content anew on every store change would lose
    // whatever state the open tab holds.
    if (shown != shown_ || !content_) {
        shown_ = shown;
        BookingFormat::drop(content_);
        content_ = makeContent(shown);
        layout()->addWidget(content_);
    }
}

void LineScreen::placeSelector(const QList<LineTab>& list, const QString& shown, bool rowForm, int open)
{
    const QColor red = kAlertRed;
    const auto iconOf = [&](const LineTab& t) {
        return materialIcon(t.icon, t.key == u"cancellations" && open > 0 ? red : QColor());
    };
    if (rowForm) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 8, 8, 0);
        h->setSpacing(0);
        for (const LineTab& t : list) {
            auto* b = new QToolButton;
            b->setObjectName(QStringLiteral("line-tab-") + t.key);
            b->setText(t.label);
            b->setIcon(iconOf(t));
            b->setIconSize(QSize(18, 18));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setCheckable(true);
            b->setChecked(t.key == shown);
            b->setMinimumWidth(130);
            const QString key = t.key;
            connect(b, &QToolButton::clicked, this, [this, key] { pick(key); });
            h->addWidget(b);
        }
        h->addStretch(1);
        selector_ = row;
    } else {
        auto* box = new QComboBox;
        box->setIconSize(QSize(18, 18));
        for (const LineTab& t : list) box->addItem(iconOf(t), t.label, t.key);
        box->setCurrentIndex(box->findData(shown));
        // The key travels as item data, so the label with its count plays no part in the choice.
        connect(box, &QComboBox::activated, this, [this, box](int index) { pick(box->itemData(index).toString()); });
        auto* wrap = new QWidget;
        auto* h = new QHBoxLayout(wrap);
        h->setContentsMargins(8, 8, 8, 0);
        h->addWidget(box);
        h->addStretch(1);
        selector_ = wrap;
    }
    selector_->setObjectName(QStringLiteral("line-part"));
    // Index 0 keeps the selector above the content, which may already be in the layout when only
    // the selector is replaced.
    qobject_cast<QVBoxLayout*>(layout())->insertWidget(0, selector_);
}
