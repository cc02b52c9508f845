/*
 * Fills a banner with the two buttons that end the edit: both call finish() on the MissionEdit,
 * with false for Cancel and true for Done.
 */
#include "ui/map/mission_edit_header.h"
#include "ui/theme/map_look.h"

#include "ui/map/map_overlays.h"
#include "ui/mission/mission_edit.h"

#include <QHBoxLayout>
#include <QPushButton>

// The edits are neither owned nor copied. The button handlers hold a reference to them, so they
// must outlive this header or at least its last click.
MissionEditHeader::MissionEditHeader(MissionEdit& edits, QWidget* parent) : QFrame(parent)
{
    QHBoxLayout* row = MapOverlays::banner(this, QStringLiteral("mission-edit-header"), QStringLiteral("@amber/88"),
                                           QStringLiteral("edit_location"), MapLook::current().amber,
                                           QStringLiteral("Mission editing"),
                                           QStringLiteral("Place the position, people, things, areas and arrows of the mission"))
                           .row;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("mission-edit-cancel"));
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("mission-edit-done"));
    row->addWidget(cancel);
    row->addWidget(done);
    connect(cancel, &QPushButton::clicked, this, [&edits] { edits.finish(false); });
    connect(done, &QPushButton::clicked, this, [&edits] { edits.finish(true); });
}

