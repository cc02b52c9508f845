#include "ui/booking/line_pricing_editor.h"

#include "line/booking.h"
#include "line/line_types.h"
#include "line/price_text.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QStringList kPricingMonths{"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE",
                                 "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

QString pricingAmount(std::optional<int> cents) { return cents ? BookingFormat::euro(cents) : QStringLiteral("–"); }

} // namespace

QList<LineSegment> LinePricingEditor::allSegments(const Repo& repo)
{
    QList<LineSegment> out;
    for (const LineRoute& t : LineTypeLookups::lineTypes(repo))
        for (qsizetype i = 0; i < t.stops.size(); ++i)
            for (qsizetype j = i + 1; j < t.stops.size(); ++j) {
                const LineSegment s{t.stops[i], t.stops[j]};
                if (s.first != s.second && !out.contains(s)) out.append(s);
            }
    return out;
}

QString LinePricingEditor::plain(std::optional<int> cents) { return cents ? PriceText::plain(*cents) : QString(); }

LinePricingEditor::LinePricingEditor(Repo& repo, QWidget* parent)
    : PageScaffold(QStringLiteral("Advanced pricing"), new QWidget, parent), repo_(repo)
{
    setObjectName(QStringLiteral("pricing-editor"));
    rules_ = LinePriceLookups::linePrices(repo_).rules;
    segments_ = allSegments(repo_);
    seg_ = segments_.isEmpty() ? LineSegment{LineStops::rows().front().id, LineStops::rows().back().id} : segments_.front();
    const QDate today = toLocal(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis())).date();
    month_ = QDate(today.year(), today.month(), 1);
    layout_ = new QVBoxLayout(body());
    layout_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

QString LinePricingEditor::name(const QString& stop) const { return LineTypeLookups::lineStopName(repo_, stop); }

std::optional<std::pair<QString, QString>> LinePricingEditor::range() const
{
    if (!first_) return std::nullopt;
    const QDate other = last_.value_or(*first_);
    const QDate a = std::min(*first_, other);
    const QDate b = std::max(*first_, other);
    return std::pair{isoDate(a), isoDate(b)};
}

void LinePricingEditor::pick(const QDate& day)
{
    if (!first_ || last_) {
        first_ = day;
        last_.reset();
    } else {
        last_ = day;
    }
    rebuild();
}

void LinePricingEditor::chooseFrom(const QString& stop)
{
    if (stop.isEmpty()) return;
    for (const LineSegment& s : segments_)
        if (s.first == stop && s.second == seg_.second) {
            seg_ = s;
            return rebuild();
        }
    for (const LineSegment& s : segments_)
        if (s.first == stop) {
            seg_ = s;
            return rebuild();
        }
}

void LinePricingEditor::chooseTo(const QString& stop)
{
    if (stop.isEmpty()) return;
    for (const LineSegment& s : segments_)
        if (s.first == seg_.first && s.second == stop) {
            seg_ = s;
            return rebuild();
        }
    for (const LineSegment& s : segments_)
        if (s.second == stop) {
            seg_ = s;
            return rebuild();
        }
}

void LinePricingEditor::rebuild()
{
    if (content_) BookingFormat::drop(content_);
    auto* page = new PageBody(900);
    content_ = page;

    auto* ends = new QWidget;
    auto* eh = new QHBoxLayout(ends);
    eh->setContentsMargins(0, 0, 0, 0);
    eh->addWidget(endPicker(QStringLiteral("pr-from"), QStringLiteral("From"), true), 1);
    eh->addWidget(endPicker(QStringLiteral("pr-to"), QStringLiteral("To"), false), 1);
    page->addWidget(ends);
    page->addWidget(calendar());

    const auto r = range();
    QString selection = QStringLiteral("Tap a day, or two days for a run of days.");
    if (r) selection = r->first == r->second ? QStringLiteral("Selected: ") + r->first : QStringLiteral("Selected: ") + r->first + QStringLiteral(" to ") + r->second;
    auto* selected = new QLabel(selection);
    selected->setObjectName(QStringLiteral("pr-selection"));
    page->addWidget(selected);

    page->addWidget(priceFields());
    page->addWidget(new QLabel(QStringLiteral("Empty price: the default fare of the flight applies.")));
    page->addWidget(priceButtons());
    addSegmentRules(page);
    page->addWidget(grid());
    layout_->addWidget(content_);
}

// The stop at one end of the segment: the "From" stops or the "To" stops of the segments.
QWidget* LinePricingEditor::endPicker(const QString& key, const QString& label, bool fromEnd)
{
    auto* box = new QComboBox;
    box->setObjectName(key);
    QStringList stops;
    for (const LineSegment& s : segments_) {
        const QString& stop = fromEnd ? s.first : s.second;
        if (!stops.contains(stop)) stops.append(stop);
    }
    for (const QString& s : stops) box->addItem(name(s), s);
    bool known = false;
    for (const LineSegment& s : segments_) known |= s.first == (fromEnd ? seg_.first : seg_.second) || s.second == (fromEnd ? seg_.first : seg_.second);
    box->setCurrentIndex(known ? box->findData(fromEnd ? seg_.first : seg_.second) : -1);
    connect(box, &QComboBox::activated, this, [this, box, fromEnd](int i) {
        const QString stop = box->itemData(i).toString();
        if (fromEnd) chooseFrom(stop);
        else chooseTo(stop);
    });
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new QLabel(label));
    v->addWidget(box);
    return w;
}

QWidget* LinePricingEditor::priceFields()
{
    auto* prices = new QWidget;
    auto* ph = new QHBoxLayout(prices);
    ph->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, QString*> fields[] = {{"adult", &adult_}, {"child", &child_}, {"infant", &infant_}};
    for (const auto& [key, bound] : fields) {
        auto* w = new QWidget;
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        QString label = QString::fromLatin1(key);
        label[0] = label[0].toUpper();
        v->addWidget(new QLabel(label));
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("€ ")));
        auto* field = new QLineEdit(*bound);
        field->setObjectName(QStringLiteral("pr-") + QString::fromLatin1(key));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        QString* target = bound;
        connect(field, &QLineEdit::textChanged, this, [target](const QString& t) { *target = t; });
        row->addWidget(field, 1);
        v->addLayout(row);
        ph->addWidget(w, 1);
    }
    return prices;
}

QWidget* LinePricingEditor::priceButtons()
{
    auto* buttons = new QWidget;
    auto* bh = new QHBoxLayout(buttons);
    bh->setContentsMargins(0, 0, 0, 0);
    auto* set = new QPushButton(materialIcon(QStringLiteral("check")), QStringLiteral("Set price"));
    set->setObjectName(QStringLiteral("pr-apply"));
    connect(set, &QPushButton::clicked, this, [this] { apply(); });
    auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Remove"));
    remove->setObjectName(QStringLiteral("pr-remove"));
    connect(remove, &QPushButton::clicked, this, [this] { removeSelected(); });
    bh->addWidget(set);
    bh->addWidget(remove);
    bh->addStretch(1);
    return buttons;
}

// The special prices of the chosen segment, earliest first, under their heading.
void LinePricingEditor::addSegmentRules(PageBody* page)
{
    QList<LinePriceRule> segRules;
    for (const LinePriceRule& rule : rules_)
        if (rule.coversSegment(seg_.first, seg_.second)) segRules.append(rule);
    if (segRules.isEmpty()) return;
    std::stable_sort(segRules.begin(), segRules.end(), [](const LinePriceRule& a, const LinePriceRule& b) { return a.start < b.start; });
    page->addWidget(BookingFormat::heading(QStringLiteral("SPECIAL PRICES · ") + name(seg_.first) + QStringLiteral(" → ") + name(seg_.second)));
    for (const LinePriceRule& rule : segRules) page->addWidget(ruleRow(rule));
}

QWidget* LinePricingEditor::ruleRow(const LinePriceRule& rule)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("pr-rule-") + rule.id);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(rule.isOneDay() ? rule.start : rule.start + QStringLiteral(" to ") + rule.end));
    auto* amounts = new QLabel(QStringLiteral("adult ") + pricingAmount(rule.adult) + QStringLiteral(" · child ") + pricingAmount(rule.child)
                               + QStringLiteral(" · infant ") + pricingAmount(rule.infant));
    amounts->setObjectName(QStringLiteral("pr-rule-amounts"));
    texts->addWidget(amounts);
    h->addLayout(texts, 1);
    auto* del = new QToolButton;
    del->setObjectName(QStringLiteral("pr-rule-remove"));
    del->setIcon(materialIcon(QStringLiteral("delete")));
    del->setToolTip(QStringLiteral("Remove"));
    const QString id = rule.id;
    connect(del, &QToolButton::clicked, this, [this, id] {
        rules_.erase(std::remove_if(rules_.begin(), rules_.end(), [&](const LinePriceRule& x) { return x.id == id; }), rules_.end());
        persist();
        rebuild();
    });
    h->addWidget(del);
    return row;
}

QWidget* LinePricingEditor::calendar()
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    auto* prev = new QToolButton;
    prev->setObjectName(QStringLiteral("pr-prev"));
    prev->setIcon(materialIcon(QStringLiteral("chevron_left")));
    connect(prev, &QToolButton::clicked, this, [this] {
        month_ = month_.addMonths(-1);
        rebuild();
    });
    auto* next = new QToolButton;
    next->setObjectName(QStringLiteral("pr-next"));
    next->setIcon(materialIcon(QStringLiteral("chevron_right")));
    connect(next, &QToolButton::clicked, this, [this] {
        month_ = month_.addMonths(1);
        rebuild();
    });
    auto* title = new QLabel(kPricingMonths[month_.month() - 1] + u' ' + QString::number(month_.year()));
    title->setObjectName(QStringLiteral("pr-month"));
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(prev);
    header->addWidget(title, 1);
    header->addWidget(next);
    v->addLayout(header);
    auto* g = new QGridLayout;
    g->setSpacing(2);
    for (int c = 0; c < 7; ++c) {
        auto* l = new QLabel(shortWeekdayName(c + 1));
        l->setAlignment(Qt::AlignCenter);
        g->addWidget(l, 0, c);
    }
    const int w = month_.dayOfWeek();
    const int n = month_.daysInMonth();
    const int rows = (w - 1 + n + 6) / 7;
    const LinePrices working{rules_};
    const auto r = range();
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < 7; ++c) {
            const int day = 7 * row + c - (w - 1) + 1;
            if (day < 1 || day > n) continue;
            const QDate date(month_.year(), month_.month(), day);
            const QString iso = isoDate(date);
            const std::optional<LinePriceRule> rule = working.ruleFor(seg_.first, seg_.second, iso);
            auto* cell = new QToolButton;
            cell->setObjectName(QStringLiteral("pr-day-") + iso);
            QString text = QString::number(day);
            if (rule) text += u'\n' + plain(rule->adult ? rule->adult : rule->child ? rule->child : rule->infant);
            cell->setText(text);
            cell->setProperty("price", rule ? plain(rule->adult ? rule->adult : rule->child ? rule->child : rule->infant) : QString());
            const bool selected = r && iso >= r->first && iso <= r->second;
            cell->setProperty("selected", selected);
            QColor fill = selected ? theme.scheme.primary : rule ? theme.scheme.tertiary : theme.scheme.surface;
            fill.setAlphaF(selected ? 0.22 : rule ? 0.14 : 1.0);
            const QColor border = selected ? theme.scheme.primary : rule ? theme.scheme.tertiary : theme.scheme.outlineVariant;
            cell->setStyleSheet(QStringLiteral("QToolButton { background: rgba(%1,%2,%3,%4); border: 1px solid %5; border-radius: 4px; }")
                                    .arg(fill.red())
                                    .arg(fill.green())
                                    .arg(fill.blue())
                                    .arg(fill.alphaF())
                                    .arg(border.name()));
            cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            cell->setMinimumHeight(40);
            connect(cell, &QToolButton::clicked, this, [this, date] { pick(date); });
            g->addWidget(cell, row + 1, c);
        }
    v->addLayout(g);
    return box;
}

QWidget* LinePricingEditor::grid()
{
    const DisplayTheme& theme = displayThemeOf(this);
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(BookingFormat::heading(QStringLiteral("SEGMENTS")));
    for (const LineSegment& s : segments_) {
        int count = 0;
        for (const LinePriceRule& rule : rules_) count += rule.coversSegment(s.first, s.second) ? 1 : 0;
        auto* row = new QPushButton(name(s.first) + QStringLiteral(" → ") + name(s.second) + QStringLiteral("    %1 special").arg(count));
        row->setObjectName(QStringLiteral("pr-seg-") + s.first + u'-' + s.second);
        const bool chosen = s == seg_;
        row->setProperty("selected", chosen);
        if (chosen)
            row->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; font-weight: 700; text-align: left; }").arg(theme.scheme.primary.name()));
        else
            row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; }"));
        const LineSegment seg = s;
        connect(row, &QPushButton::clicked, this, [this, seg] {
            seg_ = seg;
            rebuild();
        });
        v->addWidget(row);
    }
    return box;
}

void LinePricingEditor::apply()
{
    const auto r = range();
    if (!r) {
        showMessage(this, QStringLiteral("Tap a day (or two days for a run) in the calendar"), {.error = true});
        return;
    }
    const TypedPrice prices[3] = {PriceText::read(adult_), PriceText::read(child_), PriceText::read(infant_)};
    if (!prices[0].valid || !prices[1].valid || !prices[2].valid) {
        showMessage(this, QStringLiteral("Prices in euro, like 49 or 49,50"), {.error = true});
        return;
    }
    if (!prices[0].cents && !prices[1].cents && !prices[2].cents) {
        showMessage(this, QStringLiteral("Enter at least one price"), {.error = true});
        return;
    }
    LinePriceRule rule;
    rule.id = LinePrices::newId(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis()).addMSecs(rules_.size()));
    rule.from = seg_.first;
    rule.to = seg_.second;
    rule.start = r->first;
    rule.end = r->second;
    const auto asInt = [](const TypedPrice& p) -> std::optional<int> {
        if (!p.cents) return std::nullopt;
        return int(std::min<qint64>(*p.cents, 2147483647));
    };
    rule.adult = asInt(prices[0]);
    rule.child = asInt(prices[1]);
    rule.infant = asInt(prices[2]);
    rules_.append(rule);
    persist();
    showMessage(this, QStringLiteral("Price saved"));
    rebuild();
}

void LinePricingEditor::removeSelected()
{
    const auto r = range();
    if (!r) return;
    rules_.erase(std::remove_if(rules_.begin(), rules_.end(),
                                [&](const LinePriceRule& x) {
                                    return x.coversSegment(seg_.first, seg_.second) && x.start <= r->second && x.end >= r->first;
                                }),
                 rules_.end());
    persist();
    rebuild();
}

void LinePricingEditor::persist()
{
    const LinePrices prices{rules_};
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), FieldChanges{}.set(QStringLiteral("linePrices"), Json(prices.toJson())));
}
