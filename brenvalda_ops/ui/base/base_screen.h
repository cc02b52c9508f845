#pragma once

// The shell's "base" section: every base and passenger terminal as a picture tile, and the day
// view of one base with its phone holder, who else is rostered there and its activities.

#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <functional>

class Repo;
class RepoBuilder;

class BaseScreen : public QWidget {
    Q_OBJECT
public:
    explicit BaseScreen(Repo& repo, QWidget* parent = nullptr);

    // Columns of the tile grid for the width available to it.
    static int columnsFor(int width);
    RepoBuilder* builder() const { return builder_; }

private:
    QWidget* build();

    QWidget* stationLogins(bool terminals);

    Repo& repo_;
    RepoBuilder* builder_;
    // The station logins lists stay open across the page's rebuilds.
    bool baseLoginsOpen_ = false;
    bool terminalLoginsOpen_ = false;
};

class BaseDetail : public QWidget {
    Q_OBJECT
public:
    BaseDetail(Repo& repo, QString baseId, std::function<QDateTime()> now = {}, QWidget* parent = nullptr);

    const QString& day() const { return day_; }
    void setDay(const QString& day);
    // The ISO day n calendar days after day (before for negative n).
    static QString shiftDay(const QString& day, int n);
    RepoBuilder* builder() const { return builder_; }

private:
    QWidget* build();
    QString today() const;

    Repo& repo_;
    QString baseId_;
    std::function<QDateTime()> now_;
    QString day_;
    RepoBuilder* builder_;
};
