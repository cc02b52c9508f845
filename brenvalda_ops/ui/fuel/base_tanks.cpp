#include "ui/fuel/base_tanks.h"

#include "flight/tank_texts.h"
#include "model/access.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/list_parts.h"
#include "ui/maintenance/mx_common.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/tap_area.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace {

QColor baseTanksColour(const TankLevel& level)
{
    if (level.low()) return ScreenColours::now().red;
    return level.fraction().value_or(0) >= 0.5 ? ScreenColours::now().green : ScreenColours::now().orange;
}

} // namespace

namespace TankRights {
bool mayManage(const Repo& repo)
{
    const auto me = MxRepo::me(repo);
    return me && PersonAccess::can(me->record(), Access::manageBases);
}
bool mayRecord(const Repo& repo)
{
    const auto me = MxRepo::me(repo);
    return me && (PersonAccess::can(me->record(), Access::manageBases) || PersonAccess::can(me->record(), Access::recordFuel));
}
} // namespace TankRights

TankGauge::TankGauge(const TankLevel& level, QWidget* parent)
    : QWidget(parent), fill_(level.fraction()), known_(level.liters.has_value()), colour_(baseTanksColour(level))
{
    setObjectName(QStringLiteral("tank-gauge"));
    setFixedSize(34, 52);
}

void TankGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor outline = palette().color(QPalette::Mid);
    if (fill_ && *fill_ > 0) {
        QColor c = colour_;
        c.setAlphaF(0.85);
        const double h = box.height() * *fill_;
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(box.left(), box.bottom() - h, box.width(), h), 4, 4);
    }
    p.setPen(QPen(outline, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 5, 5);
    if (!known_) {
        p.setPen(palette().color(QPalette::WindowText));
        paintLabel(p, box, Qt::AlignCenter, QStringLiteral("?"));
    }
}

TankRow::TankRow(Repo& repo, const TankLevel& level, bool mayRecord, QWidget* parent) : QWidget(parent)
{
    const FuelTank& tank = level.tank;
    setObjectName(QStringLiteral("tank-") + tank.id());
    auto* tap = new TapArea(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(tap);
    auto* row = new QHBoxLayout(tap);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(new TankGauge(level));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* head = new QHBoxLayout;
    auto* name = new QLabel(tank.name());
    name->setObjectName(QStringLiteral("tank-name"));
    name->setToolTip(tank.name());
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(name, 1);
    auto* chip = new QLabel(tank.fuelType());
    chip->setObjectName(QStringLiteral("tank-fuel-type"));
    chip->setStyleSheet(QStringLiteral("font-size:11px;border:1px solid palette(mid);border-radius:8px;padding:0 6px;"));
    head->addWidget(chip);
    if (level.low()) {
        auto* warn = new IconLabel(QStringLiteral("warning"), 18, ScreenColours::now().red);
        warn->setObjectName(QStringLiteral("tank-low"));
        warn->setToolTip(TankTexts::lowHint(tank));
        warning_ = warn;
        head->addWidget(warn);
    }
    column->addLayout(head);
    level_ = new QLabel(TankTexts::levelLine(level));
    level_->setObjectName(QStringLiteral("tank-level"));
    level_->setStyleSheet(QStringLiteral("font-weight:600;") + (level.low() ? QStringLiteral("color:%1;").arg(legibleText(ScreenColours::now().red).name()) : QString()));
    column->addWidget(level_);
    if (level.at) {
        const QDateTime now = MxRepo::now(repo);
        auto* line = new QWidget;
        auto* l = new QHBoxLayout(line);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(4);
        l->addWidget(new IconLabel(level.estimated() ? QStringLiteral("calculate") : QStringLiteral("speed"), 14));
        time_ = new QLabel((level.estimated() ? QStringLiteral("Estimated ") : QStringLiteral("Reading ")) + TankTexts::when(*level.at, now));
        time_->setObjectName(QStringLiteral("tank-time"));
        time_->setStyleSheet(QStringLiteral("font-size:11px;"));
        l->addWidget(time_);
        l->addStretch();
        if (level.estimated()) {
            line->setToolTip(TankTexts::estimateHint(level, now));
            time_->setToolTip(line->toolTip());
        }
        column->addWidget(line);
    }
    row->addLayout(column, 1);
    const QString id = tank.id();
    if (mayRecord) {
        for (const auto& [icon, tip, name2, kind] : {std::tuple{"speed", "Record a reading", "tank-reading", TankLogKind::reading},
                                                     std::tuple{"local_shipping", "Record a delivery", "tank-delivery", TankLogKind::delivery}}) {
            auto* b = new QToolButton;
            b->setObjectName(QString::fromLatin1(name2));
            b->setIcon(materialIcon(QString::fromLatin1(icon)));
            b->setToolTip(QString::fromLatin1(tip));
            const TankLogKind k = kind;
            connect(b, &QToolButton::clicked, this, [this, &repo, id, k] { addTankLog(this, repo, id, k); });
            row->addWidget(b);
        }
    }
    connect(tap, &TapArea::tapped, this, [this, &repo, id] { showTankLog(this, repo, id); });
}

namespace {

QWidget* baseTanksCard(QWidget* self, Repo& repo, const Base& base, bool manage, bool record)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("tanks-") + base.id());
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    head->addWidget(gearLabel(base.name()), 1);
    if (manage) {
        auto* add = new QToolButton;
        add->setObjectName(QStringLiteral("tank-add-") + base.id());
        add->setIcon(materialIcon(QStringLiteral("add")));
        add->setToolTip(QStringLiteral("Add a tank"));
        const QString baseId = base.id();
        QObject::connect(add, &QToolButton::clicked, self, [self, &repo, baseId] { editTank(self, repo, baseId, std::nullopt); });
        head->addWidget(add);
    }
    column->addLayout(head);
    const QList<FuelTank> tanks = FuelTankLookups::fuelTanks(repo, base.id());
    if (tanks.isEmpty()) column->addWidget(gearLabel(QStringLiteral("No tanks yet"), true));
    for (const FuelTank& t : tanks) column->addWidget(new TankRow(repo, FuelTankLookups::tankLevel(repo, t), record));
    return card;
}

// Cards in one column below 760, else 380 wide side by side.
class BaseTanksGrid : public QWidget {
public:
    explicit BaseTanksGrid(const QList<QWidget*>& cards) : cards_(cards)
    {
        for (QWidget* c : cards) c->setParent(this);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return arrange(w, false); }
    QSize sizeHint() const override { return {760, arrange(760, false)}; }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(width(), true); }

private:
    int arrange(int w, bool apply) const
    {
        const bool wide = w >= 760;
        const int cw = wide ? 380 : w;
        int x = 0, y = 0, rowH = 0;
        for (QWidget* c : cards_) {
            if (wide && x > 0 && x + cw > w) {
                x = 0;
                y += rowH + 8;
                rowH = 0;
            }
            const int h = c->hasHeightForWidth() ? c->heightForWidth(cw) : c->sizeHint().height();
            if (apply) c->setGeometry(x, y, cw, h);
            rowH = std::max(rowH, h);
            if (wide) x += cw + 8;
            else {
                y += h + 8;
                rowH = 0;
            }
        }
        return wide ? y + rowH : std::max(0, y - 8);
    }
    QList<QWidget*> cards_;
};

QCoro::Task<> baseTanksRemoveTank(QPointer<QWidget> context, Repo& repo, QString tankId, QString name)
{
    const bool ok = co_await confirm(context, QStringLiteral("Remove ") + name + u'?',
                                     QStringLiteral("The tank and its level disappear for everybody."), QStringLiteral("Remove"));
    if (ok && TankRights::mayManage(repo)) repo.remove(FuelTank::recordType, tankId);
}

QCoro::Task<> baseTanksRemoveLog(QPointer<QWidget> context, Repo& repo, QString logId)
{
    const bool ok = co_await confirm(context, QStringLiteral("Remove this entry?"), QStringLiteral("The level is worked out again without it."),
                                     QStringLiteral("Remove"));
    if (ok && TankRights::mayManage(repo)) repo.remove(TankLog::recordType, logId);
}

} // namespace

BaseTanksScreen::BaseTanksScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("base-tanks-screen"));
    page_ = new BuiltPage(repo, QStringLiteral("Base tanks"), [&repo](BuiltPage* self) -> QWidget* {
        const bool manage = TankRights::mayManage(repo);
        const bool record = TankRights::mayRecord(repo);
        QList<QWidget*> cards;
        for (const Base& b : Lookups::bases(repo)) {
            if (!manage && FuelTankLookups::fuelTanks(repo, b.id()).isEmpty()) continue;
            cards << baseTanksCard(self, repo, b, manage, record);
        }
        if (cards.isEmpty()) return new EmptyHint(QStringLiteral("propane_tank"), QStringLiteral("No base tanks yet.\nThe office adds them here."));
        auto* body = new PageBody(100000);
        body->addWidget(new BaseTanksGrid(cards));
        body->columnLayout()->addStretch();
        return body;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}

void addTankLog(QWidget* context, Repo& repo, const QString& tankId, TankLogKind kind)
{
    const auto tank = FuelTankLookups::fuelTank(repo, tankId);
    if (!tank) return;
    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    auto* liters = new QLineEdit;
    liters->setObjectName(QStringLiteral("tank-log-liters"));
    auto* unit = new QHBoxLayout;
    unit->addWidget(liters);
    unit->addWidget(new QLabel(QStringLiteral("L")));
    auto* note = new QLineEdit;
    note->setObjectName(QStringLiteral("tank-log-note"));
    form->addRow(kind == TankLogKind::reading ? QStringLiteral("Litres in the tank") : QStringLiteral("Litres delivered"), unit);
    form->addRow(QStringLiteral("Note (optional)"), note);
    QPointer<QWidget> guard(context);
    auto* dialog = openMxDialog(context, (kind == TankLogKind::reading ? QStringLiteral("Reading · ") : QStringLiteral("Delivery · ")) + tank->name(),
                                QStringLiteral("Save"), body, [guard, &repo, tankId, kind, liters, note] {
                                    if (!TankRights::mayRecord(repo)) return;
                                    const auto fields = TankRecords::logFields(tankId, kind, liters->text(), note->text(), repo.userId(),
                                                                               MxRepo::now(repo));
                                    if (!fields) return;
                                    const auto write = [&repo, changes = *fields] {
                                        if (TankRights::mayRecord(repo)) repo.patch(TankLog::recordType, QStringLiteral("tankLog:") + newId(), changes);
                                    };
                                    const auto tankNow = FuelTankLookups::fuelTank(repo, tankId);
                                    const double typed = fields->find(u"liters")->to_number<double>();
                                    const std::optional<QString> over =
                                        tankNow ? TankTexts::overCapacity(FuelTankLookups::tankLevel(repo, *tankNow), kind, typed) : std::nullopt;
                                    if (!over) return write();
                                    // More than the tank holds is kept only when the person says so.
                                    if (!guard) return;
                                    auto* text = new QLabel(*over + QStringLiteral(" Save it as typed?"));
                                    text->setWordWrap(true);
                                    openMxDialog(guard, kind == TankLogKind::delivery ? QStringLiteral("This delivery does not fit")
                                                                                      : QStringLiteral("More than the tank holds"),
                                                 QStringLiteral("Save anyway"), text, write)
                                        ->setObjectName(QStringLiteral("tank-over-capacity"));
                                });
    dialog->setObjectName(QStringLiteral("tank-log-dialog"));
    liters->setFocus();
}

void editTank(QWidget* context, Repo& repo, const std::optional<QString>& ownerId, const std::optional<QString>& tankId)
{
    const auto tank = tankId ? FuelTankLookups::fuelTank(repo, *tankId) : std::nullopt;
    if (tankId && !tank) return;
    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    const auto edit = [&](const char* name, const QString& text, const QString& hint = {}) {
        auto* e = new QLineEdit(text);
        e->setObjectName(QString::fromLatin1(name));
        e->setPlaceholderText(hint);
        return e;
    };
    auto* name = edit("tank-name-field", tank ? tank->name() : QString(), QStringLiteral("Tank 1"));
    auto* capacity = edit("tank-capacity-field", tank && tank->capacity() ? QString::number(*tank->capacity(), 'g', 15) : QString());
    auto* fuelType = edit("tank-fuel-type-field", tank ? tank->fuelType() : QStringLiteral("Jet A-1"));
    auto* low = edit("tank-low-field", QString::number(tank ? tank->lowPercent() : 25, 'g', 15));
    form->addRow(QStringLiteral("Name"), name);
    form->addRow(QStringLiteral("Capacity (L)"), capacity);
    form->addRow(QStringLiteral("Fuel type"), fuelType);
    form->addRow(QStringLiteral("Low below (%)"), low);
    QPointer<QWidget> guard(context);
    const QString id = tank ? tank->id() : QStringLiteral("fuelTank:") + newId();
    const std::optional<QString> owner = tank ? std::nullopt : ownerId;
    auto* dialog = openMxDialog(context, tank ? QStringLiteral("Tank") : QStringLiteral("New tank"), QStringLiteral("Save"), body,
                                [guard, &repo, id, owner, name, capacity, fuelType, low] {
                                    if (!guard || !TankRights::mayManage(repo)) return;
                                    const int order = owner ? int(FuelTankLookups::fuelTanks(repo, *owner).size()) : 0;
                                    const auto fields = TankRecords::tankFields(
                                        {name->text(), capacity->text(), fuelType->text(), low->text()}, owner, order);
                                    if (fields) repo.patch(FuelTank::recordType, id, *fields);
                                });
    dialog->setObjectName(QStringLiteral("tank-dialog"));
    if (tank) {
        auto* remove = new QPushButton(QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("tank-remove"));
        if (auto* row = dialog->cancelButton()->parentWidget()->layout()) row->addWidget(remove);
        const QString tankName = tank->name();
        QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, guard, &repo, id, tankName] {
            dialog->reject();
            if (guard) baseTanksRemoveTank(guard, repo, id, tankName);
        });
    } else {
        name->setFocus();
    }
}

void showTankLog(QWidget* context, Repo& repo, const QString& tankId)
{
    auto* content = new RepoBuilder(repo, [&repo, tankId]() -> QWidget* {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("tank-sheet"));
        auto* column = new QVBoxLayout(box);
        const auto tank = FuelTankLookups::fuelTank(repo, tankId);
        if (!tank) return box;
        const QDateTime now = MxRepo::now(repo);
        const bool manage = TankRights::mayManage(repo);
        auto* head = new QHBoxLayout;
        head->addWidget(new TankGauge(FuelTankLookups::tankLevel(repo, *tank)));
        QString title = tank->name() + QStringLiteral(" · ") + tank->fuelType();
        if (const auto c = tank->capacity()) title += QStringLiteral(" · ") + TankTexts::liters(*c) + QStringLiteral(" L");
        auto* titleLabel = gearLabel(title);
        titleLabel->setObjectName(QStringLiteral("tank-sheet-title"));
        head->addWidget(titleLabel, 1);
        if (manage) {
            auto* edit = new QToolButton;
            edit->setObjectName(QStringLiteral("tank-edit"));
            edit->setIcon(materialIcon(QStringLiteral("edit")));
            edit->setToolTip(QStringLiteral("Edit tank"));
            QObject::connect(edit, &QToolButton::clicked, box, [box, &repo, tankId] { editTank(box, repo, std::nullopt, tankId); });
            head->addWidget(edit);
        }
        column->addLayout(head);
        const QList<TankLog> logs = FuelTankLookups::tankLogs(repo, tankId);
        if (logs.isEmpty()) column->addWidget(gearLabel(QStringLiteral("No readings or deliveries yet."), true));
        for (const TankLog& log : logs) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("tank-log-") + log.id());
            auto* l = new QHBoxLayout(row);
            const bool reading = log.kind() == TankLogKind::reading;
            l->addWidget(new IconLabel(reading ? QStringLiteral("speed") : QStringLiteral("local_shipping"), 20));
            auto* texts = new QVBoxLayout;
            const double liters = log.liters().value_or(0);
            auto* t = new QLabel(reading ? QStringLiteral("Reading ") + TankTexts::liters(liters) + QStringLiteral(" L")
                                         : QStringLiteral("Delivery +") + TankTexts::liters(liters) + QStringLiteral(" L"));
            t->setObjectName(QStringLiteral("tank-log-title"));
            texts->addWidget(t);
            QStringList parts;
            if (const auto at = log.time()) parts << TankTexts::when(*at, now);
            const QString by = log.record().str("recordedBy").value_or(QString());
            if (const auto who = by.isEmpty() ? std::nullopt : Lookups::person(repo, by)) parts << who->fullName();
            const QString note = log.record().str("note").value_or(QString());
            if (!note.isEmpty()) parts << note;
            auto* sub = gearLabel(parts.join(QStringLiteral(" · ")), true);
            sub->setObjectName(QStringLiteral("tank-log-subtitle"));
            texts->addWidget(sub);
            l->addLayout(texts, 1);
            if (manage) {
                auto* bin = new QToolButton;
                bin->setObjectName(QStringLiteral("tank-log-remove"));
                bin->setIcon(materialIcon(QStringLiteral("delete")));
                bin->setToolTip(QStringLiteral("Remove"));
                const QString logId = log.id();
                QObject::connect(bin, &QToolButton::clicked, box, [box, &repo, logId] { baseTanksRemoveLog(box, repo, logId); });
                l->addWidget(bin);
            }
            column->addWidget(row);
        }
        column->addStretch();
        return box;
    });
    auto* sheet = new BottomSheet(context, content, BottomSheet::Options{.maxHeightFraction = 0.6});
    sheet->setObjectName(QStringLiteral("tank-log-sheet"));
    sheet->open();
}
