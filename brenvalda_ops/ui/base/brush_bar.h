#pragma once

// The card above a roster that shows the brush and changes it through callbacks: the kind
// selector, the controls of the kind, a one-line hint of what dragging does, the mode and a
// stop button. It holds no state; the screen sets new values after every change.

#include "duty/preset_route.h"
#include "model/helicopter.h"
#include "model/person.h"
#include "model/roles.h"
#include "roster/roster_paint.h"
#include "travel/stay.h"
#include "ui/base/roster_board_model.h"

#include "ui/widgets/card_frame.h"
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class FlowLayout;
class QToolButton;
class QVBoxLayout;

// An event the event brush offers.
struct BrushEventKind {
    quint32 colour = 0;
    QString kind;
    QString name;
};

struct BrushBarValues {
    BrushKind kind = BrushKind::people;
    std::optional<QSet<BrushKind>> kinds;  // none offers all
    BrushMode mode = BrushMode::add;
    QList<Person> people;
    QList<Person> active;
    QList<TeamSlot> slots;
    QList<std::pair<TeamSlot, Person>> team;
    QList<Person> teamExtras;
    std::optional<quint32> teamColour;
    bool teamHelicopters = false;
    QList<Helicopter> helicopters;
    std::optional<QString> helicopterId;
    QList<BrushEventKind> eventKinds;
    std::optional<QString> eventKind;
    QList<PresetRoute> presets;
    std::optional<QString> flightPlanId;
    bool teamPicking = false;
    QList<StayPlace> stayPlaces;  // the people brush's stay list, with active people

    // The kind's selection is there.
    bool empty() const;
    bool ready() const { return !empty() || mode == BrushMode::remove; }
    // The one line under the kind selector.
    QString hint() const;
};

struct BrushBarCallbacks {
    std::function<void(BrushKind)> onKind;
    std::function<void(BrushMode)> onMode;
    std::function<void()> onAddPerson;
    std::function<void(const QString&)> onRemovePerson;
    std::function<void(TeamSlot)> onPickSlot;
    std::function<void(TeamSlot)> onClearSlot;
    std::function<void()> onPresentationTeam;
    std::function<void(const std::optional<QString>&)> onHelicopter;
    std::function<void(const std::optional<QString>&)> onEventKind;
    std::function<void()> onAddLabel;                       // optional
    std::function<void(const QString&)> onEditLabel;        // optional, a label id
    std::function<void(const std::optional<QString>&)> onFlightPlan;
    std::function<void()> onStop;
    std::function<void()> onTeamPicker;                     // optional: no team picker without it
    std::function<void(const std::optional<QString>&)> onStay; // optional: no stay list without it
};

class BrushBar : public CardFrame {
    Q_OBJECT
public:
    explicit BrushBar(BrushBarCallbacks callbacks, QWidget* parent = nullptr);

    void setValues(BrushBarValues values);
    const BrushBarValues& values() const { return values_; }

    // The kinds the selector offers, in order.
    static QList<BrushKind> offeredKinds(const BrushBarValues& values);

private:
    void rebuild();
    QWidget* kindControls(QWidget* parent);
    QToolButton* personChip(QWidget* box, const Person& p);
    void addHelicopterChips(QWidget* box, FlowLayout* flow);
    void addPeopleControls(QWidget* box, FlowLayout* flow);
    void addTeamControls(QWidget* box, FlowLayout* flow);
    void addEventControls(QWidget* box, FlowLayout* flow);
    QToolButton* eventKindChip(QWidget* box, const BrushEventKind& e);
    QToolButton* courseChip(QWidget* box, const QList<BrushEventKind>& courses);
    void addFlightPlanControls(QWidget* box, FlowLayout* flow);
    QWidget* stayList(QWidget* parent);

    BrushBarCallbacks cb_;
    BrushBarValues values_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
};
