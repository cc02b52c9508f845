/*
 * Lists a helicopter's recorded power checks as cards and turns their stored values into text. The
 * screen's builder callback reads the checks from the store, drops the empty ones and gives each
 * remaining one a title, a verdict icon and two engine lines. powerEngineLine() puts such a line
 * together from powerReadingText() for the readings and powerMarginText() for the margins. A tap
 * opens the check's form by id, and that form asks mayEditPowerCheck() whether its fields are
 * enabled.
 */
#include "ui/checklists/power_check_log.h"

#include "model/lookups.h"
#include "model/number.h"
#include "services/repo.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/checklists/power_check_form.h"
#include "ui/checklists/power_check_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Without a margin the part vanishes, brackets included, so the line simply goes on with the next
// value.
QString powerLogMarginPart(const std::optional<double>& margin, const char* unit)
{
    if (!margin) return {};
    return QStringLiteral(" (") + powerMarginText(*margin) + QString::fromUtf8(unit) + u')';
}

} // namespace

QString powerMarginText(double margin)
{
    // A whole margin has no decimals and another is rounded to one: 12 gives "+12", 12.34 gives
    // "+12.3" and -3 gives "-3". Zero counts as positive and gives "+0"; the minus sign comes from
    // the number itself.
    const QString body = margin == std::floor(margin) ? QString::number(static_cast<qint64>(margin)) : QString::number(margin, 'f', 1);
    return margin >= 0 ? u'+' + body : body;
}

QString powerReadingText(const Json& stored)
{
    // The stored JSON type decides the form: the integer 98 gives "98", while the floating-point
    // 98.0 gives "98.0".
    if (stored.is_int64()) return QString::number(stored.as_int64());
    if (stored.is_uint64()) return QString::number(stored.as_uint64());
    double v = 0;
    if (stored.is_double()) v = stored.as_double();
    else if (stored.is_string()) {
        // A number stored as text goes through a double as well, so it gets a decimal too. Text
        // that doesn't parse gives a dash.
        const std::optional<Number> typed = Numbers::parse(toQString(stored.as_string()));
        if (!typed) return QStringLiteral("—");
        v = typed->toDouble();
    } else
        return QStringLiteral("—");
    // The 'g' format drops trailing zeros, so 98.0 arrives here as "98" and gets its ".0" back.
    // 98.25 has its point already, and a text with an exponent such as "1e+15" must not get a
    // suffix.
    QString text = QString::number(v, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
    return text;
}

QString powerEngineLine(const PowerCheck& check, int engine)
{
    const PowerCheckEngine values = check.engine(engine);
    // Replaces the whole line, so an engine without values doesn't show a row of dashes.
    if (values.isEmpty()) return QStringLiteral("not recorded");
    const auto reading = [&](const char* key, const char* unit) {
        // The text comes from the raw record because the engine's values are plain doubles and no
        // longer tell 98 from 98.0. The engine's value is still asked, so something stored that it
        // can't read as a number gives a dash without a unit.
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
    // With nobody signed in the check is read-only; otherwise the rules weigh the person against
    // the id of who recorded it.
    if (!me) return false;
    return PowerCheckRules::canEdit(Person(*me), PowerCheckParts::text(check, "recordedBy"));
}

PowerCheckLogScreen::PowerCheckLogScreen(Repo& repo, const QString& helicopterId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("power-log-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The callback can run after the constructor has returned, so it holds its own copy of the
    // helicopter's id; the repo is held by reference and has to outlive the screen.
    column->addWidget(new RepoBuilder(repo, [&repo, helicopterId]() -> QWidget* {
        const auto helicopter = Lookups::helicopter(repo, helicopterId);
        auto* body = new QWidget;
        auto* scaffold = new PageScaffold(QStringLiteral("Power check log ") + (helicopter ? helicopter->registration() : QString()), body);
        auto* list = new QVBoxLayout(body);
        QList<PowerCheck> checks;
        // Checks without engine values are left out, so one that has only just been started
        // doesn't appear. The others keep the order of the lookup.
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
            // The id is copied into the slot, as the check belongs to a list that ends with this
            // build. The form then looks the record up itself.
            QObject::connect(card, &TapArea::tapped, card, [card, &repo, id = check.id()] { pushPage(card, new PowerCheckForm(repo, id)); });
            card->setObjectName(QStringLiteral("power-card-") + check.id());
            card->setFrameShape(QFrame::StyledPanel);
            auto* c = new QVBoxLayout(card);
            auto* top = new QHBoxLayout;
            QStringList head;
            if (const auto at = check.at()) head << PowerCheckParts::day(*at);
            // The type is tested before the record is wrapped as a Person, so an id that leads
            // nowhere or to another kind of record goes on as no person.
            const SyncRecord* byRecord = repo.get(PowerCheckParts::text(check, "recordedBy"));
            head << shortPersonName(byRecord && byRecord->type == Person::recordType ? std::optional<Person>(Person(*byRecord))
                                                                                     : std::nullopt);
            auto* title = checklistBold(head.join(QStringLiteral("  ·  ")));
            title->setObjectName(QStringLiteral("power-card-title"));
            top->addWidget(title, 1);
            // Has three states: none while the verdict is open, else true or false. Test for none
            // first, as the lines below do, before reading the value.
            const auto passed = check.passed();
            auto* verdict = new QLabel;
            verdict->setObjectName(QStringLiteral("power-verdict"));
            // Carries the state as a word beside the icon, so it can be read from the widget
            // without comparing pixmaps.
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
        // Takes up the spare height, so a few cards stay at the top and are not spread out.
        list->addStretch();
        return scaffold;
    }));
}
