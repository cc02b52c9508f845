#pragma once

// The company polls: the Voting section (open, starting soon, recent results), the archive,
// one poll with its vote and results, and the time texts they share. The counts come from
// the server with the poll record; a device holds only its own person's vote.

#include "safety/poll.h"

#include <QCoroTask>
#include <QLabel>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

class Repo;
class BuiltPage;
class IconLabel;
class QFrame;
class QToolButton;
class TapArea;

// "2 d 07:05:09", "00:00:59"; a negative duration counts as zero.
QString pollCountdown(std::chrono::milliseconds remaining);
// Local "05/03/2024 07:05".
QString pollTime(const QDateTime& instant);

struct PollStateLook {
    QColor colour;
    QString icon;
};
PollStateLook pollStateLook(PollState state);

// The countdown or end line; ticks every second by itself.
class PollTimeLabel : public QWidget {
    Q_OBJECT
public:
    PollTimeLabel(Repo& repo, const QString& pollId, bool large, QWidget* parent = nullptr);
    QString text() const;

private:
    void refresh();

    Repo& repo_;
    QString pollId_;
    IconLabel* icon_;
    QLabel* text_;
    QTimer tick_;
};

class PollCard : public QWidget {
    Q_OBJECT
public:
    PollCard(Repo& repo, const Poll& poll, const Person& person, QWidget* parent = nullptr);
};

class VotingScreen : public QWidget {
    Q_OBJECT
public:
    explicit VotingScreen(Repo& repo, QWidget* parent = nullptr);
    static bool attentionDot(const Repo& repo);

private:
    QWidget* build(BuiltPage* page);

    Repo& repo_;
    BuiltPage* page_;
    QTimer tick_;
};

class PollArchiveScreen : public QWidget {
    Q_OBJECT
public:
    explicit PollArchiveScreen(Repo& repo, QWidget* parent = nullptr);
};

class PollScreen : public QWidget {
    Q_OBJECT
public:
    PollScreen(Repo& repo, const QString& pollId, QWidget* parent = nullptr);
    void vote(const QStringList& choices);

protected:
    void showEvent(QShowEvent* event) override;

private:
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
    std::optional<QSet<QString>> picked_;
    QTimer tick_;
    bool seenWritten_ = false;
};
