#pragma once

// The door into a base's building scans: from the base page and the map. It tells what can be
// shown (a message, the one finished scan, or a choice among them) and makes the scan client
// that every scan screen opened from there shares.

#include <QCoroTask>
#include <QString>

#include <optional>

class Base;
class Person;
class QWidget;

struct OpenBaseBuildingsOptions {
    QString buildingId = QStringLiteral("main");
};

// Whether the person may scan buildings: the base management right.
bool canScanBuildings(const std::optional<Person>& person);

// Completes when the opened detail screen closed or a message was shown.
QCoro::Task<> openBaseBuildings(QWidget* context, Base base, OpenBaseBuildingsOptions options = {});

// A new scan of one of the base's buildings, named by the manager, opened at once so that its
// photos can be added.
QCoro::Task<> startBuildingScan(QWidget* context, Base base);
