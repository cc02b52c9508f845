/*
 * Shows one safety report and writes edits to it field by field, with no save step. The page keeps
 * just the Repo reference and the report id; build() looks the report up and hands it to the
 * header, the two cards and the actions list. Choices go through write(), while text fields patch
 * the store directly because they may commit after the page is gone. Safety managers can also copy
 * the report into the hazard register or remove it, and both of those read or copy what they need
 * at the click.
 */
#include "ui/sms/occurrence_page.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/number.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/sms/hazard_page.h"
#include "ui/sms/risk_chip.h"
#include "ui/sms/risk_picker.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_date_field.h"
#include "ui/sms/sms_files.h"
#include "ui/sms/sms_flow_grid.h"
#include "ui/sms/sms_pages.h"
#include "ui/sms/sms_parts.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/gear_row.h"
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
#include <algorithm>

namespace {

// A segmented choice of keys; the current one checked.
QWidget* smsReportsSegments(const QString& key, const QList<std::pair<QString, QString>>& options, const QString& current,
                            std::function<void(const QString&)> onChoose)
{
    auto* w = new QWidget;
    w->setObjectName(key);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    for (const auto& [value, label] : options) {
        auto* b = new QPushButton(label);
        b->setObjectName(key + u'-' + value);
        b->setCheckable(true);
        b->setChecked(value == current);
        // The row is the context object, so the connection ends with it. Each button keeps its own
        // copy of the key and the callback, as the options list may be a temporary of the caller.
        QObject::connect(b, &QPushButton::clicked, w, [onChoose, value] { onChoose(value); });
        h->addWidget(b, 1);
    }
    return w;
}

// Builds a drop-down whose items show the label and carry the key as item data. An empty key
// stands for no value: with {"", "No base"} in the list, picking "No base" calls onChoose with
// nullopt.
QComboBox* smsReportsChoice(const QString& keyPrefix, const QList<std::pair<QString, QString>>& options, const std::optional<QString>& current,
                            bool enabled, std::function<void(std::optional<QString>)> onChoose)
{
    auto* box = new QComboBox;
    int index = 0;
    for (int i = 0; i < options.size(); ++i) {
        box->addItem(options[i].second, options[i].first);
        if (current && options[i].first == *current) index = i;
    }
    // A stored key may no longer be among the options, for example a base that has left the list.
    // The box then shows the first entry, but nothing is written until the user picks something.
    const bool known = current && std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == *current; });
    // The name carries the stored key, not the shown one: prefix "sms-report-base-" with no value
    // gives "sms-report-base-null", and an unknown key still appears in the name.
    box->setObjectName(keyPrefix + (current ? *current : QStringLiteral("null")));
    box->setCurrentIndex(known ? index : 0);
    box->setEnabled(enabled);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so filling
    // the box above cannot write to the store.
    QObject::connect(box, &QComboBox::activated, box, [box, onChoose](int i) {
        const QString v = box->itemData(i).toString();
        onChoose(v.isEmpty() ? std::nullopt : std::optional(v));
    });
    return box;
}

} // namespace

OccurrencePage::OccurrencePage(Repo& repo, const QString& reportId, QWidget* parent) : QWidget(parent), repo_(repo), id_(reportId)
{
    setObjectName(QStringLiteral("sms-report-page"));
    auto* page = new BuiltPage(repo, QStringLiteral("Report"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// Patches just the given fields of this report. It uses the page's members, so callbacks that can
// run after the page is destroyed must not call it.
void OccurrencePage::write(const FieldChanges& changes) { repo_.patch(Occurrence::recordType, id_, changes); }

// The options are taken by value and their enabled and inputAt settings are overwritten here, so
// whatever a caller puts in those two has no effect.
AutoField* OccurrencePage::textField(const SyncRecord& r, bool manager, const char* key, const QString& objectName, AutoFieldOptions options)
{
    options.enabled = manager;
    options.inputAt = storeInputAt(repo_);
    // Text fields commit after the page may be gone: they write through the store and id alone.
    Repo& repo = repo_;
    // A field missing from the record shows as empty text. The id and key are copied into the
    // callback, and the local reference binds to the Repo itself and not to the page's member, so
    // the callback needs the Repo alive but not the page.
    auto* f = new AutoField(r.str(QString::fromLatin1(key)).value_or(QString()), [&repo, id = id_, key = QString::fromLatin1(key)](const QString& t) {
        // Emptying the field stores an empty string, unlike the cost field and the drop-downs,
        // which store an empty Json for no value.
        repo.patch(Occurrence::recordType, id, {{key, toJson(t.trimmed())}});
    }, options);
    f->setObjectName(objectName);
    return f;
}

// The status tag and who reported it when.
QWidget* OccurrencePage::reportHeader(const Occurrence& report)
{
    auto* header = new QWidget;
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    auto* tag = new GearTag(SafetyEnums::label(report.status()), SmsColours::of(report.status()));
    tag->setObjectName(QStringLiteral("sms-report-status-tag"));
    hl->addWidget(tag);
    // The lookup can come back empty, and the line then reads "Reported by someone". The date is
    // left off when none is stored.
    const std::optional<Person> reporter = Lookups::person(repo_, report.reportedBy());
    QString by = QStringLiteral("Reported by ") + (reporter ? reporter->fullName() : QStringLiteral("someone"));
    if (!report.reportedAt().isEmpty()) by += QStringLiteral(" · ") + formDate(report.reportedAt());
    auto* byLabel = SmsParts::muted(by);
    byLabel->setObjectName(QStringLiteral("sms-report-by"));
    hl->addWidget(byLabel, 1);
    return header;
}

// What happened, where and with which helicopter, in the reporter's words.
QWidget* OccurrencePage::whatHappenedCard(const Occurrence& report, bool manager)
{
    const SyncRecord& r = report.record();
    auto* what = new SectionCard(QStringLiteral("What happened"), {.icon = QStringLiteral("outlined_flag")});
    QList<std::pair<QString, QString>> categories;
    for (OccurrenceCategory c : SmsParts::occurrenceCategories()) categories.append({SafetyEnums::key(c), SafetyEnums::label(c)});
    what->addWidget(smsLabelled(QStringLiteral("Kind of report"),
                                smsReportsChoice(QStringLiteral("sms-report-category-"), categories, SafetyEnums::key(report.category()), manager,
                                                 [this](std::optional<QString> v) {
                                                     // The categories have no empty entry, and a nullopt
                                                     // is ignored here as well, so a report's kind can be
                                                     // changed but not cleared from this box.
                                                     if (v) write({{QStringLiteral("category"), toJson(*v)}});
                                                 })));
    what->addWidget(textField(r, manager, "title", QStringLiteral("sms-report-title"), {.label = QStringLiteral("Title"), .hint = QStringLiteral("A few words")}));
    auto* when = new SmsFlowGrid({{0, 1}, {420, 2}}, 12, 0);
    // Clearing the date writes an empty Json for the field, so the old date does not stay behind
    // in the record.
    when->addWidget(new SmsDateField(repo_, QStringLiteral("Date"), report.date(), manager, [this](std::optional<QString> d) {
        write({{QStringLiteral("date"), d ? toJson(*d) : Json()}});
    }, QStringLiteral("sms-report-date")));
    when->addWidget(textField(r, manager, "time", QStringLiteral("sms-report-time"), {.label = QStringLiteral("Time (local)"), .hint = QStringLiteral("14:30")}));
    what->addWidget(when);
    // The leading entry with the empty key serves two ends: it lets a manager take the base off
    // again, and it is what the box falls back to when the stored base is not in the list.
    QList<std::pair<QString, QString>> bases{{QString(), QStringLiteral("No base")}};
    for (const Base& b : Lookups::bases(repo_)) bases.append({b.id(), b.name()});
    what->addWidget(smsLabelled(QStringLiteral("Base"), smsReportsChoice(QStringLiteral("sms-report-base-"), bases, r.str("baseId"), manager,
                                                                         [this](std::optional<QString> v) {
                                                                             write({{QStringLiteral("baseId"), v ? toJson(*v) : Json()}});
                                                                         })));
    QList<std::pair<QString, QString>> helis{{QString(), QStringLiteral("No helicopter")}};
    // A helicopter without a registration is listed by its id, so its entry is never a blank line.
    for (const Helicopter& h : Lookups::helicopters(repo_)) helis.append({h.id(), h.registration().isEmpty() ? h.id() : h.registration()});
    what->addWidget(smsLabelled(QStringLiteral("Helicopter"),
                                smsReportsChoice(QStringLiteral("sms-report-heli-"), helis, report.helicopterId(), manager,
                                                 [this](std::optional<QString> v) {
                                                     write({{QStringLiteral("helicopterId"), v ? toJson(*v) : Json()}});
                                                 })));
    what->addWidget(textField(r, manager, "place", QStringLiteral("sms-report-place"), {.label = QStringLiteral("Place"), .hint = QStringLiteral("Where it happened")}));
    what->addWidget(textField(r, manager, "description", QStringLiteral("sms-report-description"),
                              {.label = QStringLiteral("Description"), .hint = QStringLiteral("What happened, in your own words"), .lines = 6}));
    what->addWidget(textField(r, manager, "immediateActions", QStringLiteral("sms-report-immediate"), {.label = QStringLiteral("Immediate actions taken"), .lines = 3}));
    // The callback gets the complete list and the field is replaced as a whole, so adding or
    // removing one file rewrites all the entries in their current order.
    what->addWidget(new SmsFiles(repo_, report.files(), manager, [this](const QList<SmsFile>& files) {
        JsonArray list;
        for (const SmsFile& f : files) list.push_back(f.toJson());
        write({{QStringLiteral("files"), Json(list)}});
    }));
    return what;
}

// The safety office's part: status, risk, cost, analysis and the hazard register.
QWidget* OccurrencePage::reviewCard(const Occurrence& report, bool manager)
{
    const SyncRecord& r = report.record();
    // These locals are for the cost field's callback, which like the text fields may commit after
    // the page is gone and so must not capture this.
    Repo& repo = repo_;
    const QString id = id_;
    auto* review = new SectionCard(QStringLiteral("Safety review"),
                                   {.subtitle = manager ? QString() : QStringLiteral("Filled in by the safety office"), .icon = QStringLiteral("health_and_safety")});
    // Managers get the buttons and others a plain tag. Both carry the object name
    // "sms-report-status", so a lookup by that name finds whichever one was built.
    if (manager) {
        review->addWidget(smsLabelled(QStringLiteral("Status"),
                                      smsReportsSegments(QStringLiteral("sms-report-status"),
                                                         {{QStringLiteral("open"), QStringLiteral("New")},
                                                          {QStringLiteral("review"), QStringLiteral("Under review")},
                                                          {QStringLiteral("closed"), QStringLiteral("Closed")}},
                                                         SafetyEnums::key(report.status()), [this](const QString& v) {
                                                             // Status and closing date go into one patch so that
                                                             // they cannot disagree: "closed" stores today's date
                                                             // with it, while "open" or "review" empties
                                                             // closedAt, so a reopened report keeps no old
                                                             // closing date.
                                                             write({{QStringLiteral("status"), toJson(v)},
                                                                    {QStringLiteral("closedAt"), v == QLatin1String("closed") ? toJson(SmsParts::today(repo_)) : Json()}});
                                                         })));
    } else {
        auto* status = new GearTag(SafetyEnums::label(report.status()), SmsColours::of(report.status()));
        status->setObjectName(QStringLiteral("sms-report-status"));
        review->addWidget(smsLabelled(QStringLiteral("Status"), status));
    }
    const std::optional<RiskIndex> risk = report.risk();
    // Without a full risk index, each half is read from its own field. A report with a likelihood
    // but no severity yet therefore still shows the likelihood in the picker.
    const std::optional<RiskLikelihood> likelihood = risk ? std::optional(risk->likelihood) : RiskLevels::tryParseLikelihood(r["likelihood"]);
    const std::optional<RiskSeverity> severity = risk ? std::optional(risk->severity) : RiskLevels::tryParseSeverity(r["severity"]);
    // The two halves are stored apart, likelihood as a level and severity as a letter in a string.
    // Each pick writes its own field and leaves the other as it was, and clearing one half does
    // the same.
    review->addWidget(new RiskPicker(
        QStringLiteral("Risk"), likelihood, severity, manager,
        [this](std::optional<RiskLikelihood> l) { write({{QStringLiteral("likelihood"), l ? Json(RiskLevels::level(*l)) : Json()}}); },
        [this](std::optional<RiskSeverity> s) { write({{QStringLiteral("severity"), s ? toJson(QString(RiskLevels::letter(*s))) : Json()}}); },
        QStringLiteral("sms-report-risk")));
    const std::optional<Number> cost = r.number("cost");
    auto* costField = new AutoField(cost ? cost->toText() : QString(), [&repo, id](const QString& t) {
        // Text that gives no number stores an empty Json, so the previous cost is dropped and not
        // kept.
        const std::optional<Number> n = Numbers::parse(t.trimmed());
        repo.patch(Occurrence::recordType, id, {{QStringLiteral("cost"), n ? n->toJson() : Json()}});
    }, {.label = QStringLiteral("Estimated cost"), .unit = QStringLiteral("EUR"), .keyboard = KeyboardKind::decimal, .enabled = manager,
        .inputAt = storeInputAt(repo_)});
    costField->setObjectName(QStringLiteral("sms-report-cost"));
    review->addWidget(costField);
    review->addWidget(textField(r, manager, "analysis", QStringLiteral("sms-report-analysis"), {.label = QStringLiteral("Analysis and causes"), .lines = 4}));
    review->addWidget(textField(r, manager, "lessons", QStringLiteral("sms-report-lessons"), {.label = QStringLiteral("Lessons learned"), .lines = 3}));
    if (manager) {
        // The lookup decides, not the mere presence of a hazardId: if the id leads to no hazard,
        // the button to add one is offered again.
        if (const std::optional<Hazard> hazard = SmsLookups::hazard(repo_, report.hazardId())) {
            // The tap handler copies the hazard's id, because the hazard itself is a local that
            // ends with this block, long before any tap.
            auto* row = new GearRow(hazard->title(), {.subtitle = SafetyEnums::label(hazard->status()), .dot = SmsColours::of(hazard->status()),
                                                      .trailing = new RiskChip(hazard->current()),
                                                      .onTap = [this, hid = hazard->id()] { pushPage(this, new HazardPage(repo_, hid)); }});
            row->setObjectName(QStringLiteral("sms-report-hazard"));
            review->addWidget(smsLabelled(QStringLiteral("Hazard register"), row));
        } else {
            auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add to the hazard register"));
            add->setObjectName(QStringLiteral("sms-report-to-hazard"));
            connect(add, &QPushButton::clicked, this, [this] { addToRegister(); });
            review->addWidget(add);
        }
    }
    return review;
}

// Makes the whole body anew from the store, so nothing here may rely on widgets of an earlier
// build. Parts that belong to the page around the body, such as the title bar, outlast a build and
// have to be set on each path.
QWidget* OccurrencePage::build(BuiltPage* page)
{
    const std::optional<Occurrence> report = SmsLookups::occurrence(repo_, id_);
    // The report can be missing, for instance after it was removed while this page was open. The
    // hint then stands alone, without title bar or floating button.
    if (!report) {
        page->scaffold()->titleBar()->hide();
        page->setFab(QString(), QString(), QString(), {});
        return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Report not found"));
    }
    // Undoes the hiding above, in case an earlier build did not find the report and this one does.
    page->scaffold()->titleBar()->show();
    page->scaffold()->setTitle(SafetyEnums::label(report->category()) + QStringLiteral(" report"));
    const bool manager = SmsParts::isManager(repo_);

    auto* body = new PageBody(860);
    body->addWidget(reportHeader(*report));

    body->addWidget(whatHappenedCard(*report, manager));

    body->addWidget(reviewCard(*report, manager));

    const QList<SmsAction> actions = SmsLookups::smsActions(repo_, {.sourceId = id_});
    // Managers see the actions card even when it is empty; others see it once at least one action
    // has this report as its source.
    if (manager || !actions.isEmpty()) body->addWidget(smsActionsCard(repo_, id_, actions));
    if (manager) {
        auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove report"));
        remove->setObjectName(QStringLiteral("sms-remove-report"));
        // The local button is also called remove and hides the method, hence the explicit this->.
        connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
        body->addWidget(remove);
    }
    return body;
}

// Copies the report into a new hazard, links the two both ways and opens the hazard. The copy is
// taken once; this method does not carry later edits of the report over to the hazard.
void OccurrencePage::addToRegister()
{
    const std::optional<Occurrence> report = SmsLookups::occurrence(repo_, id_);
    // Both the report and the role are checked at the click, since either may have changed after
    // the button was built.
    if (!report || !SmsParts::isManager(repo_)) return;
    const QString hazardId = QStringLiteral("hazard:") + newId();
    FieldChanges changes{{QStringLiteral("title"), toJson(report->title())},
                         {QStringLiteral("description"), toJson(report->description())},
                         {QStringLiteral("area"), toJson(SafetyEnums::label(report->category()))},
                         {QStringLiteral("sourceId"), toJson(id_)}};
    // The risk goes over when the report has a full index; a report with just one half filled in
    // starts its hazard with no risk fields.
    if (const std::optional<RiskIndex> risk = report->risk()) {
        changes.set(QStringLiteral("likelihood"), Json(RiskLevels::level(risk->likelihood)));
        changes.set(QStringLiteral("severity"), toJson(QString(RiskLevels::letter(risk->severity))));
    }
    // The hazard is written before the report gets its hazardId. The other way round, a reader of
    // the store between the two patches would find a link to a hazard that does not exist yet.
    repo_.patch(Hazard::recordType, hazardId, changes);
    write({{QStringLiteral("hazardId"), toJson(hazardId)}});
    pushPage(this, new HazardPage(repo_, hazardId));
}

// Asks first, then removes the report from the store and closes the page.
QCoro::Task<> OccurrencePage::remove()
{
    // The page may be destroyed while the question is open, and the coroutine resumes after that.
    // What is needed later is taken before the wait: the Repo reference, a copy of the id and a
    // guarded pointer that turns null with the page.
    QPointer<OccurrencePage> self(this);
    Repo& repo = repo_;
    const QString id = id_;
    if (!co_await confirm(this, QStringLiteral("Remove this report?"), QStringLiteral("It leaves the SMS for everyone."), QStringLiteral("Remove")))
        co_return;
    repo.remove(Occurrence::recordType, id);
    // The removal above goes ahead even if the page has gone; closing needs the page itself, so it
    // is skipped then.
    if (self) popPage(self);
}
