#pragma once

// What a training mission records: the kind of training or check, the crew's training roles,
// the instructor and examiner checklists picked for it and the grade of each line. Everything
// lives in "training." fields of the duty record; the card keeps no state of its own.
//
// Only people managers give the instructor and examiner roles, and only a qualified grader who
// is not a trainee of the flight grades it (the server checks the same).

#include "model/duty.h"

class QWidget;
class Repo;

QWidget* trainingCard(Repo& repo, const Duty& duty);

namespace TrainingCardTexts {

// The suggested kinds whose lower case holds the typed text in lower case.
QStringList suggestions(const QString& typed);

} // namespace TrainingCardTexts
