/*
 * Shows the cargo of one duty and writes changes back to the duty's record, where a new piece gets
 * a field of its own under a "cargo." key. CargoCard keeps no copy of the pieces: rebuild() throws
 * the content away and builds it again from the repo. With a cabin definition it shows a top view,
 * on which pieces are dropped, and a CargoPanel; without one, a plain list. Adding, dropping,
 * presets and samples all end in a patch of the duty.
 */
#include "ui/mission/cargo_card.h"

#include "model/number.h"
#include "ui/widgets/field_check.h"

#include "forms/form_catalog.h"
#include "forms/loadsheet_form.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/mission/cargo_panel.h"
#include "ui/mission/cargo_parts.h"
#include "ui/shared/fleet/helicopter_top_view.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/field_check.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/sample_data_button.h"
#include "ui/widgets/section_card.h"
#include "util/counted.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QDateTime cargoNow(const Repo& repo) { return QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC); }

} // namespace

QString CargoCardRules::summary(const Duty& duty)
{
    const QList<CargoLine> pieces = DutyCargo::cargoItems(duty);
    if (pieces.isEmpty()) return QStringLiteral("Nothing added");
    return QStringLiteral("%1: front %2 kg, rear %3 kg")
        .arg(counted(pieces.size(), QStringLiteral("piece")))
        .arg(CargoParts::kgText(DutyCargo::cargoKg(duty, CargoHold::front).value_or(0)))
        .arg(CargoParts::kgText(DutyCargo::cargoKg(duty, CargoHold::rear).value_or(0)));
}

// The seat wins over the bay. Without a definition, or with a place that is not among its
// stations, the answer falls back to the hold the piece carries.
QString CargoCardRules::whereIs(const CargoLine& piece, const std::optional<MbDefinition>& definition)
{
    if (piece.place && definition)
        for (const MbStation& s : definition->stations())
            if (s.id == *piece.place) return QStringLiteral("Seat ") + s.label;
    return piece.hold == CargoHold::front ? QStringLiteral("Front bay") : QStringLiteral("Rear bay");
}

// None stands for text that is no number and for 0 or less, so 0 and -3 are refused alike. add()
// uses it twice, to check the field and to read the answer.
std::optional<double> CargoCardRules::weightOf(const QString& text)
{
    const std::optional<Number> typed = Numbers::parse(text);
    if (!typed || typed->toDouble() <= 0) return std::nullopt;
    return typed->toDouble();
}

// One patch for each sample the duty lacks, matched by description: a duty that already has
// "[Sample] Luggage" gets two patches, for the bag and the case. A second run on the patched duty
// gives an empty list.
QList<FieldChanges> CargoCardRules::samplePatches(const Duty& duty, const QDateTime& now)
{
    QStringList present;
    for (const CargoLine& p : DutyCargo::cargoItems(duty)) present.append(p.desc);
    QList<FieldChanges> out;
    for (auto [name, kg, hold] : {std::tuple{"Rescue bag", 14.0, CargoHold::front}, std::tuple{"Medical case", 22.0, CargoHold::front},
                                  std::tuple{"Luggage", 18.0, CargoHold::rear}}) {
        const QString desc = QStringLiteral("[Sample] ") + QString::fromLatin1(name);
        if (present.contains(desc)) continue;
        CargoLine line{.desc = desc, .kg = kg, .hold = hold};
        FieldChanges c;
        c.set(QStringLiteral("cargo.") + newId(), Json(line.toJson(now)));
        out.append(c);
    }
    return out;
}

// Puts the activity's preset cargo on the duty once. The flag cargoPresetsApplied is checked here
// and again before the write, as rebuild() calls this each time and several calls can be queued
// before the first one has written.
void CargoCard::applyPresets(Repo& repo, const QString& dutyId)
{
    const std::optional<Duty> duty = CargoParts::duty(repo, dutyId);
    if (!duty || duty->record().flag("cargoPresetsApplied")) return;
    const std::optional<Activity> activity = Lookups::activity(repo, duty->activityId());
    if (!activity || ActivityEquipment::cargoFields(*activity).empty()) return;
    QPointer<Repo> store(&repo);
    // Runs from the event loop, so the duty is not patched in the middle of the rebuild() that
    // called this. With the repo as context, the function is dropped if the repo goes first.
    QTimer::singleShot(0, &repo, [store, dutyId] {
        if (!store) return;
        // Looked up again: another scheduled copy may have landed meanwhile.
        const std::optional<Duty> fresh = CargoParts::duty(*store, dutyId);
        if (!fresh || fresh->record().flag("cargoPresetsApplied")) return;
        const std::optional<Activity> act = Lookups::activity(*store, fresh->activityId());
        if (!act) return;
        FieldChanges fields = ActivityEquipment::cargoFields(*act, cargoNow(*store));
        if (fields.empty()) return;
        // Goes out in the same patch as the pieces. An activity without presets returns above and
        // leaves the flag unset, so presets can still come if the duty's activity changes.
        fields.set("cargoPresetsApplied", true);
        store->patch(QStringLiteral("duty"), dutyId, fields);
    });
}

// A coroutine that waits for the dialog without blocking. The repo and the context may go in the
// meantime, so dutyId is taken by value, and after co_await the code uses store and answer instead
// of repo and the widgets.
QCoro::Task<> CargoCard::add(QWidget* context, Repo& repo, QString dutyId)
{
    QPointer<Repo> store(&repo);
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("cargo-dialog"));
    dialog->setWindowTitle(QStringLiteral("Add cargo"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(dialog);
    v->addWidget(new QLabel(QStringLiteral("Add cargo")));
    auto* desc = new QLineEdit;
    desc->setObjectName(QStringLiteral("cargo-description"));
    desc->setPlaceholderText(QStringLiteral("What is it"));
    v->addWidget(desc);
    auto* weightRow = new QHBoxLayout;
    auto* weight = new QLineEdit;
    weight->setObjectName(QStringLiteral("cargo-weight"));
    weight->setPlaceholderText(QStringLiteral("Weight"));
    weight->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    weightRow->addWidget(weight, 1);
    weightRow->addWidget(new QLabel(QStringLiteral("kg")));
    v->addLayout(weightRow);
    auto* weightMessage = new FieldMessage(weight, dialog);
    v->addWidget(weightMessage);
    auto* holds = new QHBoxLayout;
    auto* group = new QButtonGroup(dialog);
    for (CargoHold hold : allCargoHolds) {
        auto* b = new QPushButton(label(hold));
        b->setCheckable(true);
        b->setObjectName(QStringLiteral("cargo-hold-") + key(hold));
        b->setChecked(hold == CargoHold::front);
        // The button's id is the hold's number, which the accepted handler turns back into a
        // CargoHold.
        group->addButton(b, int(hold));
        holds->addWidget(b);
    }
    group->setExclusive(true);
    v->addLayout(holds);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cargo-cancel"));
    buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("cargo-save"));
    // A weight the loadsheet cannot use keeps the dialog open with the reason under it.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, weight, weightMessage] {
        const std::optional<QString> problem = CargoCardRules::weightOf(weight->text())
                                                   ? std::nullopt
                                                   : std::optional<QString>(QStringLiteral("Enter the weight in kg, more than 0."));
        weightMessage->showProblem(problem);
        if (!problem) dialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    v->addWidget(buttons);
    // Shared with the handler, because the dialog deletes itself on closing. It stays empty unless
    // the dialog is accepted.
    auto answer = std::make_shared<std::optional<std::tuple<QString, QString, CargoHold>>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [=] {
        *answer = std::tuple{desc->text().trimmed(), weight->text(), CargoHold(group->checkedId())};
    });
    ModalResult<int> closed;
    QObject::connect(dialog, &QDialog::finished, dialog, [closed](int r) { closed.complete(r); });
    // A dialog destroyed together with its parent may send no finished signal; without this the
    // coroutine would then wait for ever.
    QObject::connect(dialog, &QObject::destroyed, [closed] { closed.complete(std::nullopt); });
    dialog->open();
    desc->setFocus();
    co_await closed;
    if (!*answer || !store) co_return;
    const auto& [text, weightText, hold] = **answer;
    const std::optional<double> kg = CargoCardRules::weightOf(weightText);
    if (!kg) co_return;
    CargoLine line{.desc = text, .kg = *kg, .hold = hold};
    store->patch(QStringLiteral("duty"), dutyId, {{QStringLiteral("cargo.") + newId(), Json(line.toJson(cargoNow(*store)))}});
}

// The two bay names move the piece to that hold; any other target is taken as the place of a seat.
// An unknown cargoKey or duty changes nothing. The moved piece is written under its old key, so it
// replaces itself rather than becoming a second one.
void CargoCard::drop(Repo& repo, const QString& dutyId, const QString& cargoKey, const QString& target)
{
    const std::optional<Duty> duty = CargoParts::duty(repo, dutyId);
    if (!duty) return;
    for (const CargoLine& piece : DutyCargo::cargoItems(*duty)) {
        if (piece.key != cargoKey) continue;
        const CargoLine moved = target == u"bay.front" ? piece.movedTo(CargoHold::front)
                                : target == u"bay.rear" ? piece.movedTo(CargoHold::rear)
                                                         : piece.movedTo(std::nullopt, target);
        repo.patch(QStringLiteral("duty"), dutyId, {{cargoKey, Json(moved.toJson(cargoNow(repo)))}});
        return;
    }
}

// A bay lists only pieces without a seat: one with hold front and a place set shows at that seat
// and not in the front bay. Several pieces in one place are joined with commas.
TopViewPlace CargoCard::placeLook(const Duty& duty, const QString& place)
{
    const bool bay = HelicopterTopView::isBay(place);
    const CargoHold hold = place == u"bay.rear" ? CargoHold::rear : CargoHold::front;
    TopViewPlace look{.label = bay ? label(hold) : place};
    QStringList on;
    for (const CargoLine& p : DutyCargo::cargoItems(duty))
        if (bay ? !p.place && p.hold == hold : p.place == place) on.append(p.desc.isEmpty() ? QStringLiteral("Cargo") : p.desc);
    if (!on.isEmpty()) {
        look.detail = on.join(QStringLiteral(", "));
        look.filled = true;
    }
    return look;
}

// Takes the first leg with an empty blockOn, or the last leg if all have one: with three legs and
// only the first filled in, the second counts. Without a leg or a form context there is no
// definition, and rebuild() shows the plain list.
std::optional<MbDefinition> CargoCard::cabinDefinition(const Repo& repo, const QString& dutyId)
{
    const QList<Leg> legs = Lookups::legsOfDuty(repo, dutyId);
    std::optional<Leg> current;
    for (const Leg& leg : legs)
        if (leg.blockOn().isEmpty()) {
            current = leg;
            break;
        }
    if (!current && !legs.isEmpty()) current = legs.back();
    if (!current) return std::nullopt;
    const std::optional<FormContext> ctx = formContext(repo, Ids::scopedForm(QStringLiteral("loadsheet"), current->id()));
    if (!ctx) return std::nullopt;
    return LoadsheetForm::definition(*ctx);
}

CargoCard::CargoCard(Repo& repo, QString dutyId, QWidget* parent) : QWidget(parent), repo_(repo), dutyId_(std::move(dutyId))
{
    setObjectName(QStringLiteral("mission-cargo"));
    host_ = new QVBoxLayout(this);
    host_->setContentsMargins(0, 0, 0, 0);
    CargoParts::followStore(this, repo_);
    rebuild();
}

void CargoCard::rebuild()
{
    while (QLayoutItem* item = host_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() keeps the widget alive until control is back in the event loop, which
            // matters if rebuild() is reached from one of its own buttons. Until then it is hidden
            // and without a parent, so it does not show beside the new content.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const std::optional<Duty> duty = CargoParts::duty(repo_, dutyId_);
    // The old content is already gone here, so a duty that no longer exists leaves the card empty.
    if (!duty) return;
    applyPresets(repo_, dutyId_);
    auto* addButton = new QToolButton;
    addButton->setObjectName(QStringLiteral("add-cargo"));
    addButton->setIcon(materialIcon(QStringLiteral("add")));
    addButton->setToolTip(QStringLiteral("Add cargo"));
    QPointer<CargoCard> self(this);
    // QCoro starts the task at once, and it runs on although the returned task is dropped.
    connect(addButton, &QToolButton::clicked, this, [this] { add(this, repo_, dutyId_); });
    auto* section = new CollapsibleSection(QStringLiteral("mission.cargo"), QStringLiteral("Cargo"),
                                           {.icon = QStringLiteral("luggage"), .summary = CargoCardRules::summary(*duty), .trailing = addButton});
    section->setObjectName(QStringLiteral("cargo-section"));
    if (const std::optional<MbDefinition> definition = cabinDefinition(repo_, dutyId_)) {
        // The cabin with the pieces beside it: side by side when wide, stacked otherwise.
        auto* cabin = new QWidget;
        cabin->setObjectName(QStringLiteral("cargo-cabin"));
        auto* box = width() >= 640 ? static_cast<QBoxLayout*>(new QHBoxLayout(cabin)) : new QVBoxLayout(cabin);
        const QString dutyId = dutyId_;
        Repo& repo = repo_;
        // The callbacks look the duty up anew, so the view shows and moves the pieces as stored at
        // that moment, not as they were at this build. They hold the repo and the id, not the
        // card.
        auto* top = new HelicopterTopView(*definition, {.place = [&repo, dutyId](const QString& place) {
                                                            const std::optional<Duty> d = Lookups::duty(repo, dutyId);
                                                            return d ? CargoCard::placeLook(*d, place) : TopViewPlace{.label = place};
                                                        },
                                                        .onCargoDrop = [&repo, dutyId](const QString& key, const QString& place) {
                                                            CargoCard::drop(repo, dutyId, key, place);
                                                        }});
        top->setObjectName(QStringLiteral("cargo-top-view"));
        box->addWidget(top, 1);
        box->addWidget(new CargoPanel(repo_, dutyId_, definition), 1);
        section->addWidget(cabin);
    } else {
        for (const CargoLine& piece : DutyCargo::cargoItems(*duty)) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("cargo-") + piece.key);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(new IconLabel(QStringLiteral("inventory_2"), 20));
            // The label shows rich text, so the description is escaped, or angle brackets in it
            // would be read as markup. One arg() call with three texts fills all places at once,
            // so a "%2" typed in a description stays as it is.
            auto* text = new QLabel(QStringLiteral("<b>%1</b><br>%2 kg, %3")
                                        .arg((piece.desc.isEmpty() ? QStringLiteral("Cargo") : piece.desc).toHtmlEscaped(),
                                             CargoParts::kgText(piece.kg), label(piece.hold).toLower()));
            text->setObjectName(QStringLiteral("cargo-text"));
            h->addWidget(text, 1);
            auto* remove = new QToolButton;
            remove->setObjectName(QStringLiteral("cargo-remove"));
            remove->setIcon(materialIcon(QStringLiteral("close")));
            remove->setToolTip(QStringLiteral("Remove"));
            // The key is copied, since piece refers into a list that ends with the loop.
            connect(remove, &QToolButton::clicked, this, [this, key = piece.key] { CargoParts::remove(repo_, dutyId_, key); });
            h->addWidget(remove);
            section->addWidget(row);
        }
    }
    // The duty is read again at the click, so samples added since this build are not added twice.
    auto* samples = new SampleDataButton(repo_, [this] {
        const std::optional<Duty> d = CargoParts::duty(repo_, dutyId_);
        if (!d) return;
        for (const FieldChanges& c : CargoCardRules::samplePatches(*d, cargoNow(repo_))) repo_.patch(QStringLiteral("duty"), dutyId_, c);
    });
    if (samples->button()) samples->button()->setObjectName(QStringLiteral("generate-test-data"));
    section->addWidget(samples);
    host_->addWidget(section);
}
