/*
 * Shows a contact's name and, where there is a phone number, a button that gives way to the number
 * when pressed. The constructor leaves phoneRow_ null for a contact without a number, and reveal()
 * relies on that.
 */
#include "ui/comms/mission_contact_tile.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MissionContactTile::MissionContactTile(const MissionContact& contact, bool large, QWidget* parent)
    : QWidget(parent), contact_(contact)
{
    setObjectName(QStringLiteral("mission-contact"));
    const ColorScheme& s = displayThemeOf(this).scheme;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(new IconLabel(QStringLiteral("contact_phone"), large ? 22 : 16, s.onSurfaceVariant, this));
    auto* name = new QLabel(contact.name.isEmpty() ? QStringLiteral("Contact") : QStringLiteral("Contact: ") + contact.name, this);
    name->setWordWrap(true);
    top->addWidget(name, 1);
    v->addLayout(top);
    if (contact.phone.isEmpty()) return;
    phoneRow_ = new QWidget(this);
    auto* h = new QHBoxLayout(phoneRow_);
    // Both indents are the icon size plus 8 (22 + 8 = 30, 16 + 8 = 24), so a changed icon size
    // needs a changed indent.
    h->setContentsMargins(large ? 30 : 24, 0, 0, 0);
    auto* show = new QPushButton(materialIcon(QStringLiteral("visibility")), QStringLiteral("Show number"), phoneRow_);
    show->setObjectName(QStringLiteral("contact-show-number"));
    connect(show, &QPushButton::clicked, this, &MissionContactTile::reveal);
    h->addWidget(show);
    h->addStretch();
    v->addWidget(phoneRow_);
}

void MissionContactTile::reveal()
{
    if (revealed_ || !phoneRow_) return;
    revealed_ = true;
    auto* h = static_cast<QHBoxLayout*>(phoneRow_->layout());
    if (QWidget* button = phoneRow_->findChild<QPushButton*>(QStringLiteral("contact-show-number"))) {
        // The button is the sender of the click being handled, so it is hidden at once but deleted
        // only when control is back in the event loop; a plain delete would destroy it inside its
        // own signal.
        button->hide();
        button->deleteLater();
    }
    auto* number = new QLabel(contact_.phone, phoneRow_);
    number->setObjectName(QStringLiteral("contact-number"));
    number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = number->font();
    f.setBold(true);
    number->setFont(f);
    h->insertWidget(0, number);
}
