#include "ui/mission/medical_sheet_screen.h"

#include "flight/flight_log.h"
#include "medical/med_sheet_fields.h"
#include "medical/medical_rules.h"
#include "medical/medical_sheet.h"
#include "model/duty.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/mission/body_map.h"
#include "comms/coc_mission.h"
#include "comms/comms.h"
#include "forms/form_print.h"
#include "medical/medical_pdf.h"
#include "pdf/resources.h"
#include "ui/documents/pdf_viewer.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/small_marks.h"
#include "util/dates.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimeZone>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char* const medTypedProp = "medTyped";

QString medNumberText(double v)
{
    return v == std::trunc(v) ? QString::number(static_cast<qint64>(v)) : QString::number(v);
}

QPushButton* medChip(const QString& label, const QString& key, bool selected, bool locked)
{
    auto* chip = new QPushButton(label);
    chip->setObjectName(key);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setEnabled(!locked);
    return chip;
}

// A text input that commits 700 ms after the last key, on leaving it, and when the page goes.
QWidget* medTextInput(const MedField& field, const QString& value, bool fromPatient, bool locked, const QString& name,
                      std::function<void(const QString&, const Json&)> setter, std::vector<std::function<void()>>& commits)
{
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(field.label + (field.unit.isEmpty() ? QString() : QStringLiteral(" (") + field.unit + u')'));
    row->addWidget(label);
    if (fromPatient) {
        auto* bolt = new QLabel(QStringLiteral("AUTO"));
        bolt->setObjectName(name + QStringLiteral("-auto"));
        bolt->setToolTip(QStringLiteral("From the patient"));
        row->addWidget(bolt);
    }
    row->addStretch(1);
    col->addLayout(row);
    auto* timer = new QTimer(box);
    timer->setSingleShot(true);
    timer->setInterval(700);
    QWidget* input = nullptr;
    std::function<QString()> current;
    if (field.kind == MedKind::multiline) {
        auto* edit = new QPlainTextEdit(value);
        edit->setMinimumHeight(edit->fontMetrics().lineSpacing() * 3 + 12);
        edit->setMaximumHeight(edit->fontMetrics().lineSpacing() * 8 + 12);
        edit->setReadOnly(locked);
        input = edit;
        current = [edit] { return edit->toPlainText(); };
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, timer] {
            edit->setProperty(medTypedProp, true);
            timer->start();
        });
    } else {
        auto* edit = new QLineEdit(value);
        edit->setReadOnly(locked);
        input = edit;
        current = [edit] { return edit->text(); };
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, timer] {
            edit->setProperty(medTypedProp, true);
            timer->start();
        });
    }
    input->setObjectName(name);
    input->setAccessibleName(field.label);
    col->addWidget(input);
    const QString key = field.key;
    QPointer<QWidget> guard(input);
    auto commit = [guard, timer, current, key, setter] {
        if (!guard || !guard->property(medTypedProp).toBool()) return;
        timer->stop();
        guard->setProperty(medTypedProp, false);
        const QString text = current().trimmed();
        setter(key, text.isEmpty() ? Json() : toJson(text));
    };
    QObject::connect(timer, &QTimer::timeout, input, commit);
    if (auto* line = qobject_cast<QLineEdit*>(input)) QObject::connect(line, &QLineEdit::editingFinished, input, commit);
    commits.push_back(commit);
    return box;
}

} // namespace

namespace {

// The operation centre's mission of the sheet's scope, when the scope names a mission message.
std::optional<CocMission> medSheetMission(const Repo& repo, const QString& scope)
{
    const SyncRecord* msg = repo.get(scope);
    if (!msg || msg->isDeleted() || msg->type != ChatMessage::recordType) return std::nullopt;
    return CocMission::fromJson((*msg)["mission"]);
}

} // namespace

MedicalSheetScreen::MedicalSheetScreen(Repo& repo, const QString& scope, const QString& dutyId, int patientNo, QWidget* parent)
    : PageScaffold(QStringLiteral("Medical sheet · patient ") + QString::number(patientNo), new QWidget, parent),
      repo_(repo), scope_(scope), dutyId_(dutyId), patientNo_(patientNo), id_(MedicalSheet::idFor(scope, patientNo)),
      host_(body())
{
    setObjectName(QStringLiteral("medical-sheet"));
    hostLayout_ = new QVBoxLayout(host_);
    hostLayout_->setContentsMargins(0, 0, 0, 0);
    pdf_ = new QToolButton;
    pdf_->setObjectName(QStringLiteral("med-pdf"));
    pdf_->setIcon(materialIcon(QStringLiteral("picture_as_pdf")));
    pdf_->setToolTip(QStringLiteral("PDF"));
    pdf_->hide();
    connect(pdf_, &QToolButton::clicked, this, [this] { openPdf(); });
    addAction(pdf_);
    giveUp_.setSingleShot(true);
    giveUp_.setInterval(4000);
    connect(&giveUp_, &QTimer::timeout, this, [this] {
        if (!repo_.get(id_)) {
            gaveUp_ = true;
            rebuild();
        }
    });
    connect(&repo_, &Repo::changed, this, [this] {
        if (rebuildQueued_) return;
        rebuildQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            rebuildQueued_ = false;
            rebuild();
        });
    });
    create();
    giveUp_.start();
    rebuild();
}

bool MedicalSheetScreen::accessAllowed() const
{
    const SyncRecord* rec = repo_.get(id_);
    const std::optional<QString> createdAt = rec && !rec->isDeleted() ? rec->str("createdAt") : std::nullopt;
    const QString duty = rec && !rec->isDeleted() ? rec->str("dutyId").value_or(dutyId_) : dutyId_;
    return MedicalRules::canAccess(Lookups::person(repo_, repo_.userId()), duty, repo_, createdAt,
                                   QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC));
}

void MedicalSheetScreen::create()
{
    if (!accessAllowed()) return;
    const SyncRecord* rec = repo_.get(id_);
    const bool exists = rec && !rec->isDeleted();
    if (exists && MedicalSheet(*rec).isSigned()) return;
    FieldChanges changes{{"missionId", toJson(scope_)}, {"dutyId", toJson(dutyId_)}, {"patientNo", Json(patientNo_)}};
    if (const std::optional<Duty> duty = Lookups::duty(repo_, dutyId_)) {
        changes.set("data", duty->record().str("date").value_or(QString()));
        changes.set("turno", duty->shift() == Shift::night ? QStringLiteral("night") : QStringLiteral("day"));
        for (auto [role, key] : {std::pair{CrewRole::doctor, "medico"}, std::pair{CrewRole::nurse, "infermiere"}}) {
            QString name;
            if (const auto seat = duty->slot(role)) {
                const std::optional<Person> p = seat->userId ? Lookups::person(repo_, seat->userId) : std::nullopt;
                name = p ? p->fullName() : seat->name.value_or(QString());
            }
            changes.set(QString::fromLatin1(key), name);
        }
    }
    if (const std::optional<CocMission> mission = medSheetMission(repo_, scope_)) {
        QStringList where;
        for (const QString& part : {mission->town, mission->place})
            if (!part.trimmed().isEmpty()) where.append(part.trimmed());
        for (const auto& [key, value] : {std::pair{"numProgr", mission->reference}, std::pair{"criticita", mission->priority},
                                         std::pair{"luogo", where.join(QStringLiteral(" - "))}, std::pair{"trasfA", mission->hospital}})
            if (!value.trimmed().isEmpty()) changes.set(QString::fromLatin1(key), value);
    }
    if (!rec || !rec->has("createdAt"))
        changes.set("createdAt", FlightTime::isoUtcJson(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC)));
    FieldChanges left;
    for (const auto& [key, value] : changes) {
        const bool fixed = key == u"missionId" || key == u"dutyId" || key == u"patientNo";
        if (exists && !fixed && !MedicalSheet(*rec).text(key).trimmed().isEmpty()) continue;
        if (exists && fixed && rec->has(key)) continue;
        left.set(key, value);
    }
    // A sheet dropped with its patient comes back when the patient is recorded again.
    if (rec && rec->isDeleted()) left.set("_deleted", Json());
    if (!left.empty()) repo_.patch(MedicalRules::sheetRecordType, id_, left);
}

bool MedicalSheetScreen::readOnly() const
{
    const SyncRecord* rec = repo_.get(id_);
    if (!rec || rec->isDeleted()) return true;
    const MedicalSheet sheet(*rec);
    if (MedicalRules::archived(sheet.createdAt(), QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC)))
        return true;
    const std::optional<Person> me = Lookups::person(repo_, repo_.userId());
    return sheet.isSigned() && !(me && me->canManagePeople());
}

bool MedicalSheetScreen::maySign() const
{
    const SyncRecord* rec = repo_.get(id_);
    if (!rec || rec->isDeleted()) return false;
    const MedicalSheet sheet(*rec);
    const std::optional<Person> me = Lookups::person(repo_, repo_.userId());
    return !sheet.isSigned() && !MedicalRules::archived(sheet.createdAt(), QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC)) &&
           rec->has("dutyId") && accessAllowed() && me && !me->isSecretary();
}

void MedicalSheetScreen::set(const QString& key, const Json& value)
{
    if (!accessAllowed() || readOnly()) return;
    FieldChanges changes{{key, value}};
    const bool shared = key == u"sesso" || key == u"peso";
    if (shared) changes.clear(key + QStringLiteral("Auto"));
    repo_.patch(MedicalRules::sheetRecordType, id_, changes);
    if (shared || key == u"eta") shareSummary();
}

void MedicalSheetScreen::shareSummary()
{
    const SyncRecord* rec = repo_.get(id_);
    if (!rec) return;
    const MedicalSheet sheet(*rec);
    const QString sumId = MedicalSummary::idFor(scope_, patientNo_);
    const SyncRecord* sumRec = repo_.get(sumId);
    const std::optional<MedicalSummary> summary = sumRec ? std::optional(MedicalSummary(*sumRec)) : std::nullopt;
    FieldChanges changes = MedicalSummaryFields::sexFields(summary, sheet.text("sesso"));
    changes.set("missionId", scope_).set("dutyId", dutyId_).set("patientNo", Json(patientNo_));
    bool ok = false;
    const double kg = sheet.text("peso").trimmed().replace(u',', u'.').toDouble(&ok);
    if (ok) {
        changes.set("weightKg", Json(kg));
        changes.clear("weightAuto");
    }
    const double age = sheet.text("eta").trimmed().replace(u',', u'.').toDouble(&ok);
    changes.set("ageYears", ok ? Json(age) : Json());
    repo_.patch(MedicalSummary::recordType, sumId, changes);
}

QCoro::Task<> MedicalSheetScreen::openPdf()
{
    QPointer<MedicalSheetScreen> self(this);
    Repo& repo = repo_;
    const SyncRecord* rec = repo.get(id_);
    if (!rec || rec->isDeleted() || !accessAllowed()) co_return;
    // Kept by value: the store may change while the signature loads.
    const SyncRecord record = *rec;
    const std::optional<Person> signer = Lookups::person(repo, MedicalSheet(record).signedBy());
    std::optional<QByteArray> signature;
    if (signer && signer->signatureId()) {
        const QString blobId = *signer->signatureId();
        signature = co_await repo.blob(blobId);
        if (!isSupportedImage(signature)) signature.reset();
    }
    if (!self) co_return;
    static const PdfResources resources = PdfResources::builtIn();
    const MedicalSheet sheet(record);
    const QByteArray bytes = MedicalSheetPdf::build(sheet, resources, signature, signer);
    pushPage(this, new PdfViewScreen(bytes, MedicalSheetPdf::fileName(sheet)));
}

void MedicalSheetScreen::followCentre()
{
    if (!accessAllowed()) return;
    const SyncRecord* rec = repo_.get(id_);
    if (!rec || rec->isDeleted() || MedicalSheet(*rec).isSigned()) return;
    const std::optional<CocMission> mission = medSheetMission(repo_, scope_);
    // The centre's progressive number wins over a typed one.
    if (mission && !mission->reference.isEmpty() && mission->reference != MedicalSheet(*rec).text("numProgr"))
        repo_.patch(MedicalRules::sheetRecordType, id_, {{"numProgr", toJson(mission->reference)}});
}

void MedicalSheetScreen::fillFromPatient()
{
    const SyncRecord* rec = repo_.get(id_);
    const SyncRecord* sumRec = repo_.get(MedicalSummary::idFor(scope_, patientNo_));
    if (!rec || !sumRec || rec->isDeleted() || MedicalSheet(*rec).isSigned() || readOnly() || !accessAllowed()) return;
    const MedicalSheet sheet(*rec);
    const MedicalSummary summary(*sumRec);
    QList<std::pair<QString, QString>> values;
    if (!summary.sex().isEmpty()) values.append({"sesso", summary.sex()});
    if (const auto kg = summary.overrideKg() ? summary.overrideKg() : summary.weightKg()) values.append({"peso", medNumberText(*kg)});
    FieldChanges changes;
    for (const auto& [key, value] : values) {
        const QString now = sheet.text(key).trimmed();
        const QString autoKey = key + QStringLiteral("Auto");
        if (!now.isEmpty() && !rec->flag(autoKey)) continue;
        if (now == value) continue;
        changes.set(key, value);
        changes.set(autoKey, Json(true));
    }
    if (!changes.empty()) repo_.patch(MedicalRules::sheetRecordType, id_, changes);
}

void MedicalSheetScreen::sign()
{
    QPointer<MedicalSheetScreen> self(this);
    [](QPointer<MedicalSheetScreen> page) -> QCoro::Task<> {
        const std::optional<QString> user = page->repo_.userId();
        if (!user) co_return;
        const bool ok = co_await confirm(page, QStringLiteral("Sign the medical sheet?"),
                                         QStringLiteral("Once signed, the sheet can no longer be changed. Check it first: "
                                                        "the time of signing is recorded."),
                                         QStringLiteral("Sign"));
        if (!ok || !page || !page->maySign()) co_return;
        page->commitEdits();
        page->repo_.patch(MedicalRules::sheetRecordType, page->id_,
                          {{"signedBy", toJson(*user)},
                           {"signedAt", FlightTime::isoUtcJson(QDateTime::fromMSecsSinceEpoch(page->repo_.wallMillis(), Qt::UTC))}});
        showMessage(page, QStringLiteral("Signed"));
    }(self);
}

void MedicalSheetScreen::commitEdits()
{
    const auto commits = commits_;
    for (const auto& commit : commits) commit();
}

MedicalSheetScreen::~MedicalSheetScreen() { commitEdits(); }

QWidget* MedicalSheetScreen::sectionView(const MedSection& section, const MedicalSheet& sheet, bool locked)
{
    auto* card = new SectionCard(section.title);
    card->setObjectName(QStringLiteral("med-") + section.id);
    auto setter = [this](const QString& key, const Json& value) { set(key, value); };
    QSet<QString> autoKeys;
    if (sheet.record().flag("sessoAuto")) autoKeys.insert("sesso");
    if (sheet.record().flag("pesoAuto")) autoKeys.insert("peso");
    if (section.special == u"bodymap") {
        auto* map = new BodyMap;
        map->setMarks(sheet.marks());
        map->setEnabled(!locked);
        connect(map, &BodyMap::marksChanged, this, [this](const QList<BodyMark>& marks) {
            JsonArray list;
            for (const BodyMark& m : marks) list.push_back(m.toJson());
            set(QStringLiteral("bodyMarks"), Json(list));
        });
        card->addWidget(map);
    }
    if (section.special == u"monitoring") {
        const QList<JsonObject> rows = sheet.monitoring();
        const auto& cols = MedTable::monitoringColumns();
        auto write = [this](const QList<JsonObject>& next) {
            JsonArray list;
            for (const JsonObject& r : next) list.push_back(r);
            set(QStringLiteral("monitoring"), Json(list));
        };
        for (qsizetype i = 0; i < rows.size(); ++i) {
            auto* line = new QWidget;
            auto* h = new QHBoxLayout(line);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(4);
            for (const auto& [colKey, colLabel] : cols) {
                const Json* v = rows[i].if_contains(colKey.toStdString());
                const QString text = v && v->is_string() ? QString::fromStdString(std::string(v->as_string())) : QString();
                const QString name = QStringLiteral("mon-%1-%2-%3").arg(i).arg(colKey).arg(rows.size());
                h->addWidget(medTextInput({colKey, colLabel}, text, false, locked, name,
                                          [rows, i, write](const QString& key, const Json& value) {
                                              QList<JsonObject> next = rows;
                                              if (value.is_null()) next[i].erase(key.toStdString());
                                              else next[i][key.toStdString()] = value;
                                              write(next);
                                          }, commits_),
                             1);
            }
            auto* remove = new QToolButton;
            remove->setIcon(materialIcon(QStringLiteral("close")));
            remove->setToolTip(QStringLiteral("Remove this row"));
            remove->setObjectName(QStringLiteral("mon-%1-remove").arg(i));
            remove->setEnabled(!locked);
            connect(remove, &QToolButton::clicked, this, [rows, i, write] {
                QList<JsonObject> next = rows;
                next.removeAt(i);
                write(next);
            });
            h->addWidget(remove);
            card->addWidget(line);
        }
        auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add row"));
        add->setObjectName(QStringLiteral("mon-add"));
        add->setEnabled(!locked);
        connect(add, &QPushButton::clicked, this, [this, rows, write] {
            QList<JsonObject> next = rows;
            const QTime local = toLocal(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis())).time();
            next.append(JsonObject{{"t", local.toString(QStringLiteral("HH:mm")).toStdString()}});
            write(next);
        });
        card->addWidget(add);
    }
    QList<MedField> checks, others;
    for (const MedField& f : section.fields) (f.kind == MedKind::check ? checks : others).append(f);
    if (!checks.isEmpty()) {
        auto* wrap = new QWidget;
        auto* flow = new FlowLayout(wrap, 8, 8);
        for (const MedField& f : checks) {
            auto* chip = medChip(f.label, QStringLiteral("med-") + f.key, sheet.record().flag(f.key), locked);
            connect(chip, &QPushButton::toggled, this, [this, key = f.key](bool on) { set(key, on ? Json(true) : Json()); });
            flow->addWidget(chip);
        }
        card->addWidget(wrap);
    }
    for (const MedField& f : others) {
        const bool fromPatient = autoKeys.contains(f.key);
        if (f.kind == MedKind::choice) {
            auto* box = new QWidget;
            auto* col = new QVBoxLayout(box);
            col->setContentsMargins(0, 10, 0, 0);
            col->setSpacing(4);
            auto* head = new QHBoxLayout;
            head->addWidget(new QLabel(f.label));
            if (fromPatient) {
                auto* mark = new QLabel(QStringLiteral("AUTO"));
                mark->setToolTip(QStringLiteral("From the patient"));
                mark->setObjectName(QStringLiteral("med-") + f.key + QStringLiteral("-auto"));
                head->addWidget(mark);
            }
            head->addStretch(1);
            col->addLayout(head);
            auto* wrap = new QWidget;
            auto* flow = new FlowLayout(wrap, 8, 8);
            const QString stored = sheet.text(f.key);
            for (const auto& [value, label] : f.choices) {
                auto* chip = medChip(label, QStringLiteral("med-%1-%2").arg(f.key, value), stored == value, locked);
                connect(chip, &QPushButton::toggled, this,
                        [this, key = f.key, value](bool on) { set(key, on ? toJson(value) : Json()); });
                flow->addWidget(chip);
            }
            col->addWidget(wrap);
            card->addWidget(box);
        } else {
            auto* input = medTextInput(f, sheet.text(f.key), fromPatient, locked,
                                       QStringLiteral("med-%1-%2").arg(f.key, id_), setter, commits_);
            input->setContentsMargins(0, 10, 0, 0);
            card->addWidget(input);
        }
    }
    if (section.special == u"scores") {
        auto* wrap = new QWidget;
        auto* flow = new FlowLayout(wrap, 8, 8);
        const auto gcs = sheet.gcsTotal();
        const auto rts = sheet.rtsTotal();
        auto* g = new QLabel(QStringLiteral("GCS totale: ") + (gcs ? QString::number(*gcs) : QStringLiteral("-")));
        g->setObjectName(QStringLiteral("med-gcs-total"));
        auto* r = new QLabel(QStringLiteral("RTS totale: ") + (rts ? QString::number(*rts) : QStringLiteral("-")));
        r->setObjectName(QStringLiteral("med-rts-total"));
        flow->addWidget(g);
        flow->addWidget(r);
        card->addWidget(wrap);
    }
    if (!locked) {
        const MedSection sectionCopy = section;
        auto* sample = new SampleDataButton(&repo_, [this, sectionCopy] {
            const SyncRecord* rec = repo_.get(id_);
            if (!rec) return;
            for (const auto& [key, value] : SampleData::medSection(sectionCopy, MedicalSheet(*rec))) set(key, value);
        });
        card->addWidget(sample);
    }
    return card;
}

void MedicalSheetScreen::rebuild()
{
    // Text being typed survives the rebuild, with its focus.
    QHash<QString, QString> typing;
    for (QLineEdit* e : host_->findChildren<QLineEdit*>())
        if (e->property(medTypedProp).toBool()) typing.insert(e->objectName(), e->text());
    const QString focused = QApplication::focusWidget() && host_->isAncestorOf(QApplication::focusWidget())
                                ? QApplication::focusWidget()->objectName()
                                : QString();
    commits_.clear();
    pdf_->hide();
    while (QLayoutItem* item = hostLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (!accessAllowed()) {
        auto* denied = new QLabel(QStringLiteral("Only the medical crew of this duty and the office can open this sheet."));
        denied->setObjectName(QStringLiteral("med-denied"));
        denied->setWordWrap(true);
        denied->setAlignment(Qt::AlignCenter);
        hostLayout_->addWidget(denied);
        return;
    }
    const SyncRecord* rec = repo_.get(id_);
    if (!rec || rec->isDeleted()) {
        auto* box = new QWidget;
        auto* col = new QVBoxLayout(box);
        if (gaveUp_) {
            col->addWidget(new QLabel(QStringLiteral("The sheet could not be opened.")), 0, Qt::AlignCenter);
            auto* retry = new QPushButton(QStringLiteral("Try again"));
            retry->setObjectName(QStringLiteral("med-retry"));
            connect(retry, &QPushButton::clicked, this, [this] {
                gaveUp_ = false;
                create();
                giveUp_.start();
                rebuild();
            });
            col->addWidget(retry, 0, Qt::AlignCenter);
        } else {
            col->addWidget(new QLabel(QStringLiteral("Opening the sheet…")), 0, Qt::AlignCenter);
        }
        hostLayout_->addWidget(box);
        return;
    }
    const MedicalSheet sheet(*rec);
    pdf_->show();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC);
    const bool archived = MedicalRules::archived(sheet.createdAt(), now);
    const bool locked = readOnly();
    auto* page = new PageBody;
    auto* info = new SectionCard(archived ? QStringLiteral("Archived health data")
                                 : sheet.isSigned() ? QStringLiteral("Signed")
                                                    : QStringLiteral("Health data"),
                                 {.icon = sheet.isSigned() ? QStringLiteral("verified") : QStringLiteral("lock_outline")});
    info->setObjectName(QStringLiteral("med-info"));
    auto* text = new QLabel(archived ? QStringLiteral("This sheet is older than 10 days: only the company can open it. It is kept for good.")
                            : sheet.isSigned()
                                ? QStringLiteral("Signed on ") + *sheet.signedAt() +
                                      QStringLiteral(". The sheet no longer changes. After 10 days it is archived and only the company can open it.")
                                : QStringLiteral("Only the medical crew of this duty and the office can open this sheet, for 10 days. "
                                                 "The rest of the crew sees only the patient's sex and weight, for mass and balance."));
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("med-info-text"));
    info->addWidget(text);
    page->addWidget(info);
    for (const MedSection& section : MedTable::sections()) page->addWidget(sectionView(section, sheet, locked));
    if (maySign()) {
        auto* signButton = new QPushButton(materialIcon(QStringLiteral("draw")), QStringLiteral("Sign the sheet"));
        signButton->setObjectName(QStringLiteral("med-sign"));
        connect(signButton, &QPushButton::clicked, this, &MedicalSheetScreen::sign);
        page->addWidget(signButton);
    }
    hostLayout_->addWidget(page);
    for (QLineEdit* e : host_->findChildren<QLineEdit*>()) {
        if (typing.contains(e->objectName())) {
            e->setText(typing.value(e->objectName()));
            e->setProperty(medTypedProp, true);
        }
        if (!focused.isEmpty() && e->objectName() == focused) e->setFocus();
    }
    QTimer::singleShot(0, this, [self = QPointer<MedicalSheetScreen>(this)] {
        if (!self) return;
        self->fillFromPatient();
        if (self) self->followCentre();
    });
}
