#pragma once

// The month's travel costs by person and by place, and the year's by month.

#include <QString>
#include <QWidget>

#include <functional>

struct TravelTotal;
struct TravelTotals;
class Repo;
class RepoBuilder;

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
