#pragma once

// The travel section: the desk's queue, the trips, the proposals and the costs for those who
// manage travel; one's own trips and proposals for everybody else.

#include "travel/travel_queue.h"

#include <QString>
#include <QWidget>

#include <optional>

class Person;
class QVBoxLayout;
class Repo;
class BuiltPage;

class TravelScreen : public QWidget {
    Q_OBJECT
public:
    enum class View { queue, trips, proposals, costs };

    explicit TravelScreen(Repo& repo, QWidget* parent = nullptr);

    // The shell marks the section while this holds; the first call of a run only reads the
    // time the screen was last opened and says no.
    static bool attention(Repo& repo);
    // Today − 14 days and today + 90 days.
    static std::pair<QString, QString> queuePeriod(const QString& today);

    void setView(View view);
    std::optional<QString> selected() const { return selected_; }
    // Opens a trip: beside the list when wide, as a page otherwise.
    void open(const QString& tripId);
    // The trip editor for a new trip or proposal; a saved trip is selected when wide.
    void newTrip(const std::optional<QString>& userId, const std::optional<QString>& date, bool proposal);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* build(BuiltPage* page);
    void setPageActions(BuiltPage* page, const Person* me, bool manager, bool isWide);
    QWidget* viewSegments(View view, bool labelled, int queue, int proposals);
    QWidget* viewList(const Person* me, bool manager, View view);
    void addListBesideTrip(QVBoxLayout* layout, QWidget* list);
    bool wide() const;

    Repo& repo_;
    BuiltPage* page_;
    std::optional<View> view_;
    TravelQueueOrder order_ = TravelQueueOrder::travelDate;
    std::optional<QString> selected_;
    bool showPast_ = false;
    QString costsMonth_;
    int builtWidth_ = 0;
};
