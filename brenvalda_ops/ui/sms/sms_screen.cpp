/*
 * Builds the safety start screen: a card of report categories, a grid of pillar cards and a
 * section of follow-ups. SmsScreen::build runs inside a BuiltPage and reads its counts from the
 * store each time, keeping none between builds. The cards are SmsPanel widgets with a tappable
 * header and a footer that handles its own taps, and they push pages from the screen passed to
 * them. Managers also get the button for a new report, the row of new reports and the overdue
 * count.
 */
#include "ui/sms/sms_screen.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/sms/sms_actions_page.h"
#include "ui/sms/sms_controls.h"
#include "ui/sms/sms_flow_grid.h"
#include "ui/sms/sms_pages.h"
#include "ui/sms/sms_parts.h"
#include "ui/sms/sms_section_page.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/gear_heading.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tap_area.h"
#include "util/counted.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// A bold title in one line, its type made smaller until it fits the width.
class SmsFittedTitle : public QLabel {
public:
    explicit SmsFittedTitle(const QString& text) : QLabel(text)
    {
        // With the Ignored policy the layout disregards the text's own width, so a long title can
        // be squeezed and then shrunk instead of widening the panel.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(1);
        // No real width is known yet, so a very large one is used to start near the full size; the
        // first resize then fits the title properly.
        fit(10000);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit(width());
    }

private:
    // Tries 32 pixels and steps down until the text fits, and stays at 12 if nothing larger does.
    // If the text measures 260 at size 20 and 248 at size 19, a width of 250 gives 19.
    void fit(int width)
    {
        QFont f = font();
        f.setBold(true);
        int size = 32;
        for (; size > 12; --size) {
            f.setPixelSize(size);
            if (QFontMetrics(f).horizontalAdvance(text()) <= width) break;
        }
        // When no size fits, the loop ends with size at 12 while the font was last set to 13, so
        // the smallest size is applied here.
        if (f.pixelSize() != size) f.setPixelSize(size);
        setFont(f);
    }
};

// A coloured panel: shaded card, faded icon, title and subtitle as one tap target, a footer.
class SmsPanel : public QWidget {
public:
    // Footer and trailing may be null and are then left out. The trailing widget sits inside the
    // header, while the footer goes below it, outside the header's tap area.
    SmsPanel(const QColor& colour, const QString& icon, const QString& title, const QString& subtitle, std::function<void()> onHeader,
             QWidget* footer, QWidget* trailing)
        : colour_(colour), icon_(icon)
    {
        // The card is dark in every look, so its text is light.
        setStyleSheet(QStringLiteral("QLabel, QPushButton { color: %1; }").arg(cssColour(ScreenColours::now().onPanel)));
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(14, 14, 14, 10);
        auto* header = new TapArea;
        header->setObjectName(QStringLiteral("sms-panel-header"));
        auto* h = new QHBoxLayout(header);
        h->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        auto* t = new SmsFittedTitle(title);
        t->setObjectName(QStringLiteral("sms-panel-title"));
        texts->addWidget(t);
        auto* s = new QLabel(subtitle);
        // A widget's own style sheet wins over its parent's, so the subtitle keeps the hint colour
        // despite the panel's light text.
        s->setStyleSheet(QStringLiteral("color: %1;").arg(SmsColours::hint().name()));
        s->setWordWrap(true);
        texts->addWidget(s);
        h->addLayout(texts, 1);
        if (trailing) h->addWidget(trailing, 0, Qt::AlignVCenter);
        QObject::connect(header, &TapArea::tapped, header, [onHeader] { onHeader(); });
        v->addWidget(header);
        if (footer) v->addWidget(footer);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel so that the one-pixel outline runs through pixel centres and
        // stays sharp and within the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, 6, 6);
        p.fillPath(path, ScreenColours::now().panel);
        QColor a = colour_, b = colour_;
        a.setAlphaF(0.22);
        b.setAlphaF(0.05);
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        p.fillPath(path, g);
        // Uses the colour at 22 percent opacity, the same as the start of the shading, so the icon
        // stays faint behind the text. It sits 12 from the right edge: in a panel 400 wide it
        // starts at 296.
        const QPixmap faded = materialIconPixmap(icon_, 92, a, devicePixelRatioF());
        p.drawPixmap(QPointF(width() - 92 - 12, 10), faded);
        QColor outline = colour_;
        outline.setAlphaF(0.55);
        p.setPen(QPen(outline, 1));
        p.drawPath(path);
        // The band along the top is painted last, over the outline, and stops 3 short of each side
        // because the corners are rounded.
        p.fillRect(QRectF(r.left() + 3, r.top(), r.width() - 6, 3), colour_);
    }

private:
    QColor colour_;
    QString icon_;
};

QWidget* smsScreenReportsCard(Repo& repo, QWidget* from)
{
    auto* links = new SmsFlowGrid({{0, 2}, {420, 4}, {760, 7}}, 6, 6);
    links->setObjectName(QStringLiteral("sms-category-links"));
    for (const SmsPage& page : SmsSections::pages(SmsSection::reports)) {
        // The section also has pages without a category, and those get no link here.
        if (!page.category) continue;
        const OccurrenceCategory category = *page.category;
        QString text = category == OccurrenceCategory::mandatory ? QStringLiteral("Mandatory") : SafetyEnums::label(category);
        // The same lookup that OccurrencesPage::listed makes for a category, without a status
        // filter, so closed reports are not taken out of the number here. Zero is not shown.
        const int count = static_cast<int>(SmsLookups::occurrences(repo, category).size());
        if (count > 0) text += QStringLiteral("  ") + QString::number(count);
        auto* link = new QPushButton(materialIcon(QStringLiteral("arrow_circle_right"), SmsColours::green()), text);
        link->setObjectName(QStringLiteral("sms-category-") + SafetyEnums::key(category));
        link->setFlat(true);
        link->setStyleSheet(QStringLiteral("text-align: left;"));
        // Cut rather than widen the panel.
        link->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        link->setMinimumWidth(1);
        // Copies the page into the handler, as the loop's reference does not last until the click.
        // The screen is the context object, so the connection ends with it.
        QObject::connect(link, &QPushButton::clicked, from, [from, &repo, page] { openSmsPage(from, repo, page); });
        links->addWidget(link);
    }
    auto* panel = new SmsPanel(SmsColours::green(), QStringLiteral("flag"), QStringLiteral("Safety reports"), QStringLiteral("Occurrences"),
                               [from, &repo] { pushPage(from, new SmsSectionPage(repo, SmsSection::reports)); }, links, nullptr);
    panel->setObjectName(QStringLiteral("sms-card-reports"));
    return panel;
}

QWidget* smsScreenSectionCard(Repo& repo, QWidget* from, SmsSection section)
{
    const QColor colour = SmsTexts::colour(section);
    const int count = SmsTexts::sectionCount(repo, section);
    // One handler serves both the header and the strip below, so the two always open the same
    // page.
    const auto open = [from, &repo, section] { pushPage(from, new SmsSectionPage(repo, section)); };
    auto* strip = new TapArea;
    strip->setObjectName(QStringLiteral("sms-open-") + SmsSections::key(section));
    strip->setFixedHeight(34);
    QColor tint = colour;
    tint.setAlphaF(0.16);
    // A QWidget subclass does not paint a style sheet background unless this attribute is set. The
    // selector names the strip itself, so the tint is not repeated behind the icon and label
    // inside it.
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#%5 { background: rgba(%1,%2,%3,%4); }")
                             .arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alphaF()).arg(strip->objectName()));
    auto* h = new QHBoxLayout(strip);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    h->addWidget(new IconLabel(QStringLiteral("arrow_circle_right"), 18, colour));
    auto* label = new QLabel(count > 0 ? QStringLiteral("Open  ") + QString::number(count) : QStringLiteral("Open"));
    label->setObjectName(QStringLiteral("sms-open-label"));
    h->addWidget(label);
    h->addStretch(1);
    QObject::connect(strip, &TapArea::tapped, strip, open);
    QPushButton* erp = nullptr;
    // The extra button belongs to the policy card; the other sections pass null and get no
    // trailing widget.
    if (section == SmsSection::policy) {
        erp = new QPushButton(QStringLiteral("ERP"));
        erp->setObjectName(QStringLiteral("sms-erp"));
        erp->setStyleSheet(QStringLiteral("background: %1; color: %2; font-size: 30px; font-weight: bold; border-radius: 10px;"
                                          " padding: 6px 14px;")
                               .arg(cssColour(ScreenColours::now().smsErp), cssColour(ScreenColours::now().onFill)));
        // The result of byId is dereferenced unchecked, so a page with the id "erp" has to exist;
        // keep the two in step when renaming.
        QObject::connect(erp, &QPushButton::clicked, from, [from, &repo] { openSmsPage(from, repo, *SmsPage::byId(QStringLiteral("erp"))); });
    }
    auto* panel = new SmsPanel(colour, SmsTexts::icon(section), SmsSections::title(section), SmsSections::subtitle(section), open, strip, erp);
    panel->setObjectName(QStringLiteral("sms-card-") + SmsSections::key(section));
    return panel;
}

} // namespace

int SmsScreen::attention(const Repo& repo)
{
    // With nobody signed in there is no one to count for, so the result is 0.
    const std::optional<Person> me = repo.signedInPerson();
    return me ? SmsLookups::smsAttention(repo, *me, SmsParts::today(repo)) : 0;
}

SmsScreen::SmsScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("sms-screen"));
    auto* page = new BuiltPage(repo, QStringLiteral("Safety Management System"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

QWidget* SmsScreen::build(BuiltPage* page)
{
    const std::optional<Person> me = repo_.signedInPerson();
    const bool manager = me && SmsRules::canManage(*me);
    const QString today = SmsParts::today(repo_);
    // Set or cleared on each build, since the button stays with the page when its body is replaced
    // and the signed-in person's rights may differ next time.
    if (manager)
        page->setFab(QStringLiteral("add"), QStringLiteral("New safety report"), QStringLiteral("sms-new-report"),
                     [this] { newSafetyReport(this, repo_); });
    else page->setFab(QString(), QString(), QString(), {});

    // Stays 0 for anyone but a manager, so the total below does not include new reports that the
    // person is not shown.
    int fresh = 0;
    if (manager)
        for (const Occurrence& o : SmsLookups::occurrences(repo_))
            if (o.status() == OccurrenceStatus::open) ++fresh;
    int mine = 0;
    if (me)
        for (const SmsAction& a : SmsLookups::smsActions(repo_, {.assigneeId = me->id()}))
            if (!a.done()) ++mine;

    auto* body = new PageBody(1180, {12, 12, 12, 90});
    body->addWidget(smsScreenReportsCard(repo_, this));
    // A spacing added to the column would go after its closing stretch, which would then stand
    // between the reports and the pillars.
    auto* gap = new QWidget;
    gap->setFixedHeight(14);
    body->addWidget(gap);
    auto* pillars = new SmsFlowGrid({{0, 1}, {640, 2}}, 28, 14);
    pillars->setObjectName(QStringLiteral("sms-pillars"));
    for (SmsSection section : SmsSections::pillars()) pillars->addWidget(smsScreenSectionCard(repo_, this, section));
    body->addWidget(pillars);

    // New reports and own open actions together: 2 new reports and 3 open actions give 5. At 0 the
    // heading falls back to the hint colour.
    const int followUps = fresh + mine;
    auto* heading = new GearHeading(QStringLiteral("Follow-ups"), followUps, followUps == 0 ? SmsColours::hint() : SmsColours::tolerable());
    heading->setObjectName(QStringLiteral("sms-followups-heading"));
    body->addWidget(heading);
    if (manager && fresh > 0) {
        auto* row = new GearRow(counted(fresh, QStringLiteral("new safety report")),
                                {.subtitle = QStringLiteral("Not looked at yet"), .dot = SmsColours::cyan(), .onTap = [this] {
                                     // As with the other fixed page, the id "safety-reports" must
                                     // be known to byId, because the result is used without a
                                     // check.
                                     openSmsPage(this, repo_, *SmsPage::byId(QStringLiteral("safety-reports")));
                                 }});
        row->setObjectName(QStringLiteral("sms-fresh-reports"));
        body->addWidget(row);
    }
    QString line = counted(mine, QStringLiteral("action for you"), QStringLiteral("actions for you"));
    if (manager) {
        // Counts overdue actions of everyone, not just the manager's own, so this number can
        // exceed the one before it: "1 action for you · 4 overdue".
        int overdue = 0;
        for (const SmsAction& a : SmsLookups::smsActions(repo_))
            if (a.overdue(today)) ++overdue;
        line += QStringLiteral(" · ") + QString::number(overdue) + QStringLiteral(" overdue");
    }
    // Shown even when nothing is waiting, so the page of actions can always be reached from here.
    auto* row = new GearRow(QStringLiteral("Follow-ups"), {.subtitle = line,
                                                           .leading = new IconLabel(QStringLiteral("campaign"), 22, SmsColours::cyan()),
                                                           .onTap = [this] { pushPage(this, new SmsActionsPage(repo_, true)); }});
    row->setObjectName(QStringLiteral("sms-followups"));
    body->addWidget(row);
    return body;
}
