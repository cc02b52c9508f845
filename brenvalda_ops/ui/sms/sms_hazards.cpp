/*
 * Builds the hazard register, the page of a single hazard and the risk matrix with its lists. The
 * pages read their records from the repo in build() and keep only an id or a selected cell between
 * builds. Edits on the hazard page are patched one field at a time. The matrix only reports taps:
 * RiskAssessmentPage turns a tap into a selection, builds again and lists the hazards and reports
 * whose risk has that code.
 */
#include "ui/sms/sms_pages.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "safety/safety_stats.h"
#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/list_parts.h"
#include "ui/sms/sms_controls.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The day comes from the store's clock, so what counts as due follows repo.wallMillis() and not a
// separate reading of the device's time.
QString smsHazardsToday(const Repo& repo) { return todayIso(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC)); }

// If the repo's user has no person record, the answer is no.
bool smsHazardsManager(const Repo& repo)
{
    const std::optional<Person> me = Lookups::person(repo, repo.userId());
    return me && SmsRules::canManage(*me);
}

// One cell of the matrix, painted in the colour of its tolerability.
class SmsMatrixCell : public TapArea {
public:
    // The count and selection are fixed for the life of the cell; a change means a new matrix.
    // They are also set as properties, so they can be read from outside without access to the
    // private fields.
    SmsMatrixCell(RiskIndex index, int count, bool selected, bool tappable)
        : index_(index), count_(count), selected_(selected)
    {
        setObjectName(QStringLiteral("sms-cell-") + index.code());
        setFixedHeight(46);
        setMinimumWidth(20);
        setTappable(tappable);
        setHighlight(tappable);
        setProperty("count", count);
        setProperty("selected", selected);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first, so the cell's own fill is drawn over whatever it shows.
        TapArea::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = SmsColours::of(index_.tolerability());
        QColor fill = colour;
        // Cells with something in them are filled more strongly, so they stand out while an empty
        // cell still shows its tolerability.
        fill.setAlphaF(count_ > 0 ? 0.55 : 0.2);
        // The grid has no spacing; this inset of 2 pixels on each side makes the gap of 4 between
        // neighbours and leaves room for the thicker selected border.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setBrush(fill);
        QColor border = colour;
        border.setAlphaF(0.7);
        p.setPen(selected_ ? QPen(SmsColours::light(), 2) : QPen(border, 1));
        p.drawRoundedRect(r, 4, 4);
        QColor codeColour = SmsColours::light();
        codeColour.setAlphaF(0.75);
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(codeColour);
        if (count_ > 0) {
            // With the fixed height of 46 the box runs from y 2 to 44. The code takes y 6 to 20
            // and the count y 20 to 42, so the two do not overlap.
            paintLabel(p, QRectF(r.left(), r.top() + 4, r.width(), 14), Qt::AlignCenter, index_.code());
            f.setPixelSize(16);
            f.setWeight(QFont::ExtraBold);
            p.setFont(f);
            p.setPen(SmsColours::light());
            paintLabel(p, QRectF(r.left(), r.top() + 18, r.width(), r.height() - 20), Qt::AlignCenter, QString::number(count_));
        } else {
            paintLabel(p, r, Qt::AlignCenter, index_.code());
        }
    }

private:
    RiskIndex index_;
    int count_;
    bool selected_;
};

QLabel* smsHazardsMuted(const QString& text)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(legibleText(SmsColours::hint()).name()));
    return l;
}

} // namespace

// counts pairs a risk code with its number, and selected is a code of the same form. Without onTap
// the matrix is for viewing only: its cells are not tappable and none is shown as selected.
RiskMatrix::RiskMatrix(const QList<std::pair<QString, int>>& counts, std::optional<QString> selected, Tap onTap, QWidget* parent)
    : QWidget(parent), grid_(new QGridLayout(this))
{
    setObjectName(QStringLiteral("sms-matrix"));
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    // The casts here and below rely on the severities being numbered 0 to 4 and the likelihoods 1
    // to 5. Row 0 and column 0 hold the labels, so severity s goes in column s + 1.
    for (int s = 0; s < 5; ++s) {
        const auto severity = static_cast<RiskSeverity>(s);
        auto* head = new QLabel;
        head->setAlignment(Qt::AlignCenter);
        // The letter and name are kept as properties because setCompact() writes the label's text
        // anew each time the layout switches.
        head->setProperty("letter", QString(RiskLevels::letter(severity)));
        head->setProperty("name", RiskLevels::label(severity));
        severityLabels_.append(head);
        grid_->addWidget(head, 0, s + 1);
        grid_->setColumnStretch(s + 1, 1);
    }
    for (int level = 5; level >= 1; --level) {
        // Puts the highest likelihood at the top: level 5 lands in row 1 and level 1 in row 5.
        const int row = 6 - level;
        auto* label = new QLabel;
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setProperty("level", level);
        label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; padding-right: 6px;"));
        likelihoodLabels_.append(label);
        grid_->addWidget(label, row, 0);
        for (int s = 0; s < 5; ++s) {
            const RiskIndex index{static_cast<RiskLikelihood>(level), static_cast<RiskSeverity>(s)};
            // A code missing from counts stays at 0, and if one occurs twice the last entry
            // counts.
            int count = 0;
            for (const auto& [code, n] : counts)
                if (code == index.code()) count = n;
            auto* cell = new SmsMatrixCell(index, count, onTap && selected == index.code(), static_cast<bool>(onTap));
            // The handler keeps its own copies of onTap and index, as both are gone when the
            // constructor returns.
            if (onTap) connect(cell, &TapArea::tapped, this, [onTap, index] { onTap(index); });
            grid_->addWidget(cell, row, s + 1);
        }
    }
    // setCompact() does nothing when the mode is unchanged. Starting from the opposite value makes
    // this first call go through and fill in the labels, which have no text until then.
    compact_ = true;
    setCompact(false);
}

// Switches between short labels (letter and number) and full ones with names. Only texts and the
// width of the first column change; the cells stay as they are.
void RiskMatrix::setCompact(bool compact)
{
    if (compact == compact_) return;
    compact_ = compact;
    // The column's minimum and the fixed width of its labels further down use the same two values
    // and should be changed together.
    grid_->setColumnMinimumWidth(0, compact ? 34 : 118);
    for (QLabel* head : severityLabels_) {
        const QString letter = head->property("letter").toString();
        // arg() with several arguments replaces them in one pass, so a percent sign in a name is
        // not taken for a placeholder.
        head->setText(compact ? QStringLiteral("<b style='font-size:13px'>%1</b>").arg(letter)
                              : QStringLiteral("<b style='font-size:13px'>%1</b><br><span style='font-size:10px; color:%2'>%3</span>")
                                    .arg(letter, legibleText(SmsColours::hint()).name(), head->property("name").toString()));
    }
    for (QLabel* label : likelihoodLabels_) {
        const int level = label->property("level").toInt();
        label->setText(compact ? QString::number(level)
                               : QString::number(level) + u' ' + RiskLevels::label(static_cast<RiskLikelihood>(level)));
        // The full label may need two lines within its fixed width; the compact one is a single
        // digit.
        label->setWordWrap(!compact);
        label->setFixedWidth(compact ? 34 : 118);
    }
}

void RiskMatrix::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A width of 519 is compact and 520 is full. Most resize events stay within one mode and end
    // at the early return in setCompact().
    setCompact(event->size().width() < 520);
}

QWidget* smsRiskLegend()
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("sms-legend"));
    auto* flow = new FlowLayout(w, 14, 6);
    for (RiskTolerability t : {RiskTolerability::intolerable, RiskTolerability::tolerable, RiskTolerability::acceptable}) {
        auto* entry = new QWidget;
        auto* h = new QHBoxLayout(entry);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        auto* square = new QLabel;
        square->setFixedSize(12, 12);
        square->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(SmsColours::of(t).name()));
        h->addWidget(square);
        auto* text = smsHazardsMuted(RiskLevels::label(t));
        // setStyleSheet() replaces the whole sheet, so the old one is put in front to keep the
        // muted colour.
        text->setStyleSheet(text->styleSheet() + QStringLiteral(" font-size: 12px;"));
        h->addWidget(text);
        flow->addWidget(entry);
    }
    return w;
}

// The subtitle gives the area, status and review date, leaving out an empty area or date. today
// decides whether the review is worded as due, so rows of one list should get the same value.
QWidget* smsHazardRow(Repo& repo, const Hazard& hazard, const QString& today)
{
    QStringList sub;
    if (!hazard.area().isEmpty()) sub << hazard.area();
    sub << SafetyEnums::label(hazard.status());
    if (hazard.reviewDue(today)) sub << QStringLiteral("Review due ") + formDate(hazard.reviewDate());
    else if (!hazard.reviewDate().isEmpty()) sub << QStringLiteral("Review ") + formDate(hazard.reviewDate());
    auto* row = new GearRow(hazard.title(), {.subtitle = sub.join(QStringLiteral(" · ")), .dot = SmsColours::of(hazard.status()),
                                             .trailing = new RiskChip(hazard.current())});
    row->setObjectName(QStringLiteral("sms-hazard-") + hazard.id());
    // The row is the connection's context, so the handler goes when the row does. The id is copied
    // because hazard is only a reference, while repo is held by reference and must outlive the
    // row.
    QObject::connect(row, &TapArea::tapped, row, [row, &repo, id = hazard.id()] { pushPage(row, new HazardPage(repo, id)); });
    return row;
}

HazardsPage::HazardsPage(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("sms-hazards-page"));
    auto* page = new BuiltPage(repo, QStringLiteral("Hazard Risk Register"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// The add button is set before the check for an empty list, so a manager can add the first hazard
// from the empty page.
QWidget* HazardsPage::build(BuiltPage* page)
{
    const bool manager = smsHazardsManager(repo_);
    if (manager)
        page->setFab(QStringLiteral("add"), QStringLiteral("New hazard"), QStringLiteral("sms-add-hazard"), [this] {
            // Checked again at the tap, since the role may have changed after the page was built.
            if (!smsHazardsManager(repo_)) return;
            const QString id = QStringLiteral("hazard:") + newId();
            // The hazard is stored before its page opens, as HazardPage finds it by id. It starts
            // with a title and the status open, and remains in the register if the user leaves
            // without editing.
            repo_.patch(Hazard::recordType, id, {{QStringLiteral("title"), toJson(QStringLiteral("New hazard"))}, {QStringLiteral("status"), "open"}});
            pushPage(this, new HazardPage(repo_, id));
        });
    else page->setFab(QString(), QString(), QString(), {});
    const QList<Hazard> hazards = SmsLookups::hazards(repo_);
    if (hazards.isEmpty())
        return new EmptyHint(QStringLiteral("warning_amber"),
                             manager ? QStringLiteral("No hazards yet: add the first one.") : QStringLiteral("No hazards yet"));
    // Read once, so that all rows are judged against the same day even if midnight passes during
    // the build.
    const QString today = smsHazardsToday(repo_);
    auto* body = new PageBody(860, {12, 12, 12, 90});
    auto* heading = new GearHeading(QStringLiteral("Hazards"), static_cast<int>(hazards.size()), SmsColours::hint());
    heading->setObjectName(QStringLiteral("sms-hazards-heading"));
    body->addWidget(heading);
    for (const Hazard& h : hazards) body->addWidget(smsHazardRow(repo_, h, today));
    return body;
}

// Only the id is kept. The record is looked up for each build, so a hazard changed or removed
// elsewhere shows as it now is.
HazardPage::HazardPage(Repo& repo, const QString& hazardId, QWidget* parent) : QWidget(parent), repo_(repo), id_(hazardId)
{
    setObjectName(QStringLiteral("sms-hazard-page"));
    auto* page = new BuiltPage(repo, QStringLiteral("Hazard"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

void HazardPage::write(const FieldChanges& changes) { repo_.patch(Hazard::recordType, id_, changes); }

// Makes a text field bound to one key of the record. enabled and inputAt are set here, so values
// the caller gives for them are overwritten. Text is trimmed when written: " Fuel spill " is
// stored as "Fuel spill".
AutoField* HazardPage::textField(const SyncRecord& r, bool manager, const char* key, const QString& objectName, AutoFieldOptions options)
{
    options.enabled = manager;
    options.inputAt = storeInputAt(repo_);
    Repo& repo = repo_;
    // The callback copies the id and key and does not hold this, so it can still write when the
    // page object has gone.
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
    // Appears only if the hazard has a source report that can still be found.
    if (const std::optional<Occurrence> source = SmsLookups::occurrence(repo_, hazard.sourceId()))
        card->addWidget(smsLabelled(QStringLiteral("From the report"), smsOccurrenceRow(repo_, *source, true)));
    return card;
}

// The risk before and after mitigation, with the mitigations between.
QWidget* HazardPage::riskCard(const Hazard& hazard, bool manager)
{
    const SyncRecord& r = hazard.record();
    auto* risk = new SectionCard(QStringLiteral("Risk"), {.icon = QStringLiteral("grid_on")});
    // Serves both pickers, which differ only in their label, object names and the two keys they
    // write. It captures by reference and so must be called within this method; the callbacks
    // inside it outlive the method and copy their key.
    const auto picker = [&](const QString& label, const char* lKey, const char* sKey, const QString& prefix) {
        const QString lk = QString::fromLatin1(lKey), sk = QString::fromLatin1(sKey);
        // Likelihood is stored as its level number and severity as its letter. Each is written on
        // its own, so a record can hold one without the other; clearing writes null.
        return new RiskPicker(
            label, RiskLevels::tryParseLikelihood(r[lk]), RiskLevels::tryParseSeverity(r[sk]), manager,
            [this, lk](std::optional<RiskLikelihood> l) { write({{lk, l ? Json(RiskLevels::level(*l)) : Json()}}); },
            [this, sk](std::optional<RiskSeverity> s) { write({{sk, s ? toJson(QString(RiskLevels::letter(*s))) : Json()}}); }, prefix);
    };
    risk->addWidget(picker(QStringLiteral("Before mitigation"), "likelihood", "severity", QStringLiteral("sms-hazard-risk")));
    risk->addWidget(textField(r, manager, "mitigation", QStringLiteral("sms-hazard-mitigation"), {.label = QStringLiteral("Mitigations"), .lines = 4}));
    // The residual risk has keys of its own, so assessing it leaves the risk before mitigation
    // unchanged.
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
            // The checked button comes from the record at build time; a click writes the new
            // status key.
            b->setChecked(s == hazard.status());
            connect(b, &QPushButton::clicked, this, [this, s] { write({{QStringLiteral("status"), toJson(SafetyEnums::key(s))}}); });
            h->addWidget(b, 1);
        }
        follow->addWidget(smsLabelled(QStringLiteral("Status"), seg));
    } else {
        auto* tag = new GearTag(SafetyEnums::label(hazard.status()), SmsColours::of(hazard.status()));
        tag->setObjectName(QStringLiteral("sms-hazard-status"));
        follow->addWidget(smsLabelled(QStringLiteral("Status"), tag));
    }
    // The first item carries an empty id and stands for no owner. It stays selected when ownerId
    // is unset or matches none of the people listed.
    auto* owner = new QComboBox;
    owner->addItem(QStringLiteral("Nobody"), QString());
    const std::optional<QString> ownerId = hazard.ownerId();
    for (const Person& p : Lookups::people(repo_)) {
        owner->addItem(p.fullName(), p.id());
        if (ownerId == p.id()) owner->setCurrentIndex(owner->count() - 1);
    }
    owner->setObjectName(QStringLiteral("sms-hazard-owner-") + ownerId.value_or(QStringLiteral("null")));
    owner->setEnabled(manager);
    // activated is sent only for a choice by the user, so selecting the current owner in the loop
    // above does not write to the record.
    connect(owner, &QComboBox::activated, this, [this, owner](int i) {
        const QString v = owner->itemData(i).toString();
        // "Nobody" is stored as null, not as an empty id.
        write({{QStringLiteral("ownerId"), v.isEmpty() ? Json() : toJson(v)}});
    });
    follow->addWidget(smsLabelled(QStringLiteral("Owner"), owner));
    follow->addWidget(new SmsDateField(QStringLiteral("Next review"), hazard.reviewDate(), manager, [this](std::optional<QString> d) {
        write({{QStringLiteral("reviewDate"), d ? toJson(*d) : Json()}});
    }, QStringLiteral("sms-hazard-review")));
    return follow;
}

QWidget* HazardPage::build(BuiltPage* page)
{
    const std::optional<Hazard> hazard = SmsLookups::hazard(repo_, id_);
    // Reached when the hazard is removed while its page is open, for instance from another device.
    if (!hazard) {
        page->scaffold()->titleBar()->hide();
        return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Hazard not found"));
    }
    // Brings the bar back if an earlier build hid it for a missing hazard.
    page->scaffold()->titleBar()->show();
    page->scaffold()->setTitle(hazard->title());
    const bool manager = smsHazardsManager(repo_);
    const QString today = smsHazardsToday(repo_);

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

    // Actions are linked to the hazard by its id as their source, so the card lists those raised
    // from this hazard alone.
    body->addWidget(smsActionsCard(repo_, id_, SmsLookups::smsActions(repo_, {.sourceId = id_})));
    if (manager) {
        auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove hazard"));
        remove->setObjectName(QStringLiteral("sms-remove-hazard"));
        connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
        body->addWidget(remove);
    }
    return body;
}

// Asks before deleting. The repo and id are copied first because the page may be destroyed while
// the question is open; a confirmed removal then still happens, and only closing the page is
// skipped.
QCoro::Task<> HazardPage::remove()
{
    QPointer<HazardPage> self(this);
    Repo& repo = repo_;
    const QString id = id_;
    const std::optional<Hazard> hazard = SmsLookups::hazard(repo_, id_);
    if (!hazard) co_return;
    if (!co_await confirm(this, QStringLiteral("Remove ") + hazard->title() + u'?', QStringLiteral("It leaves the register for everyone."),
                          QStringLiteral("Remove")))
        co_return;
    repo.remove(Hazard::recordType, id);
    if (self) popPage(self);
}

RiskAssessmentPage::RiskAssessmentPage(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("sms-assessment-page"));
    auto* page = new BuiltPage(repo, QStringLiteral("Risk Assessment"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// Draws the matrix and, when a cell is selected, the records behind it. Both use the same two
// lists, read once at the start of the build.
QWidget* RiskAssessmentPage::build(BuiltPage* page)
{
    const QList<Occurrence> reports = SmsLookups::occurrences(repo_);
    const QList<Hazard> hazards = SmsLookups::hazards(repo_);
    const QString today = smsHazardsToday(repo_);
    auto* body = new PageBody(860);
    auto* card = new SectionCard(QStringLiteral("Risk matrix"),
                                 {.subtitle = QStringLiteral("Open hazards (residual risk when set) and safety reports. Tap a cell to see them."),
                                  .icon = QStringLiteral("grid_on")});
    card->addWidget(new RiskMatrix(SmsStats::matrix(reports, hazards), selected_, [this, page](RiskIndex index) {
        // A second tap on the selected cell clears the selection; a tap on another cell moves it
        // there.
        selected_ = selected_ == index.code() ? std::nullopt : std::optional(index.code());
        // The selection belongs to the page and not to a record, so no change in the repo would
        // bring it on screen; the rebuild has to be requested.
        page->builder()->scheduleRebuild();
    }));
    card->bodyLayout()->addSpacing(10);
    card->addWidget(smsRiskLegend());
    body->addWidget(card);
    if (selected_) {
        // The rows are collected before the heading is made, because the heading shows how many
        // there are.
        QList<QWidget*> rows;
        // Closed hazards and those without a current risk are left out. current() is tested before
        // it is dereferenced.
        for (const Hazard& h : hazards)
            if (h.status() != HazardStatus::closed && h.current() && h.current()->code() == *selected_) rows.append(smsHazardRow(repo_, h, today));
        // Reports are matched by risk alone; their status plays no part here.
        for (const Occurrence& o : reports)
            if (o.risk() && o.risk()->code() == *selected_) rows.append(smsOccurrenceRow(repo_, o, true));
        auto* heading = new GearHeading(QStringLiteral("Risk ") + *selected_, static_cast<int>(rows.size()), SmsColours::hint());
        heading->setObjectName(QStringLiteral("sms-cell-heading"));
        body->addWidget(heading);
        // An empty cell can be tapped too, and then gets a line of its own below a heading that
        // counts 0.
        if (rows.isEmpty()) {
            auto* none = new GearRow(QStringLiteral("Nothing in this cell"));
            none->setObjectName(QStringLiteral("sms-cell-empty"));
            body->addWidget(none);
        }
        for (QWidget* w : rows) body->addWidget(w);
    }
    return body;
}
