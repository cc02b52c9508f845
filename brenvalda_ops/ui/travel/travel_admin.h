#pragma once

// The travel administration: the allowance per trip of each role, the month's travel costs,
// and who works on the travel desk.

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
struct TravelTotal;
struct TravelTotals;
class Repo;
class RepoBuilder;

class AllowancesScreen : public QWidget {
    Q_OBJECT
public:
    explicit AllowancesScreen(Repo& repo, QWidget* parent = nullptr);
    void save();
    QLineEdit* field(const QString& roleKey) const { return fields_.value(roleKey); }

private:
    Repo& repo_;
    QHash<QString, QLineEdit*> fields_;
};

class TravelCostsView : public QWidget {
    Q_OBJECT
public:
    // month: the month to show first (the current one when empty); onMonth hears every change,
    // so that a screen rebuilt around the view can show the same month again.
    explicit TravelCostsView(Repo& repo, QString month = {}, std::function<void(const QString&)> onMonth = {}, QWidget* parent = nullptr);
    QString month() const { return month_; }
    void shift(int months);
    void showMonth(const QString& month);

private:
    QWidget* build();
    QWidget* monthHead(const TravelTotal& all);
    QWidget* placesCard(const TravelTotals& totals);

    Repo& repo_;
    QString month_;
    std::function<void(const QString&)> onMonth_;
    RepoBuilder* builder_;
};

class TravelDeskScreen : public QWidget {
    Q_OBJECT
public:
    explicit TravelDeskScreen(Repo& repo, QWidget* parent = nullptr);

private:
    QWidget* build();

    Repo& repo_;
};
