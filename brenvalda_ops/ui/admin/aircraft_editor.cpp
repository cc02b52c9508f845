/*
 * Builds the edit page of one aircraft from its current record, with controls that write single
 * fields straight back to the store. The builder captures the id, not the aircraft, and looks the
 * record up when it runs, so a rebuilt page shows stored values. Handlers hold a weak store
 * pointer because they run later than the build.
 */
#include "ui/admin/aircraft_editor.h"

#include "model/hangar.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/admin/hangar_fields.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

AircraftEditor::AircraftEditor(Repo& repo, const QString& id, QWidget* parent)
    : FleetPage(
          repo, QStringLiteral("aircraft-editor"),
          [&repo, id](PageScaffold* scaffold) -> QWidget* {
              const auto a = HangarLookups::aircraft(repo, id);
              // The record can vanish while the page is open, for example after its removal, so a
              // missing aircraft gives a hint instead of fields.
              if (!a) {
                  scaffold->setTitle(QString());
                  return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Aircraft not found"));
              }
              scaffold->setTitle(a->registration().isEmpty() ? QStringLiteral("Aircraft") : a->registration());
              QPointer<Repo> store(&repo);
              const QString type = Aircraft::recordType;
              auto* body = new PageBody(760);
              auto* card = new SectionCard(QStringLiteral("Aircraft"), {.icon = QStringLiteral("flight")});
              card->addWidget(HangarFields::text(store, type, id, "registration", a->registration(), QStringLiteral("Registration"),
                                              QStringLiteral("I-ABCD"), true));
              card->addWidget(HangarFields::pair(
                  HangarFields::text(store, type, id, "manufacturer", a->record().str("manufacturer").value_or(QString()), QStringLiteral("Manufacturer")),
                  HangarFields::text(store, type, id, "model", a->model(), QStringLiteral("Type"))));
              auto* base = new QComboBox;
              base->setObjectName(QStringLiteral("hangar-base"));
              // The empty string is this entry's data and is written back as null. The entry also
              // stays selected when the stored base matches nothing in the list.
              base->addItem(QStringLiteral("No base"), QString());
              const auto storedBase = a->record().str("baseId");
              // Inactive bases are listed as well, so an aircraft still assigned to one shows that
              // base and not "No base".
              for (const Base& b : Lookups::bases(repo, {.includeInactive = true})) {
                  base->addItem(b.name(), b.id());
                  if (storedBase == b.id()) base->setCurrentIndex(base->count() - 1);
              }
              // Qt emits activated only for a choice made by the user, so selecting the stored
              // base in code writes nothing.
              QObject::connect(base, &QComboBox::activated, base, [base, store, id] {
                  const QString v = base->currentData().toString();
                  if (store) store->patch(Aircraft::recordType, id, {{QStringLiteral("baseId"), v.isEmpty() ? Json(nullptr) : toJson(v)}});
              });
              card->addWidget(base);
              card->addWidget(HangarFields::text(store, type, id, "notes", a->record().str("notes").value_or(QString()), QStringLiteral("Notes"), {}, false, 3));
              auto* activeRow = HangarFields::pair(new QLabel(QStringLiteral("Active")), HangarFields::active(store, type, id, a->active()));
              card->addWidget(activeRow);
              body->addWidget(card);
              auto* remove = new QPushButton(materialIcon(QStringLiteral("delete_outline")), QStringLiteral("Remove aircraft"));
              remove->setObjectName(QStringLiteral("hangar-remove"));
              // An aircraft without a registration still needs words for the removal question, so
              // both texts have a fallback.
              const QString name = a->registration().isEmpty() ? QStringLiteral("AIRCRAFT") : a->registration();
              const QString label = a->label().isEmpty() ? QStringLiteral("this aircraft") : a->label();
              QObject::connect(remove, &QPushButton::clicked, remove, [remove, store, id, name, label] {
                  HangarFields::remove(QPointer<QWidget>(remove), store, Aircraft::recordType, id, name, label,
                                    QStringLiteral("The aircraft disappears from the Hangar. Documents already generated stay as they are."));
              });
              body->addWidget(remove);
              return body;
          },
          parent)
{
}
