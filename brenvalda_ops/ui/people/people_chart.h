#pragma once

// The company's organisation chart: the branches kept in the settings record, laid out to both
// sides of the company's box, every active person in exactly one branch. People managers move
// people between branches by dragging and change the branches from a menu on a branch.

#include "roster/people_chart.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QWidget>

#include <functional>

class Person;
class QMimeData;
class RecordLookup;
class Repo;
class RepoBuilder;
class TapArea;
class ZoomPanController;
class ZoomPanView;

struct PeopleChartBox {
    ChartNode node;
    QList<Person> people;
    int depth = 0;
    int side = 0; // 1 right, -1 left, 0 the root
    QPointF centre;
    double height = 0;

    QPointF topLeft() const;
};

class PeopleChartLayout {
public:
    static constexpr double boxWidth = 230;
    static constexpr double gap = 18;
    static constexpr double column = 280;

    PeopleChartLayout(const PeopleChartTree& chart, const std::function<QList<Person>(const QString&)>& peopleOf);

    // 52 for an empty box; rows of 40 up to six people; lines of five avatars of 44 from seven.
    static double boxHeight(int people);

    const QMap<QString, PeopleChartBox>& boxes() const { return boxes_; }
    QSizeF size() const { return size_; }
    const PeopleChartTree& chart() const { return chart_; }

private:
    double total(const QString& id);
    void place(const QString& id, int side, int depth, double top);

    PeopleChartTree chart_;
    QMap<QString, PeopleChartBox> boxes_;
    QHash<QString, double> totals_;
    QSizeF size_;
};

// The people of each branch: active people whose full name contains the query (plain lower
// case), by last name.
QHash<QString, QList<Person>> peopleChartGroups(const RecordLookup& lookup, const PeopleChartTree& chart, const QString& query);

// The camera that shows the whole chart: scale within 0.5 and 1, the root centred along an
// axis where the chart is larger than the view, else the chart centred.
struct PeopleChartFit {
    QPointF offset;
    double scale = 1;
};
PeopleChartFit peopleChartFit(const QSizeF& viewport, const QSizeF& chart, const QPointF& rootCentre);

// The glyph name of a branch's icon key.
QString peopleChartIcon(const QString& key);

// The drag payload of a person: the person and the branch they come from.
inline constexpr const char* peopleChartMime = "application/x-brenvalda-chart-person";
QMimeData* peopleChartPayload(const QString& personId, const QString& fromNode);

struct PeopleChartOptions {
    // Today's ISO date; the device's when empty.
    std::function<QString()> today = {};
    std::function<void(const QString& userId)> openPerson = {};
};

class PeopleChart : public QWidget {
    Q_OBJECT
public:
    PeopleChart(Repo& repo, PeopleChartOptions options = {}, QWidget* parent = nullptr);

    void setQuery(const QString& query);
    void setSkills(const QSet<QString>& skills);

    ZoomPanController* controller() const { return controller_; }
    // The drawn chart (inside the zoom view, so not among this widget's children).
    QWidget* canvas() const;
    // The branch box of the node id in the shown chart; nullptr when it has none.
    QWidget* box(const QString& nodeId) const;
    // The next drawing fits the chart to the view again.
    void showEverything();

    // What a drop and the branch menu do.
    void movePerson(const QString& personId, const QString& fromNode, const QString& toNode);
    void openBranchMenu(const QString& nodeId, const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct BoxFacts;
    QWidget* build();
    QWidget* chartBox(QWidget* canvas, const PeopleChartBox& b, const BoxFacts& f);
    QWidget* chartBoxHeader(const PeopleChartBox& b, bool manager);
    QWidget* chartPeople(const PeopleChartBox& b, const BoxFacts& f);
    QWidget* chartPersonTile(const PeopleChartBox& b, const Person& p, bool rows, const BoxFacts& f);
    void wirePersonDrag(TapArea* tile, const QString& personId, const QString& from);
    QWidget* chartPage(QWidget* canvas, bool manager);
    void fitIfNeeded();
    // 0 add a branch below, 1 rename, 2 remove; the settings record is read again afterwards.
    QCoro::Task<> branchChoice(int choice, QString nodeId, QString name);

    Repo& repo_;
    PeopleChartOptions options_;
    QString query_;
    QSet<QString> skills_;
    ZoomPanController* controller_;
    RepoBuilder* builder_;
    QSizeF lastFitViewport_;
    QString lastFitKey_;
    QString fitKey_;
    QSizeF chartSize_;
    QPointF rootCentre_;
    QHash<QString, QWidget*> boxes_;
    QPointer<ZoomPanView> view_;
};
