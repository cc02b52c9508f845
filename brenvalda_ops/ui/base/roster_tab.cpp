#include "ui/base/roster_tab.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/base/roster_overview.h"
#include "ui/base/roster_screen.h"
#include "util/dates.h"

#include <QLabel>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

RosterTab::RosterTab(Repo* repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("roster-tab"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    board_ = new RosterOverview(repo, this);
    stack_->addWidget(board_);
    narrowHost_ = new QWidget(this);
    auto* narrowLayout = new QVBoxLayout(narrowHost_);
    narrowLayout->setContentsMargins(0, 0, 0, 0);
    noBases_ = new QLabel(QStringLiteral("No bases yet"), narrowHost_);
    noBases_->setObjectName(QStringLiteral("roster-no-bases"));
    noBases_->setAlignment(Qt::AlignCenter);
    narrowLayout->addWidget(noBases_);
    stack_->addWidget(narrowHost_);
    if (const auto saved = repo_->metaText(QStringLiteral("ui.rosterBase"))) chosenBase_ = *saved;
    connect(repo_, &Repo::changed, this, [this] {
        if (stack_->currentWidget() == narrowHost_) refreshNarrow();
    });
}

void RosterTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = event->size().width() < RosterScreen::kNarrowBelow;
    stack_->setCurrentWidget(narrow ? narrowHost_ : static_cast<QWidget*>(board_));
    if (narrow) refreshNarrow();
}

void RosterTab::refreshNarrow()
{
    const QList<Base> bases = Lookups::bases(*repo_);
    QString baseId;
    const auto has = [&](const QString& id) {
        return std::any_of(bases.begin(), bases.end(), [&](const Base& b) { return b.id() == id; });
    };
    if (!chosenBase_.isEmpty() && has(chosenBase_)) baseId = chosenBase_;
    else if (const SyncRecord* me = repo_->me(); me && has(Person(*me).homeBaseId())) baseId = Person(*me).homeBaseId();
    else if (!bases.isEmpty()) baseId = bases.first().id();
    noBases_->setVisible(baseId.isEmpty());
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
        repo_->setMeta(QStringLiteral("ui.rosterBase"), id);
        QMetaObject::invokeMethod(this, [this] { refreshNarrow(); }, Qt::QueuedConnection);
    };
    narrow_ = new RosterScreen(repo_, std::move(o), narrowHost_);
    narrowHost_->layout()->addWidget(narrow_);
}
