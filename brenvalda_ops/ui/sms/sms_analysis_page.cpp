/*
 * Builds the cards of an analysis page from figures that SmsStats works out over the reports,
 * hazards and actions in the store. build() loads those lists once, then walks page_.charts and
 * turns each entry into a card, so the cards on one page rest on the same data and the same value
 * of today. Most charts go through smsAnalysisBars, which finds the common scale and gives a
 * SmsAnalysisBar to each row; the key figures, the trend and the risk matrix have layouts of their
 * own.
 */
#include "ui/sms/sms_analysis_page.h"

#include "model/lookups.h"
#include "model/person.h"
#include "safety/safety_stats.h"
#include "services/repo.h"
#include "ui/sms/risk_matrix.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_pages.h"
#include "ui/sms/sms_parts.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/section_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// One bar: plain, or stacked by tolerability with the unassessed rest in grey. Lengths are
// clamped at 0 so that a negative cost draws nothing.
class SmsAnalysisBar : public QWidget {
public:
    // The scale is the value that fills the whole width. It has to be the same for all bars of a
    // chart, or their lengths could not be compared.
    SmsAnalysisBar(const SmsBar& bar, double scale, QColor colour, bool stacked) : bar_(bar), scale_(scale), colour_(colour), stacked_(stacked)
    {
        setFixedHeight(14);
        setMinimumWidth(20);
    }
    // The lengths of the segments over a width, in drawing order.
    static QList<std::pair<QColor, double>> segments(const SmsBar& bar, double scale, double width, QColor colour, bool stacked)
    {
        QList<std::pair<QColor, double>> out;
        // Guards the division in len: without a positive scale there are no segments and
        // paintEvent draws nothing.
        if (scale <= 0) return out;
        const auto len = [&](double v) { return std::max(0.0, width * v / scale); };
        // A plain bar is a single segment. With width 200 and scale 10, a value of 4 gives 200 * 4
        // / 10 = 80 pixels. A stacked bar without a positive value also ends here, with length 0.
        if (!stacked || bar.value <= 0) {
            out.append({colour, len(bar.value)});
            return out;
        }
        double assessed = 0;
        // The fixed order keeps the worst risk at the left, whatever the order of bar.counts. With
        // width 200, scale 10, value 10 and counts of 1 intolerable, 3 tolerable and 2 acceptable,
        // the segments are 20, 60 and 40 pixels, and the 4 left over make a grey one of 80.
        for (RiskTolerability t : {RiskTolerability::intolerable, RiskTolerability::tolerable, RiskTolerability::acceptable}) {
            int n = 0;
            for (const auto& [label, count] : bar.counts)
                if (label == RiskLevels::label(t)) n = count;
            assessed += n;
            out.append({SmsColours::of(t), len(n)});
        }
        QColor rest = SmsColours::hint();
        rest.setAlphaF(0.5);
        // The clamp in len also covers counts that add up to more than the value: the rest is then
        // 0 long, not negative.
        out.append({rest, len(bar.value - assessed)});
        return out;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto parts = segments(bar_, scale_, width(), colour_, stacked_);
        double total = 0;
        for (const auto& s : parts) total += s.second;
        if (total <= 0) return;
        QPainterPath clip;
        // The rounded clip spans the drawn length and not the widget, so a short bar has a rounded
        // right end too, while the joints between stacked segments stay straight.
        clip.addRoundedRect(QRectF(0, 0, total, height()), 3, 3);
        p.setClipPath(clip);
        double x = 0;
        for (const auto& [c, w] : parts) {
            p.fillRect(QRectF(x, 0, w, height()), c);
            x += w;
        }
    }

private:
    SmsBar bar_;
    double scale_;
    QColor colour_;
    bool stacked_;
};

using SmsAnalysisColours = std::function<QColor(const SmsBar&)>;

// colourOf, when set, picks the colour bar by bar and takes precedence over colour. Stacked bars
// use neither unless their value is 0 or less, since their segments take the risk colours. The key
// becomes part of the card's object name.
QWidget* smsAnalysisBars(const QString& key, const QString& title, const QList<SmsBar>& bars, QColor colour, SmsAnalysisColours colourOf,
                         bool euro, bool stacked)
{
    auto* card = new SectionCard(title, {.icon = QStringLiteral("bar_chart"), .trailing = stacked ? smsRiskLegend() : nullptr});
    card->setObjectName(QStringLiteral("sms-chart-") + key);
    double scale = 0;
    // Starting from 0 keeps negative values out of the scale. Values of -50, 200 and 400 give a
    // scale of 400, so the 200 fills half the width.
    for (const SmsBar& b : bars) scale = std::max(scale, b.value);
    // A chart whose values are all zero or negative counts as empty as well, so the rows below can
    // rely on a positive scale.
    if (bars.isEmpty() || scale <= 0) {
        auto* none = SmsParts::muted(QStringLiteral("Nothing to count yet"));
        none->setObjectName(QStringLiteral("sms-chart-empty"));
        card->addWidget(none);
        return card;
    }
    for (const SmsBar& b : bars) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("sms-bar"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 3, 0, 3);
        auto* label = new QLabel(b.label);
        label->setFixedWidth(120);
        label->setStyleSheet(QStringLiteral("font-size: 13px;"));
        h->addWidget(label);
        h->addWidget(new SmsAnalysisBar(b, scale, colourOf ? colourOf(b) : colour, stacked), 1);
        // Costs are rounded to whole euros, halves away from zero, so 12.5 reads "13 EUR". Other
        // whole values go through qint64 because QString::number on a double keeps six significant
        // digits and would show 1234567 as 1.23457e+06. A fraction such as 2.5 is printed as it
        // is.
        const QString value = euro ? QString::number(std::llround(b.value)) + QStringLiteral(" EUR") : b.value == std::floor(b.value) ? QString::number(static_cast<qint64>(b.value)) : QString::number(b.value);
        auto* v = new QLabel(value);
        v->setObjectName(QStringLiteral("sms-bar-value"));
        v->setFixedWidth(74);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(v);
        card->addWidget(row);
    }
    return card;
}

QWidget* smsAnalysisKpis(const QList<SmsKpi>& kpis)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("sms-chart-kpis"));
    auto* flow = new FlowLayout(w, 8, 8);
    for (const SmsKpi& k : kpis) {
        auto* tile = new QFrame;
        tile->setObjectName(QStringLiteral("sms-kpi"));
        tile->setProperty("alert", k.alert);
        tile->setFixedWidth(168);
        const ScreenColours& colours = ScreenColours::now();
        // The selector names the tile because QLabel is itself a QFrame: a bare QFrame rule would
        // also put the border and background on the labels inside. It must match the object name
        // set above.
        tile->setStyleSheet(QStringLiteral("QFrame#sms-kpi { background: %1; border-radius: 8px; border: 1px solid %2; }")
                                .arg(cssColour(colours.panel), k.alert ? SmsColours::intolerable().name() : cssColour(colours.panelLine)));
        auto* v = new QVBoxLayout(tile);
        v->setContentsMargins(12, 10, 12, 10);
        auto* value = new QLabel(k.value);
        value->setObjectName(QStringLiteral("sms-kpi-value"));
        value->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: 800; color: %1;").arg(k.alert ? SmsColours::intolerable().name() : SmsColours::light().name()));
        v->addWidget(value);
        auto* label = SmsParts::muted(k.label);
        label->setObjectName(QStringLiteral("sms-kpi-label"));
        v->addWidget(label);
        flow->addWidget(tile);
    }
    return w;
}

QWidget* smsAnalysisTrend(const QList<SmsTrendRow>& rows)
{
    auto* card = new SectionCard(QStringLiteral("Reports: last 90 days against the 90 before"),
                                 {.subtitle = QStringLiteral("A rising kind is worth a closer look."), .icon = QStringLiteral("trending_up")});
    card->setObjectName(QStringLiteral("sms-chart-trend"));
    for (const SmsTrendRow& r : rows) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("sms-trend-row"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        h->addWidget(new QLabel(r.label), 1);
        auto* before = SmsParts::muted(QString::number(r.before) + QStringLiteral("  "));
        h->addWidget(before);
        // Compares the two periods by plain count, with no threshold: 3 before and 4 recent
        // already points up. Equal counts, including 0 and 0, give the flat arrow.
        const QString arrow = r.recent > r.before ? QStringLiteral("trending_up") : r.recent < r.before ? QStringLiteral("trending_down") : QStringLiteral("trending_flat");
        // Repeats the tests for the arrow, so the two must change together. More reports is shown
        // in the warning colour and fewer in the acceptable one.
        const QColor colour = r.recent > r.before ? SmsColours::tolerable() : r.recent < r.before ? SmsColours::acceptable() : SmsColours::hint();
        auto* icon = new IconLabel(arrow, 18, colour);
        icon->setObjectName(QStringLiteral("sms-trend-") + arrow);
        h->addWidget(icon);
        auto* recent = new QLabel(QString::number(r.recent));
        recent->setFixedWidth(36);
        recent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        recent->setStyleSheet(QStringLiteral("font-weight: bold;"));
        h->addWidget(recent);
        card->addWidget(row);
    }
    return card;
}

} // namespace

// The page argument has been moved from by the time the body runs, so the title is read from
// page_, as build() does for the rest.
SmsAnalysisPage::SmsAnalysisPage(Repo& repo, SmsPage page, QWidget* parent) : QWidget(parent), repo_(repo), page_(std::move(page))
{
    setObjectName(QStringLiteral("sms-analysis-page"));
    auto* built = new BuiltPage(repo, page_.title, [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(built);
}

QWidget* SmsAnalysisPage::build(BuiltPage* page)
{
    const QList<Occurrence> reports = SmsLookups::occurrences(repo_);
    const QList<Hazard> hazards = SmsLookups::hazards(repo_);
    const QList<SmsAction> actions = SmsLookups::smsActions(repo_);
    const QString today = SmsParts::today(repo_);
    const std::optional<Person> me = repo_.signedInPerson();
    // The export button needs both a page marked as exportable and a signed-in person who may
    // manage.
    if (page_.exportable && me && SmsRules::canManage(*me)) {
        auto* exportButton = new QToolButton;
        exportButton->setObjectName(QStringLiteral("sms-export"));
        exportButton->setIcon(materialIcon(QStringLiteral("download")));
        exportButton->setToolTip(QStringLiteral("Export reports as CSV"));
        // The reports are read again on the click instead of captured from this build, so the
        // export holds what the store has at that moment.
        connect(exportButton, &QToolButton::clicked, this, [this] { exportSafetyReports(this, repo_, SmsLookups::occurrences(repo_)); });
        page->setActions({exportButton});
    }
    const QColor colour = SmsTexts::colour(page_.section);
    auto* body = new PageBody(900);
    // The cards follow the order of page_.charts, and a chart listed twice would appear twice.
    for (SmsChart chart : page_.charts) {
        switch (chart) {
        case SmsChart::byCategory:
            body->addWidget(smsAnalysisBars(QStringLiteral("byCategory"), QStringLiteral("Reports by kind"), SmsStats::byCategory(reports), colour, {}, false, false));
            break;
        case SmsChart::byStatus:
            body->addWidget(smsAnalysisBars(QStringLiteral("byStatus"), QStringLiteral("Reports by status"), SmsStats::byStatus(reports), colour, {}, false, false));
            break;
        case SmsChart::byTolerability:
            body->addWidget(smsAnalysisBars(QStringLiteral("byTolerability"), QStringLiteral("Risk of reports and open hazards"),
                                            SmsStats::byTolerability(reports, hazards), colour, [](const SmsBar& b) {
                                                // Finds the level back from the bar's label, so it
                                                // relies on the same wording as RiskLevels::label. A
                                                // bar that names no level, such as one for
                                                // unassessed entries, is drawn in the hint colour.
                                                for (RiskTolerability t : {RiskTolerability::intolerable, RiskTolerability::tolerable, RiskTolerability::acceptable})
                                                    if (b.label == RiskLevels::label(t)) return SmsColours::of(t);
                                                return SmsColours::hint();
                                            }, false, false));
            break;
        case SmsChart::byMonth:
            body->addWidget(smsAnalysisBars(QStringLiteral("byMonth"), QStringLiteral("Reports per month"), SmsStats::byMonth(reports, today), colour, {}, false, false));
            break;
        case SmsChart::tolerabilityByMonth:
            // The one chart drawn stacked, which also puts the risk legend in its card header.
            body->addWidget(smsAnalysisBars(QStringLiteral("tolerabilityByMonth"), QStringLiteral("Risk of the reports per month"),
                                            SmsStats::tolerabilityByMonth(reports, today), colour, {}, false, true));
            break;
        case SmsChart::matrix: {
            auto* card = new SectionCard(QStringLiteral("Risk matrix"), {.subtitle = QStringLiteral("Reports and open hazards in each cell"), .icon = QStringLiteral("grid_on")});
            card->setObjectName(QStringLiteral("sms-chart-matrix"));
            card->addWidget(new RiskMatrix(SmsStats::matrix(reports, hazards), std::nullopt, {}));
            card->bodyLayout()->addSpacing(10);
            // The legend is added by hand because this card does not come from smsAnalysisBars.
            card->addWidget(smsRiskLegend());
            body->addWidget(card);
            break;
        }
        case SmsChart::costByCategory:
            body->addWidget(smsAnalysisBars(QStringLiteral("costByCategory"), QStringLiteral("Estimated cost by kind"), SmsStats::costByCategory(reports), colour, {}, true, false));
            break;
        case SmsChart::costByMonth:
            body->addWidget(smsAnalysisBars(QStringLiteral("costByMonth"), QStringLiteral("Estimated cost per month"), SmsStats::costByMonth(reports, today), colour, {}, true, false));
            break;
        case SmsChart::byBase:
            body->addWidget(smsAnalysisBars(QStringLiteral("byBase"), QStringLiteral("Reports by base"), SmsStats::byBase(repo_, reports), colour, {}, false, false));
            break;
        case SmsChart::byHelicopter:
            body->addWidget(smsAnalysisBars(QStringLiteral("byHelicopter"), QStringLiteral("Reports by helicopter"), SmsStats::byHelicopter(repo_, reports), colour, {}, false, false));
            break;
        case SmsChart::kpis: body->addWidget(smsAnalysisKpis(SmsStats::kpis(reports, hazards, actions, today))); break;
        case SmsChart::actionsByStatus:
            body->addWidget(smsAnalysisBars(QStringLiteral("actionsByStatus"), QStringLiteral("Follow-up actions"), SmsStats::actionsByStatus(actions, today), colour,
                                            [](const SmsBar& b) {
                                                // These labels are compared as literal text, so
                                                // renaming them in SmsStats::actionsByStatus without
                                                // a change here would turn the bars to the tolerable
                                                // colour.
                                                if (b.label == QLatin1String("Overdue")) return SmsColours::intolerable();
                                                if (b.label == QLatin1String("Done")) return SmsColours::acceptable();
                                                return SmsColours::tolerable();
                                            }, false, false));
            break;
        case SmsChart::trend: body->addWidget(smsAnalysisTrend(SmsStats::trend(reports, today))); break;
        }
    }
    return body;
}
