/*
 * Shows one amount field per role and writes them all as a single map in the settings record. The
 * constructor fills the fields from the stored presets and keeps them in fields_ by role key;
 * save() walks the same role list and reads them back from there. Nothing is written while typing:
 * both Save buttons end in save(), which checks the right again before it patches.
 */
#include "ui/travel/allowances_screen.h"

#include "model/lookups.h"
#include "model/number.h"
#include "model/person.h"
#include "services/repo.h"
#include "travel/travel.h"
#include "travel/travel_allowances.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/section_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AllowancesScreen::AllowancesScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("allowances-screen"));
    const QList<std::pair<QString, Number>> presets = TravelLookups::travelAllowancePresets(repo_);
    auto* body = new PageBody(560);
    auto* card = new SectionCard(QStringLiteral("Per trip, by role"),
                                 {.subtitle = QStringLiteral("Paid with the paycheck of the month the trip leaves. A person with several "
                                                             "roles gets the highest. Empty: none."),
                                  .icon = QStringLiteral("payments")});
    for (UserRole role : TravelAllowances::roles()) {
        QString text;
        // A role without a preset keeps an empty text, which the card explains as no allowance.
        for (const auto& [k, amount] : presets)
            if (k == key(role)) text = amount.toText();
        auto* row = new QWidget;
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(label(role)), 1);
        l->addWidget(new QLabel(QStringLiteral("€ ")));
        auto* field = new QLineEdit(text);
        field->setObjectName(QStringLiteral("allowance-") + key(role));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        l->addWidget(field);
        // save() finds the field again under this key, so both must use key(role).
        fields_.insert(key(role), field);
        card->addWidget(row);
    }
    body->addWidget(card);
    auto* save = new QPushButton(materialIcon(QStringLiteral("check")), QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("allowances-save"));
    save->setProperty("filled", true);
    // Inside the constructor the name save is the button, so the method has to be called through
    // this.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    body->addWidget(save);
    auto* scaffold = new PageScaffold(QStringLiteral("Travel allowances"), body);
    auto* top = new QPushButton(QStringLiteral("Save"));
    top->setObjectName(QStringLiteral("allowances-save-top"));
    top->setFlat(true);
    connect(top, &QPushButton::clicked, this, [this] { this->save(); });
    scaffold->addAction(top);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

void AllowancesScreen::save()
{
    // The amounts are paid with the paycheck: the page checks the right itself, not only the button that opens it.
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me || !PersonTravel::canManageTravel(*me)) {
        showMessage(this, QStringLiteral("Only those who manage travel may change the allowances."), {.error = true});
        return;
    }
    // The map is built from nothing on each save, so a role whose field was cleared is absent from
    // it instead of keeping its former amount.
    JsonObject map;
    // An empty text or one that does not parse gives no entry and no message. With 25 for one
    // role, 40 for another and the rest empty, the map holds two entries.
    for (UserRole role : TravelAllowances::roles())
        if (const QLineEdit* f = fields_.value(key(role)))
            if (const std::optional<Number> n = Numbers::parse(f->text())) map[key(role).toStdString()] = n->toJson();
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), {{QStringLiteral("travelAllowances"), Json(map)}});
    showMessage(this, QStringLiteral("Travel allowances saved. New trips use them."));
}
