#pragma once

// Every change the paycheck screens make to a month goes through here: the edit right, the
// day entries, the costs without a date and the per-day pay, and the review workflow (sign
// and send, take back, accept, deny, reset to the roster), plus the look of each status and
// the accepted month's PDF from the server.

#include "personnel/paycheck.h"
#include "personnel/pay.h"

#include <QColor>
#include <QCoroTask>
#include <QString>

#include <optional>

class Repo;
class QWidget;
class Person;
class FieldChanges;

struct PaycheckLook {
    QColor colour;
    QString label;
    QString icon;
};

// The look of a status; none is a month without a record ("Not started").
PaycheckLook paycheckLook(const QWidget* context, std::optional<PaycheckStatus> status);

namespace PaycheckActions {

bool canEdit(const std::optional<Person>& person, const QString& userId, const std::optional<Paycheck>& paycheck);
void saveDay(Repo& repo, const QString& userId, const PaycheckDay& day);
void saveExtraCosts(Repo& repo, const QString& userId, const QString& month, const QList<PaycheckCost>& costs);
void savePayDay(Repo& repo, const QString& userId, const QString& date, const QList<std::pair<PayItem, double>>& amounts);
// One patch of the month's record: "userId" and "month" first, then the changes.
void patch(Repo& repo, const QString& userId, const QString& month, const FieldChanges& changes);

// The context is the calling screen: each of them stops without writing once it is gone.
QCoro::Task<> signAndSend(QWidget* context, Repo& repo, QString month);
QCoro::Task<> takeBack(QWidget* context, Repo& repo, QString month);
void accept(QWidget* context, Repo& repo, const Paycheck& paycheck);
QCoro::Task<> deny(QWidget* context, Repo& repo, QString paycheckId);
QCoro::Task<> resetToRoster(QWidget* context, Repo& repo, QString userId, QString month);
QCoro::Task<> openPdf(QWidget* context, Repo& repo, QString paycheckId);

} // namespace PaycheckActions
