/*
 * Edits one hazard of the safety register, found by its id. Each run of build reads the record
 * afresh and hands it to the card builders, together with whether the user is a manager, which
 * decides if their controls accept input. There is no save step: a control patches the one field
 * it stands for, the text fields on their own and the choices through write. Removing is a
 * separate coroutine that asks first and then closes the page.
 */
#include "ui/sms/hazard_page.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/sms/risk_picker.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_date_field.h"
#include "ui/sms/sms_pages.h"
#include "ui/sms/sms_parts.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/gear_tag.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

HazardPage::HazardPage(Repo& repo, const QString& hazardId, QWidget* parent) : QWidget(parent), repo_(repo), id_(hazardId)
{
    setObjectName(QStringLiteral("sms-hazard-page"));
    auto* page = new BuiltPage(repo, QStringLiteral("Hazard"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// Takes only the changed fields, so two controls of the page do not write back each other's
// values. A choice that is cleared is passed as an empty Json.
void HazardPage::write(const FieldChanges& changes) { repo_.patch(Hazard::recordType, id_, changes); }

AutoField* HazardPage::textField(const SyncRecord& r, bool manager, const char* key, const QString& objectName, AutoFieldOptions options)
{
    // Both options are overwritten here, so setting them in a caller has no effect.
    options.enabled = manager;
    options.inputAt = storeInputAt(repo_);
    Repo& repo = repo_;
    // The save callback holds the repo and copies of the id and the key, but not the page, so it
    // needs no living HazardPage; the repo has to outlive it. Text is trimmed on saving: " Ice on
    // ramp " is stored as "Ice on ramp".
    auto* f = new AutoField(r.str(QString::fromLatin1(key)).value_or(QString()), [&repo, id = id_, k = QString::fromLatin1(key)](const QString& t) {
        repo.patch(Hazard::recordType, id, {{k, toJson(t.trimmed())}});
    }, options);
    f->setObjectName(objectName);
    return f;
}

// What the hazard is, and the report it came from.
QWidget* HazardPage::hazardCard(const Hazard& hazard, bool manager)
{
    const SyncRecord& r = hazard.record();
    auto* card = new SectionCard(QStringLiteral("Hazard"), {.icon = QStringLiteral("warning_amber")});
    card->addWidget(textField(r, manager, "title", QStringLiteral("sms-hazard-title"), {.label = QStringLiteral("Hazard")}));
    card->addWidget(textField(r, manager, "area", QStringLiteral("sms-hazard-area"), {.label = QStringLiteral("Area"), .hint = QStringLiteral("Flight, ground, maintenance...")}));
    card->addWidget(textField(r, manager, "description", QStringLiteral("sms-hazard-description"), {.label = QStringLiteral("Description"), .lines = 4}));
    card->addWidget(textField(r, manager, "consequences", QStringLiteral("sms-hazard-consequences"), {.label = QStringLiteral("Possible consequences"), .lines = 3}));
    if (const std::optional<Occurrence> source = SmsLookups::occurrence(repo_, hazard.sourceId()))
        card->addWidget(smsLabelled(QStringLiteral("From the report"), smsOccurrenceRow(repo_, *source, true)));
    return card;
}

// The risk before and after mitigation, with the mitigations between.
QWidget* HazardPage::riskCard(const Hazard& hazard, bool manager)
{
    const SyncRecord& r = hazard.record();
    auto* risk = new SectionCard(QStringLiteral("Risk"), {.icon = QStringLiteral("grid_on")});
    // Makes one picker for a pair of keys. It captures by reference because it is called only
    // inside this method, while the callbacks it passes on live longer and therefore copy their
    // key.
    const auto picker = [&](const QString& label, const char* lKey, const char* sKey, const QString& prefix) {
        const QString lk = QString::fromLatin1(lKey), sk = QString::fromLatin1(sKey);
        // Each axis writes its own key, the likelihood as a level and the severity as a letter;
        // clearing one writes an empty Json and leaves the other axis as it was.
        return new RiskPicker(
            label, RiskLevels::tryParseLikelihood(r[lk]), RiskLevels::tryParseSeverity(r[sk]), manager,
            [this, lk](std::optional<RiskLikelihood> l) { write({{lk, l ? Json(RiskLevels::level(*l)) : Json()}}); },
            [this, sk](std::optional<RiskSeverity> s) { write({{sk, s ? toJson(QString(RiskLevels::letter(*s))) : Json()}}); }, prefix);
    };
    risk->addWidget(picker(QStringLiteral("Before mitigation"), "likelihood", "severity", QStringLiteral("sms-hazard-risk")));
    risk->addWidget(textField(r, manager, "mitigation", QStringLiteral("sms-hazard-mitigation"), {.label = QStringLiteral("Mitigations"), .lines = 4}));
    risk->addWidget(picker(QStringLiteral("Residual risk"), "residualLikelihood", "residualSeverity", QStringLiteral("sms-hazard-residual")));
    return risk;
}

// Status, owner and the next review.
QWidget* HazardPage::followThroughCard(const Hazard& hazard, bool manager)
{
    auto* follow = new SectionCard(QStringLiteral("Follow-through"), {.icon = QStringLiteral("assignment_ind")});
    if (manager) {
        auto* seg = new QWidget;
        seg->setObjectName(QStringLiteral("sms-hazard-status"));
        auto* h = new QHBoxLayout(seg);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        for (HazardStatus s : {HazardStatus::open, HazardStatus::mitigated, HazardStatus::closed}) {
            auto* b = new QPushButton(SafetyEnums::label(s));
            b->setObjectName(QStringLiteral("sms-hazard-status-") + SafetyEnums::key(s));
            b->setCheckable(true);
            b->setChecked(s == hazard.status());
            // Listens to clicked, which setChecked does not emit, so showing the stored status
            // does not write it back.
            connect(b, &QPushButton::clicked, this, [this, s] { write({{QStringLiteral("status"), toJson(SafetyEnums::key(s))}}); });
            h->addWidget(b, 1);
        }
        follow->addWidget(smsLabelled(QStringLiteral("Status"), seg));
    } else {
        auto* tag = new GearTag(SafetyEnums::label(hazard.status()), SmsColours::of(hazard.status()));
        tag->setObjectName(QStringLiteral("sms-hazard-status"));
        follow->addWidget(smsLabelled(QStringLiteral("Status"), tag));
    }
    auto* owner = new QComboBox;
    // The empty id of the first item stands for no owner, and it is what the box shows unless a
    // person below matches. An owner in second place of the people list gets index 2, as Nobody
    // holds index 0.
    owner->addItem(QStringLiteral("Nobody"), QString());
    const std::optional<QString> ownerId = hazard.ownerId();
    for (const Person& p : Lookups::people(repo_)) {
        owner->addItem(p.fullName(), p.id());
        if (ownerId == p.id()) owner->setCurrentIndex(owner->count() - 1);
    }
    owner->setObjectName(QStringLiteral("sms-hazard-owner-") + ownerId.value_or(QStringLiteral("null")));
    owner->setEnabled(manager);
    // activated comes only from the user, so preselecting the owner above writes nothing.
    connect(owner, &QComboBox::activated, this, [this, owner](int i) {
        const QString v = owner->itemData(i).toString();
        write({{QStringLiteral("ownerId"), v.isEmpty() ? Json() : toJson(v)}});
    });
    follow->addWidget(smsLabelled(QStringLiteral("Owner"), owner));
    follow->addWidget(new SmsDateField(repo_, QStringLiteral("Next review"), hazard.reviewDate(), manager, [this](std::optional<QString> d) {
        write({{QStringLiteral("reviewDate"), d ? toJson(*d) : Json()}});
    }, QStringLiteral("sms-hazard-review")));
    return follow;
}

QWidget* HazardPage::build(BuiltPage* page)
{
    const std::optional<Hazard> hazard = SmsLookups::hazard(repo_, id_);
    // Also reached when the hazard disappears while the page is open and build runs again.
    if (!hazard) {
        page->scaffold()->titleBar()->hide();
        return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Hazard not found"));
    }
    // The same scaffold serves later builds, so the bar hidden above has to be shown again if the
    // hazard turns up.
    page->scaffold()->titleBar()->show();
    page->scaffold()->setTitle(hazard->title());
    const bool manager = SmsParts::isManager(repo_);
    const QString today = SmsParts::today(repo_);

    auto* body = new PageBody(860);
    if (hazard->reviewDue(today)) {
        auto* banner = new QLabel(QStringLiteral("Review due since ") + formDate(hazard->reviewDate()));
        banner->setObjectName(QStringLiteral("sms-hazard-review-due"));
        banner->setStyleSheet(QStringLiteral("background: %1; border-left: 3px solid %2; padding: 10px;")
                                  .arg(cssColour(ScreenColours::now().panel), cssColour(ScreenColours::now().amber)));
        body->addWidget(banner);
    }
    body->addWidget(hazardCard(*hazard, manager));

    body->addWidget(riskCard(*hazard, manager));

    body->addWidget(followThroughCard(*hazard, manager));

    body->addWidget(smsActionsCard(repo_, id_, SmsLookups::smsActions(repo_, {.sourceId = id_})));
    if (manager) {
        auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove hazard"));
        remove->setObjectName(QStringLiteral("sms-remove-hazard"));
        // this-> is needed because the button variable named remove hides the method. The returned
        // task is dropped; a QCoro task starts at once and runs on without it.
        connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
        body->addWidget(remove);
    }
    return body;
}

QCoro::Task<> HazardPage::remove()
{
    // The page may be destroyed while the question is open, so what is needed afterwards is put in
    // locals: a guarded pointer, the repo reference and a copy of the id. After the wait no member
    // may be used without checking self.
    QPointer<HazardPage> self(this);
    Repo& repo = repo_;
    const QString id = id_;
    const std::optional<Hazard> hazard = SmsLookups::hazard(repo_, id_);
    if (!hazard) co_return;
    if (!co_await confirm(this, QStringLiteral("Remove ") + hazard->title() + u'?', QStringLiteral("It leaves the register for everyone."),
                          QStringLiteral("Remove")))
        co_return;
    repo.remove(Hazard::recordType, id);
    // The removal goes ahead even when the page has gone; only closing it depends on the page.
    if (self) popPage(self);
}
