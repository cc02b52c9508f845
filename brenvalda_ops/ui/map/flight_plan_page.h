#pragma once

// The ICAO flight plan of one planned flight: every item filled from the flight, the
// helicopter's preset and its start point, changeable for this flight, the message as it will
// be sent, "Copy", and "Send to ARO" through the e-mail program, which marks the flight sent.

#include "planning/fpl.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class Tasking;
struct TaskPoint;
class PageScaffold;
class Repo;
class RepoBuilder;
class FplItem18Tools;

class AroFlightPlanPage : public QWidget {
    Q_OBJECT
public:
    AroFlightPlanPage(Repo& repo, QString taskingId, std::function<QDateTime()> now = {}, QWidget* parent = nullptr);

    const QString& taskingId() const { return taskingId_; }
    PageScaffold* scaffold() const { return scaffold_; }
    const QMap<QString, QString>& edits() const { return edits_; }
    const std::optional<AroOffice>& chosenOffice() const { return chosen_; }
    // The draft with the edited values.
    FlightPlanDraft editedDraft() const;
    QCoro::Task<> send();

private:
    QWidget* build();
    QWidget* sentCard(const Tasking& tasking, const QDateTime& sent);
    QWidget* officeCard(const QList<AroOffice>& offices, bool known);
    QWidget* planCard(const Tasking& tasking, const TaskPoint& start, bool known);
    QWidget* planButtons(const Tasking& tasking, bool known);
    QWidget* form();
    QWidget* textField(const QString& key, const QString& label, const QString& hint, int width);
    void edit(const QString& key, const QString& text, bool rebuild);
    QString value(const QString& key) const;
    QDateTime now() const;

    Repo& repo_;
    QString taskingId_;
    std::function<QDateTime()> now_;
    PageScaffold* scaffold_ = nullptr;
    RepoBuilder* builder_;
    bool started_ = false;
    FlightPlanDraft draft_;
    std::optional<AroOffice> chosen_;
    std::optional<AroOffice> inUse_;
    QMap<QString, QString> edits_;
    QPointer<QLabel> preview_;
    QPointer<FplItem18Tools> item18Tools_;
};

// Pushes the page for the planned flight; completes when the page is closed.
QCoro::Task<> openAroFlightPlan(QWidget* context, Repo& repo, QString taskingId);
