#include "ui/fuel/fuel_widgets.h"

#include "duty/duty_helicopter.h"
#include "flight/fuel_tanks.h"
#include "flight/fuel_uplift_values.h"
#include "forms/form_context.h"
#include "forms/loadsheet_form.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/form_writers.h"
#include "ui/widgets/list_parts.h"
#include "ui/maintenance/mx_common.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/helicopter_pictures.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/photo_viewer.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/small_marks.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"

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

QLabel* fuelWidgetsText(const QString& text, const QString& style = {}, const QString& name = {})
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    if (!style.isEmpty()) l->setStyleSheet(style);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

std::optional<Person> fuelWidgetsMe(const Repo& repo) { return MxRepo::me(repo); }

QString fuelWidgetsRecorder(const Repo& repo, const FuelUplift& uplift)
{
    const auto who = uplift.recordedBy().isEmpty() ? std::nullopt : Lookups::person(repo, uplift.recordedBy());
    return who ? who->fullName() : QStringLiteral("unknown");
}

} // namespace

QString fuelTime(const Repo& repo, const FuelUplift& uplift) { return FuelUpliftTexts::fuelTime(uplift, MxRepo::now(repo)); }

FuelPlusIcon::FuelPlusIcon(int size, QWidget* parent) : QWidget(parent), size_(size)
{
    setObjectName(QStringLiteral("fuel-plus-icon"));
    setFixedSize(sizeHint());
}

void FuelPlusIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = palette().color(QPalette::ButtonText);
    paintMaterialIcon(p, QRectF(0, 0, size_, size_), kFuelPumpIcon, colour);
    const double plus = size_ * 0.6;
    const QRectF box(width() - plus, 0, plus, plus);
    QPen pen(colour, std::max(2.0, plus / 4.5));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QPointF(box.center().x(), box.top() + 2), QPointF(box.center().x(), box.bottom() - 2));
    p.drawLine(QPointF(box.left() + 2, box.center().y()), QPointF(box.right() - 2, box.center().y()));
}

FuelUpliftTile::FuelUpliftTile(Repo& repo, const FuelUplift& uplift, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fuel-tile-") + uplift.id());
    auto* tap = new TapArea(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(tap);
    auto* row = new QHBoxLayout(tap);
    row->setContentsMargins(8, 6, 8, 6);
    row->addWidget(new BlobImage(repo, uplift.photoId(), {.fit = ImageFit::cover, .width = 40, .height = 52}));
    auto* column = new QVBoxLayout;
    title_ = fuelWidgetsText(registrationOf(repo, uplift) + QStringLiteral(" · ") + fuelTime(repo, uplift),
                             QStringLiteral("font-weight:600;"), QStringLiteral("fuel-tile-title"));
    subtitle_ = fuelWidgetsText(tileSubtitle(repo, uplift), QStringLiteral("font-size:12px;"), QStringLiteral("fuel-tile-subtitle"));
    subtitle_->setProperty("muted", true);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    row->addLayout(column, 1);
    row->addWidget(new IconLabel(QStringLiteral("chevron_right"), 20));
    const QString id = uplift.id();
    connect(tap, &TapArea::tapped, this, [this, &repo, id] { openFuelUplift(this, repo, id); });
}

FuelUpliftCard::FuelUpliftCard(Repo& repo, const FuelUplift& uplift, bool highlight, QWidget* extra, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fuel-card-") + uplift.id());
    auto* frame = new TapArea(this);
    frame->setObjectName(QStringLiteral("fuel-card-surface"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(new BlobImage(repo, uplift.photoId(), {.fit = ImageFit::cover, .width = 84, .height = 112}), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    const auto line = [&](const QString& text, const QString& style) {
        QLabel* l = fuelWidgetsText(text, style, QStringLiteral("fuel-card-line"));
        column->addWidget(l);
        return l;
    };
    line(registrationOf(repo, uplift) + QStringLiteral("  ·  ") + fuelTime(repo, uplift), QStringLiteral("font-weight:600;"));
    if (const auto after = uplift.fobAfter())
        line(wholeKg(*after) + QStringLiteral(" kg on board after refuelling"),
             QStringLiteral("font-size:16px;font-weight:700;") +
                 (highlight ? QStringLiteral("color:%1;").arg(ScreenColours::now().brand.name()) : QString()));
    if (const auto kg = uplift.kg()) {
        QString text = QStringLiteral("Uplift ") + wholeKg(*kg) + QStringLiteral(" kg");
        if (const auto l = uplift.liters())
            text += QStringLiteral(" (") + plainNumber(*l) + QStringLiteral(" L × ") + plainNumber(uplift.density()) + u')';
        line(text, {});
    }
    const QString orange = QStringLiteral("color:%1;").arg(ScreenColours::now().orange.name());
    if (!uplift.hasValues())
        line(uplift.photoId() ? QStringLiteral("Values not entered yet - see the photo") : QStringLiteral("Values not entered yet"), orange);
    if (!uplift.photoId()) line(QStringLiteral("Photo not added yet"), orange);
    if (!uplift.notes().isEmpty()) {
        QLabel* notes = line(uplift.notes(), QStringLiteral("font-size:12px;"));
        notes->setToolTip(uplift.notes());
        notes->setMaximumHeight(notes->fontMetrics().lineSpacing() * 2 + 2);
    }
    line(QStringLiteral("Recorded by ") + fuelWidgetsRecorder(repo, uplift), QStringLiteral("font-size:12px;"));
    if (extra) column->addWidget(extra);
    row->addLayout(column, 1);
    frame->setStyleSheet(QStringLiteral("QWidget#fuel-card-surface{border:1px solid palette(mid);border-radius:10px;}"));
    const QString id = uplift.id();
    connect(frame, &TapArea::tapped, this, [this, &repo, id] { openFuelUplift(this, repo, id); });
}

QStringList FuelUpliftCard::lines() const
{
    QStringList out;
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("fuel-card-line"))) out << l->text();
    return out;
}

std::optional<QString> addFuelUplift(QWidget* from, Repo& repo, const std::optional<QString>& helicopterId)
{
    const auto me = fuelWidgetsMe(repo);
    if (!me) return std::nullopt;
    const QDateTime now = MxRepo::now(repo);
    const auto heli = helicopterId ? helicopterId
                                   : FuelUpliftRecord::defaultHelicopter(repo, *me, DutyHeliLookup::dutyHelicopterId(repo), now);
    const QString id = newId();
    repo.patch(FuelUplift::recordType, id, FuelUpliftRecord::newFields(repo, *me, heli, now));
    openFuelUplift(from, repo, id);
    return id;
}

void openFuelUplift(const QWidget* from, Repo& repo, const QString& id) { pushPage(from, new FuelUpliftScreen(repo, id)); }

namespace {

QCoro::Task<> fuelWidgetsPhoto(QPointer<QWidget> page, Repo& repo, QString id)
{
    PhotoPickOptions photoOptions{.cameraLabel = QStringLiteral("Photograph the fuel loading report"), .galleryLabel = QStringLiteral("Choose an existing photo")};
    const auto blob = co_await pickAndStorePhoto(page, repo,
                                                 std::move(photoOptions));
    if (!blob) co_return;
    repo.patch(FuelUplift::recordType, id, {{QStringLiteral("photo"), toJson(*blob)}});
}

QCoro::Task<> fuelWidgetsRemove(QPointer<QWidget> page, Repo& repo, QString id)
{
    const bool ok = co_await confirm(page, QStringLiteral("Remove this fuel uplift?"), QStringLiteral("It disappears from the list for everybody."),
                                     QStringLiteral("Remove"));
    if (!ok || !FuelUpliftRecord::mayEdit(fuelWidgetsMe(repo))) co_return;
    repo.remove(FuelUplift::recordType, id);
    if (page) popPage(page);
}

void fuelWidgetsPickTime(QWidget* context, const QTime& current, std::function<void(const QTime&)> onPicked)
{
    auto* edit = new QTimeEdit(current);
    edit->setObjectName(QStringLiteral("fuel-time-edit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* dialog = openMxDialog(context, QStringLiteral("Time"), QStringLiteral("OK"), edit, {});
    dialog->setObjectName(QStringLiteral("fuel-time-dialog"));
    QObject::connect(dialog, &QDialog::accepted, dialog, [edit, onPicked] { onPicked(edit->time()); });
}

QIcon fuelWidgetsDutyIcon()
{
    DutyHeliMark mark(16);
    mark.resize(mark.sizeHint());
    QPixmap pm(mark.size());
    pm.fill(Qt::transparent);
    mark.render(&pm, {}, {}, QWidget::DrawChildren);
    return QIcon(pm);
}

// Writes one field of the uplift, when the signed-in person may still change it.
using FuelWidgetsSet = std::function<void(const QString& key, const Json& value)>;

std::function<void(const QString&)> fuelWidgetsNumber(const FuelWidgetsSet& set, const QString& key)
{
    return [set, key](const QString& text) {
        const auto n = parseNumber(text);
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

void fuelWidgetsAddHeliChoice(SectionCard* card, BuiltPage* self, Repo& repo, const FuelUplift& uplift, const std::optional<Helicopter>& heli,
                              const QString& id, const QDateTime& now, bool mayEdit)
{
    auto* helis = new QComboBox;
    const QString heliId = uplift.helicopterId().value_or(QString());
    helis->setObjectName(QStringLiteral("fuel-heli-") + heliId);
    helis->setEnabled(mayEdit);
    QList<Helicopter> choices = Lookups::helicopters(repo);
    bool listed = heliId.isEmpty();
    for (const Helicopter& h : choices) listed |= h.id() == heliId;
    if (!listed && heli) choices.append(*heli);
    const auto duty = DutyHelicopter::idFor(repo.userId(), repo, toLocal(now));
    for (const Helicopter& h : choices) {
        helis->addItem(h.registration() + QStringLiteral(" - ") + h.model(), h.id());
        if (duty == h.id()) helis->setItemIcon(helis->count() - 1, fuelWidgetsDutyIcon());
    }
    helis->setCurrentIndex(helis->findData(heliId));
    QObject::connect(helis, &QComboBox::activated, self, [helis, &repo, id](int i) {
        if (!FuelUpliftRecord::mayEdit(MxRepo::me(repo))) return;
        repo.patch(FuelUplift::recordType, id, FuelUpliftRecord::helicopterFields(repo, helis->itemData(i).toString(), MxRepo::now(repo)));
    });
    card->addWidget(fuelWidgetsText(QStringLiteral("Helicopter")));
    card->addWidget(helis);
}

void fuelWidgetsAddTankChoice(SectionCard* card, BuiltPage* self, Repo& repo, const FuelUplift& uplift, const FuelWidgetsSet& set, bool mayEdit)
{
    const QList<FuelTank> tanks = FuelTankLookups::fuelTanks(repo, uplift.baseId());
    if (!uplift.baseId().isEmpty() && tanks.size() >= 2) {
        auto* tank = new QComboBox;
        const auto selected = FuelTankLookups::upliftTank(repo, uplift);
        tank->setObjectName(QStringLiteral("fuel-tank-") + (selected ? selected->id() : QString()));
        tank->setEnabled(mayEdit);
        for (const FuelTank& t : tanks) tank->addItem(t.name() + QStringLiteral(" · ") + t.fuelType(), t.id());
        tank->setCurrentIndex(selected ? tank->findData(selected->id()) : -1);
        QObject::connect(tank, &QComboBox::activated, self, [tank, set](int i) { set(QStringLiteral("tankId"), toJson(tank->itemData(i).toString())); });
        card->addWidget(fuelWidgetsText(QStringLiteral("From tank")));
        card->addWidget(tank);
    }
}

void fuelWidgetsAddWhenRow(SectionCard* card, BuiltPage* self, const FuelUpliftValues& values, const QDateTime& now, const FuelWidgetsSet& set,
                           bool mayEdit)
{
    auto* when = new QHBoxLayout;
    auto* date = new QPushButton(materialIcon(QStringLiteral("event")), QStringLiteral("Date ") + formDate(isoDate(values.time)));
    date->setObjectName(QStringLiteral("fuel-date"));
    date->setEnabled(mayEdit);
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

void fuelWidgetsAddAmounts(SectionCard* card, Repo& repo, const FuelUplift& uplift, const FuelUpliftValues& values, const FuelWidgetsSet& set,
                           bool mayEdit)
{
    const auto number = [&set](const QString& key) { return fuelWidgetsNumber(set, key); };
    const auto field = [&](const QString& name, const QString& value, AutoFieldOptions options, std::function<void(const QString&)> commit) {
        options.enabled = mayEdit;
        options.inputAt = storeInputAt(repo);
        auto* f = new AutoField(value, std::move(commit), options);
        f->setObjectName(name);
        return f;
    };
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
    card->addWidget(field(QStringLiteral("fuel-kg") + (kgAuto ? QStringLiteral("-auto") : QString()), FuelUpliftValues::kgText(values.kg),
                          {.label = QStringLiteral("Uplift"), .unit = QStringLiteral("kg"), .keyboard = KeyboardKind::decimal,
                           .automatic = kgAuto, .automaticSource = QStringLiteral("litres × density"),
                           .relink = r.real("kg") && r.real("liters") ? std::function<void()>([set] { set(QStringLiteral("kg"), Json()); })
                                                                      : std::function<void()>()},
                          number(QStringLiteral("kg"))));
    const auto kgWhole = [](std::optional<double> v) { return v ? wholeKg(*v) : QString(); };
    const bool beforeStored = r.real("fobBefore").has_value();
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
    card->addWidget(field(QStringLiteral("fuel-after-") + (values.afterAutomatic ? kgWhole(values.after) : QStringLiteral("typed")),
                          kgWhole(values.after),
                          {.label = QStringLiteral("Fuel on board after refuelling"),
                           .helperText = QStringLiteral("Pilots can take this value for the loadsheet F.O.B."), .unit = QStringLiteral("kg"),
                           .keyboard = KeyboardKind::decimal, .automatic = values.afterAutomatic,
                           .automaticSource = QStringLiteral("fuel before + uplift"),
                           .relink = afterStored && values.computedAfter ? std::function<void()>([set] { set(QStringLiteral("fobAfter"), Json()); })
                                                                         : std::function<void()>()},
                          number(QStringLiteral("fobAfter"))));
    card->addWidget(field(QStringLiteral("fuel-notes"), uplift.notes(), {.label = QStringLiteral("Notes"), .lines = 3},
                          [set](const QString& text) { set(QStringLiteral("notes"), toJson(text.trimmed())); }));
}

void fuelWidgetsAddRecordFoot(SectionCard* card, Repo& repo, const FuelUplift& uplift, const QString& id, bool mayEdit)
{
    card->addWidget(fuelWidgetsText(QStringLiteral("Recorded by ") + fuelWidgetsRecorder(repo, uplift), QStringLiteral("font-size:12px;"),
                                    QStringLiteral("fuel-recorded-by")));
    auto* sample = new SampleDataButton(repo, [&repo, id] {
        if (const SyncRecord* now = repo.get(id)) repo.patch(FuelUplift::recordType, id, FuelUpliftRecord::sampleFields(FuelUplift(*now)));
    });
    if (sample->button()) {
        sample->button()->setObjectName(QStringLiteral("generate-test-data"));
        sample->button()->setIcon(materialIcon(QStringLiteral("auto_fix_high")));
    }
    card->addWidget(sample);
    if (!mayEdit)
        card->addWidget(fuelWidgetsText(QStringLiteral("Only technicians and fuel technicians change fuel uplifts."),
                                        QStringLiteral("font-size:12px;"), QStringLiteral("fuel-rights-hint")));
}

// The values.
QWidget* fuelWidgetsValuesCard(BuiltPage* self, Repo& repo, const FuelUplift& uplift, const std::optional<Helicopter>& heli, const QString& id,
                               const FuelWidgetsSet& set, bool mayEdit)
{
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

QWidget* fuelWidgetsScreenBody(BuiltPage* self, Repo& repo, const QString& id)
{
    const SyncRecord* rec = repo.get(id);
    self->setActions({});
    if (!rec || rec->type != FuelUplift::recordType || rec->isDeleted()) {
        self->scaffold()->setTitle(QString());
        return new EmptyHint(QStringLiteral("delete"), QStringLiteral("This fuel uplift was removed."));
    }
    const FuelUplift uplift(*rec);
    const auto me = fuelWidgetsMe(repo);
    const bool mayEdit = FuelUpliftRecord::mayEdit(me);
    const auto heli = Lookups::helicopter(repo, uplift.helicopterId());
    self->scaffold()->setTitle(QStringLiteral("Fuel uplift ") + (heli ? heli->registration() : QString()));
    if (mayEdit) {
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("fuel-remove"));
        remove->setIcon(materialIcon(QStringLiteral("delete")));
        remove->setToolTip(QStringLiteral("Remove"));
        QObject::connect(remove, &QToolButton::clicked, self, [self, &repo, id] { fuelWidgetsRemove(self, repo, id); });
        self->setActions({remove});
    }
    const FuelWidgetsSet set = [&repo, id](const QString& key, const Json& value) {
        if (FuelUpliftRecord::mayEdit(MxRepo::me(repo))) repo.patch(FuelUplift::recordType, id, {{key, value}});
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
    page_ = new BuiltPage(repo, QString(), [&repo, id](BuiltPage* self) { return fuelWidgetsScreenBody(self, repo, id); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}

QCoro::Task<std::optional<FuelChoice>> pickFuelValue(QWidget* context, Repo& repo, std::optional<QString> helicopterId)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("fuel-pick-sheet"));
    auto* column = new QVBoxLayout(content);
    const auto heli = Lookups::helicopter(repo, helicopterId);
    column->addWidget(fuelWidgetsText(QStringLiteral("Fuel uplifts ") + (heli ? heli->registration() : QString()),
                                      QStringLiteral("font-size:16px;font-weight:700;"), QStringLiteral("fuel-pick-title")));
    column->addWidget(fuelWidgetsText(QStringLiteral("Choose the value to use. Check it against the photo of the report.")));
    auto* sheet = new BottomSheet(context, content, BottomSheet::Options{.maxHeightFraction = 0.75});
    QList<FuelUplift> uplifts = Lookups::fuelUplifts(repo, {.helicopterId = helicopterId});
    if (uplifts.size() > 8) uplifts = uplifts.mid(0, 8);
    if (uplifts.isEmpty()) {
        auto* none = fuelWidgetsText(QStringLiteral("No fuel uplift recorded for this helicopter yet."), {}, QStringLiteral("fuel-pick-none"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
    }
    // A choice travels as "<kg>|<uplift id>".
    for (int i = 0; i < uplifts.size(); ++i) {
        const FuelUplift& u = uplifts[i];
        QWidget* extra = nullptr;
        if (u.fobAfter() || u.kg()) {
            extra = new QWidget;
            auto* row = new QHBoxLayout(extra);
            row->setContentsMargins(0, 4, 0, 0);
            const QString id = u.id();
            if (const auto after = u.fobAfter()) {
                auto* use = new QPushButton(QStringLiteral("Use ") + wholeKg(*after) + QStringLiteral(" kg on board"));
                use->setObjectName(QStringLiteral("fuel-use-fob-") + id);
                const double v = *after;
                QObject::connect(use, &QPushButton::clicked, sheet, [sheet, v, id] { sheet->close(QString::number(v, 'g', 17) + u'|' + id); });
                row->addWidget(use);
            }
            if (const auto kg = u.kg()) {
                auto* use = new QPushButton(QStringLiteral("Use uplift ") + wholeKg(*kg) + QStringLiteral(" kg"));
                use->setObjectName(QStringLiteral("fuel-use-kg-") + id);
                const double v = double(std::llround(*kg));
                QObject::connect(use, &QPushButton::clicked, sheet, [sheet, v, id] { sheet->close(QString::number(v, 'g', 17) + u'|' + id); });
                row->addWidget(use);
            }
            row->addStretch();
        }
        column->addWidget(new FuelUpliftCard(repo, u, i == 0, extra));
    }
    column->addStretch();
    const std::optional<QVariant> result = co_await sheet->open();
    if (!result) co_return std::nullopt;
    const QString text = result->toString();
    const int bar = text.indexOf(u'|');
    if (bar < 0) co_return std::nullopt;
    FuelChoice choice{.kg = text.left(bar).toDouble(), .upliftId = text.mid(bar + 1)};
    co_return choice;
}

namespace {

QCoro::Task<> fuelWidgetsChoose(QPointer<QWidget> strip, Repo& repo, std::shared_ptr<FormContext> context, std::optional<QString> heli)
{
    const auto choice = co_await pickFuelValue(strip, repo, heli);
    if (!choice || !strip) co_return;
    writeFields(repo, *context, FuelSuggestionText::choiceFields(choice->kg, choice->upliftId));
}

} // namespace

FuelUpliftSuggestion::FuelUpliftSuggestion(Repo& repo, const FormContext& context, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fuel-suggestion"));
    const auto heli = context.helicopter();
    const auto taken = LoadsheetForm::fobSource(context);
    const FuelSuggestion s = FuelSuggestionText::of(repo, heli ? std::optional(heli->id()) : std::nullopt, taken,
                                                    context.text(QStringLiteral("fob")), MxRepo::now(repo));
    taken_ = s.taken;
    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("fuel-suggestion-strip"));
    QColor tint = s.taken ? ScreenColours::now().green : ScreenColours::now().brand;
    tint.setAlphaF(0.07);
    strip->setStyleSheet(QStringLiteral("QFrame#fuel-suggestion-strip{background:%1;border-radius:8px;}").arg(tint.name(QColor::HexArgb)));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(strip);
    auto* row = new QHBoxLayout(strip);
    if (s.shown) row->addWidget(new BlobImage(repo, s.shown->photoId(), {.fit = ImageFit::cover, .width = 40, .height = 52}));
    text_ = fuelWidgetsText(s.text, {}, QStringLiteral("fuel-suggestion-text"));
    row->addWidget(text_, 1);
    if (s.shown) {
        auto* button = new QPushButton(materialIcon(kFuelPumpIcon), s.taken ? QStringLiteral("Change") : QStringLiteral("Take value"));
        button->setObjectName(QStringLiteral("fuel-take-value"));
        button->setFlat(true);
        auto shared = std::make_shared<FormContext>(context);
        const auto heliId = heli ? std::optional(heli->id()) : std::nullopt;
        connect(button, &QPushButton::clicked, this, [this, &repo, shared, heliId] { fuelWidgetsChoose(this, repo, shared, heliId); });
        row->addWidget(button);
    }
}

QString FuelUpliftSuggestion::text() const { return text_->text(); }
