/*
 * Shows whom to phone and what to tell them, step by step, and records what was done as a run in
 * the store. build() makes the upper part anew each time: it works out the base, the open mission
 * and the run and hands them to the cards. The first tick or the finish creates the run through
 * ensureRun(), and the page writes nothing before that. From then on runId_ ties the page to the
 * run, the base is fixed and the steps come from the run.
 */
#include "ui/comms/fallback_page.h"

#include "comms/comms_lookups.h"
#include "comms/fallback.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "planning/geo_formats.h"
#include "services/repo.h"
#include "ui/comms/chat_forward.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/fallback_editor.h"
#include "ui/comms/fallback_parts.h"
#include "ui/comms/fallback_signal.h"
#include "ui/comms/oc_view.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// Keeps digits and plus signs and drops everything else, since numbers are often written with
// spaces, slashes and brackets: "+12 (34) 5-6" becomes "+123456".
QString fallbackDigits(const QString& number)
{
    QString out;
    for (QChar c : number)
        if (c.isDigit() || c == u'+') out += c;
    return out;
}

// The call and text-message buttons for one number, or "No number".
QWidget* callButtons(const Repo& repo, const std::optional<QString>& number, const std::optional<QString>& mission, QWidget* parent)
{
    // The button shows the number as it was entered, and only the links reduce it to digits. The
    // handlers copy the number and the text, as the arguments may be gone when somebody taps, but
    // they hold repo by reference, so it must outlive the box.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // A number made only of spaces counts as missing; otherwise it would give a button with
    // nothing to dial.
    if (!number || number->trimmed().isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No number"), box);
        none->setStyleSheet(QStringLiteral("color: %1;").arg(kAlertRed.name()));
        row->addWidget(none);
        return box;
    }
    auto* dial = new QPushButton(materialIcon(QStringLiteral("call")), *number, box);
    dial->setObjectName(QStringLiteral("fallback-dial"));
    QObject::connect(dial, &QPushButton::clicked, box, [&repo, n = *number] { LinkOpener::open(repo, FallbackLinks::telLink(n)); });
    auto* sms = new QToolButton(box);
    sms->setObjectName(QStringLiteral("fallback-sms"));
    sms->setIcon(materialIcon(QStringLiteral("sms")));
    sms->setToolTip(mission ? QStringLiteral("Send the mission by text message") : QStringLiteral("Text message"));
    // Without a mission the text is empty, and smsLink() then makes a link that carries only the
    // number.
    QObject::connect(sms, &QToolButton::clicked, box, [&repo, n = *number, text = mission.value_or(QString())] {
        LinkOpener::open(repo, FallbackLinks::smsLink(n, text));
    });
    row->addWidget(dial);
    row->addWidget(sms);
    return box;
}

} // namespace

namespace FallbackLinks {

QUrl telLink(const QString& number)
{
    return QUrl(QStringLiteral("tel:") + fallbackDigits(number));
}

// Builds "sms:" with the number and, if there is a text, "?body=" with the text. The number "+123"
// and the text "A & B" give "sms:+123?body=A%20%26%20B".
QUrl smsLink(const QString& number, const QString& text)
{
    QUrl url;
    url.setScheme(QStringLiteral("sms"));
    url.setPath(fallbackDigits(number));
    if (!text.isEmpty()) {
        QUrlQuery query;
        // The text is encoded before it goes into the query, so that each character stays part of
        // the body: a bare "&" would end it, and a bare "+" is often read as a space.
        query.addQueryItem(QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(text)));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

} // namespace FallbackLinks

// Turns the mission in a message into lines that can be read out or sent. Type and base are always
// there, the base with an empty name if it is not found; place, position and notes appear only
// when given. A message without a mission gives an empty string.
QString missionText(const Repo& repo, const ChatMessage& message)
{
    const std::optional<CocMission> mission = message.mission();
    if (!mission) return {};
    const std::optional<Base> base = Lookups::base(repo, mission->baseId);
    QStringList lines{QStringLiteral("OC mission: ") + mission->type, QStringLiteral("Base: ") + (base ? base->name() : QString())};
    if (!mission->place.isEmpty()) lines << QStringLiteral("Place: ") + mission->place;
    // Both lines are made from the same point, so the two notations cannot disagree.
    if (mission->position) {
        const GeoPoint point{mission->position->lat, mission->position->lon};
        lines << QStringLiteral("Position: ") + GeoFormats::format(point, GeoFormat::ddm);
        lines << QStringLiteral("MGRS: ") + GeoFormats::format(point, GeoFormat::mgrs);
    }
    if (!mission->notes.isEmpty()) lines << QStringLiteral("Notes: ") + mission->notes;
    return lines.join(u'\n');
}

// The outcome field, its button and the finished line are made before the first rebuild(), because
// build() switches them on and off. The builder takes the spare height, and the outcome card stays
// below it.
FallbackPage::FallbackPage(Repo& repo, std::optional<QString> baseId, std::optional<QString> reason, QWidget* parent)
    : QWidget(parent), repo_(repo), baseId_(std::move(baseId)), reason_(std::move(reason))
{
    setObjectName(QStringLiteral("fallback-page"));
    outcome_ = new QPlainTextEdit(this);
    outcome_->setObjectName(QStringLiteral("fallback-outcome"));
    outcome_->setPlaceholderText(QStringLiteral("Who was reached, at what time, what was agreed"));
    outcome_->setMaximumHeight(5 * outcome_->fontMetrics().lineSpacing() + 12);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* outcomeCard = new SectionCard(QStringLiteral("Outcome"));
    outcomeCard->addWidget(outcome_);
    finishButton_ = new QPushButton(QStringLiteral("Finish and save"));
    finishButton_->setObjectName(QStringLiteral("fallback-finish"));
    connect(finishButton_, &QPushButton::clicked, this, &FallbackPage::finish);
    outcomeCard->addWidget(finishButton_);
    finishedLabel_ = FallbackParts::line(QString(), nullptr);
    finishedLabel_->setObjectName(QStringLiteral("fallback-finished"));
    outcomeCard->addWidget(finishedLabel_);
    builder_ = new RepoBuilder(repo_, [this] { return build(); }, this);
    layout->addWidget(builder_, 1);
    layout->addWidget(outcomeCard);
    builder_->rebuild();
}

// Puts the page in a frame with a title bar in the error colours. Whether there is an edit button
// depends on the person's right at this moment; it is not updated while the page is open.
QWidget* FallbackPage::scaffold(Repo& repo, std::optional<QString> baseId, std::optional<QString> reason)
{
    auto* page = new PageScaffold(QStringLiteral("Fallback checklist"), new FallbackPage(repo, std::move(baseId), std::move(reason)));
    page->setObjectName(QStringLiteral("fallback-scaffold"));
    page->titleBar()->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                                        .arg(displayThemeOf(page).scheme.errorContainer.name(),
                                             displayThemeOf(page).scheme.onErrorContainer.name()));
    const std::optional<Person> me = repo.signedInPerson();
    if (me && FallbackRules::canEdit(*me)) {
        auto* edit = new QToolButton;
        edit->setObjectName(QStringLiteral("fallback-edit"));
        edit->setToolTip(QStringLiteral("Edit the steps"));
        edit->setIcon(materialIcon(QStringLiteral("edit_note")));
        QObject::connect(edit, &QToolButton::clicked, page, [page, &repo] {
            // A new editor is made for each click, so it starts from the checklist as it is stored
            // then.
            pushPage(page, new PageScaffold(QStringLiteral("Fallback steps"), new FallbackEditor(repo)));
        });
        page->addAction(edit);
    }
    return page;
}

// The order matters: the base has to be settled before its open mission can be looked up, and
// missionId_ has to match the mission shown, because ensureRun() copies it into a new run. Without
// a signed-in person the body stays empty.
QWidget* FallbackPage::build()
{
    const std::optional<Person> me = repo_.signedInPerson();
    auto* body = new PageBody(900);
    if (!me) return body;
    const QDateTime now = commsNow(repo_);
    const std::optional<Person> centre = OcView::centre(repo_, repo_.userId());
    const QList<Base> bases = CommsRules::missionBases(centre ? *centre : *me, repo_);
    // With exactly one base there is nothing to choose, so it is taken as if chosen. A base handed
    // in or chosen earlier is left alone.
    if (!baseId_ && bases.size() == 1) baseId_ = bases.front().id();
    const FallbackChecklist checklist = FallbackLookups::fallbackChecklist(repo_);
    const SyncRecord* runRecord = runId_ ? repo_.get(*runId_) : nullptr;
    const std::optional<ChatMessage> mission = openMissionOfBase(now);
    missionId_ = mission ? std::optional<QString>(mission->id()) : std::nullopt;
    // Empty until a run exists, and also when the store finds no record under runId_; the page
    // then shows the checklist as not started.
    const std::optional<FallbackRun> run = runRecord ? std::optional<FallbackRun>(FallbackRun(*runRecord)) : std::nullopt;
    const bool finished = run && run->finishedAt();

    if (reason_) body->addWidget(reasonCard());
    if (checklist.draft()) {
        auto* draft = FallbackParts::line(QStringLiteral("Draft: these steps are waiting for the company's review."), nullptr);
        draft->setObjectName(QStringLiteral("fallback-draft"));
        body->addWidget(draft);
    }
    body->addWidget(baseRow(bases, run.has_value()));
    const std::optional<QString> text = mission ? std::optional<QString>(missionText(repo_, *mission)) : std::nullopt;
    // contactsCard() dereferences baseId_ without a test of its own, so it may be called only
    // under this condition.
    if (baseId_) body->addWidget(contactsCard(now, text));
    if (text) body->addWidget(aloudCard(*text));
    body->addWidget(stepsCard(checklist, run));

    // The outcome lives beside the rebuilt part, so that what is typed survives every rebuild.
    outcome_->setEnabled(!finished);
    finishButton_->setVisible(!finished);
    finishedLabel_->setVisible(finished);
    // A finished run implies that there is a run and that runId_ is set, so both are used here
    // without another test.
    if (finished) {
        QString line = QStringLiteral("Finished ") + chatTime(run->finishedAt()) + QStringLiteral(" · saved");
        if (repo_.hasPending(*runId_)) line += QStringLiteral(" on this device, sent when the server is back");
        finishedLabel_->setText(line);
    }
    return body;
}

// The first open mission of the chosen base.
std::optional<ChatMessage> FallbackPage::openMissionOfBase(const QDateTime& now) const
{
    if (!baseId_) return std::nullopt;
    // The open missions may be those of several bases, so the base on the sheet is compared; a
    // message without a sheet is passed over.
    for (const ChatMessage& m : OpenMissions::openMissions(repo_, now))
        if (const std::optional<CocMission> sheet = m.mission(); sheet && sheet->baseId == *baseId_) return m;
    return std::nullopt;
}

// Why the page was opened, in red, with what to do now.
QFrame* FallbackPage::reasonCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("fallback-reason"));
    const ScreenColours& colours = ScreenColours::now();
    // The first rule names the card by its object name, because a QLabel is a QFrame too and would
    // otherwise get a rounded box of its own.
    card->setStyleSheet(QStringLiteral("QFrame#fallback-reason { background: %1; border-radius: 12px; } QLabel { color: %2; }")
                            .arg(cssColour(colours.red), cssColour(colours.onFill)));
    auto* v = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconLabel(QStringLiteral("warning"), 24, colours.onFill, card));
    head->addWidget(FallbackParts::line(*reason_, card, true), 1);
    v->addLayout(head);
    v->addWidget(FallbackParts::line(QStringLiteral("Reach the crew by phone now, step by step."), card));
    return card;
}

// The base to reach, fixed once a run started.
QWidget* FallbackPage::baseRow(const QList<Base>& bases, bool running)
{
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("fallback-base"));
    for (const Base& base : bases) choice->addItem(base.name(), base.id());
    // The page can be opened for a base that is not in the list. It is added at the end; without
    // this findData() below would give -1, and the box would be blank while the page works on that
    // base.
    if (baseId_ && choice->findData(*baseId_) < 0) {
        const std::optional<Base> chosen = Lookups::base(repo_, *baseId_);
        choice->addItem(chosen ? chosen->name() : QString(), *baseId_);
    }
    choice->setCurrentIndex(baseId_ ? choice->findData(*baseId_) : -1);
    // A run stores its base once, in ensureRun(); a later choice would make the contacts shown and
    // the record name different bases.
    choice->setEnabled(!running);
    // activated comes only from the person's choice, not from setCurrentIndex() above, so making
    // the row does not set off another build. The rebuild is scheduled rather than done here,
    // because it replaces this very box while its signal is still running.
    connect(choice, &QComboBox::activated, this, [this, choice](int index) {
        baseId_ = choice->itemData(index).toString();
        builder_->scheduleRebuild();
    });
    auto* row = new QWidget;
    auto* baseLayout = new QHBoxLayout(row);
    baseLayout->setContentsMargins(0, 0, 0, 0);
    baseLayout->addWidget(new QLabel(QStringLiteral("Base to reach")));
    baseLayout->addWidget(choice, 1);
    return row;
}

// The base's phone and the crew there today, each with call and text buttons.
SectionCard* FallbackPage::contactsCard(const QDateTime& now, const std::optional<QString>& text)
{
    // The base line and the crew lines get the same text, so with an open mission each text button
    // on the card sends that mission.
    auto* contacts = new SectionCard(QStringLiteral("Whom to call"), {.icon = QStringLiteral("call")});
    contacts->setObjectName(QStringLiteral("fallback-contacts"));
    const std::optional<Base> base = Lookups::base(repo_, *baseId_);
    auto* baseLine = new QWidget;
    auto* h = new QHBoxLayout(baseLine);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new IconLabel(QStringLiteral("apartment"), 20, {}, baseLine));
    h->addWidget(new QLabel(QStringLiteral("Base phone · ") + (base ? base->name() : QString()), baseLine), 1);
    h->addWidget(callButtons(repo_, FallbackLookups::basePhone(repo_, *baseId_), text, baseLine));
    contacts->addWidget(baseLine);
    const QStringList crew = FallbackLookups::fallbackCrew(repo_, *baseId_, now);
    if (crew.isEmpty()) contacts->addWidget(FallbackParts::line(QStringLiteral("Nobody is on duty or on the roster there today."), nullptr));
    for (const QString& id : crew) contacts->addWidget(crewLine(id, now, text));
    return contacts;
}

// A crew id that is not found still gets a line, with an empty name and "No number", so the person
// does not vanish from the list.
QWidget* FallbackPage::crewLine(const QString& id, const QDateTime& now, const std::optional<QString>& text)
{
    const std::optional<Person> person = Lookups::person(repo_, id);
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("fallback-crew-") + id);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new PersonAvatar(repo_, person ? &person->record() : nullptr, 32, {}, line));
    auto* names = new QVBoxLayout;
    names->addWidget(FallbackParts::line(person ? person->fullName() : QString(), line, true));
    names->addWidget(FallbackParts::line(crewLabel(repo_, id, baseId_, now).value_or(QString()), line));
    row->addLayout(names, 1);
    const QString phone = person ? person->phone().trimmed() : QString();
    row->addWidget(callButtons(repo_, phone.isEmpty() ? std::nullopt : std::optional<QString>(phone), text, line));
    return line;
}

// The open mission as a text to read aloud or copy.
SectionCard* FallbackPage::aloudCard(const QString& text)
{
    auto* aloud = new SectionCard(QStringLiteral("Mission to read aloud"));
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("fallback-mission-text"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("font-size: 16px;"));
    aloud->addWidget(label);
    auto* copy = new QPushButton(QStringLiteral("Copy the text"));
    copy->setObjectName(QStringLiteral("fallback-copy"));
    // The handler keeps its own copy of the text, so what is copied is the mission as this card
    // shows it.
    connect(copy, &QPushButton::clicked, this, [this, t = text] {
        QGuiApplication::clipboard()->setText(t);
        showMessage(this, QStringLiteral("Copied: paste it in a text message or another app"));
    });
    aloud->addWidget(copy);
    return aloud;
}

// The steps, the run's own once it started, ticked with their time.
SectionCard* FallbackPage::stepsCard(const FallbackChecklist& checklist, const std::optional<FallbackRun>& run)
{
    const bool finished = run && run->finishedAt();
    auto* steps = new SectionCard(QStringLiteral("Steps"));
    // ensureRun() stores a copy of the steps, so an edit of the checklist during a run changes
    // neither their texts nor the ids the ticks are kept under. A run without steps falls back to
    // the checklist.
    const QList<FallbackStep> list = run && !run->steps().isEmpty() ? run->steps() : checklist.steps();
    for (int i = 0; i < list.size(); ++i) {
        const FallbackStep& step = list[i];
        const std::optional<QDateTime> ticked = run ? run->tickedAt(step.id) : std::nullopt;
        // With i = 0 and the text "Call the base" the label is "1. Call the base"; a ticked step
        // gets a second line with its time.
        QString label = QStringLiteral("%1. %2").arg(i + 1).arg(step.text);
        if (ticked) label += QStringLiteral("\nDone ") + chatTime(ticked);
        auto* check = new QCheckBox(label);
        check->setObjectName(QStringLiteral("fallback-step-") + step.id);
        check->setChecked(ticked.has_value());
        check->setEnabled(!finished);
        // clicked, unlike toggled, is not sent by setChecked() above, so showing a stored tick
        // does not write it again.
        connect(check, &QCheckBox::clicked, this, [this, id = step.id](bool on) { tick(id, on); });
        steps->addWidget(check);
    }
    return steps;
}

// Returns the id of this page's run and creates the run on the first call that is allowed to. An
// empty string means that nobody is signed in or that the person may not run the checklist; the
// callers then write nothing.
QString FallbackPage::ensureRun()
{
    if (runId_) return *runId_;
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me || !FallbackRules::canRun(*me)) return {};
    const QString id = FallbackRecords::runPrefix + newId();
    const QList<FallbackStep> steps = FallbackLookups::fallbackChecklist(repo_).steps();
    const QDateTime now = commsNow(repo_);
    FieldChanges fields;
    // The run keeps what held at its start: base, mission, person, time and steps. A value that is
    // not known is written as null, not left out.
    fields.set(QStringLiteral("baseId"), baseId_ ? toJson(*baseId_) : Json());
    fields.set(QStringLiteral("missionId"), missionId_ ? toJson(*missionId_) : Json());
    fields.set(QStringLiteral("startedBy"), repo_.userId() ? toJson(*repo_.userId()) : Json());
    fields.set(QStringLiteral("startedAt"), commsTimeText(now));
    fields.set(QStringLiteral("steps"), Json(FallbackRecords::stepsJson(steps)));
    repo_.patch(FallbackRecords::recordType, id, fields);
    // From here on the ticks and the finish go into this record instead of starting another run.
    runId_ = id;
    return id;
}

// A step's tick is kept under its own key, made from the step's id. Ticking writes the time and
// unticking writes null to the same key; stepsCard() reads it back through tickedAt().
void FallbackPage::tick(const QString& stepId, bool on)
{
    const QString id = ensureRun();
    if (id.isEmpty()) return;
    repo_.patch(FallbackRecords::recordType, id,
                FieldChanges{}.set(FallbackRun::tickKey(stepId), on ? toJson(commsTimeText(commsNow(repo_))) : Json()));
}

// Works without a single tick: ensureRun() then creates the run, and the patch closes it straight
// away. The outcome and the time go into one patch, so the run is not marked finished without its
// outcome. The next build() finds finishedAt and locks the steps and the outcome field.
void FallbackPage::finish()
{
    const QString id = ensureRun();
    if (id.isEmpty()) return;
    repo_.patch(FallbackRecords::recordType, id,
                FieldChanges{}
                    .set(QStringLiteral("outcome"), outcome_->toPlainText().trimmed())
                    .set(QStringLiteral("finishedAt"), commsTimeText(commsNow(repo_))));
    // Asked after the patch, so that the answer takes in the change just made.
    showMessage(this, repo_.hasPending(id) ? QStringLiteral("Saved on this device; sent when the server is back") : QStringLiteral("Saved"));
}
