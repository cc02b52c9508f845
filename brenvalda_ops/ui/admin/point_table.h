#pragma once

// The table of points behind an envelope chart, a plain control: it hands every change of its
// list to its changed action, or refuses it with a message when its check says so.

#include "ui/admin/envelope_values.h"

#include <QWidget>

#include <functional>

struct PointTableOptions {
    QStringList columns;
    QList<JsonArray> points;
    std::function<void(const QList<JsonArray>&)> changed;
    QString addLabel = QStringLiteral("Add point");
    // Why the new list may not replace the old one; empty to take it.
    std::function<QString(const QList<JsonArray>& before, const QList<JsonArray>& after)> check = {};
    // Object-name prefix of the table's controls.
    QString key = {};
};

class PointTable : public QWidget {
    Q_OBJECT
public:
    explicit PointTable(PointTableOptions options, QWidget* parent = nullptr);

    // A copy with the value at (point, column) replaced (0 when the text is no number),
    // sorted by the first value.
    static QList<JsonArray> withValue(const QList<JsonArray>& points, int point, int column, const QString& text);
    // A point of zeros for an empty table, else the last point with its first value + 100.
    static QList<JsonArray> withAdded(const QList<JsonArray>& points, int columns);

    // Hands the list over, or shows why it cannot be taken.
    void offer(const QList<JsonArray>& after);

private:
    void removeAt(int index);

    PointTableOptions options_;
};
