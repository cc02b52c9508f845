#pragma once

// The Category A choice of a take-off and a landing procedure per landing site and helicopter
// type: the chip of one choice and the sheet in which it is picked.

#include "maintenance/cat_a.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class Repo;

// "None"; the procedure's name; with a range, the name and the height in force.
QString catAChoiceLabel(const CatAChoice& choice);
// A whole number of feet and " ft".
QString catAFeet(double ft);

// A small label of the Category A views, muted or not.
QLabel* catASmall(const QString& text, bool muted = false);

// One choice (site, type, phase): a tap opens the picker.
class CatAChoiceChip : public QWidget {
    Q_OBJECT
public:
    CatAChoiceChip(Repo& repo, const LandingSite& site, const QString& type, CatAPhase phase, QWidget* parent = nullptr);
    QString text() const;
};

// Opens the picker; completes when the sheet closes.
QCoro::Task<> showCatAPicker(QWidget* context, Repo& repo, QString siteId, QString type, CatAPhase phase);
