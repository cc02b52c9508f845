#pragma once

#include <QString>
#include <QWidget>

class Repo;
class BuiltPage;

// One person's month, opened from the review list or the folder.
class PaycheckScreen : public QWidget {
    Q_OBJECT
public:
    PaycheckScreen(Repo& repo, const QString& userId, const QString& month, QWidget* parent = nullptr);
    QString month() const { return month_; }

private:
    Repo& repo_;
    BuiltPage* page_;
    QString userId_;
    QString month_;
};
