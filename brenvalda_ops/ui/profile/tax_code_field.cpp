/*
 * Shows one person's tax code in an editable field and saves edits through the given callback.
 * What the field shows is worked out from the stored code, the computed code and the code read
 * from a health card. build() runs at construction and again when the card's code changes, and
 * replaces the field only when it must.
 */
#include "ui/profile/tax_code_field.h"

#include "model/person.h"
#include "personnel/codice_fiscale.h"
#include "personnel/tax_code_entry.h"
#include "services/app_services.h"
#include "services/card_cache.h"
#include "services/repo.h"
#include "ui/profile/private_details.h"
#include "ui/widgets/auto_field.h"

#include <QVBoxLayout>

TaxCodeField::TaxCodeField(const Person& person, PersonSave save, QWidget* parent)
    : QWidget(parent), record_(person.record()), save_(std::move(save))
{
    setObjectName(QStringLiteral("tax-code"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

void TaxCodeField::setCardCode(const QString& code)
{
    if (code == card_) return;
    card_ = code;
    build();
}

void TaxCodeField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times; the flag keeps the card from being connected more than
    // once. Without app services it stays false, so the next showing tries again.
    if (watching_) return;
    AppServices* app = AppScope::of(this);
    if (!app) return;
    watching_ = true;
    // Only the signed-in person's own card can tell their code.
    if (app->repo().userId() != record_.id) return;
    CardCache* cards = &app->cardCache();
    connect(cards, &CardCache::changed, this, [this, cards] { setCardCode(cards->taxCodeRead()); });
    // The card may have been read before this field was connected, so its present code is taken at
    // once.
    setCardCode(cards->taxCodeRead());
}

void TaxCodeField::build()
{
    const Person person(record_);
    const std::optional<QString> computed = CodiceFiscale::computedFor(person);
    const TaxCodeEntry::Look look = TaxCodeEntry::look(person.personal("taxCode"), computed, card_);
    // What is being typed stays: the new look comes with the next build of the card.
    if (field_ && (field_->isChanged() || field_->editor()->hasFocus())) return;
    // With the same identity the editor is kept and only its automatic look is renewed; otherwise
    // a new field takes its place.
    if (field_ && look.identity == identity_) {
        field_->setAutomatic(look.automatic, look.source);
        return;
    }
    delete field_;
    identity_ = look.identity;
    // The callbacks below hold their own copy of the save function and do not reach back into this
    // widget.
    const PersonSave save = save_;
    AutoFieldOptions options{.label = privateDetailLabel(QStringLiteral("taxCode")),
                             .hint = QStringLiteral("RSSMRA85M01H501Q"),
                             .helperText = look.note,
                             .automatic = look.automatic,
                             .automaticSource = look.source};
    // Going back to the automatic code means storing null in place of the person's own entry.
    if (look.offerAutomatic) options.relink = [save] { save(QStringLiteral("taxCode"), Json(nullptr)); };
    field_ = new AutoField(look.shown, [save, computed](const QString& t) { save(QStringLiteral("taxCode"), TaxCodeEntry::toStore(t, computed)); },
                           std::move(options), this);
    field_->setObjectName(QStringLiteral("field-taxCode"));
    layout()->addWidget(field_);
}
