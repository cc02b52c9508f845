#include "ui/widgets/repo_builder.h"

#include "services/repo.h"
#include "services/repo_reads.h"
#include "ui/theme/look_changes.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

RepoBuilder::RepoBuilder(Repo& repo, Builder builder, QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)), repo_(&repo)
{
    setObjectName(QStringLiteral("repo-builder"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&repo, &Repo::changed, this, &RepoBuilder::noticed);
    // What was built holds the look's colours: a new look builds it again.
    onLookChange(this, [this] { scheduleRebuild(); });
    rebuild();
}

void RepoBuilder::noticed()
{
    if (repo_ && !(!told_ && RepoReads::local(repo_)) && !watched_.concerns(repo_->changes())) return;
    scheduleRebuild();
}

void RepoBuilder::scheduleRebuild()
{
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        pending_ = false;
        if (isVisible()) rebuild();
        else stale_ = true;
    }, Qt::QueuedConnection);
}

void RepoBuilder::rebuild()
{
    stale_ = false;
    if (storeGone()) return;
    // The focused field inside keeps the focus when the new content has one of its name.
    QString focusName;
    int cursor = -1;
    if (QWidget* focused = QApplication::focusWidget(); focused && content_ && content_->isAncestorOf(focused)) {
        focusName = focused->objectName();
        if (auto* line = qobject_cast<QLineEdit*>(focused)) cursor = line->cursorPosition();
    }
    if (content_) {
        layout()->removeWidget(content_);
        delete content_.data(); // first, so that fields inside commit before the new content reads the store
    }
    QWidget* next = nullptr;
    if (builder_) {
        RepoReads reads(repo_.data());
        next = builder_();
        // What one build read stays watched: a build that answers from what it kept reads less.
        if (!told_) RepoReads::learn(watched_, reads.reads());
    }
    ++builds_;
    content_ = next;
    if (!next) return;
    layout()->addWidget(next);
    if (!focusName.isEmpty())
        if (auto* again = next->findChild<QWidget*>(focusName)) {
            again->setFocus();
            if (auto* line = qobject_cast<QLineEdit*>(again); line && cursor >= 0) line->setCursorPosition(cursor);
        }
}

void RepoBuilder::showEvent(QShowEvent* event)
{
    if (stale_) rebuild();
    QWidget::showEvent(event);
}
