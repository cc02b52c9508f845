#pragma once

// The Frequencies tab: the aerodromes and company bases near the user (or the home base) with
// their radio frequencies, the company-wide frequencies (ordered, changed and removed by people
// managers) and the aeronautical emergency frequency; and the dialog for one company frequency.

#include "comms/nearby_frequencies.h"
#include "model/geo_point.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class CompanyFrequency;
class PageBody;
class Person;
class QFrame;
class Repo;
class RepoBuilder;

struct FrequencyCluster {
    struct Row {
        QString detail;
        QString label;
        QString mhz;
    };
    QString name;
    QString code;
    double distanceM = 0;
    QList<Row> rows;
};

namespace FrequencyHooks {
// The aerodrome file's bytes ("aero" of the offline cache, from "/api/aero"); throws with the
// reason when there is none.
using AeroLoader = std::function<QCoro::Task<QByteArray>(QWidget* context)>;
// One position fix; throws with the reason ("location is switched off", ...).
using Locator = std::function<QCoro::Task<GeoPoint>()>;
// The store's program's; tests replace them in the store they build.
AeroLoader& aeroLoader(const Repo& store);
Locator& locator(const Repo& store);
} // namespace FrequencyHooks

namespace FrequencyClusters {
// The clusters around a point, nearest first: aerodromes with frequencies, then the bases
// within 50 km, whose rows join the aerodrome of one of their ICAO codes.
QList<FrequencyCluster> around(const Repo& repo, const std::optional<AeroData>& aero, const GeoPoint& point);
// "<1 km" below one kilometre, else the rounded kilometres.
QString distanceText(double metres);
} // namespace FrequencyClusters

// Opens the dialog for a frequency (nullptr: a new one, of the base when given); writes on "Save".
QCoro::Task<> editFrequency(QWidget* context, Repo& repo, std::optional<QString> frequencyId,
                            std::optional<QString> baseId = std::nullopt);

class FrequenciesView : public QWidget {
    Q_OBJECT
public:
    explicit FrequenciesView(Repo& repo, QWidget* parent = nullptr);

    bool isEditing() const { return editing_; }
    bool aeroFailed() const { return aeroFailed_; }
    bool aeroLoaded() const { return aero_.has_value(); }
    // Moves the company frequency at from to position to and stores the new order.
    void move(int from, int to);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* build();
    void addNearby(PageBody* body, const std::optional<Person>& me);
    QFrame* clusterCard(const FrequencyCluster& c);
    void addCompany(PageBody* body, bool manager);
    QWidget* editLine(const CompanyFrequency& f, int i);
    QCoro::Task<> loadAero();
    QCoro::Task<> locate();

    Repo& repo_;
    bool editing_ = false;
    std::optional<AeroData> aero_;
    bool aeroFailed_ = false;
    std::optional<GeoPoint> position_;
    bool locating_ = false;
    bool aeroAsked_ = false;
    RepoBuilder* body_;
};
