#include "ui/map/map_edit_state.h"

#include "ui/mission/mission_edit.h"
#include "ui/mission/mission_map_controller.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MapEditState::MapEditState(QObject* parent) : QObject(parent)
{
    connect(&MissionEdit::instance(), &MissionEdit::changed, this, &MapEditState::adopt);
}

MissionMapController* MapEditState::controller() const { return request_ ? request_->controller.get() : nullptr; }

void MapEditState::Controls::clear()
{
    // Later: a button of these may be the one that ended the request.
    for (QPointer<QWidget>* w : {&header, &menu, &hint, &people}) {
        if (*w) (*w)->deleteLater();
        *w = nullptr;
    }
    peopleCount = -1;
}

void MapEditState::adopt()
{
    const std::shared_ptr<MissionEditRequest>& pending = MissionEdit::instance().request();
    if (pending == request_) return;
    disconnect(listening_);
    controls.clear();
    request_ = pending;
    if (MissionMapController* c = controller()) {
        listening_ = connect(c, &MissionMapController::changed, this, &MapEditState::moved);
        Q_EMIT started();
        seenFocus_ = c->focusTick();
        if (const auto& position = c->position()) Q_EMIT startAt(GeoPoint{position->lat, position->lon});
    }
    Q_EMIT changed();
}

void MapEditState::moved()
{
    const MissionMapController* c = controller();
    if (c && c->focusTick() != seenFocus_ && c->focus()) {
        seenFocus_ = c->focusTick();
        Q_EMIT focusAt(*c->focus());
    }
    // The drawn marks follow the controller.
    Q_EMIT changed();
}

MissionEditHeader::MissionEditHeader(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("mission-edit-header"));
    setMaximumWidth(520);
    setStyleSheet(QStringLiteral("#mission-edit-header { background: #F00A1424; border: 1px solid #88FFB547; border-radius: 12px; }"
                                 " QLabel { color: #E6EEF8; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->addWidget(new IconLabel(QStringLiteral("edit_location"), 22, QColor::fromRgba(0xFFFFB547), this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Mission editing"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    auto* line = new QLabel(QStringLiteral("Place the position, people, things, areas and arrows of the mission"), this);
    line->setWordWrap(true);
    line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("mission-edit-cancel"));
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("mission-edit-done"));
    row->addWidget(cancel);
    row->addWidget(done);
    connect(cancel, &QPushButton::clicked, this, [] { MissionEdit::instance().finish(false); });
    connect(done, &QPushButton::clicked, this, [] { MissionEdit::instance().finish(true); });
}
