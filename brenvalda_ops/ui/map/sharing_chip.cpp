/*
 * A small strip that tells until when the location is shared and offers a button to stop. It keeps
 * no sharing state: text, visibility and size hint all come from the service's end time, read
 * again whenever the service reports a change.
 */
#include "ui/map/sharing_chip.h"
#include "ui/theme/map_look.h"

#include "services/my_location/my_location.h"
#include "ui/map/people_layers.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

SharingChip::SharingChip(MyLocation& location, QWidget* parent) : QFrame(parent), location_(location)
{
    setObjectName(QStringLiteral("map-sharing-chip"));
    // The frame rule is bound to the object name set above, so the border and background do not
    // spread to the child widgets.
    setStyleSheet(mapSheet(QStringLiteral("#map-sharing-chip { background: @glass/f0; border: 1px solid @green; border-radius: 16px; }"
                                          " QLabel { color: @text; } QToolButton { color: @green; font-weight: bold; border: none; }")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 2, 4, 2);
    row->setSpacing(6);
    row->addWidget(new IconLabel(QStringLiteral("share_location"), 18, MapLook::current().green, this));
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("map-sharing-text"));
    row->addWidget(text_, 1);
    auto* stop = new QToolButton(this);
    stop->setObjectName(QStringLiteral("map-sharing-stop"));
    stop->setText(QStringLiteral("Stop"));
    // The click changes nothing on the chip itself; the text and visibility follow through the
    // service's changed signal.
    connect(stop, &QToolButton::clicked, this, [this] { location_.stopSharing(); });
    row->addWidget(stop);
    connect(&location_, &MyLocation::changed, this, &SharingChip::refresh);
    refresh();
}

// Without an end time the chip asks for no room at all.
QSize SharingChip::sizeHint() const { return location_.sharingUntil() ? QFrame::sizeHint() : QSize(0, 0); }

void SharingChip::refresh()
{
    const auto until = location_.sharingUntil();
    if (!until) hide();
    else text_->setText(QStringLiteral("Sharing your location until ") + MapPeople::timeText(until));
    // The size hint depends on the sharing state and the text, so the surrounding layout has to be
    // told to ask for it again.
    updateGeometry();
}

