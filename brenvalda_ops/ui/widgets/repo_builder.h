#pragma once

// Shows what a builder makes and makes it again whenever the record store changes what it read,
// or the look changes, at most once per pass of the event loop (several changes in a row give one
// rebuild). A hidden builder waits until it is shown. A rebuild never takes away what the person
// is doing (LiveSwap): it waits while a button is held or a menu or dialog is open, the field
// being typed in moves into the new content, and the scroll positions, open sections, tabs and
// the focus are put back.

#include "model/record_changes.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class Repo;
class RebuildGate;

class RepoBuilder : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*()>;
    // Makes the content with the builder as its parent from the start: under the application's
    // style sheet, content made elsewhere takes its style once more, every widget of it, when
    // it is placed in the builder.
    using BuilderIn = std::function<QWidget*(QWidget* parent)>;

    RepoBuilder(Repo& repo, Builder builder, QWidget* parent = nullptr);
    RepoBuilder(Repo& repo, BuilderIn builder, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    int builds() const { return builds_; }
    // Only notices that touch one of these record types (or hold a change beside the records:
    // the signed-in user, pending counts) rebuild. Unless told, a builder watches what its builds read from
    // the store: the types it listed or looked up by index and the records it asked for by id.
    void setWatchedTypes(QSet<QString> types) { setWatched({std::move(types), {}}); }
    // The same with single records too, for content that shows one record of a type that has
    // many (a mission, a person) beside the types it lists.
    void setWatched(RecordInterest interest)
    {
        watched_ = std::move(interest);
        told_ = true;
    }
    // What notices it rebuilds on; every notice when empty.
    const RecordInterest& watched() const { return watched_; }

public Q_SLOTS:
    // Asks for a rebuild in the next pass of the event loop (later while the person holds the content).
    void scheduleRebuild();
    // Rebuilds now, unless the field being typed in would have no place in the new content.
    void rebuild();

Q_SIGNALS:
    // The content was made anew (or went): what orders the page's parts may look again.
    void built();

protected:
    // For a builder that keeps state of its own (a card's open or closed state): the first build
    // is left to the subclass, which calls rebuild() once its members are set.
    struct FirstBuildLater {};
    RepoBuilder(Repo& repo, Builder builder, FirstBuildLater, QWidget* parent = nullptr);
    RepoBuilder(Repo& repo, BuilderIn builder, FirstBuildLater, QWidget* parent = nullptr);
    void showEvent(QShowEvent* event) override;

private:
    void noticed();

    BuilderIn builder_;
    // A page left over after its store has gone (a closing window's queued rebuild) builds
    // nothing more: its builder would read the gone store.
    QPointer<Repo> repo_;
    bool storeGone() const { return repo_.isNull(); }
    RecordInterest watched_;
    bool told_ = false;
    QPointer<QWidget> content_;
    RebuildGate* gate_;
    bool stale_ = false;
    bool emptyHidden_ = false;
    int builds_ = 0;
};
