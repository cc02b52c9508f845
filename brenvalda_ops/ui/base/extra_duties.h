#pragma once

// The extra duties of one activity on one day: listed, added, renamed or retimed, removed, and
// staffed. Its dialog also serves the Today screen for an extra duty of the day's work.

#include "roster/extra_duties.h"

#include "ui/widgets/card_frame.h"
#include <QString>

#include <QCoroTask>

#include <optional>

class Repo;
class QVBoxLayout;

class ExtraDutiesCard : public CardFrame {
    Q_OBJECT
public:
    ExtraDutiesCard(Repo& repo, QString activityId, QString date, QWidget* parent = nullptr);

    // The dialog for a new extra duty, or for changing the extra roster of that id; none when
    // cancelled.
    static QCoro::Task<std::optional<ExtraDutyAnswer>> ask(QWidget* context, std::optional<Roster> roster = std::nullopt);

private:
    void build();
    QCoro::Task<> addDuty();
    QCoro::Task<> changeDuty(QString rosterId);
    QCoro::Task<> removeDuty(QString rosterId);
    QCoro::Task<> addPerson(QString rosterId);
    QCoro::Task<> removePerson(QString rosterId, QString personId);

    Repo& repo_;
    QString activityId_;
    QString date_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
};
