#pragma once

// The form of a new report.

#include "safety/feedback.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Repo;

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
