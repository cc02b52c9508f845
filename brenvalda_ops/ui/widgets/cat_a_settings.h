#pragma once

// The Category A choice of a take-off and a landing procedure per landing site and helicopter
// type: the type editor's section, the landing site's card, the chip of one choice and the
// sheet in which it is picked.

#include "maintenance/cat_a.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class Repo;
class HeliType;

// "None"; the procedure's name; with a range, the name and the height in force.
QString catAChoiceLabel(const CatAChoice& choice);
// A whole number of feet and " ft".
QString catAFeet(double ft);

// One choice (site, type, phase): a tap opens the picker.
class CatAChoiceChip : public QWidget {
    Q_OBJECT
public:
    CatAChoiceChip(Repo& repo, const LandingSite& site, const QString& type, CatAPhase phase, QWidget* parent = nullptr);
    QString text() const;
};

// The type editor's "Takeoff and landing procedures": the manual's procedures and, for every
// landing site, the type's choice. Keeps its search text while shown.
class CatATypeSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxSites = 40;
    CatATypeSection(Repo& repo, const HeliType& type, QWidget* parent = nullptr);

private:
    void fillSites();

    QPointer<Repo> repo_; // guarded: a search refills the list later
    QString typeName_;
    QLineEdit* search_ = nullptr;
    QVBoxLayout* sites_ = nullptr;
};

// The landing site's card: one row per helicopter type of the fleet with a Category A manual;
// the eye button hands the type and its landing choice to the preview.
class CatASiteCard : public QWidget {
    Q_OBJECT
public:
    using Preview = std::function<void(const QString& typeKey, const CatAChoice& landing)>;
    CatASiteCard(Repo& repo, const QString& siteId, Preview preview, QWidget* parent = nullptr);
};

// Opens the picker; completes when the sheet closes.
QCoro::Task<> showCatAPicker(QWidget* context, Repo& repo, QString siteId, QString type, CatAPhase phase);
