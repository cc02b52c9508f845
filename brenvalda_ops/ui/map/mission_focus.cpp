/*
 * Decides when the map should turn to the duty's active mission and shows that mission in a
 * foldable panel. seen() records the active id and reports the first sight of each mission, which
 * also switches the mission-only state on; toggle() flips that state later. The panel joins a
 * clickable header to a scrolling mission card, and its fold choice is stored per Repo, so it
 * outlasts the single panel.
 */
#include "ui/map/mission_focus.h"

#include "comms/mission_of_duty.h"
#include "model/duty.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/comms/mission_card.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

std::optional<ChatMessage> MapMissionFocus::activeMission(const RecordLookup& lookup, const std::optional<Duty>& duty,
                                                          const QSet<QString>& setAside, const QDateTime& now)
{
    return ActiveMission::activeMissionFor(lookup, duty, setAside.values(), now.toUTC());
}

// Gives nullopt both for a message without a mission and for a mission without a position, so a
// caller needn't tell them apart.
std::optional<GeoPoint> MapMissionFocus::centreOf(const ChatMessage& message)
{
    const std::optional<CocMission> mission = message.mission();
    if (!mission || !mission->position) return std::nullopt;
    return GeoPoint{mission->position->lat, mission->position->lon};
}

// Returns true once per mission id. For the ids A, B, A it gives true, true, false, so going back
// to A doesn't force mission-only on again. Without an id it clears active_ and leaves
// missionOnly_ as it was.
bool MapMissionFocus::seen(const std::optional<QString>& activeId)
{
    active_ = activeId;
    if (!activeId || fitted_.contains(*activeId)) return false;
    fitted_.insert(*activeId);
    missionOnly_ = true;
    return true;
}

bool MapMissionFocus::toggle()
{
    missionOnly_ = !missionOnly_;
    return missionOnly_;
}

namespace {

// The summary on one line, cut with an ellipsis where the header ends.
class MissionPanelLine : public QWidget {
public:
    MissionPanelLine(const QString& text, const QColor& colour, QWidget* parent) : QWidget(parent), text_(text), colour_(colour)
    {
        setObjectName(QStringLiteral("map-mission-panel-summary"));
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(15);
        setFont(f);
        // Ignored lets the layout make the line narrower than its text; with a policy that
        // respects the hint, a long summary would push the fold icon out of the header.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Mouse presses pass through to the header behind, which is the button; the two icons do
        // the same.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()}; }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }
    QString shown() const { return fontMetrics().elidedText(text_, Qt::ElideRight, width()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(colour_);
        paintLabel(p, rect(), Qt::AlignLeft | Qt::AlignVCenter, shown());
    }

private:
    QString text_;
    QColor colour_;
};

// The header takes the whole row as its press area.
class MissionPanelHeader : public QAbstractButton {
public:
    explicit MissionPanelHeader(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("map-mission-panel-header"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    // QAbstractButton leaves painting pure virtual. Nothing is drawn here, as the child widgets
    // make up the whole look.
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

namespace {

// Empty until somebody folds or unfolds a panel; up to then the screen height decides.
struct MissionPanelExpanded {
    std::optional<bool> expanded;
};

} // namespace

std::optional<bool>& MissionMapPanel::sharedExpanded(const Repo& repo) { return StoreState::of<MissionPanelExpanded>(repo).expanded; }

// A stored fold choice wins over the screen height, even when that choice was "folded" on a tall
// screen. The expandedFrom limit counts only while nothing is stored.
MissionMapPanel::MissionMapPanel(Repo& repo, const ChatMessage& message, int screenHeight, QWidget* parent)
    : QFrame(parent), repo_(repo), expanded_(sharedExpanded(repo).value_or(screenHeight >= expandedFrom))
{
    setObjectName(QStringLiteral("map-mission-panel"));
    const ColorScheme& s = displayThemeOf(this).scheme;
    const std::optional<CocMission> mission = message.mission();
    summary_ = mission ? mission->summary() : QStringLiteral("Mission");
    QColor border = s.error;
    border.setAlphaF(0.6f);
    setStyleSheet(QStringLiteral("#map-mission-panel { background: %1; border: 1px solid %2; border-radius: 14px; }"
                                 " #map-mission-panel-body { background: transparent; border: none; }")
                      .arg(s.surfaceContainer.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 8, 10);
    column->setSpacing(6);

    header_ = new MissionPanelHeader(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    auto* alarm = new IconLabel(QStringLiteral("emergency"), 22, s.error, header_);
    alarm->setObjectName(QStringLiteral("map-mission-panel-icon"));
    alarm->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(alarm);
    row->addWidget(new MissionPanelLine(summary_, s.onSurface, header_), 1);
    fold_ = new IconLabel(expanded_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 22, s.onSurfaceVariant, header_);
    fold_->setObjectName(QStringLiteral("map-mission-panel-fold"));
    fold_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(fold_);
    connect(static_cast<QAbstractButton*>(header_), &QAbstractButton::clicked, this, &MissionMapPanel::toggle);
    // Read out as the line it shows.
    header_->setAccessibleName(summary_);
    column->addWidget(header_);

    body_ = new QScrollArea(this);
    body_->setObjectName(QStringLiteral("map-mission-panel-body"));
    body_->setWidgetResizable(true);
    body_->setFrameShape(QFrame::NoFrame);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    card_ = new MissionCard(repo, message, {.actions = true});
    body_->setWidget(card_);
    body_->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns the card's background filling on; set earlier, it
    // would be undone and the card would cover the panel's colour.
    card_->setAutoFillBackground(false);
    body_->setVisible(expanded_);
    column->addWidget(body_, 1);
}

// The height at which the card needs no scrolling at this width. Folded, it is the margins and the
// header; expanded, the column spacing and the card are added. The card is measured at the width
// left inside the margins, because wrapped text grows taller as it narrows, and counts for no less
// than its minimum height.
int MissionMapPanel::preferredHeight(int width) const
{
    const QMargins m = contentsMargins() + layout()->contentsMargins();
    int h = m.top() + m.bottom() + header_->sizeHint().height();
    if (expanded_) {
        const int inner = std::max(0, width - m.left() - m.right());
        const int card = card_->hasHeightForWidth() ? card_->heightForWidth(inner) : card_->sizeHint().height();
        h += layout()->spacing() + std::max(card, card_->minimumSizeHint().height());
    }
    return h;
}

// Writes the choice to the shared state too, so the next panel on the same Repo opens the same
// way. The signal comes last, so a listener that asks for preferredHeight() gets the new height.
void MissionMapPanel::toggle()
{
    expanded_ = !expanded_;
    sharedExpanded(repo_) = expanded_;
    fold_->setIcon(expanded_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    body_->setVisible(expanded_);
    Q_EMIT toggled();
}
