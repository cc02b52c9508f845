/*
 * Switches one tab between the board of all bases and the roster of a single base, depending on
 * width. Each resize picks which of the two is visible. On the narrow side refreshNarrow works out
 * the base and builds a RosterScreen only when that base differs from the shown one or no screen
 * exists. Repo changes and a base picked in the screen lead back to the same method.
 */
#include "ui/base/roster_tab.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/base/roster_overview.h"
#include "ui/base/roster_screen.h"
#include "util/dates.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

RosterTab::RosterTab(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("roster-tab"));
    // One of the two shows; a hidden one claims no room, so the board's width never keeps a
    // narrow window from getting the roster of one base.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    board_ = new RosterOverview(repo, this);
    layout->addWidget(board_);
    // Shown once the first size is known.
    board_->hide();
    narrowHost_ = new QWidget(this);
    auto* narrowLayout = new QVBoxLayout(narrowHost_);
    narrowLayout->setContentsMargins(0, 0, 0, 0);
    noBases_ = new QLabel(QStringLiteral("No bases yet"), narrowHost_);
    noBases_->setObjectName(QStringLiteral("roster-no-bases"));
    noBases_->setAlignment(Qt::AlignCenter);
    narrowLayout->addWidget(noBases_);
    layout->addWidget(narrowHost_);
    narrowHost_->hide();
    if (const auto saved = repo_.metaText(QStringLiteral("ui.rosterBase"))) chosenBase_ = *saved;
    connect(&repo_, &Repo::changed, this, [this] {
        if (narrowHost_->isVisibleTo(this)) refreshNarrow();
    });
}

void RosterTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The window decides, not the room the tab was given.
    const bool narrow = window()->width() < RosterScreen::kNarrowBelow || event->size().width() < RosterScreen::kNarrowBelow;
    // Either width under 600 is enough: a tab given 560 in a 900 wide window gets the narrow side.
    board_->setVisible(!narrow);
    narrowHost_->setVisible(narrow);
    if (narrow) refreshNarrow();
}

void RosterTab::refreshNarrow()
{
    const QList<Base> bases = Lookups::bases(repo_);
    QString baseId;
    const auto has = [&](const QString& id) {
        return std::any_of(bases.begin(), bases.end(), [&](const Base& b) { return b.id() == id; });
    };
    // A saved base that is no longer in the list gives way to the signed-in person's home base,
    // then to the first base; with no bases at all the label shows instead.
    if (!chosenBase_.isEmpty() && has(chosenBase_)) baseId = chosenBase_;
    else if (const SyncRecord* me = repo_.me(); me && has(Person(*me).homeBaseId())) baseId = Person(*me).homeBaseId();
    else if (!bases.isEmpty()) baseId = bases.first().id();
    noBases_->setVisible(baseId.isEmpty());
    // Keeping the screen while the base is unchanged keeps its month, activity and brush across
    // resizes and repo changes.
    if (baseId == shownBase_ && (narrow_ || baseId.isEmpty())) return;
    // A new base starts a new screen.
    if (narrow_) narrow_->deleteLater();
    narrow_ = nullptr;
    shownBase_ = baseId;
    if (baseId.isEmpty()) return;
    RosterScreen::Options o;
    o.baseId = baseId;
    o.date = todayIso();
    o.shift = Shift::day;
    o.onBase = [this](const QString& id) {
        chosenBase_ = id;
        repo_.setMeta(QStringLiteral("ui.rosterBase"), id);
        // Queued, so the screen's own callback returns before that screen is replaced.
        QMetaObject::invokeMethod(this, [this] { refreshNarrow(); }, Qt::QueuedConnection);
    };
    narrow_ = new RosterScreen(repo_, std::move(o), narrowHost_);
    narrowHost_->layout()->addWidget(narrow_);
}
