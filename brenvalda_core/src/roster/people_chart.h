#pragma once

#include "util/json.h"

#include <QList>
#include <QString>

#include <optional>

class Person;
class RecordLookup;
class SyncRecord;

// One branch of the company's people chart.
struct ChartNode {
    QString id;
    QString name;
    std::optional<QString> parent;
    QString icon = QStringLiteral("groups");
    int order = 0;

    static std::optional<ChartNode> fromJson(const Json& value);
    JsonObject toJson() const;
    bool operator==(const ChartNode&) const = default;
};

// The chart as stored in the settings record ("peopleChart"), or the built-in chart.
class PeopleChartTree
{
public:
    explicit PeopleChartTree(QList<ChartNode> nodes) : nodes_(std::move(nodes)) {}

    static PeopleChartTree of(const SyncRecord* settingsRecord);
    static const QList<ChartNode>& builtIn();

    const QList<ChartNode>& nodes() const { return nodes_; }
    ChartNode root() const;
    std::optional<ChartNode> node(const QString& id) const;
    // By order, then by name; never the root.
    QList<ChartNode> childrenOf(const QString& id) const;
    // The person's stored branch when the tree has it, else the branch of the first of their
    // roles in the role table's order (not the person's own order), else the root.
    QString placeOf(const Person& person) const;

    // The node lists to store after one edit.
    JsonArray without(const QString& id) const;
    JsonArray withName(const QString& id, const QString& name) const;
    JsonArray withBranch(const QString& parentId, const QString& name) const;

private:
    QList<ChartNode> nodes_;
};

namespace PeopleChartLookups {

PeopleChartTree peopleChart(const RecordLookup& lookup);

} // namespace PeopleChartLookups
