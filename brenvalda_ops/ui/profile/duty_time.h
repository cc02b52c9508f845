#pragma once

// How much duty and flight time a person did, one calendar year at a time.

#include <QDate>
#include <QWidget>

class Repo;
class RepoBuilder;

class DutyTimeScreen : public QWidget {
    Q_OBJECT
public:
    DutyTimeScreen(Repo& repo, QString userId, QDate today = {}, QWidget* parent = nullptr);

    int year() const { return year_; }
    void setYear(int year);

private:
    QWidget* build();

    Repo& repo_;
    QString userId_;
    QDate today_;
    int year_;
    RepoBuilder* builder_;
};
