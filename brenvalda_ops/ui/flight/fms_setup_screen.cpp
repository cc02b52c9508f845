/*
 * Builds a scrolling page of FMS values for one leg, worked out afresh from the recorder and the
 * store at each rebuild. fmsScreenFacts finds the duty, flight, leg and helicopter and has
 * FmsLoadsheet build the pages; rebuild then lays out leg chips, notices and boxes and swaps the
 * finished page into the scroll area. Recorder changes and chip clicks reach rebuild through a
 * zero timer, store changes through the RebuildGate. The chosen leg id and the scroll position
 * carry over from one build to the next.
 */
#include "ui/flight/fms_setup_screen.h"

#include "forms/fms_loadsheet.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "ui/flight/hud_notice.h"
#include "ui/flight/hud_section_title.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/rebuild_gate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The label has no parent yet; it gets one when its layout is installed on a widget or already
// belongs to one.
QLabel* fmsScreenLabel(const QString& text, double points, bool bold = false)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// A short name Ab with the title Fuel gives "AB  FUEL"; a kind without a short name leaves the
// title alone.
QString fmsScreenSectionTitle(FmsKind kind, const FmsSection& section)
{
    const QString shortName = shortLabel(kind);
    return (shortName.isEmpty() ? section.title : shortName + QStringLiteral("  ") + section.title).toUpper();
}

QWidget* fmsScreenBox(const FmsSection& section, const QColor& warn)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("fms-box"));
    // The rule selects by object name because QLabel is a QFrame too: a rule for QFrame would also
    // draw a border round each text in the box.
    box->setStyleSheet(QStringLiteral("#fms-box { border: 1px solid palette(mid); border-radius: 10px; }"));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 6, 12, 6);
    for (const FmsItem& item : section.items) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* label = fmsScreenLabel(item.label, 13);
        label->setObjectName(QStringLiteral("fms-label"));
        texts->addWidget(label);
        if (!item.hint.isEmpty()) {
            auto* hint = fmsScreenLabel(item.hint, 12);
            hint->setObjectName(QStringLiteral("fms-hint"));
            hint->setWordWrap(true);
            hint->setStyleSheet(item.highlight ? QStringLiteral("color: %1;").arg(warn.name())
                                               : QStringLiteral("color: palette(placeholder-text);"));
            texts->addWidget(hint);
        }
        row->addLayout(texts, 1);
        // A missing value and an empty one look the same to the crew: both show the dash that the
        // note at the foot of the page explains.
        const bool empty = !item.value || item.value->isEmpty();
        auto* value = fmsScreenLabel(empty ? QStringLiteral("—") : *item.value, 16, true);
        value->setObjectName(QStringLiteral("fms-value"));
        if (item.highlight) value->setStyleSheet(QStringLiteral("color: %1;").arg(warn.name()));
        row->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
        rows->addLayout(row);
    }
    return box;
}

} // namespace

FmsSetupScreen::FmsSetupScreen(Repo& repo, FlightRecorder* recorder, QWidget* parent)
    : QWidget(parent), repo_(repo), scroll_(new QScrollArea)
{
    setObjectName(QStringLiteral("fms-setup-screen"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scaffold_ = new PageScaffold(QStringLiteral("FMS setup"), scroll_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scaffold_);
    // Single shot with start(0): several recorder signals in one pass of the event loop restart
    // the same timer and lead to one rebuild.
    rebuildSoon_.setSingleShot(true);
    connect(&rebuildSoon_, &QTimer::timeout, this, &FmsSetupScreen::rebuild);
    // A store change rebuilds once the person lets go of what they press or open here.
    auto* gate = new RebuildGate(this, [this] { rebuild(); });
    connect(&repo_, &Repo::changed, gate, &RebuildGate::request);
    // Attached before the first rebuild, so that a recorder passed in is already used for it.
    if (recorder) attach(recorder);
    rebuild();
}

bool FmsSetupScreen::open(QWidget* context, Repo& repo, FlightRecorder* recorder)
{
    // The screen is built before it is on a page. Without a recorder its first build therefore
    // knows no duty, and showEvent looks for one and builds again.
    return pushPage(context, new FmsSetupScreen(repo, recorder));
}

void FmsSetupScreen::attach(FlightRecorder* recorder)
{
    // The first recorder stays, which also keeps changed from being connected twice. recorder_ is
    // a QPointer, so after that recorder is destroyed another can be attached.
    if (recorder_ || !recorder) return;
    recorder_ = recorder;
    connect(recorder_, &FlightRecorder::changed, this, [this] { rebuildSoon_.start(0); });
}

void FmsSetupScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The services are looked up here and not in the constructor, since the screen has to be in
    // its window for that. While no recorder is found, each later show tries again.
    if (!recorder_)
        if (AppServices* services = AppScope::of(this)) {
            attach(qobject_cast<FlightRecorder*>(services->flightRecorder()));
            rebuildSoon_.start(0);
        }
}

namespace {

// The flight of the recorder's duty, the leg shown, the helicopter, and the pages worked out for them.
struct FmsScreenFacts {
    QList<Leg> legs;
    // Empty only when the flight has no legs or there is no flight.
    std::optional<Leg> leg;
    std::optional<Helicopter> helicopter;
    FmsSetup pages;
};

// Each step rests on the one before: recorder, duty, the duty's last flight, its legs. Without a
// recorder or a duty there are no legs and no leg, but the pages are still built, from empty
// inputs.
FmsScreenFacts fmsScreenFacts(Repo& repo, FlightRecorder* recorder, const std::optional<QString>& chosenLegId)
{
    const std::optional<FlightLog> recording = recorder ? recorder->active() : std::nullopt;
    const std::optional<Duty> duty = recorder ? recorder->currentDuty() : std::nullopt;
    std::optional<FormRecord> flight;
    if (duty)
        if (const QList<FormRecord> flights = Lookups::flightsOf(repo, duty->id()); !flights.isEmpty()) flight = flights.last();
    const QList<Leg> legs = flight ? Lookups::legsOf(repo, flight->id()) : QList<Leg>();

    // The chosen leg while it still belongs to the flight, else the next not landed, else the last.
    std::optional<Leg> leg;
    // With legs 1 landed, 2 and 3 not, and no choice, leg 2 is shown; once all three have landed,
    // leg 3 is. A chosen id that no longer matches a leg simply falls through to the same rule.
    for (const Leg& l : legs)
        if (chosenLegId && l.id() == *chosenLegId) leg = l;
    if (!leg)
        for (const Leg& l : legs)
            if (l.landing().isEmpty()) {
                leg = l;
                break;
            }
    if (!leg && !legs.isEmpty()) leg = legs.last();

    // The helicopter being recorded comes first, then the one on the flight form, then the one of
    // the duty, so the page follows what is actually flown.
    std::optional<QString> helicopterId = recording ? recording->helicopterId() : std::nullopt;
    if (!helicopterId && flight) helicopterId = flight->helicopterId();
    if (!helicopterId && duty) helicopterId = duty->helicopterId();
    const std::optional<Helicopter> helicopter = Lookups::helicopter(repo, helicopterId);

    std::optional<GeoPoint> takeoff;
    // Only a running recording gives a take-off point; before take-off it stays empty and the
    // departure has to come from the leg or the base.
    if (recording)
        if (const auto place = recording->place(FlightEvent::takeoff)) takeoff = GeoPoint{place->lat, place->lon};
    const std::optional<Base> base = duty ? Lookups::base(repo, duty->record().str("baseId")) : std::nullopt;
    const std::optional<GeoPoint> position = fmsDeparturePoint(repo, base, leg ? leg->from() : QString(), takeoff);
    const std::optional<Meteo> meteo = duty ? Lookups::meteo(repo, duty->meteoId()) : std::nullopt;
    // The weather is passed as a pointer into the local meteo, which is valid for this call but
    // not after the function returns.
    FmsSetup pages = FmsLoadsheet::build(repo, position, helicopter, leg, meteo ? &meteo->record() : nullptr);
    return {legs, leg, helicopter, std::move(pages)};
}

// Why pages are missing: no helicopter, a model without pages, or no loadsheet yet.
void addFmsScreenNotices(QVBoxLayout* column, const FmsScreenFacts& f)
{
    // The missing helicopter must be tested first, as the next branch reads its model. The
    // loadsheet notice is independent and can appear below either of them.
    if (!f.helicopter)
        column->addWidget(new HudNotice(QStringLiteral("flight"),
                                        QStringLiteral("Choose the helicopter in the Flight tab, or start the duty, to see its FMS pages.")));
    else if (f.pages.kind == FmsKind::other)
        column->addWidget(new HudNotice(QStringLiteral("info"), QStringLiteral("No FMS pages for the ") + f.helicopter->model() +
                                                                    QStringLiteral(" in the app yet: only the flight values are shown.")));
    if (!f.pages.massBalance)
        column->addWidget(new HudNotice(
            QStringLiteral("balance"),
            QStringLiteral("No loadsheet for this leg yet: fill it in the OFP (Mission) and the weights appear here. They change "
                           "with every flight: patient, passengers, cargo and fuel.")));
}

void addFmsScreenSections(QVBoxLayout* column, const FmsSetup& pages, const QColor& warn)
{
    for (const FmsSection& section : pages.sections) {
        column->addWidget(new HudSectionTitle(QStringLiteral("memory"), fmsScreenSectionTitle(pages.kind, section)));
        column->addWidget(fmsScreenBox(section, warn));
        if (!section.source.isEmpty()) {
            auto* source = fmsScreenLabel(QStringLiteral("Source: ") + section.source, 11);
            source->setObjectName(QStringLiteral("fms-source"));
            source->setWordWrap(true);
            column->addWidget(source);
        }
    }
}

} // namespace

// Makes the whole page new and deletes the old one with its chips, so a chip's click handler must
// not call it directly.
void FmsSetupScreen::rebuild()
{
    const FmsScreenFacts f = fmsScreenFacts(repo_, recorder_, chosenLegId_);
    const std::optional<Helicopter>& helicopter = f.helicopter;
    scaffold_->setTitle(helicopter ? QStringLiteral("FMS setup · ") + helicopter->registration() + u' ' + helicopter->model()
                                   : QStringLiteral("FMS setup"));

    const QColor warn = displayThemeOf(this).look.warn;
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    auto* content = new QWidget;
    // The content grows to 760 pixels; in a wider window the stretches on both sides take the rest
    // and keep it centred.
    content->setMaximumWidth(760);
    outer->addStretch();
    outer->addWidget(content, 1);
    outer->addStretch();
    auto* column = new QVBoxLayout(content);
    column->setSpacing(10);

    if (f.legs.size() >= 2) column->addLayout(legChips(f.legs, f.leg));
    addFmsScreenNotices(column, f);
    addFmsScreenSections(column, f.pages, warn);
    auto* note = fmsScreenLabel(QStringLiteral("Values from the app (loadsheet, fuel, route, METAR); a dash means the crew enters "
                                               "it. The RFM and the FMS Pilot's Guide take precedence."),
                                12);
    note->setObjectName(QStringLiteral("fms-note"));
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch();

    // Read before the old page is taken out, so that a rebuild does not throw the reader back to
    // the top. The first build has no page yet and starts at 0.
    const int scrolled = scroll_->widget() ? scroll_->verticalScrollBar()->value() : 0;
    // takeWidget hands the page back to the caller, so it has to be deleted here.
    delete scroll_->takeWidget();
    scroll_->setWidget(page);
    scroll_->verticalScrollBar()->setValue(scrolled);
}

// A chip a leg, the shown one checked.
QHBoxLayout* FmsSetupScreen::legChips(const QList<Leg>& legs, const std::optional<Leg>& leg)
{
    auto* chips = new QHBoxLayout;
    for (qsizetype i = 0; i < legs.size(); ++i) {
        const Leg& l = legs[i];
        // Counts from 1: the second leg from A to B reads "Leg 2  A-B", and with only the
        // departure known "Leg 2  A-".
        QString text = QStringLiteral("Leg %1").arg(i + 1);
        if (!l.from().isEmpty() || !l.to().isEmpty()) text += QStringLiteral("  ") + l.from() + u'-' + l.to();
        auto* chip = new QPushButton(text);
        chip->setObjectName(QStringLiteral("fms-leg-") + l.id());
        chip->setCheckable(true);
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 14px; padding: 4px 12px; }"
                                           "QPushButton:checked { background: %1; color: %2; border-color: %1; }")
                                .arg(displayThemeOf(this).scheme.primary.name(), displayThemeOf(this).scheme.onPrimary.name()));
        // Follows the leg that is shown, not chosenLegId_, so the automatically selected leg is
        // marked as well. A click toggles just the chip itself; the rebuild after it sets all the
        // chips right again.
        chip->setChecked(leg && leg->id() == l.id());
        // A copy for the handler, because the list of legs is gone once rebuild returns while the
        // chip lives on.
        const QString id = l.id();
        connect(chip, &QPushButton::clicked, this, [this, id] {
            chosenLegId_ = id;
            // Deferred to the next pass of the event loop, since rebuild deletes this chip while
            // its clicked signal would still be running.
            rebuildSoon_.start(0);
        });
        chips->addWidget(chip);
    }
    chips->addStretch();
    return chips;
}
