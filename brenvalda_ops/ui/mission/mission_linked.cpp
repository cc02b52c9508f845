/*
 * Builds the card that shows which duty and flight are linked, lets the user change either, and
 * defines the card for a duty's alpine report. A Change button starts a coroutine that opens a
 * sheet of choices, waits for the answer and stores it in the preferences. Throughout, an id means
 * a fixed link, an empty string means automatic, and no value means the sheet was dismissed. The
 * report card reads and writes its text through a form context looked up by duty id, and follows
 * the repo's change signal. A counter tells it whether to update its text field in place or build
 * a new one.
 */
#include "ui/mission/mission_linked.h"

#include "forms/defs/alpine_report_form.h"
#include "forms/form_catalog.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "services/ui_prefs.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/mission/mission_links.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/auto_mark.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/sample_data_button.h"
#include "util/dates.h"
#include "util/owned_coroutine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The fallback covers both a missing id and an id for which no helicopter is found.
QString linkedRegistration(const Repo& repo, const std::optional<QString>& heliId, const QString& fallback)
{
    const std::optional<Helicopter> h = Lookups::helicopter(repo, heliId);
    return h ? h->registration() : fallback;
}

// The mark may be null and an empty subtitle adds no label, but the button is required. The line
// comes back without a parent, so the caller has to place it.
QWidget* linkedLine(const QString& name, const QString& icon, const QString& title, QWidget* mark, const QString& subtitle,
                    QPushButton* change)
{
    auto* line = new QWidget;
    line->setObjectName(name);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 2, 0, 2);
    h->addWidget(new IconLabel(icon, 20));
    auto* texts = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    auto* t = new QLabel(title);
    t->setObjectName(name + QStringLiteral("-title"));
    top->addWidget(t);
    if (mark) top->addWidget(mark);
    top->addStretch(1);
    texts->addLayout(top);
    if (!subtitle.isEmpty()) {
        auto* s = new QLabel(subtitle);
        s->setObjectName(name + QStringLiteral("-subtitle"));
        s->setEnabled(false);
        texts->addWidget(s);
    }
    h->addLayout(texts, 1);
    change->setFlat(true);
    h->addWidget(change);
    return line;
}

// A sheet of radio lines with "Automatic: …" last: the chosen id, "" for automatic, none when
// dismissed.
QCoro::Task<std::optional<QString>> linkedChoose(QWidget* context, QString name, QString heading, QString empty,
                                                 QList<std::pair<QString, QString>> lines, std::optional<QString> current,
                                                 QString automatic)
{
    auto* content = new QWidget;
    content->setObjectName(name);
    auto* column = new QVBoxLayout(content);
    auto* head = new QLabel(QStringLiteral("<b>") + heading.toHtmlEscaped() + QStringLiteral("</b>"));
    column->addWidget(head);
    auto* sheet = new BottomSheet(context, content, BottomSheet::Options{.maxHeightFraction = 0.8});
    if (lines.isEmpty()) column->addWidget(new QLabel(empty));
    for (const auto& [id, text] : lines) {
        // An empty current matches no id, so no row is checked then.
        auto* row = new QPushButton(materialIcon(current == id ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked")), text);
        row->setObjectName(name + QStringLiteral("-") + id);
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        // The id is captured by copy, so the handler does not depend on the list it came from.
        QObject::connect(row, &QPushButton::clicked, sheet, [sheet, id] { sheet->close(id); });
        column->addWidget(row);
    }
    auto* autoRow = new QPushButton(materialIcon(QStringLiteral("auto_mode")), automatic);
    autoRow->setObjectName(name + QStringLiteral("-auto"));
    autoRow->setFlat(true);
    autoRow->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
    QObject::connect(autoRow, &QPushButton::clicked, sheet, [sheet] { sheet->close(QString()); });
    column->addWidget(autoRow);
    // The coroutine is suspended here while the sheet is open. Its strings and list are taken by
    // value, so they stay alive in its frame until it resumes.
    const std::optional<QVariant> result = co_await sheet->open();
    // A variant that holds a null string still counts as valid, so the automatic row passes this
    // test and returns "". Only a sheet closed without a value ends as no choice.
    if (!result || !result->isValid()) co_return std::nullopt;
    co_return std::optional<QString>(result->toString());
}

} // namespace

namespace MissionLinked {

// An activity shown as "HEMS" and the label "North" give "HEMS · North"; if the activity is not
// found, the text is "Duty · North".
QString dutyText(const Repo& repo, const std::optional<Duty>& duty)
{
    if (!duty) return QStringLiteral("No open duty");
    const std::optional<Activity> activity = Lookups::activity(repo, duty->activityId());
    // With its base: two bases' "HEMS" day duties would read alike.
    return (activity ? activity->displayName() : QStringLiteral("Duty")) + QStringLiteral(" · ") + duty->label();
}

QCoro::Task<std::optional<QString>> pickDuty(QWidget* context, Repo& repo, std::optional<QString> current, QDateTime now)
{
    const QDateTime local = toLocal(now);
    // Going back a day keeps a duty that began yesterday on offer after midnight. At 09:00 on 10
    // March the three entries are the 10th, the 9th and the 9th; at 20:00 they are the 10th, the
    // 10th and the 9th. The repeat is harmless, because the list is only searched. Duty dates are
    // compared as text, so they must have the form isoDate() gives.
    const QStringList dates{isoDate(local.date()), isoDate(local.addSecs(-12 * 3600).date()), isoDate(local.addSecs(-24 * 3600).date())};
    QList<std::pair<QString, QString>> lines;
    // The current duty passes the same filter, so once it is closed or finished it has no row and
    // nothing is checked.
    for (const Duty& d : Lookups::duties(repo))
        if (!d.isDeleted() && !d.isClosed() && !d.isFinished() && dates.contains(d.date()))
            lines.append({d.id(), dutyText(repo, d) + QStringLiteral("\n") + d.date()});
    co_return co_await linkedChoose(context, QStringLiteral("link-duty"), QStringLiteral("Link the Mission tab to a duty"),
                                    QStringLiteral("No open duty."), lines, current, QStringLiteral("Automatic: the duty I am on"));
}

QCoro::Task<std::optional<QString>> pickFlight(QWidget* context, Repo& repo, std::optional<Duty> duty, std::optional<QString> current)
{
    QList<std::pair<QString, QString>> lines;
    for (const FlightLog& f : LandingSiteLookups::flightLogs(repo)) {
        // Flights are matched to the duty by date alone. Without a duty, flights of all dates are
        // listed.
        if (duty && f.date() != duty->date()) continue;
        const QString reg = linkedRegistration(repo, f.helicopterId(), QStringLiteral("Flight"));
        lines.append({f.id(), reg + (f.finished() ? QStringLiteral(" · finished") : QStringLiteral(" · being recorded")) +
                                  QStringLiteral("\n") + f.date()});
    }
    co_return co_await linkedChoose(context, QStringLiteral("link-flight"), QStringLiteral("Link the Mission tab to a flight"),
                                    QStringLiteral("No flight recorded on this duty yet."), lines, current,
                                    QStringLiteral("Automatic: the flight being recorded"));
}

QWidget* card(Repo& repo, UiPrefs& prefs, const MissionLinks& links, const QDateTime& now)
{
    const std::optional<Duty>& duty = links.duty;
    const std::optional<FlightLog>& flight = links.flight;
    // A flight decides the helicopter even if it names none itself; the duty's helicopter counts
    // only when there is no flight.
    const std::optional<QString> heliId = flight ? flight->helicopterId() : duty ? duty->helicopterId() : std::nullopt;
    const std::optional<Helicopter> heli = Lookups::helicopter(repo, heliId);
    const QString text = dutyText(repo, duty);
    auto* section = new CollapsibleSection(QStringLiteral("mission.linked"), QStringLiteral("Linked duty and flight"),
                                           {.icon = QStringLiteral("link"), .summary = text});
    section->setObjectName(QStringLiteral("mission-linked"));
    Repo* store = &repo;
    UiPrefs* p = &prefs;

    auto* changeDuty = new QPushButton(QStringLiteral("Change"));
    changeDuty->setObjectName(QStringLiteral("mission-duty-change"));
    // Set for an automatic link too, so the sheet then checks the row of the duty in use.
    const std::optional<QString> dutyId = duty ? std::optional(duty->id()) : std::nullopt;
    QObject::connect(changeDuty, &QPushButton::clicked, changeDuty, ownedSlot([changeDuty, store, p, dutyId, now]() -> QCoro::Task<> {
        // The preferences object could be destroyed while the sheet is open, so it is watched from
        // before the wait and tested after it.
        QPointer<UiPrefs> prefsAlive(p);
        const std::optional<QString> picked = co_await pickDuty(changeDuty, *store, dutyId, now);
        if (!picked || !prefsAlive) co_return;
        // Dismissing the sheet has already returned above and leaves the link alone. Here ""
        // becomes no value, which clears the fixed link, and an id sets one.
        prefsAlive->linkDuty(picked->isEmpty() ? std::nullopt : picked);
    }));
    section->addWidget(linkedLine(QStringLiteral("mission-duty"), QStringLiteral("badge"), text,
                                  links.autoDuty && duty ? new AutoMark(QStringLiteral("AUTO"), true, QStringLiteral("the duty you are on")) : nullptr,
                                  duty ? duty->date() : QStringLiteral("Start the duty in the Duty tab."), changeDuty));

    auto* changeFlight = new QPushButton(QStringLiteral("Change"));
    changeFlight->setObjectName(QStringLiteral("mission-flight-change"));
    const std::optional<QString> flightId = flight ? std::optional(flight->id()) : std::nullopt;
    // The whole duty is copied into the handler, because pickFlight() needs its date as well.
    QObject::connect(changeFlight, &QPushButton::clicked, changeFlight, ownedSlot([changeFlight, store, p, duty, flightId]() -> QCoro::Task<> {
        QPointer<UiPrefs> prefsAlive(p);
        const std::optional<QString> picked = co_await pickFlight(changeFlight, *store, duty, flightId);
        if (!picked || !prefsAlive) co_return;
        prefsAlive->linkFlight(picked->isEmpty() ? std::nullopt : picked);
    }));
    const QString flightTitle = !flight              ? QStringLiteral("No flight recorded now")
                                : flight->finished() ? QStringLiteral("Flight finished")
                                                     : QStringLiteral("Flight being recorded");
    // With no flight, the subtitle can still show the registration of the duty's helicopter. If no
    // helicopter is found it is empty, and linkedLine() leaves it out.
    section->addWidget(linkedLine(QStringLiteral("mission-flight"), QStringLiteral("flight_takeoff"), flightTitle,
                                  links.autoFlight && flight ? new AutoMark(QStringLiteral("AUTO"), true, QStringLiteral("the flight being recorded")) : nullptr,
                                  heli ? heli->registration() : QString(), changeFlight));
    return section;
}

} // namespace MissionLinked

// The layout must exist before rebuild(), which adds the section to it. The repo is kept by
// reference and has to outlive the card.
AlpineReportCard::AlpineReportCard(Repo& repo, const QString& dutyId, QWidget* parent) : QWidget(parent), repo_(repo), dutyId_(dutyId)
{
    setObjectName(QStringLiteral("mission-alpine-report"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    rebuild();
    connect(&repo_, &Repo::changed, this, &AlpineReportCard::refresh);
}

void AlpineReportCard::refresh()
{
    const std::optional<FormContext> ctx = formContext(repo_, Ids::scopedForm(QStringLiteral("alpine_report"), dutyId_));
    // A new build is needed when the form cannot be found, when the last build made no field, or
    // when a button has moved the counter on. Otherwise the existing field stays, and with it the
    // cursor and any typing.
    if (!ctx || !field_ || shownCounter_ != counter_) {
        rebuild();
        return;
    }
    const QString text = ctx->text(QStringLiteral("report"));
    if (QLabel* subtitle = inner_->findChild<QLabel*>(QStringLiteral("section-subtitle"))) subtitle->setText(subtitleFor(text));
    // Text that arrives from the repo must not overwrite an edit in progress, so a changed field
    // is left as it is.
    if (text != field_->committed() && !field_->isChanged()) field_->setValue(text);
}

QString AlpineReportCard::subtitleFor(const QString& text)
{
    if (text.isEmpty()) return QStringLiteral("Not written yet");
    // Surrounding spaces are ignored but case is not: " No report " matches, "no report" counts as
    // written.
    if (text.trimmed() == QLatin1String("No report")) return QStringLiteral("No report");
    return QStringLiteral("Written");
}

void AlpineReportCard::write(const QString& text)
{
    // The context is looked up anew for each write; if there is none, nothing is written.
    if (const std::optional<FormContext> ctx = formContext(repo_, Ids::scopedForm(QStringLiteral("alpine_report"), dutyId_)))
        writeReportText(repo_, *ctx, text);
}

void AlpineReportCard::rebuild()
{
    if (inner_) {
        inner_->hide();
        // A click on a button inside this section can lead here through the repo's signal, so
        // deleting the section at once would destroy the button while its handler runs. Hiding it
        // first keeps the old and new sections from showing together.
        inner_->deleteLater();
    }
    // Left null if the build stops early, which makes the next refresh() try again.
    field_ = nullptr;
    shownCounter_ = counter_;
    const std::optional<FormContext> ctx = formContext(repo_, Ids::scopedForm(QStringLiteral("alpine_report"), dutyId_));
    const QString text = ctx ? ctx->text(QStringLiteral("report")) : QString();
    auto* c = new SectionCard(QStringLiteral("Alpine Rescue Report"),
                              {.subtitle = subtitleFor(text), .icon = QStringLiteral("terrain_outlined"), .collapsible = true});
    inner_ = c;
    layout()->addWidget(c);
    // Without a form the card shows just its heading and "Not written yet", with no controls.
    if (!ctx) return;
    QPointer<AlpineReportCard> self(this);
    QPushButton* none = MissionControls::bigButton(QStringLiteral("check"), QStringLiteral("No report"), [self] {
        if (!self) return;
        // The counter must move before the write, since the repo may signal the change during it.
        // Going from 0 to 1 while the shown counter is 0 makes refresh() rebuild, so the new text
        // appears even over unsaved typing.
        ++self->counter_;
        self->write(QStringLiteral("No report"));
    }, true);
    none->setObjectName(QStringLiteral("mission-no-report"));
    c->addWidget(none);
    Repo* store = &repo_;
    const QString dutyId = dutyId_;
    // Captures the repo and the duty id instead of the card, so saving does not rely on the card
    // still being there.
    auto* field = new AutoField(text, [store, dutyId](const QString& value) {
        if (const std::optional<FormContext> fresh = formContext(*store, Ids::scopedForm(QStringLiteral("alpine_report"), dutyId)))
            writeReportText(*store, *fresh, value);
    }, {.label = QStringLiteral("What happened"), .hint = QStringLiteral("A few lines: what was done, with or without a flight"), .lines = 5,
        .inputAt = storeInputAt(*store)});
    // The counter makes the name differ after each button press: the field ending in /0 is
    // followed by one ending in /1.
    field->setObjectName(QStringLiteral("mission-report-text/") + QString::number(counter_));
    field_ = field;
    c->addWidget(field);
    c->addWidget(new SampleDataButton(repo_, [self, text] {
        if (!self) return;
        if (!text.trimmed().isEmpty()) {
            showMessage(self, QStringLiteral("Nothing empty to fill here"));
            return;
        }
        // Counts up before writing, as the other button does, so a new field starts with the
        // sample text.
        ++self->counter_;
        self->write(QStringLiteral("[Sample] What happened: demo text for a demonstration, not a real record."));
    }));
}
