#pragma once

// Making a day's document by hand before (or instead of) the crew: the choice among the
// expected documents without a PDF, the form record made a draft, then the form editor.

#include "ui/widgets/people_services.h"

#include <QCoroTask>
#include <QString>

class QWidget;

inline const QString handMadeNothingLeft = QStringLiteral("Every document of this day already has its PDF. Open one to change it.");

// The id of the form opened, none when nothing was made.
QCoro::Task<std::optional<QString>> createByHand(QWidget* page, Repo& repo, QString activityId, QString date);
