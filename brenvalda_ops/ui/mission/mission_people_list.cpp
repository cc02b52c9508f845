/*
 * Lists over the map one row for each patient of the mission and one for each other mark, and
 * keeps them in step with the map controller. The controller's changed signal rebuilds all rows
 * from its marks, and a click goes back to the controller, to centre the map or to choose the
 * patient tool. The widget stores no marks, just a guarded pointer to the controller and a patient
 * count fixed at construction.
 */
#include "ui/mission/mission_people_list.h"

#include "ui/mission/mission_map_controller.h"
#include "ui/mission/mission_map_layers.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// The number placed is not capped at patientCount: four patient marks for three patients read "4
// of 3".
QString MissionPeopleList::heading(const MissionMapController& controller, int patientCount)
{
    const auto placed = std::count_if(controller.marks().begin(), controller.marks().end(),
                                      [](const MapMark& m) { return m.kind == u"patient"; });
    return QStringLiteral("People to place · %1 of %2").arg(placed).arg(patientCount);
}

MissionPeopleList::MissionPeopleList(MissionMapController& controller, int patientCount, QWidget* parent)
    : QFrame(parent), controller_(&controller), patientCount_(patientCount)
{
    setObjectName(QStringLiteral("mission-map-people"));
    setFixedWidth(170);
    styleFromLook(this, [](const DisplayTheme& theme) {
        // The panel colour is drawn at 220 of 255, about 86 percent opaque, so the map shows
        // faintly through it.
        const ScreenColours& c = ScreenColours::of(theme);
        return QStringLiteral("#mission-map-people { background: %1; border-radius: 10px; }"
                              "#mission-map-people QLabel, #mission-map-people QPushButton { color: %2; }")
            .arg(cssColour(withOpacity(c.panel, 220 / 255.0)), cssColour(c.onPanel));
    });
    // Must come before the first rebuild(), which casts layout() to this type without a test.
    new QVBoxLayout(this);
    connect(&controller, &MissionMapController::changed, this, &MissionPeopleList::rebuild);
    rebuild();
}

void MissionPeopleList::rebuild()
{
    auto* v = static_cast<QVBoxLayout*>(layout());
    // takeAt hands over the item, so it is deleted here, but its widget goes through deleteLater.
    // A row's click calls the controller, whose changed signal can bring control back here while
    // that button is still handling the click.
    while (QLayoutItem* item = v->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    setVisible(patientCount_ >= 1 && controller_);
    if (!controller_ || patientCount_ < 1) return;
    // The handlers copy this guarded pointer and test it, so a click after the controller is gone
    // does nothing.
    QPointer<MissionMapController> ctl = controller_;
    auto* head = new QLabel(heading(*ctl, patientCount_));
    head->setObjectName(QStringLiteral("people-heading"));
    head->setWordWrap(true);
    v->addWidget(head);
    QList<MapMark> patients;
    for (const MapMark& m : ctl->marks())
        if (m.kind == u"patient") patients.append(m);
    // Marks are matched to patients by order, not by identity. With three patients and two marks,
    // rows 1 and 2 centre the map and row 3 picks the tool. If the first mark is then removed, the
    // second one becomes row 1.
    for (int i = 1; i <= patientCount_; ++i) {
        const bool placed = i <= patients.size();
        const ScreenColours& colours = ScreenColours::now();
        auto* row = new QPushButton(placed ? materialIcon(QStringLiteral("check_circle"), colours.idle)
                                           : materialIcon(QStringLiteral("person_pin_circle_outlined"), colours.cyan),
                                    QStringLiteral("Patient ") + QString::number(i));
        row->setObjectName(QStringLiteral("place-patient-") + QString::number(i));
        row->setFlat(true);
        if (placed) row->setStyleSheet(QStringLiteral("color: %1; text-align: left;").arg(cssColour(colours.neutral)));
        else row->setStyleSheet(QStringLiteral("text-align: left;"));
        // The index is valid just when placed is true; otherwise the point is a filler that the
        // handler does not use.
        const GeoPoint at = placed ? GeoPoint{patients[i - 1].lat, patients[i - 1].lon} : GeoPoint{};
        connect(row, &QPushButton::clicked, this, [ctl, placed, at] {
            if (!ctl) return;
            if (placed) ctl->focusOn(at);
            else ctl->setTool(QStringLiteral("patient"));
        });
        v->addWidget(row);
    }
    for (const MapMark& m : ctl->marks()) {
        if (m.kind == u"patient") continue;
        auto* row = new QPushButton(materialIcon(markIcon(m.kind), markColor(m.kind)),
                                    m.label.isEmpty() ? MapMark::nameOf(m.kind) : m.label);
        row->setObjectName(QStringLiteral("people-mark"));
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("text-align: left;"));
        const GeoPoint at{m.lat, m.lon};
        connect(row, &QPushButton::clicked, this, [ctl, at] {
            if (ctl) ctl->focusOn(at);
        });
        v->addWidget(row);
    }
    auto* note = new QLabel(QStringLiteral("Tap a placed item to centre the map on it. Right click or long press a marker to remove it"));
    note->setObjectName(QStringLiteral("people-note"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(cssColour(ScreenColours::now().neutral)));
    v->addWidget(note);
}
