#include "ui/map/mission_edit_header.h"
#include "ui/theme/map_look.h"

#include "ui/mission/mission_edit.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MissionEditHeader::MissionEditHeader(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("mission-edit-header"));
    setMaximumWidth(520);
    setStyleSheet(mapSheet(QStringLiteral("#mission-edit-header { background: @glass/f0; border: 1px solid @amber/88; border-radius: 12px; }"
                                          " QLabel { color: @text; }")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->addWidget(new IconLabel(QStringLiteral("edit_location"), 22, MapLook::current().amber, this));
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

