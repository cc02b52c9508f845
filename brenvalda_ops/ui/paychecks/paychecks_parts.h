#pragma once

// Small pieces the paycheck screens share.

#include "model/number.h"
#include "personnel/pay.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class Repo;

// formDate and hhmm in local time; empty for a text that is no time.
QString paychecksScreenTime(const std::optional<QString>& text);
QString paychecksScreenName(const Repo& repo, const std::optional<QString>& userId);

std::optional<Number> paycheckDayNumber(const QString& text);
QCoro::Task<> paycheckDayAskRemove(QWidget* page, QString what, QString detail, std::function<void()> then);

// The pay items a person's own change is set for, in their order.
extern const QList<PayItem> payRatesItems;
QString payRatesPlain(double v);
