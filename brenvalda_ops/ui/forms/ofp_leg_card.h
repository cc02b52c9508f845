#pragma once

// One leg of an OFP flight: its LID, places, times, day or night, fuel and passengers. The card
// keeps no data: it reads the leg and the records around it at every build and writes every
// change to the leg at once. Values a linked recorded flight gives follow the recording until
// somebody types over them. Shown in the flight plan's legs section and in the Duty tab.

#include "forms/form_context.h"
#include "model/leg.h"
#include "model/lid_preset.h"

#include <QCoroTask>
#include <QFrame>
#include <QVariantMap>

#include <functional>
#include <optional>

class Repo;
class QLabel;
class QVBoxLayout;

struct OfpLegCardOptions {
    int number = 1;
    bool expanded = true;
    // A tap on the header; with it the header shows an expand arrow.
    std::function<void()> onTap = {};
    // The card sits in the Duty tab: duty header, "Before" and "After" fuel, no passengers.
    bool dutyView = false;
    std::function<void()> onMergePrevious = {};
    // Who recorded the linked flight ("from ...").
    QString sources = {};
    // Where the groups keep their open state while the host shows the card; a map of the
    // card's own without it.
    QVariantMap* state = nullptr;
};

class OfpLegCard : public QFrame {
    Q_OBJECT
public:
    OfpLegCard(Repo& repo, const FormContext& context, const Leg& leg, OfpLegCardOptions options = {}, QWidget* parent = nullptr);

    // The missing items of a group ("route", "times", "fuel", "passengers").
    QStringList missing(const QString& group) const { return missing_.value(group); }

private:
    QWidget* header(const Leg& leg);
    void addFormHeaderTexts(const Leg& leg, const QString& route, QWidget* head, QVBoxLayout* texts);
    void addDutyHeaderTexts(const Leg& leg, const QString& route, QWidget* head, QVBoxLayout* texts);
    QWidget* headerActions(const Leg& leg, QWidget* head);
    QWidget* deleteLegButton(QWidget* head);
    QWidget* group(const QString& id, const QString& icon, const QString& title, const QStringList& missing, QWidget* body);
    QWidget* routeGroup(const Leg& leg);
    QWidget* timesGroup(const Leg& leg);
    QWidget* fuelGroup(const Leg& leg);
    QWidget* paxGroup(const Leg& leg);

    Repo& repo_;
    FormContext ctx_;
    QString legId_;
    OfpLegCardOptions options_;
    QVariantMap ownState_;
    QHash<QString, QStringList> missing_;
};

// The leg's link keys typed over by hand are marked on the leg; the others written plainly.
void writeLegValue(Repo& repo, const QString& legId, const QString& key, const Json& value);
// Writes the night worked out from the leg's times and places, unless it was chosen by hand.
void proposeLegNight(Repo& repo, const QString& legId);

// The sheet of preset LIDs of the activity and of the company; the chosen one, none when
// dismissed.
QCoro::Task<std::optional<LidPreset>> pickLidPreset(QWidget* context, Repo& repo, std::optional<QString> activityId);
