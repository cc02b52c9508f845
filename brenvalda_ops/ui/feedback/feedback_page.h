#pragma once

// The page of one report with its status and answer.

#include <QCoroTask>
#include <QString>
#include <QWidget>

class BuiltPage;
class Repo;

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
