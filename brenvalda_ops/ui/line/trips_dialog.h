#pragma once

// The dialog that edits a list of line trips: a day's, or a day plan's with its name.

#include "line/line_plan.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

class QVBoxLayout;
class Repo;

// Trips as the dialog gives them: a day's list, or a day plan (empty id) when it edits a plan.
using TripsResult = std::variant<QList<LineTrip>, LineDayPlan>;

class TripsDialog : public QDialog {
    Q_OBJECT
public:
    TripsDialog(QWidget* context, Repo& repo, const QString& title, const QList<LineTrip>& trips, bool editsPlan,
                const QString& name = {});

    // None on "Cancel" or when dismissed.
    static QCoro::Task<std::optional<TripsResult>> ask(QWidget* context, Repo& repo, QString title, QList<LineTrip> trips,
                                                        bool editsPlan, QString name = {});
    std::optional<TripsResult> result() const { return result_; }
    // The rows as trips, by time; none when a time does not read.
    std::optional<QList<LineTrip>> trips() const;

private:
    struct Row {
        QString time;
        LineRoute route;
    };
    void rebuild();
    void addRow();
    void trySave();

    Repo& repo_;
    bool editsPlan_;
    QString name_;
    QList<Row> rows_;
    QVBoxLayout* rowsLayout_;
    std::optional<TripsResult> result_;
};
