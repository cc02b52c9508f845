/*
 * Builds the page of one helicopter as a column of cards; the controls defined here write to the
 * Repo by patch, with no separate save step. The page builder looks the helicopter up by id, sets
 * the title and hands the record to the body, which makes the cards and the remove button.
 * Handlers keep a guarded Repo pointer and the id rather than the record, because they run after
 * the builder's call is over. The picture and removal flows are coroutines that test their
 * pointers again after the wait.
 */
#include "ui/admin/helicopter_editor.h"

#include "ui/admin/fleet_common.h"
#include "ui/admin/fpl_preset_card.h"
#include "ui/admin/heli_seating_card.h"

#include "model/lookups.h"
#include "mb/mb_definition.h"
#include "services/repo.h"
#include "ui/admin/envelope_values.h"
#include "ui/admin/mb_configs_card.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/empty_hint.h"
#include "ui/shared/fleet/helicopter_look.h"
#include "ui/shared/fleet/helicopter_picture_credit.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Asks for confirmation, removes the record and leaves the page. Everything it needs comes by
// value, since the coroutine outlives the click handler that started it, and both pointers are
// guarded because the widget or the Repo may go while the dialog is open.
QCoro::Task<> helicopterEditorRemove(QPointer<QWidget> from, QPointer<Repo> repo, QString id, QString registration, QString label)
{
    // A helicopter without registration would ask for a name nobody can type.
    const QString name = registration.trimmed().isEmpty() ? QStringLiteral("HELICOPTER") : registration;
    const QString shown = label.isEmpty() ? QStringLiteral("this helicopter") : label;
    const QString detail = QStringLiteral("The helicopter, its own configurations, mass & balance values and picture "
                                          "disappear from the app. Documents already generated stay as they are.");
    const bool ok = co_await confirmHangarRemoval(from, name, shown, detail);
    if (!ok || !repo) co_return;
    // The record goes first, then the page; from is tested on its own, so a page already closed
    // does not stop the removal.
    repo->remove(Helicopter::recordType, id);
    if (from) popPage(from);
}

QCoro::Task<> helicopterEditorPickPhoto(QPointer<QWidget> from, QPointer<Repo> repo, QString id)
{
    const auto blob = co_await pickAndStorePhoto(from, *repo);
    if (!blob || !repo) co_return;
    // Read again after the wait: the helicopter may have been removed meanwhile, and the patch
    // needs its registration as it is now.
    const auto heli = Lookups::helicopter(*repo, id);
    if (!heli) co_return;
    // One patch keeps the three fields in step: the new picture, no source left over from an
    // earlier one, and a look-up entry marked manual with the UTC time and the registration it was
    // made for.
    repo->patch(Helicopter::recordType, id,
                {{QStringLiteral("photo"), toJson(*blob)},
                 {QStringLiteral("photoSource"), nullptr},
                 {QStringLiteral("photoLookup"),
                  JsonObject{{"registration", toJson(heli->registration().trimmed().toUpper())},
                             {"at", toJson(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))},
                             {"status", "manual"}}}});
}

QWidget* helicopterEditorPictureCard(Repo& repo, const Helicopter& heli)
{
    QPointer<Repo> store(&repo);
    const QString id = heli.id();
    auto* picture = new SectionCard(QString());
    picture->setObjectName(QStringLiteral("heli-picture-card"));
    picture->addWidget(new HelicopterLook(repo, heli, 220));
    picture->addWidget(new HelicopterPictureCredit(heli, QColor()));
    auto* buttons = new QWidget;
    auto* bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    auto* own = new QPushButton(materialIcon(QStringLiteral("upload")), QStringLiteral("Choose own picture"));
    own->setObjectName(QStringLiteral("heli-own-picture"));
    QObject::connect(own, &QPushButton::clicked, own, [own, store, id] { helicopterEditorPickPhoto(QPointer<QWidget>(own), store, id); });
    auto* again = new QPushButton(materialIcon(QStringLiteral("travel_explore")), QStringLiteral("Find online again"));
    again->setObjectName(QStringLiteral("heli-find-again"));
    // Clears the picture, its source and the look-up entry together; leaving the entry would keep
    // the manual mark of a picture that is no longer there.
    QObject::connect(again, &QPushButton::clicked, again, [store, id] {
        if (store)
            store->patch(Helicopter::recordType, id,
                         {{QStringLiteral("photo"), nullptr}, {QStringLiteral("photoSource"), nullptr}, {QStringLiteral("photoLookup"), nullptr}});
    });
    bl->addWidget(own);
    bl->addWidget(again);
    bl->addStretch();
    picture->addWidget(buttons);
    return picture;
}

// The type; a new type brings its configurations and its name as the model.
QComboBox* helicopterEditorTypeChoice(Repo& repo, const Helicopter& heli)
{
    QPointer<Repo> store(&repo);
    auto* type = new QComboBox;
    type->setObjectName(QStringLiteral("heli-type"));
    int current = -1;
    for (const HeliType& t : Lookups::heliTypes(repo)) {
        // count() before addItem is the index the entry is about to get: with two types already
        // listed, the third is at 2.
        if (heli.typeId() == t.id()) current = type->count();
        type->addItem(t.name(), t.id());
    }
    const QString model = heli.model();
    // The last entry stands for no type and carries an empty id; it is also selected when the
    // typeId matches none of the listed types. A helicopter whose type is not found but which
    // still has a model shows that model, such as "X (no type)".
    type->addItem(!heli.type() && !model.isEmpty() ? model + QStringLiteral(" (no type)") : QStringLiteral("No type"), QString());
    type->setCurrentIndex(current >= 0 ? current : type->count() - 1);
    // activated fires on a choice by the user, not on setCurrentIndex, so building the box writes
    // nothing.
    QObject::connect(type, &QComboBox::activated, type, [type, store, id = heli.id()] {
        if (!store) return;
        const auto h = Lookups::helicopter(*store, id);
        if (!h) return;
        const QString chosen = type->currentData().toString();
        const auto newType = Lookups::heliType(*store, chosen);
        FieldChanges changes;
        // The changes go out in one patch, so the new type is not stored with the old
        // configurations in between. Choosing no type stores a null typeId and leaves the model
        // alone, which the "(no type)" entry can then show.
        changes.set(QStringLiteral("typeId"), newType ? toJson(chosen) : Json(nullptr));
        changes.set(QStringLiteral("configs"), helicopterConfigEntries(h->configs(), newType));
        if (newType) changes.set(QStringLiteral("model"), toJson(newType->name()));
        store->patch(Helicopter::recordType, id, changes);
    });
    return type;
}

// A field with its label above it, as the registration's.
QWidget* helicopterEditorLabelled(const QString& caption, QWidget* field, QWidget* trailing = nullptr)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(caption, box);
    label->setObjectName(QStringLiteral("heli-field-label"));
    label->setProperty("fieldLabel", true);
    column->addWidget(label);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(field, 1);
    if (trailing) line->addWidget(trailing);
    column->addLayout(line);
    return box;
}

// Registration, type, the base the roster has it at, and whether it is in use.
QWidget* helicopterEditorMainCard(Repo& repo, const Helicopter& heli)
{
    QPointer<Repo> store(&repo);
    const QString id = heli.id();
    auto* card = new SectionCard(QStringLiteral("Helicopter"), {.icon = QStringLiteral("flight")});
    card->setObjectName(QStringLiteral("heli-card"));
    auto* row = new QWidget;
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    auto* reg = new AutoField(heli.registration(),
                              [store, id](const QString& t) {
                                  // Stored trimmed and in capitals: typing " i-abcd " gives
                                  // "I-ABCD".
                                  if (store) store->patch(Helicopter::recordType, id, {{QStringLiteral("registration"), toJson(t.trimmed().toUpper())}});
                              },
                              {.label = QStringLiteral("Registration"), .hint = QStringLiteral("I-ABCD")});
    reg->setObjectName(QStringLiteral("heli-registration"));
    rl->addWidget(reg, 1);
    rl->addWidget(helicopterEditorLabelled(QStringLiteral("Type"), helicopterEditorTypeChoice(repo, heli)), 1);
    // The base is looked up through HelicopterLocation and shown read-only, as it is not a value
    // this page sets; the bolt that names the roster appears only when a base was found.
    const auto base = Lookups::base(repo, HelicopterLocation::heliBaseId(repo, heli));
    auto* baseNow = new QLineEdit(base ? base->name() : QStringLiteral("Not on the roster"));
    baseNow->setObjectName(QStringLiteral("heli-base-now"));
    baseNow->setReadOnly(true);
    rl->addWidget(helicopterEditorLabelled(QStringLiteral("Base now"), baseNow, base ? LinkedLook::bolt(QStringLiteral("the roster")) : nullptr), 1);
    auto* active = new ToggleSwitch;
    active->setObjectName(QStringLiteral("heli-active"));
    // Set before the connect, so showing the stored state does not patch it back.
    active->setChecked(heli.active());
    QObject::connect(active, &ToggleSwitch::toggled, active, [store, id](bool on) {
        if (store) store->patch(Helicopter::recordType, id, {{QStringLiteral("active"), on}});
    });
    rl->addWidget(new QLabel(QStringLiteral("Active")));
    rl->addWidget(active);
    card->addWidget(row);
    auto* small = new QLabel(QStringLiteral("The helicopter takes its configurations and mass & balance data from its type."));
    small->setProperty("muted", true);
    card->addWidget(small);
    return card;
}

// The certified kits fitted; the creator alone changes them.
QWidget* helicopterEditorKitsCard(Repo& repo, const Helicopter& heli, bool creator)
{
    QPointer<Repo> store(&repo);
    const QString id = heli.id();
    SectionCardOptions kitOptions{.icon = QStringLiteral("build_circle")};
    // The weight is shown only when the configuration in use parses; otherwise the card has no
    // subtitle.
    if (const auto c = heli.config())
        if (const auto d = MbDefinition::tryParse(c->mb))
            kitOptions.subtitle = QStringLiteral("Maximum take-off weight now: ") + MbEdit::fmt(d->mtom) + QStringLiteral(" kg");
    auto* kits = new SectionCard(QStringLiteral("Kits and options installed"), kitOptions);
    kits->setObjectName(QStringLiteral("heli-kits"));
    const QList<HeliKit> known = HeliKits::forModel(heli.model());
    if (known.isEmpty()) kits->addWidget(new QLabel(QStringLiteral("No kits are known for this type.")));
    const QStringList fitted = heli.kitIds();
    for (const HeliKit& kit : known) {
        auto* box = new QCheckBox(kit.name + QStringLiteral("\n") + kit.reference + QStringLiteral("\n") + kit.requirement);
        box->setObjectName(QStringLiteral("kit-") + kit.id);
        box->setChecked(fitted.contains(kit.id));
        box->setEnabled(creator);
        QObject::connect(box, &QCheckBox::toggled, box, [store, id, fitted, kitId = kit.id](bool on) {
            if (!store) return;
            // Removing first keeps an id from appearing twice: with a and b fitted, unticking a
            // leaves b, and ticking c gives a, b, c.
            QStringList next = fitted;
            next.removeAll(kitId);
            if (on) next.append(kitId);
            store->patch(Helicopter::recordType, id, {{QStringLiteral("kits"), toJson(next)}});
        });
        kits->addWidget(box);
    }
    if (!creator) {
        auto* only = new QLabel(QStringLiteral("<i>Only the creator changes the kits.</i>"));
        only->setObjectName(QStringLiteral("kits-only-creator"));
        kits->addWidget(only);
    }
    return kits;
}

// Puts the cards together for one run of the page builder. configs comes from outside because it
// outlives the body: each run makes new cards but gets the same state.
QWidget* helicopterEditorBody(Repo& repo, const Helicopter& heli, const std::shared_ptr<MbConfigsState>& configs)
{
    const bool creator = Fleet::canChangeCreatorFields(repo);
    auto* body = new PageBody(1500);
    body->addWidget(helicopterEditorPictureCard(repo, heli));
    body->addWidget(helicopterEditorMainCard(repo, heli));
    body->addWidget(helicopterEditorKitsCard(repo, heli, creator));
    body->addWidget(new HeliSeatingCard(repo, heli));
    // Replaced in each run so that it starts from the current body. The search for the nearest
    // RepoBuilder waits until the call, since the body has no parent yet at this point; once the
    // body is gone the loop does not run and nothing happens.
    configs->refresh = [b = QPointer<QWidget>(body)] {
        for (QWidget* w = b; w; w = w->parentWidget())
            if (auto* rb = qobject_cast<RepoBuilder*>(w)) return rb->scheduleRebuild();
    };
    body->addWidget(fplPresetCard(repo, heli));
    body->addWidget(new MbConfigsCard(repo, ConfigTarget::helicopter(heli), configs));
    auto* remove = new QPushButton(materialIcon(QStringLiteral("delete_outline")), QStringLiteral("Remove helicopter"));
    remove->setObjectName(QStringLiteral("heli-remove"));
    QObject::connect(remove, &QPushButton::clicked, remove,
                     [remove, store = QPointer<Repo>(&repo), id = heli.id(), registration = heli.registration(), label = heli.label()] {
                         helicopterEditorRemove(QPointer<QWidget>(remove), store, id, registration, label);
                     });
    body->addWidget(remove);
    return body;
}

} // namespace

// The page builder keeps the MbConfigsState in its own closure, created once per page, so it
// survives from one run to the next. The Repo is held by reference and must outlive the page.
HelicopterEditor::HelicopterEditor(Repo& repo, const QString& helicopterId, QWidget* parent)
    : FleetPage(
          repo, QStringLiteral("helicopter-editor"),
          [&repo, helicopterId, configs = std::make_shared<MbConfigsState>()](PageScaffold* scaffold) -> QWidget* {
              const auto heli = Lookups::helicopter(repo, helicopterId);
              if (!heli) {
                  scaffold->setTitle(QString());
                  return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Helicopter not found"));
              }
              scaffold->setTitle(heli->registration());
              return helicopterEditorBody(repo, *heli, configs);
          },
          parent)
{
}
