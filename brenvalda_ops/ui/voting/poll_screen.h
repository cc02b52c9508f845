/*
 * Declares the widget for one poll. It holds the poll's id and a reference to the repo, which must
 * outlive it, while a timer and a coroutine menu work beside the drawing methods.
 */
#pragma once

// One poll with its vote and results.

#include "safety/poll.h"

#include <QCoroTask>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <optional>

class Repo;
class BuiltPage;
class QFrame;
class QToolButton;
class TapArea;

class PollScreen : public QWidget {
    Q_OBJECT
public:
    PollScreen(Repo& repo, const QString& pollId, QWidget* parent = nullptr);
    void vote(const QStringList& choices);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Declared without its fields, so its definition must come before the bodies of the methods
    // that take or return it.
    struct ViewFacts;
    QWidget* build(BuiltPage* page);
    ViewFacts viewFacts(const Person& me, const Poll& poll) const;
    QToolButton* menuButton(const ViewFacts& f);
    QFrame* headCard(const ViewFacts& f);
    TapArea* optionTile(const ViewFacts& f, const PollOption& option, qint64 count, const QStringList& who);
    QWidget* voteButtons(const ViewFacts& f, const QList<PollOption>& options);
    void markSeen();
    QCoro::Task<> menu(QString action);
    QCoro::Task<> takeBack();

    Repo& repo_;
    QString pollId_;
    BuiltPage* page_;
    // No value and an empty set are two different states.
    std::optional<QSet<QString>> picked_;
    QTimer tick_;
    bool seenWritten_ = false;
};
