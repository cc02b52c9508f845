/*
 * Builds a column of cards in which the signed-in person edits their own record, each field
 * writing through the save callback that ProfileParts::meBuilder hands in. The constructor without
 * a session makes the layout and the editable cards. The one with a session delegates to it first,
 * then appends the identity and health card sections below. The health card section reaches the
 * tax code through two closures over the store rather than through the save callback.
 */
#include "ui/profile/personal_section.h"

#include "model/base.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/profile/health_card_section.h"
#include "ui/profile/id_card_section.h"
#include "ui/profile/private_details.h"
#include "ui/profile/profile_parts.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "model/number.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

// Delegating first matters: the other constructor creates the layout, so layout() is valid here
// and the two cards land under the personal data.
PersonalSection::PersonalSection(Repo& repo, Session* session, QWidget* parent) : PersonalSection(repo, parent)
{
    // Made once: they keep what the server gave them while the store changes.
    layout()->addWidget(new IdCardSection(session));
    // The closures hold this pointer, not a copy of the repository, so the Repo has to outlive the
    // health card section.
    Repo* store = &repo;
    // Looks the person up at each call, so a changed tax code or sign-in is seen. With nobody
    // signed in it gives an empty string.
    const auto taxCode = [store] {
        const std::optional<Person> me = store->signedInPerson();
        return me ? me->personal("taxCode") : QString();
    };
    // Normalises before storing: " abc123 " becomes "ABC123", and blank text is stored as null
    // instead of an empty string. With nobody signed in nothing is written.
    const auto storeTaxCode = [store](const QString& code) {
        const QString trimmed = code.trimmed().toUpper();
        if (const std::optional<QString> me = store->userId())
            store->patch(Person::recordType, *me, {{"taxCode", trimmed.isEmpty() ? Json(nullptr) : toJson(trimmed)}});
    };
    layout()->addWidget(new HealthCardSection(session, taxCode, storeTaxCode));
}

PersonalSection::PersonalSection(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("personal-section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The cards are built inside this callback from the person passed in, so they hold no state of
    // their own that outlives the widget it returns.
    layout->addWidget(ProfileParts::meBuilder(repo, [&repo](const Person& me, const PersonSave& save) -> QWidget* {
        auto* col = new QWidget;
        auto* v = new QVBoxLayout(col);
        v->setContentsMargins(0, 0, 0, 0);
        auto* card = new SectionCard(QStringLiteral("Personal data"), {.icon = QStringLiteral("badge")});
        card->addWidget(ProfileParts::rowOf({{ProfileParts::textField(QStringLiteral("firstName"), QStringLiteral("First name"), me.firstName(),
                                          [save](const QString& t) { save(QStringLiteral("firstName"), toJson(t.trimmed())); }), 1},
                               {ProfileParts::textField(QStringLiteral("lastName"), QStringLiteral("Last name"), me.lastName(),
                                          [save](const QString& t) { save(QStringLiteral("lastName"), toJson(t.trimmed())); }), 1}}));
        card->addWidget(makeGenderField(me, save));
        card->addWidget(ProfileParts::textField(QStringLiteral("formName"), QStringLiteral("Name printed on forms"),
                                  me.record().str("formName").value_or(QString()),
                                  [save](const QString& t) { save(QStringLiteral("formName"), ProfileParts::trimmedOrNull(t)); },
                                  {.hint = me.fullName(), .helperText = QStringLiteral("Leave empty to use the full name")}));
        card->addWidget(ProfileParts::textField(QStringLiteral("aka"), QStringLiteral("Also known as"), me.record().str("aka").value_or(QString()),
                                  [save](const QString& t) { save(QStringLiteral("aka"), ProfileParts::trimmedOrNull(t)); },
                                  {.hint = QStringLiteral("Bobo, Capitano"),
                                   .helperText = QStringLiteral("Nicknames, separated by commas. Shown only on your page in People.")}));
        const std::optional<double> weight = me.weight();
        card->addWidget(ProfileParts::textField(QStringLiteral("weight"), QStringLiteral("Weight"), weight ? QString::number(*weight) : QString(),
                                  [save](const QString& t) {
                                      const std::optional<double> n = Numbers::parseReal(t);
                                      // Text that parseReal gives no number for is saved as null,
                                      // which clears the stored weight rather than keeping the
                                      // last good value.
                                      save(QStringLiteral("weight"), n ? Json(*n) : Json(nullptr));
                                  },
                                  {.helperText = QStringLiteral("Used for mass & balance. Duties you join follow it (you can type "
                                                                "another weight for a day)."),
                                   .unit = QStringLiteral("kg"), .keyboard = KeyboardKind::decimal}));
        auto* home = new QComboBox;
        home->setObjectName(QStringLiteral("homeBase"));
        const QString homeId = me.homeBaseId();
        home->setCurrentIndex(-1);
        for (const Base& b : Lookups::bases(repo)) {
            home->addItem(b.name(), b.id());
            // The item just added is the last one, hence count() - 1: a match on the second base
            // selects index 1.
            if (b.id() == homeId) home->setCurrentIndex(home->count() - 1);
        }
        // QComboBox selects index 0 by itself when the first item goes into an empty box. Without
        // this reset, a person whose home base is unset or not in the list would appear to have
        // the first base.
        if (home->findData(homeId) < 0) home->setCurrentIndex(-1);
        // activated fires on a choice by the user, not on setCurrentIndex, so filling the box
        // above never writes a home base.
        QObject::connect(home, qOverload<int>(&QComboBox::activated), home, [home, save](int i) {
            save(QStringLiteral("homeBaseId"), toJson(home->itemData(i).toString()));
        });
        card->addWidget(ProfileParts::rowOf({{ProfileParts::text(QStringLiteral("Home base")), 0}, {home, 1}}));
        v->addWidget(card);
        v->addWidget(makePrivateDetailsCard(me, save));
        return col;
    }));
}
