#include "ui/widgets/repo_builder.h"

#include "services/repo.h"
#include "services/repo_reads.h"
#include "ui/theme/look_changes.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/live_swap.h"
#include "ui/widgets/rebuild_gate.h"

#include <QVBoxLayout>

namespace {

// A builder that makes its content without a parent, as one that is given the builder.
RepoBuilder::BuilderIn ignoringParent(RepoBuilder::Builder builder)
{
    if (!builder) return {};
    return [builder = std::move(builder)](QWidget*) { return builder(); };
}

} // namespace

RepoBuilder::RepoBuilder(Repo& repo, Builder builder, QWidget* parent) : RepoBuilder(repo, ignoringParent(std::move(builder)), parent) {}

RepoBuilder::RepoBuilder(Repo& repo, BuilderIn builder, QWidget* parent) : RepoBuilder(repo, std::move(builder), FirstBuildLater{}, parent)
{
    rebuild();
}

RepoBuilder::RepoBuilder(Repo& repo, Builder builder, FirstBuildLater, QWidget* parent)
    : RepoBuilder(repo, ignoringParent(std::move(builder)), FirstBuildLater{}, parent)
{
}

RepoBuilder::RepoBuilder(Repo& repo, BuilderIn builder, FirstBuildLater, QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)), repo_(&repo), gate_(new RebuildGate(this, [this] {
          // Hidden for want of content, it still builds while its page is shown.
          if (isVisible() || (emptyHidden_ && parentWidget() && parentWidget()->isVisible())) rebuild();
          else stale_ = true;
      }))
{
    setObjectName(QStringLiteral("repo-builder"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&repo, &Repo::changed, this, &RepoBuilder::noticed);
    // What was built holds the look's colours: a new look builds it again.
    onLookChange(this, [this] { scheduleRebuild(); });
}

void RepoBuilder::noticed()
{
    if (repo_ && !(!told_ && repo_->noticeIsLocal()) && !watched_.concerns(repo_->changes())) return;
    scheduleRebuild();
}

void RepoBuilder::scheduleRebuild() { gate_->request(); }

void RepoBuilder::rebuild()
{
    stale_ = false;
    if (storeGone()) return;
    LiveSwap::Rebuilding scope;
    QWidget* old = content_;
    if (old) {
        // What was typed and not yet saved reaches the store before the new content reads it;
        // the field being typed in keeps its typing and moves into the new content instead.
        QWidget* keep = LiveSwap::movableFocus(old);
        for (AutoField* field : old->findChildren<AutoField*>())
            if (field != keep && !(keep && keep->isAncestorOf(field))) field->commit();
    }
    QWidget* next = nullptr;
    if (builder_) {
        RepoReads reads(repo_.data());
        next = builder_(this);
        // What one build read stays watched: a build that answers from what it kept reads less.
        if (!told_) RepoReads::learn(watched_, reads.reads());
        // Parts made apart and put together later go last in the chain: Tab follows the page.
        if (next) LiveSwap::orderTabsAsLaidOut(next);
    }
    ++builds_;
    if (!next && old && LiveSwap::typingIn(old)) {
        // Nothing left to show, but the person types in what is shown: it goes once they leave.
        gate_->waitForFocus();
        return;
    }
    if (!next) {
        content_ = nullptr;
        if (old) {
            layout()->removeWidget(old);
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        // Nothing to show takes no room (nor the spacing around it) in the page.
        emptyHidden_ = true;
        hide();
        return;
    }
    if (emptyHidden_) {
        emptyHidden_ = false;
        show();
    }
    if (!old) {
        content_ = next;
        layout()->addWidget(next);
        // Built after this builder took its place in the window: its Tab stops go where it
        // stands on the page, not at the end of the window's.
        if (window()->isAncestorOf(this))
            if (QWidget* before = LiveSwap::tabStopBefore(this)) LiveSwap::placeInTabOrder(before, next);
        Q_EMIT built();
        return;
    }
    if (LiveSwap::replace(layout(), old, next, [self = QPointer<RepoBuilder>(this)] {
            if (self) self->scheduleRebuild();
        })) {
        content_ = next;
        Q_EMIT built();
    } else {
        gate_->waitForFocus();
    }
}

void RepoBuilder::showEvent(QShowEvent* event)
{
    if (stale_) rebuild();
    QWidget::showEvent(event);
}
