#pragma once

// Bug reports and change requests to the person who looks after the application: the list of
// one's reports (every report for creators), the page of one report with its status and
// answer, and the form of a new report.

#include "safety/feedback.h"

#include <QCoroTask>
#include <QWidget>

class Repo;
class BuiltPage;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QLabel;

class FeedbackScreen : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackScreen(Repo& repo, QWidget* parent = nullptr);
    // The shell's badge: reports still waiting, for creators.
    static int attention(const Repo& repo);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
};

class FeedbackPage : public QWidget {
    Q_OBJECT
public:
    FeedbackPage(Repo& repo, const QString& reportId, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    QCoro::Task<> remove(bool creator);
    Repo& repo_;
    QString id_;
};

class NewFeedbackPage : public QWidget {
    Q_OBJECT
public:
    explicit NewFeedbackPage(Repo& repo, QWidget* parent = nullptr);
    bool ready() const;
    void send();

private:
    void refresh();
    // The editable attachments control over files_, made anew after each change.
    void showFiles();

    Repo& repo_;
    FeedbackKind kind_ = FeedbackKind::bug;
    QList<SmsFile> files_;
    QLineEdit* title_;
    QPlainTextEdit* body_;
    QLineEdit* where_;
    QLabel* bodyLabel_;
    QWidget* filesHolder_;
    QPushButton* send_;
};
