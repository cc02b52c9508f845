/*
 * Shows the signed-in person's contact details as editable fields and switches.
 * ProfileParts::meBuilder supplies the person and a save function, and the callback builds one
 * card from them. Each edit saves a single named field by itself; there is no common save button.
 * The two switches only store the choice to publish and enforce nothing here.
 */
#include "ui/profile/contacts_section.h"

#include "model/person.h"
#include "ui/profile/private_details.h"
#include "ui/profile/profile_parts.h"
#include "ui/shared/people/phone_field.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"

#include <QVBoxLayout>

namespace {

// The key becomes the switch's object name; the field to be saved is decided by the callback.
QWidget* contactsSwitchRow(const QString& key, const QString& title, const QString& subtitle, bool on, std::function<void(bool)> save)
{
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(key);
    toggle->setChecked(on);
    // Connected after setChecked(), so putting the stored state on the switch cannot trigger a
    // save. The callback is captured by value because the parameter is gone by the time the user
    // flips the switch.
    QObject::connect(toggle, &ToggleSwitch::toggled, toggle, [save](bool value) { save(value); });
    return new ListEntry(title, {.subtitle = subtitle, .trailing = toggle, .tappable = false});
}

} // namespace

ContactsSection::ContactsSection(Repo& repo, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The handlers below copy save, since the reference is only good during this call while the
    // fields live on.
    layout->addWidget(ProfileParts::meBuilder(repo, [](const Person& me, const PersonSave& save) -> QWidget* {
        auto* card = new SectionCard(QStringLiteral("Contacts"),
                                     {.subtitle = QStringLiteral("Colleagues see your company e-mail. Your phone number and private "
                                                                 "e-mail only when you make them public; the office always sees them."),
                                      .icon = QStringLiteral("contact_phone")});
        card->addWidget(ProfileParts::textField(QStringLiteral("email"), QStringLiteral("Company e-mail"), me.record().str("email").value_or(QString()),
                                  [save](const QString& t) { save(QStringLiteral("email"), toJson(t.trimmed())); },
                                  {.keyboard = KeyboardKind::email}));
        card->addWidget(ProfileParts::textField(QStringLiteral("privateEmail"), QStringLiteral("Private e-mail"), me.privateEmail(),
                                  [save](const QString& t) { save(QStringLiteral("privateEmail"), toJson(t.trimmed())); },
                                  {.keyboard = KeyboardKind::email}));
        card->addWidget(contactsSwitchRow(QStringLiteral("privateEmailPublic"), QStringLiteral("Show my private e-mail to everybody"), {},
                                  me.privateEmailPublic(), [save](bool on) { save(QStringLiteral("privateEmailPublic"), Json(on)); }));
        // The number is saved just as PhoneField hands it over, with no trimming here.
        card->addWidget(new PhoneField(me.record().str("phone").value_or(QString()),
                                       [save](const QString& t) { save(QStringLiteral("phone"), toJson(t)); }, QStringLiteral("Phone")));
        card->addWidget(contactsSwitchRow(QStringLiteral("phonePublic"), QStringLiteral("Show my phone number to everybody"),
                                  QStringLiteral("Colleagues can call you with one tap in People"), me.phonePublic(),
                                  [save](bool on) { save(QStringLiteral("phonePublic"), Json(on)); }));
        return card;
    }));
}
