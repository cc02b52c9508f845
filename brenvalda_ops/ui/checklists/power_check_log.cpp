#include "ui/checklists/power_check_log.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/number.h"
#include "services/repo.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"
#include "util/owned_coroutine.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString powerLogNumber(double v)
{
    if (v == std::floor(v) && std::abs(v) < 1e15) return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', 15);
}

QString powerLogText(const PowerCheck& check, const char* key)
{
    return check.record().str(QString::fromLatin1(key)).value_or(QString());
}

QString powerLogDay(const QDateTime& at) { return toLocal(at).toString(QStringLiteral("dd/MM/yyyy")); }

std::optional<PowerCheck> powerLogCheck(const Repo& repo, const QString& id)
{
    const SyncRecord* r = repo.get(id);
    if (!r || r->isDeleted() || r->type != PowerCheck::recordType) return std::nullopt;
    return PowerCheck(*r);
}

QString powerLogMarginPart(const std::optional<double>& margin, const char* unit)
{
    if (!margin) return {};
    return QStringLiteral(" (") + powerMarginText(*margin) + QString::fromUtf8(unit) + u')';
}

// The reading as typed back: whole numbers without decimals, others as short as they go.
QString powerLogFieldText(const PowerCheckEngine& engine, const char* key)
{
    const auto v = engine[QString::fromLatin1(key)];
    return v ? powerLogNumber(*v) : QString();
}

} // namespace

QString powerMarginText(double margin)
{
    const QString body = margin == std::floor(margin) ? QString::number(static_cast<qint64>(margin)) : QString::number(margin, 'f', 1);
    return margin >= 0 ? u'+' + body : body;
}

QString powerReadingText(const Json& stored)
{
    if (stored.is_int64()) return QString::number(stored.as_int64());
    if (stored.is_uint64()) return QString::number(stored.as_uint64());
    double v = 0;
    if (stored.is_double()) v = stored.as_double();
    else if (stored.is_string()) {
        const std::optional<Number> typed = Numbers::parse(toQString(stored.as_string()));
        if (!typed) return QStringLiteral("—");
        v = typed->toDouble();
    } else
        return QStringLiteral("—");
    QString text = QString::number(v, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
    return text;
}

QString powerEngineLine(const PowerCheck& check, int engine)
{
    const PowerCheckEngine values = check.engine(engine);
    if (values.isEmpty()) return QStringLiteral("not recorded");
    const auto reading = [&](const char* key, const char* unit) {
        const Json& stored = check.record()[PowerCheck::key(engine, QString::fromLatin1(key))];
        if (stored.is_null() || !values[QString::fromLatin1(key)]) return QStringLiteral("—");
        return powerReadingText(stored) + QString::fromUtf8(unit);
    };
    return QStringLiteral("TQ ") + reading("tq", "%") + QStringLiteral("  ITT ") + reading("itt", "°C") +
           powerLogMarginPart(values.ittMargin(), "°C") + QStringLiteral("  NG ") + reading("ng", "%") +
           powerLogMarginPart(values.ngMargin(), "%");
}

bool mayEditPowerCheck(const Repo& repo, const PowerCheck& check)
{
    const SyncRecord* me = repo.me();
    if (!me) return false;
    return PowerCheckRules::canEdit(Person(*me), powerLogText(check, "recordedBy"));
}

PowerCheckActions::PowerCheckActions(Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                                     const QString& helicopterId, QWidget* parent)
    : QWidget(parent)
{
    auto* flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* record = new QPushButton(materialIcon(QStringLiteral("edit_note")), QStringLiteral("Record the values"));
    record->setObjectName(QStringLiteral("power-record"));
    record->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(displayThemeOf(parent).look.ok.name(), cssColour(ScreenColours::now().ink)));
    record->setEnabled(repo.userId().has_value());
    const QString checklistId = checklist.id();
    connect(record, &QPushButton::clicked, this, [this, &repo, checklistId, section, helicopterId] {
        const auto current = ChecklistLookups::checklist(repo, checklistId);
        if (!current) return;
        if (const auto id = PowerCheckActions::record(repo, *current, section, helicopterId))
            pushPage(this, new PowerCheckForm(repo, *id));
    });
    flow->addWidget(record);
    const int count = static_cast<int>(PowerCheckLookups::powerChecks(repo, helicopterId).size());
    auto* log = new QPushButton(materialIcon(QStringLiteral("timeline")), QStringLiteral("Power check log (%1)").arg(count));
    log->setObjectName(QStringLiteral("power-log"));
    connect(log, &QPushButton::clicked, this, [this, &repo, helicopterId] { pushPage(this, new PowerCheckLogScreen(repo, helicopterId)); });
    flow->addWidget(log);
}

std::optional<QString> PowerCheckActions::record(Repo& repo, const Checklist& checklist, const ChecklistSection& section,
                                                 const QString& helicopterId)
{
    // Only a signed-in person records, so that every check names who may correct it.
    if (!repo.userId()) return std::nullopt;
    const auto helicopter = Lookups::helicopter(repo, helicopterId);
    const QString id = PowerCheck::newIdFrom(newId());
    repo.patch(PowerCheck::recordType, id,
               {{"helicopterId", toJson(helicopterId)},
                {"checklistId", toJson(checklist.id())},
                {"sectionId", toJson(section.id)},
                {"at", toJson(checklistNow(repo).toString(Qt::ISODateWithMs))},
                {"failOnEqual", Json(PowerCheck::failsOnEqual(helicopter ? helicopter->model() : QString()))},
                {"recordedBy", toJson(*repo.userId())}});
    return id;
}

PowerResult::PowerResult(const PowerCheckEngine& engine, bool failOnEqual, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("power-result"));
    const auto passed = engine.passed(failOnEqual);
    const DisplayLook& look = displayThemeOf(parent).look;
    if (!passed) {
        setText(QStringLiteral("Result when ITT, NG and the chart are in"));
        setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));
        return;
    }
    const QColor c = *passed ? look.ok : look.warn;
    setText(*passed ? QStringLiteral("Within chart · ITT ") + powerMarginText(*engine.ittMargin()) + QStringLiteral("°C · NG ") +
                          powerMarginText(*engine.ngMargin()) + u'%'
                    : QStringLiteral("Above chart: repeat the check (QRH)"));
    setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 6px; padding: 1px 6px; font-weight: 700; "
                                 "background: rgba(%2,%3,%4,0.14);")
                      .arg(c.name())
                      .arg(c.red())
                      .arg(c.green())
                      .arg(c.blue()));
}

PowerCheckForm::PowerCheckForm(Repo& repo, const QString& id, QWidget* parent) : QWidget(parent), repo_(repo), id_(id)
{
    setObjectName(QStringLiteral("power-form"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new RepoBuilder(repo, [this] { return build(); }));
}

PowerCheckForm::~PowerCheckForm() { leave(); }

void PowerCheckForm::leave()
{
    if (left_) return;
    left_ = true;
    // Pending typing lands first, or an emptiness test would delete a value just typed.
    for (const QPointer<AutoField>& field : fields_)
        if (field) field->commit();
    const auto check = powerLogCheck(repo_, id_);
    if (check && check->isEmpty() && powerLogText(*check, "notes").trimmed().isEmpty())
        repo_.remove(PowerCheck::recordType, id_);
}

QWidget* PowerCheckForm::build()
{
    fields_.clear();
    const auto check = powerLogCheck(repo_, id_);
    if (!check) {
        auto* page = new PageScaffold(QString(), new EmptyHint(QStringLiteral("delete"), QStringLiteral("This power check was removed.")));
        return page;
    }
    const bool mayEdit = mayEditPowerCheck(repo_, *check);
    const auto helicopter = Lookups::helicopter(repo_, check->helicopterId());
    auto* body = new QWidget;
    auto* scaffold = new PageScaffold(QStringLiteral("Power check ") + (helicopter ? helicopter->registration() : QString()), body);
    Repo& repo = repo_;
    const QString id = id_;
    if (mayEdit) scaffold->addAction(removeButton());
    auto* column = new QVBoxLayout(body);
    column->addWidget(headLine(*check));
    column->addWidget(checklistMuted(QStringLiteral("Values as read in the hover; the maximum allowable ITT and NG as read on the QRH chart."),
                                     true, true));
    auto* engines = new QWidget;
    auto* grid = new QGridLayout(engines);
    grid->setContentsMargins(0, 0, 0, 0);
    const bool wide = width() >= 640 || (parentWidget() && parentWidget()->width() >= 640);
    for (int n = 1; n <= 2; ++n) {
        QFrame* card = engineCard(*check, n, mayEdit);
        if (wide) grid->addWidget(card, 0, n - 1);
        else grid->addWidget(card, n - 1, 0);
    }
    column->addWidget(engines);
    auto* notes = new AutoField(powerLogText(*check, "notes"),
                                [&repo, id](const QString& text) {
                                    const QString t = text.trimmed();
                                    repo.patch(PowerCheck::recordType, id, {{"notes", t.isEmpty() ? Json() : toJson(t)}});
                                },
                                AutoFieldOptions{.label = QStringLiteral("Notes"), .lines = 3, .enabled = mayEdit, .inputAt = storeInputAt(repo)});
    notes->setObjectName(QStringLiteral("power-notes"));
    fields_.append(notes);
    column->addWidget(notes);
    column->addStretch();
    return scaffold;
}

QToolButton* PowerCheckForm::removeButton()
{
    Repo& repo = repo_;
    const QString id = id_;
    auto* bin = new QToolButton;
    bin->setObjectName(QStringLiteral("power-remove"));
    bin->setIcon(materialIcon(QStringLiteral("delete")));
    bin->setToolTip(QStringLiteral("Remove this power check"));
    connect(bin, &QToolButton::clicked, bin, ownedSlot([bin, &repo, id]() -> QCoro::Task<> {
        QPointer<QToolButton> self(bin);
        const bool ok = co_await confirm(bin, QStringLiteral("Remove this power check?"),
                                         QStringLiteral("Its values leave the log for everybody."), QStringLiteral("Remove"));
        if (!ok) co_return;
        repo.remove(PowerCheck::recordType, id);
        if (self) popPage(self);
    }));
    return bin;
}

// When, who recorded it, and the section it was checked in.
QLabel* PowerCheckForm::headLine(const PowerCheck& check)
{
    QStringList head;
    if (const auto at = check.at()) head << powerLogDay(*at) + u' ' + tickTime(*at, checklistNow(repo_));
    const QString by = powerLogText(check, "recordedBy");
    head << shortPersonName(Lookups::person(repo_, by.isEmpty() ? repo_.userId() : std::optional<QString>(by)));
    if (const auto list = ChecklistLookups::checklist(repo_, check.checklistId()))
        if (const auto section = list->section(check.sectionId())) head << section->title;
    auto* headLine = checklistMuted(head.join(QStringLiteral("  ·  ")));
    headLine->setObjectName(QStringLiteral("power-head"));
    return headLine;
}

// One engine: its result and a field a value read.
QFrame* PowerCheckForm::engineCard(const PowerCheck& check, int n, bool mayEdit)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("engine-%1").arg(n));
    card->setFrameShape(QFrame::StyledPanel);
    auto* c = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    top->addWidget(checklistBold(QStringLiteral("ENGINE %1").arg(n)));
    top->addStretch();
    const PowerCheckEngine engine = check.engine(n);
    top->addWidget(new PowerResult(engine, check.failOnEqual(), card));
    c->addLayout(top);
    auto* fieldsBox = new QWidget;
    auto* flow = new FlowLayout(fieldsBox, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const PowerCheckValue& value : powerCheckValues) flow->addWidget(valueField(engine, n, value, mayEdit));
    c->addWidget(fieldsBox);
    return card;
}

AutoField* PowerCheckForm::valueField(const PowerCheckEngine& engine, int n, const PowerCheckValue& value, bool mayEdit)
{
    Repo& repo = repo_;
    const QString id = id_;
    const QString key = PowerCheck::key(n, QString::fromLatin1(value.key));
    auto* field = new AutoField(
        powerLogFieldText(engine, value.key),
        [&repo, id, key](const QString& text) {
            const std::optional<Number> typed = Numbers::parse(text);
            repo.patch(PowerCheck::recordType, id, {{key, typed ? typed->toJson() : Json()}});
        },
        AutoFieldOptions{.label = QString::fromUtf8(value.label),
                         .unit = QString::fromUtf8(value.unit),
                         .keyboard = KeyboardKind::decimal,
                         .enabled = mayEdit,
                         .inputFilter = [](const QString& t) {
                             QString out;
                             for (const QChar ch : t)
                                 if (ch.isDigit() || ch == u'-' || ch == u'.' || ch == u',') out.append(ch);
                             return out;
                         },
                         .inputAt = storeInputAt(repo)});
    field->setObjectName(QStringLiteral("power-e%1-%2").arg(n).arg(QString::fromLatin1(value.key)));
    field->setFixedWidth(150);
    fields_.append(field);
    return field;
}

PowerCheckLogScreen::PowerCheckLogScreen(Repo& repo, const QString& helicopterId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("power-log-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new RepoBuilder(repo, [&repo, helicopterId]() -> QWidget* {
        const auto helicopter = Lookups::helicopter(repo, helicopterId);
        auto* body = new QWidget;
        auto* scaffold = new PageScaffold(QStringLiteral("Power check log ") + (helicopter ? helicopter->registration() : QString()), body);
        auto* list = new QVBoxLayout(body);
        QList<PowerCheck> checks;
        for (const PowerCheck& c : PowerCheckLookups::powerChecks(repo, helicopterId))
            if (!c.isEmpty()) checks.append(c);
        if (checks.isEmpty()) {
            auto* none = checklistMuted(QStringLiteral("No power check recorded yet."));
            none->setObjectName(QStringLiteral("power-log-empty"));
            none->setAlignment(Qt::AlignCenter);
            list->addWidget(none);
            return scaffold;
        }
        const DisplayLook& look = displayThemeOf(body).look;
        for (const PowerCheck& check : checks) {
            // Opens the check's form.
            auto* card = new TapArea;
            QObject::connect(card, &TapArea::tapped, card, [card, &repo, id = check.id()] { pushPage(card, new PowerCheckForm(repo, id)); });
            card->setObjectName(QStringLiteral("power-card-") + check.id());
            card->setFrameShape(QFrame::StyledPanel);
            auto* c = new QVBoxLayout(card);
            auto* top = new QHBoxLayout;
            QStringList head;
            if (const auto at = check.at()) head << powerLogDay(*at);
            const SyncRecord* byRecord = repo.get(powerLogText(check, "recordedBy"));
            head << shortPersonName(byRecord && byRecord->type == Person::recordType ? std::optional<Person>(Person(*byRecord))
                                                                                     : std::nullopt);
            auto* title = checklistBold(head.join(QStringLiteral("  ·  ")));
            title->setObjectName(QStringLiteral("power-card-title"));
            top->addWidget(title, 1);
            const auto passed = check.passed();
            auto* verdict = new QLabel;
            verdict->setObjectName(QStringLiteral("power-verdict"));
            verdict->setProperty("verdict", !passed ? "incomplete" : *passed ? "passed" : "failed");
            verdict->setPixmap(materialIconPixmap(!passed ? QStringLiteral("more_horiz") : *passed ? QStringLiteral("check_circle") : QStringLiteral("warning"),
                                                  20, !passed ? ScreenColours::now().idle : *passed ? look.ok : look.warn));
            top->addWidget(verdict);
            c->addLayout(top);
            for (int n = 1; n <= 2; ++n) {
                auto* row = new QHBoxLayout;
                auto* eng = checklistMuted(QStringLiteral("ENG %1").arg(n));
                eng->setFixedWidth(48);
                row->addWidget(eng);
                auto* line = new QLabel(powerEngineLine(check, n));
                line->setObjectName(QStringLiteral("power-line-%1").arg(n));
                row->addWidget(line, 1);
                c->addLayout(row);
            }
            list->addWidget(card);
        }
        list->addStretch();
        return scaffold;
    }));
}
