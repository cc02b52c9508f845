#pragma once

#include <QString>
#include <QWidget>

class Repo;
class TripView;

// The page "Trip" of one trip; it closes itself once the trip was removed from it.
class TripPage : public QWidget {
    Q_OBJECT
public:
    TripPage(Repo& repo, const QString& tripId, QWidget* parent = nullptr);
    TripView* view() const { return view_; }

private:
    TripView* view_;
};
