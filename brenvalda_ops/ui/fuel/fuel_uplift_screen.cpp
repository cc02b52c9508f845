/*
 * Shows and edits one fuel uplift. The screen keeps only the id; its builder reads the record
 * again on each run and assembles a photo card and a card of values. Most fields save through one
 * shared setter that patches a single key after checking the person's right, while the photo, the
 * helicopter and the sample data write their own patches. Several amounts can be either stored or
 * calculated: a stored one wins until it is cleared, and then the calculated one shows again.
 * Handlers hold ids and copies because they run long after the build that made them.
 */
#include "ui/fuel/fuel_uplift_screen.h"

#include "duty/duty_helicopter.h"
#include "flight/fuel_tanks.h"
#include "flight/fuel_uplift_values.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/fuel/fuel_parts.h"
#include "ui/fuel/fuel_widgets.h"
#include "ui/maintenance/mx_common.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/photo_viewer.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/sample_data_button.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"
#include "model/number.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/scope_banner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace FuelUpliftTexts;

namespace {

// The id is taken by value and the page as a QPointer because both are used across a suspension,
// during which the page may be destroyed. The repo is a plain reference and must outlive the task.
QCoro::Task<> fuelWidgetsPhoto(QPointer<QWidget> page, Repo& repo, QString id)
{
    PhotoPickOptions photoOptions{.cameraLabel = QStringLiteral("Photograph the fuel loading report"), .galleryLabel = QStringLiteral("Choose an existing photo")};
    const auto blob = co_await pickAndStorePhoto(page, repo,
                                                 std::move(photoOptions));
    // Without a picked photo the record stays as it is, including any earlier photo.
    if (!blob) co_return;
    repo.patch(FuelUplift::recordType, id, {{QStringLiteral("photo"), toJson(*blob)}});
}

// Asks first, then removes the record and leaves the page. The id is a copy in the coroutine, so
// it stays valid even if the page goes away while the question is open.
QCoro::Task<> fuelWidgetsRemove(QPointer<QWidget> page, Repo& repo, QString id)
{
    const bool ok = co_await confirm(page, QStringLiteral("Remove this fuel uplift?"), QStringLiteral("It disappears from the list for everybody."),
                                     QStringLiteral("Remove"));
    // The right is checked after the answer, as the signed-in person may have changed while the
    // dialog was open.
    if (!ok || !FuelUpliftRecord::mayEdit(repo.signedInPerson())) co_return;
    repo.remove(FuelUplift::recordType, id);
    // The page may already be gone here; the QPointer is null in that case and nothing is popped.
    if (page) popPage(page);
}

// Calls onPicked only when the dialog is accepted; closing it any other way changes nothing.
void fuelWidgetsPickTime(QWidget* context, const QTime& current, std::function<void(const QTime&)> onPicked)
{
    auto* edit = new QTimeEdit(current);
    edit->setObjectName(QStringLiteral("fuel-time-edit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* dialog = openMxDialog(context, QStringLiteral("Time"), QStringLiteral("OK"), edit, {});
    dialog->setObjectName(QStringLiteral("fuel-time-dialog"));
    // The time is read at the moment of acceptance. The dialog is the connection's context, so the
    // handler goes away with it.
    QObject::connect(dialog, &QDialog::accepted, dialog, [edit, onPicked] { onPicked(edit->time()); });
}

// Paints the duty mark widget into a pixmap, because a combo box entry takes an icon and not a
// widget.
QIcon fuelWidgetsDutyIcon()
{
    DutyHeliMark mark(16);
    // The mark is never shown or laid out, so it has to be given its size by hand before the
    // pixmap copies it.
    mark.resize(mark.sizeHint());
    QPixmap pm(mark.size());
    pm.fill(Qt::transparent);
    // DrawChildren without the window background flag keeps the pixmap transparent around the
    // mark.
    mark.render(&pm, {}, {}, QWidget::DrawChildren);
    return QIcon(pm);
}

// Writes one field of the uplift, when the signed-in person may still change it.
using FuelWidgetsSet = std::function<void(const QString& key, const Json& value)>;

// Turns a field's text into a stored number: "812.5" saves 812.5, while text that is not a number
// saves an empty Json value, the same one the relink actions use to drop a typed amount. The
// returned function owns copies of the setter and the key, so it can outlive the caller.
std::function<void(const QString&)> fuelWidgetsNumber(const FuelWidgetsSet& set, const QString& key)
{
    return [set, key](const QString& text) {
        const auto n = Numbers::parseReal(text);
        set(key, n ? Json(*n) : Json());
    };
}

// The photo of the report.
QWidget* fuelWidgetsPhotoCard(BuiltPage* self, Repo& repo, const FuelUplift& uplift, const QString& id, bool mayEdit)
{
    auto* photoCard = new QFrame;
    photoCard->setObjectName(QStringLiteral("fuel-photo-card"));
    photoCard->setFrameShape(QFrame::StyledPanel);
    auto* pc = new QVBoxLayout(photoCard);
    if (const auto photo = uplift.photoId()) {
        auto* image = new TapArea;
        image->setObjectName(QStringLiteral("fuel-photo"));
        auto* il = new QVBoxLayout(image);
        il->setContentsMargins(0, 0, 0, 0);
        il->addWidget(new BlobImage(repo, photo, {.fit = ImageFit::contain, .height = 320}));
        // Keeps the photo's id by value, so a tap opens the picture that this build showed.
        const QString blob = *photo;
        QObject::connect(image, &TapArea::tapped, self, [self, &repo, blob] {
            PhotoViewer::open(self, repo, blob, QStringLiteral("Fuel loading report"));
        });
        pc->addWidget(image);
    }
    auto* photoRow = new QHBoxLayout;
    photoRow->addWidget(new IconLabel(uplift.photoId() ? QStringLiteral("zoom_in") : QStringLiteral("no_photography"), 20));
    photoRow->addWidget(fuelWidgetsText(uplift.photoId() ? QStringLiteral("Tap the photo to zoom")
                                                         : QStringLiteral("No photo of the fuel loading report yet")),
                        1);
    // Adding and replacing run the same task, since both simply write the photo key; only the
    // button's text differs.
    if (mayEdit) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("add_a_photo")),
                                    uplift.photoId() ? QStringLiteral("Replace photo") : QStringLiteral("Add photo"));
        add->setObjectName(QStringLiteral("fuel-add-photo"));
        add->setFlat(true);
        QObject::connect(add, &QPushButton::clicked, self, [self, &repo, id] { fuelWidgetsPhoto(self, repo, id); });
        photoRow->addWidget(add);
    }
    pc->addLayout(photoRow);
    return photoCard;
}

// Offers the helicopters with the duty helicopter marked by an icon. The entries carry the id as
// their data, so the choice never depends on the visible text.
void fuelWidgetsAddHeliChoice(SectionCard* card, BuiltPage* self, Repo& repo, const FuelUplift& uplift, const std::optional<Helicopter>& heli,
                              const QString& id, const QDateTime& now, bool mayEdit)
{
    auto* helis = new QComboBox;
    const QString heliId = uplift.helicopterId().value_or(QString());
    helis->setObjectName(QStringLiteral("fuel-heli-") + heliId);
    helis->setEnabled(mayEdit);
    QList<Helicopter> choices = Lookups::helicopters(repo);
    // The uplift may name a helicopter that the regular list lacks. If its record was still found,
    // it is appended so that the box can show the stored choice. No helicopter at all counts as
    // listed, as there is nothing to add.
    bool listed = heliId.isEmpty();
    for (const Helicopter& h : choices) listed |= h.id() == heliId;
    if (!listed && heli) choices.append(*heli);
    const auto duty = DutyHelicopter::idFor(repo.userId(), repo, toLocal(now));
    for (const Helicopter& h : choices) {
        helis->addItem(h.registration() + QStringLiteral(" - ") + h.model(), h.id());
        if (duty == h.id()) helis->setItemIcon(helis->count() - 1, fuelWidgetsDutyIcon());
    }
    // An id that is not among the entries gives -1, which leaves the box without a selection.
    helis->setCurrentIndex(helis->findData(heliId));
    // The activated signal fires only for a choice by the user, so selecting the stored entry
    // above does not write to the repo.
    QObject::connect(helis, &QComboBox::activated, self, [helis, &repo, id](int i) {
        // Checked again at the moment of the choice, because the box was enabled with the right
        // known at build time.
        if (!FuelUpliftRecord::mayEdit(repo.signedInPerson())) return;
        // A change of helicopter can touch several fields, so they are written together in one
        // patch and not through the single-key setter.
        repo.patch(FuelUplift::recordType, id, FuelUpliftRecord::helicopterFields(repo, helis->itemData(i).toString(), MxRepo::now(repo)));
    });
    card->addWidget(fuelWidgetsText(QStringLiteral("Helicopter")));
    card->addWidget(helis);
}

void fuelWidgetsAddTankChoice(SectionCard* card, BuiltPage* self, Repo& repo, const FuelUplift& uplift, const FuelWidgetsSet& set, bool mayEdit)
{
    const QList<FuelTank> tanks = FuelTankLookups::fuelTanks(repo, uplift.baseId());
    // A choice appears only for a known base with at least two tanks; with none or one there is
    // nothing to pick.
    if (!uplift.baseId().isEmpty() && tanks.size() >= 2) {
        auto* tank = new QComboBox;
        const auto selected = FuelTankLookups::upliftTank(repo, uplift);
        tank->setObjectName(QStringLiteral("fuel-tank-") + (selected ? selected->id() : QString()));
        tank->setEnabled(mayEdit);
        for (const FuelTank& t : tanks) tank->addItem(t.name() + QStringLiteral(" · ") + t.fuelType(), t.id());
        // Without a tank for this uplift the box stays blank, so the first tank does not look as
        // if it had been chosen.
        tank->setCurrentIndex(selected ? tank->findData(selected->id()) : -1);
        QObject::connect(tank, &QComboBox::activated, self, [tank, set](int i) { set(QStringLiteral("tankId"), toJson(tank->itemData(i).toString())); });
        card->addWidget(fuelWidgetsText(QStringLiteral("From tank")));
        card->addWidget(tank);
    }
}

// Date and time are two buttons but one stored value. Each writes the key "at", made from the time
// shown at build and the one part that was picked.
void fuelWidgetsAddWhenRow(SectionCard* card, BuiltPage* self, const FuelUpliftValues& values, const QDateTime& now, const FuelWidgetsSet& set,
                           bool mayEdit)
{
    auto* when = new QHBoxLayout;
    auto* date = new QPushButton(materialIcon(QStringLiteral("event")), QStringLiteral("Date ") + formDate(isoDate(values.time)));
    date->setObjectName(QStringLiteral("fuel-date"));
    date->setEnabled(mayEdit);
    // The values belong to the caller and are gone when a button is clicked, so both handlers
    // capture this copy.
    const QDateTime time = values.time;
    QObject::connect(date, &QPushButton::clicked, self, [self, set, time, now] {
        pickIsoDate(self, isoDate(time), [set, time](const QString& day) {
            set(QStringLiteral("at"), toJson(FuelUpliftRecord::withDay(time, *tryParseIsoDay(day))));
        }, toLocal(now.addSecs(24 * 3600)).date());
    });
    auto* clock = new QPushButton(materialIcon(QStringLiteral("schedule")), QStringLiteral("Time ") + hhmm(values.time));
    clock->setObjectName(QStringLiteral("fuel-time"));
    clock->setEnabled(mayEdit);
    QObject::connect(clock, &QPushButton::clicked, self, [self, set, time] {
        fuelWidgetsPickTime(self, time.time(), [set, time](const QTime& t) {
            set(QStringLiteral("at"), toJson(FuelUpliftRecord::withTime(time, t)));
        });
    });
    when->addWidget(date);
    when->addWidget(clock);
    card->bodyLayout()->addLayout(when);
}

// Adds the amount fields from litres down to the notes. Kilograms, fuel before and fuel after can
// each be typed or automatic, and their relink action clears the typed value. It is offered only
// when there is something to clear and something to calculate from.
void fuelWidgetsAddAmounts(SectionCard* card, Repo& repo, const FuelUplift& uplift, const FuelUpliftValues& values, const FuelWidgetsSet& set,
                           bool mayEdit)
{
    // Holding the setter by reference is enough here, since this helper is used only during the
    // call and fuelWidgetsNumber copies the setter into what it returns.
    const auto number = [&set](const QString& key) { return fuelWidgetsNumber(set, key); };
    // Applies the edit right and the input setting in one place, so that no field can miss them.
    const auto field = [&](const QString& name, const QString& value, AutoFieldOptions options, std::function<void(const QString&)> commit) {
        options.enabled = mayEdit;
        options.inputAt = storeInputAt(repo);
        auto* f = new AutoField(value, std::move(commit), options);
        f->setObjectName(name);
        return f;
    };
    // Litres and density are read from the raw record, so a value nobody entered leaves its field
    // empty. For density the hint 0.8 then shows.
    const SyncRecord& r = uplift.record();
    auto* pair = new QHBoxLayout;
    pair->addWidget(field(QStringLiteral("fuel-liters"), r.real("liters") ? plainNumber(*r.real("liters")) : QString(),
                          {.label = QStringLiteral("Uplift"), .unit = QStringLiteral("L"), .keyboard = KeyboardKind::decimal},
                          number(QStringLiteral("liters"))));
    pair->addWidget(field(QStringLiteral("fuel-density"), r.real("density") ? plainNumber(*r.real("density")) : QString(),
                          {.label = QStringLiteral("Density"), .hint = QStringLiteral("0.8"), .unit = QStringLiteral("kg/L"),
                           .keyboard = KeyboardKind::decimal},
                          number(QStringLiteral("density"))));
    card->bodyLayout()->addLayout(pair);
    const bool kgAuto = uplift.kgComputed();
    // With 500 litres at 0.8 and a typed 410 kg, relink clears the 410 and the calculated 400 kg
    // takes its place. If only kilograms are stored, there are no litres to calculate from and
    // relink is missing.
    card->addWidget(field(QStringLiteral("fuel-kg") + (kgAuto ? QStringLiteral("-auto") : QString()), FuelUpliftValues::kgText(values.kg),
                          {.label = QStringLiteral("Uplift"), .unit = QStringLiteral("kg"), .keyboard = KeyboardKind::decimal,
                           .automatic = kgAuto, .automaticSource = QStringLiteral("litres × density"),
                           .relink = r.real("kg") && r.real("liters") ? std::function<void()>([set] { set(QStringLiteral("kg"), Json()); })
                                                                      : std::function<void()>()},
                          number(QStringLiteral("kg"))));
    // A missing amount becomes an empty field, not a zero.
    const auto kgWhole = [](std::optional<double> v) { return v ? wholeKg(*v) : QString(); };
    const bool beforeStored = r.real("fobBefore").has_value();
    // An automatic 412 kg names the field "fuel-before-412", a typed one "fuel-before-typed". The
    // helper text asks for input only when neither a stored nor an earlier amount exists. Relink
    // needs both: the stored value to clear and the earlier one to return to.
    card->addWidget(field(QStringLiteral("fuel-before-") + (values.beforeAutomatic ? kgWhole(values.before) : QStringLiteral("typed")),
                          kgWhole(values.before),
                          {.label = QStringLiteral("Fuel on board before refuelling"),
                           .helperText = !beforeStored && !values.earlierKg ? QStringLiteral("No earlier fuel record: type it") : QString(),
                           .unit = QStringLiteral("kg"), .keyboard = KeyboardKind::decimal, .automatic = values.beforeAutomatic,
                           .automaticSource = values.earlierSource,
                           .relink = beforeStored && values.earlierKg ? std::function<void()>([set] { set(QStringLiteral("fobBefore"), Json()); })
                                                                      : std::function<void()>()},
                          number(QStringLiteral("fobBefore"))));
    const bool afterStored = r.real("fobAfter").has_value();
    // With 200 kg before and an uplift of 400 kg the automatic value is 600. If 590 was typed
    // instead, relink clears it and 600 shows again; without a computed value no relink is
    // offered.
    card->addWidget(field(QStringLiteral("fuel-after-") + (values.afterAutomatic ? kgWhole(values.after) : QStringLiteral("typed")),
                          kgWhole(values.after),
                          {.label = QStringLiteral("Fuel on board after refuelling"),
                           .helperText = QStringLiteral("Pilots can take this value for the loadsheet F.O.B."), .unit = QStringLiteral("kg"),
                           .keyboard = KeyboardKind::decimal, .automatic = values.afterAutomatic,
                           .automaticSource = QStringLiteral("fuel before + uplift"),
                           .relink = afterStored && values.computedAfter ? std::function<void()>([set] { set(QStringLiteral("fobAfter"), Json()); })
                                                                         : std::function<void()>()},
                          number(QStringLiteral("fobAfter"))));
    // Spaces and line breaks around the notes are trimmed before they are saved.
    card->addWidget(field(QStringLiteral("fuel-notes"), uplift.notes(), {.label = QStringLiteral("Notes"), .lines = 3},
                          [set](const QString& text) { set(QStringLiteral("notes"), toJson(text.trimmed())); }));
}

void fuelWidgetsAddRecordFoot(SectionCard* card, Repo& repo, const FuelUplift& uplift, const QString& id, bool mayEdit)
{
    card->addWidget(fuelWidgetsText(QStringLiteral("Recorded by ") + fuelWidgetsRecorder(repo, uplift), QStringLiteral("font-size:12px;"),
                                    QStringLiteral("fuel-recorded-by")));
    auto* sample = new SampleDataButton(repo, [&repo, id] {
        // Reads the record again at the click, because the uplift from the build may be outdated
        // by then. If the record is gone, nothing is written.
        if (const SyncRecord* now = repo.get(id)) repo.patch(FuelUplift::recordType, id, FuelUpliftRecord::sampleFields(FuelUplift(*now)));
    });
    // The sample data widget may come without a button, so its name and icon are set only when one
    // exists.
    if (sample->button()) {
        sample->button()->setObjectName(QStringLiteral("generate-test-data"));
        sample->button()->setIcon(materialIcon(QStringLiteral("auto_fix_high")));
    }
    card->addWidget(sample);
    // Tells a person without the right why the fields above are disabled.
    if (!mayEdit)
        card->addWidget(fuelWidgetsText(QStringLiteral("Only technicians and fuel technicians change fuel uplifts."),
                                        QStringLiteral("font-size:12px;"), QStringLiteral("fuel-rights-hint")));
}

// The values.
QWidget* fuelWidgetsValuesCard(BuiltPage* self, Repo& repo, const FuelUplift& uplift, const std::optional<Helicopter>& heli, const QString& id,
                               const FuelWidgetsSet& set, bool mayEdit)
{
    // One reading of the clock serves the calculated values, the duty helicopter and the date
    // picker, so they all refer to the same moment.
    const QDateTime now = MxRepo::now(repo);
    const FuelUpliftValues values = FuelUpliftValues::of(repo, uplift, now);
    auto* card = new SectionCard(QStringLiteral("Values from the report"), {.icon = kFuelPumpIcon});
    fuelWidgetsAddHeliChoice(card, self, repo, uplift, heli, id, now, mayEdit);
    fuelWidgetsAddTankChoice(card, self, repo, uplift, set, mayEdit);
    fuelWidgetsAddWhenRow(card, self, values, now, set, mayEdit);
    fuelWidgetsAddAmounts(card, repo, uplift, values, set, mayEdit);
    fuelWidgetsAddRecordFoot(card, repo, uplift, id, mayEdit);
    return card;
}

// Runs for each build of the page. It sets the title and the actions itself, since both depend on
// the record and on the signed-in person.
QWidget* fuelWidgetsScreenBody(BuiltPage* self, Repo& repo, const QString& id)
{
    const SyncRecord* rec = repo.get(id);
    // Cleared before the early return below, so that a removed uplift does not keep the Remove
    // button of an earlier build.
    self->setActions({});
    // A missing record, one of another type and a deleted one all end in the same hint. This also
    // covers an uplift that is removed while its page is open.
    if (!rec || rec->type != FuelUplift::recordType || rec->isDeleted()) {
        self->scaffold()->setTitle(QString());
        return new EmptyHint(QStringLiteral("delete"), QStringLiteral("This fuel uplift was removed."));
    }
    const FuelUplift uplift(*rec);
    const auto me = repo.signedInPerson();
    const bool mayEdit = FuelUpliftRecord::mayEdit(me);
    const auto heli = Lookups::helicopter(repo, uplift.helicopterId());
    // If the helicopter cannot be found, the title simply lacks the registration.
    self->scaffold()->setTitle(QStringLiteral("Fuel uplift ") + (heli ? heli->registration() : QString()));
    if (mayEdit) {
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("fuel-remove"));
        remove->setIcon(materialIcon(QStringLiteral("delete")));
        remove->setToolTip(QStringLiteral("Remove"));
        QObject::connect(remove, &QToolButton::clicked, self, [self, &repo, id] { fuelWidgetsRemove(self, repo, id); });
        self->setActions({remove});
    }
    // The right is tested at each write, not taken from mayEdit, which only reflects the moment of
    // the build. Without the right the edit is dropped silently. The cards copy this function into
    // their handlers, so it may go out of scope here.
    const FuelWidgetsSet set = [&repo, id](const QString& key, const Json& value) {
        if (FuelUpliftRecord::mayEdit(repo.signedInPerson())) repo.patch(FuelUplift::recordType, id, {{key, value}});
    };
    auto* body = new PageBody(720);
    body->addWidget(fuelWidgetsPhotoCard(self, repo, uplift, id, mayEdit));
    body->addWidget(fuelWidgetsValuesCard(self, repo, uplift, heli, id, set, mayEdit));
    body->columnLayout()->addStretch();
    return body;
}

} // namespace

FuelUpliftScreen::FuelUpliftScreen(Repo& repo, const QString& id, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fuel-uplift-screen"));
    // The title starts empty because only the builder knows the helicopter. The id is captured by
    // value, as the constructor's argument does not outlive the call.
    page_ = new BuiltPage(repo, QString(), [&repo, id](BuiltPage* self) { return fuelWidgetsScreenBody(self, repo, id); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}
