/*
 * Builds the page on which one helicopter type is edited, as a lambda handed to FleetPage that
 * looks the type up again on each run and returns a new body. The fields of the first two cards
 * share one write function, which patches a single key of the type's record as soon as a field
 * reports a value. What must outlast a rebuild, namely the two shared state objects and the
 * sections key, is held by the lambda and not by the widgets. Removal goes to the repo by its own
 * path, after a question, and then pops the page.
 */
#include "ui/admin/heli_type_editor.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/number.h"
#include "services/repo.h"
#include "ui/admin/fleet_common.h"
#include "ui/admin/helicopter_editor.h"
#include "ui/admin/mb_configs_card.h"
#include "ui/admin/valid_configs_section.h"
#include "ui/shared/fleet/cat_a_type_section.h"
#include "ui/shared/fleet/heli_model_view.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The arguments are taken by value because the coroutine is suspended while the question is open,
// and references into the page being built could be dead by the time it resumes. The two QPointers
// turn null if their object is destroyed in the meantime.
QCoro::Task<> heliTypeRemove(QPointer<QWidget> page, QPointer<Repo> repo, QString typeId, QString name)
{
    const bool ok = co_await confirm(page, QStringLiteral("Remove type ") + name + QStringLiteral("?"), QStringLiteral("No helicopter uses it."),
                                     QStringLiteral("Remove"));
    // The repo is needed for the removal but the page only for the popping, so they are tested
    // apart: a page that has gone does not stop the record from being removed.
    if (!ok || !repo) co_return;
    repo->remove(HeliType::recordType, typeId);
    if (page) popPage(page);
}

// Lays the widgets side by side with the same stretch, so they share the width. Aligning them to
// the top keeps the inputs level when one helper text runs over more lines than its neighbours.
QWidget* heliTypeRow(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    for (QWidget* w : widgets) l->addWidget(w, 1, Qt::AlignTop);
    return row;
}

using HeliTypeWrite = std::function<void(const char* key, Json value)>;

// Shows the stored burn as the shortest text that reads back as the same number, so 62.5 appears
// as 62.5 with no trailing digits. The C locale fixes the decimal point whatever the user's
// language. A burn that is not set gives an empty field.
AutoField* heliTypeBurnField(const HeliTypeWrite& write, const char* key, std::optional<double> shown, const QString& label, const QString& unit,
                             const QString& help)
{
    // The callback outlives this call, so it copies the write function. It keeps the key only as a
    // pointer, which holds because the callers pass string literals; a key built at run time would
    // dangle here.
    auto* f = new AutoField(shown ? QLocale::c().toString(*shown, 'g', QLocale::FloatingPointShortest) : QString(),
                            [write, key](const QString& t) {
                                // Text that gives no number is written as a Json null, which
                                // stands for having no figure of its own; the helper texts say
                                // what applies then.
                                const auto v = HeliTypeEditor::burnValue(t);
                                write(key, v ? *v : Json(nullptr));
                            },
                            {.label = label, .helperText = help, .unit = unit, .keyboard = KeyboardKind::decimal});
    f->setObjectName(QStringLiteral("type-") + QString::fromLatin1(key));
    return f;
}

// The helicopters of the type, each opening its editor.
QWidget* heliTypeHelicopters(QPointer<Repo> store, const QList<Helicopter>& ofType)
{
    if (ofType.isEmpty()) return new QLabel(QStringLiteral("None yet: choose this type on a helicopter."));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6, 6);
    for (const Helicopter& h : ofType) {
        auto* chip = new QPushButton(h.registration());
        chip->setObjectName(QStringLiteral("type-heli-") + h.id());
        // The id is copied because h refers to an element of a list that is gone by the time of a
        // click. With the chip as context object, the connection ends when a rebuild deletes the
        // chip.
        QObject::connect(chip, &QPushButton::clicked, chip, [chip, store, heliId = h.id()] {
            if (store) pushPage(chip, new HelicopterEditor(*store, heliId));
        });
        flow->addWidget(chip);
    }
    return chips;
}

// Name, maker, fuel burns, notes and the helicopters of the type.
QWidget* heliTypeMainCard(QPointer<Repo> store, const HeliType& type, const QList<Helicopter>& ofType, const HeliTypeWrite& write)
{
    auto* typeCard = new SectionCard(QStringLiteral("Type"), {.icon = QStringLiteral("account_tree")});
    typeCard->setObjectName(QStringLiteral("type-section"));
    // The name is stored trimmed and in capitals, so typing " aw169 " saves "AW169". Pilots'
    // ratings refer to the same name, which makes one spelling matter.
    auto* nameField = new AutoField(type.name(), [write](const QString& t) { write("name", toJson(t.trimmed().toUpper())); },
                                    {.label = QStringLiteral("Name"), .hint = QStringLiteral("AW169"),
                                     .helperText = QStringLiteral("Also the type rating of the pilots.")});
    nameField->setObjectName(QStringLiteral("type-name"));
    auto* maker = new AutoField(type.manufacturer(), [write](const QString& t) { write("manufacturer", toJson(t.trimmed())); },
                                {.label = QStringLiteral("Manufacturer"), .hint = QStringLiteral("Leonardo")});
    maker->setObjectName(QStringLiteral("type-manufacturer"));
    typeCard->addWidget(heliTypeRow({nameField, maker}));
    // Mind the units: the APU burn is per minute while its two neighbours are per hour, so the
    // default of 1 kg/min equals 60 kg/h.
    typeCard->addWidget(heliTypeRow(
        {heliTypeBurnField(write, "burnGround", type.burnGround(), QStringLiteral("Fuel burn on the ground"), QStringLiteral("kg/h"),
                           QStringLiteral("Engines running, engine on to takeoff and landing to engine off. Empty: the company figure "
                                          "(AW169 60 kg/h, AW139 120 kg/h); other types burn nothing on the ground.")),
         heliTypeBurnField(write, "burnApu", type.burnApu(), QStringLiteral("Fuel burn in APU mode"), QStringLiteral("kg/min"),
                           QStringLiteral("After the flight, until the next engine on. Empty: 1 kg/min.")),
         heliTypeBurnField(write, "burnFlight", type.burnFlight(), QStringLiteral("Fuel burn in flight"), QStringLiteral("kg/h"),
                           QStringLiteral("Takeoff to landing. Empty: the flight manual figure (AW139 368, AW169 345 kg/h), else no estimate."))}));
    auto* notes = new AutoField(type.record().str("notes").value_or(QString()), [write](const QString& t) { write("notes", toJson(t.trimmed())); },
                                {.label = QStringLiteral("Notes"), .lines = 3});
    notes->setObjectName(QStringLiteral("type-notes"));
    typeCard->addWidget(notes);
    typeCard->addWidget(new QLabel(QStringLiteral("Helicopters of this type")));
    typeCard->addWidget(heliTypeHelicopters(store, ofType));
    return typeCard;
}

// The 3D model: the shared view shows its own failure where no web engine is registered.
QWidget* heliTypeModelCard(const Repo& store, const HeliType& type, const HeliTypeWrite& write)
{
    const QString name = type.name();
    auto* model = new SectionCard(QStringLiteral("3D model"), {.icon = QStringLiteral("view_in_ar")});
    model->setObjectName(QStringLiteral("model-section"));
    // The stored value is the user's own choice, if there is one, and the found model is what
    // results from that choice and the type name together. Both are needed, since the card shows
    // the result but the menu must show the choice.
    const auto stored = type.model3d();
    const auto found = HeliModels::forType(stored, name);
    if (found) {
        model->addWidget(new HeliModelView(store, found->id, 300));
        model->addWidget(new QLabel(found->label + QStringLiteral(". Drag to turn it, wheel or pinch to zoom. The 3D map draws the "
                                                                  "helicopters of this type with it.")));
    } else {
        // A deliberate "none" and a type for which no model was found both end here, and only the
        // stored value tells them apart.
        auto* none = new QLabel(stored == QStringLiteral("none")
                                    ? QStringLiteral("No 3D model chosen for this type.")
                                    : QStringLiteral("No 3D model for ") + (name.isEmpty() ? QStringLiteral("this type") : name) + QStringLiteral(" yet."));
        none->setObjectName(QStringLiteral("model-none"));
        model->addWidget(none);
        model->addWidget(new QLabel(QStringLiteral("Until there is one, the 3D map draws its helicopters as the AW169.")));
    }
    auto* menu = new QComboBox;
    menu->setObjectName(QStringLiteral("model-menu"));
    // The data of each entry is the value that gets stored, except for the empty string here,
    // which means that nothing is stored.
    menu->addItem(QStringLiteral("Automatic"), QString());
    menu->addItem(QStringLiteral("Leonardo AW169"), QStringLiteral("aw169"));
    menu->addItem(QStringLiteral("Leonardo AW139"), QStringLiteral("aw139"));
    menu->addItem(QStringLiteral("None"), QStringLiteral("none"));
    // An unset choice finds the empty entry at index 0. A stored value that the menu does not list
    // makes findData return -1, which max raises to 0, so that too shows as Automatic.
    menu->setCurrentIndex(std::max(0, menu->findData(stored.value_or(QString()))));
    menu->setToolTip(stored ? QStringLiteral("Typed in") : QStringLiteral("From the type name"));
    // The activated signal comes only from a choice by the user, so setting the index while
    // building the menu writes nothing back.
    QObject::connect(menu, &QComboBox::activated, menu, [menu, write] {
        const QString v = menu->currentData().toString();
        write("model3d", v.isEmpty() ? Json(nullptr) : toJson(v));
    });
    model->addWidget(menu);
    // Offered only while a choice is stored. It writes the same null as picking Automatic in the
    // menu.
    if (stored) {
        auto* relink = new QPushButton(materialIcon(QStringLiteral("link")), QString());
        relink->setObjectName(QStringLiteral("model-relink"));
        relink->setToolTip(QStringLiteral("Back to automatic value"));
        QObject::connect(relink, &QPushButton::clicked, relink, [write] { write("model3d", nullptr); });
        model->addWidget(relink);
    }
    return model;
}

// Removal, only of a type no helicopter uses.
void heliTypeAddRemove(PageBody* body, QPointer<Repo> store, const HeliType& type, bool inUse)
{
    // The button stays visible but disabled for a type in use, with a note below to say why.
    auto* remove = new QPushButton(materialIcon(QStringLiteral("delete_outline")), QStringLiteral("Remove type"));
    remove->setObjectName(QStringLiteral("type-remove"));
    remove->setEnabled(!inUse);
    // The id and name are copied, as the type does not outlive the build. The returned task is
    // dropped on purpose: a QCoro coroutine starts at once and carries on without its task object.
    QObject::connect(remove, &QPushButton::clicked, remove, [remove, store, typeId = type.id(), name = type.name()] {
        heliTypeRemove(QPointer<QWidget>(remove), store, typeId, name);
    });
    body->addWidget(remove);
    if (inUse) {
        auto* note = new QLabel(QStringLiteral("A type in use cannot be removed."));
        note->setAlignment(Qt::AlignHCenter);
        body->addWidget(note);
    }
}

} // namespace

// Number makes the Json itself, without a detour through double, which would turn a typed 60 into
// 60.0. No value comes back when the text does not parse.
std::optional<Json> HeliTypeEditor::burnValue(const QString& text)
{
    const std::optional<Number> typed = Numbers::parse(text);
    return typed ? std::optional(typed->toJson()) : std::nullopt;
}

// The captures with initialisers run once per page, so each rebuild sees the same two state
// objects and the same key, while a page opened anew gets fresh ones. The repo is captured by
// reference and must outlive the page.
HeliTypeEditor::HeliTypeEditor(Repo& repo, const QString& typeId, QWidget* parent)
    : FleetPage(
          repo, QStringLiteral("heli-type-editor"),
          [&repo, typeId, configs = std::make_shared<MbConfigsState>(), combos = std::make_shared<ValidCombosState>(),
           // The sections start closed on each opening and keep what the person opened while
           // every change rebuilds the page.
           sectionsKey = QStringLiteral("heli-type-editor/") + newId()](PageScaffold* scaffold) -> QWidget* {
              // A rebuild can come after the type has been removed, so the missing case is settled
              // before anything below dereferences it.
              const auto type = Lookups::heliType(repo, typeId);
              if (!type) {
                  scaffold->setTitle(QString());
                  return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Type not found"));
              }
              const QString name = type->name();
              scaffold->setTitle(name.isEmpty() ? QStringLiteral("Helicopter type") : QStringLiteral("Type ") + name);
              // The width is read once per build: a scaffold 1100 wide passes 1500 to the body,
              // one of 1099 passes 760.
              auto* body = new PageBody(scaffold->width() >= 1100 ? 1500 : 760);
              markCollapsedSections(body, sectionsKey);
              QPointer<Repo> store(&repo);
              // Copies of this function sit in the callbacks of the fields, hence the guarded
              // pointer to the repo and the id held by value.
              const HeliTypeWrite write = [store, typeId](const char* key, Json value) {
                  if (store) store->patch(HeliType::recordType, typeId, {{QString::fromLatin1(key), std::move(value)}});
              };
              QList<Helicopter> ofType;
              // Inactive helicopters are included, so they are listed as chips and also block the
              // removal of the type.
              for (const Helicopter& h : Lookups::helicopters(repo, {.includeInactive = true}))
                  if (h.typeId() == typeId) ofType.append(h);
              body->addWidget(heliTypeMainCard(store, *type, ofType, write));
              body->addWidget(heliTypeModelCard(repo, *type, write));
              body->addWidget(new CatATypeSection(repo, *type));
              // Set again on each build, because the state objects live on while the body is
              // replaced. The climb to the nearest RepoBuilder happens at the call and not here,
              // where the body has no parent yet. With the body gone or no builder above it, the
              // call does nothing.
              configs->refresh = [b = QPointer<QWidget>(body)] {
                  for (QWidget* w = b; w; w = w->parentWidget())
                      if (auto* rb = qobject_cast<RepoBuilder*>(w)) return rb->scheduleRebuild();
              };
              combos->refresh = configs->refresh;
              body->addWidget(new MbConfigsCard(repo, ConfigTarget::type(*type), configs));
              body->addWidget(new ValidConfigsSection(repo, *type, Fleet::canChangeCreatorFields(repo), combos));
              heliTypeAddRemove(body, store, *type, !ofType.isEmpty());
              return body;
          },
          parent)
{
}
