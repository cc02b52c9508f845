/*
 * Shows the roster rules as cards and lets those with the right add, change, switch and remove
 * them. build() draws the page from the list in the repository and asks once whether editing is
 * allowed; without that right the cards carry no controls. Adding and editing go through edit(),
 * whose dialog works on a shared copy of the rule and hands it back on Save. Changes end alike:
 * the list is read again, altered, and written back whole through save(), so a list read before a
 * dialog opened must not be the one written.
 */
#include "ui/base/roster_rules_screen.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/dialog_closed.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/toggle_switch.h"
#include "model/number.h"
#include "model/settings.h"
#include "ui/widgets/page_scaffold.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Asked once for each build; the one answer decides the controls on the cards and the button that
// adds rules.
bool rulesEditable(const Repo& repo)
{
    return GlobalSettings::canChangeOfficeKeys(repo.signedInPerson());
}

// Appends a switch with its text to the given layout. An empty line leaves out the small text
// under the title. The callback is tied to the parent's lifetime, so it is not called once the
// parent is gone.
QHBoxLayout* rulesSwitchRow(QWidget* parent, QVBoxLayout* into, const QString& text, const QString& line, const char* name, bool on,
                            std::function<void(bool)> changed)
{
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(text, parent));
    if (!line.isEmpty()) {
        auto* small = new QLabel(line, parent);
        small->setProperty("textStyle", QStringLiteral("bodySmall"));
        small->setWordWrap(true);
        texts->addWidget(small);
    }
    row->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(parent);
    toggle->setObjectName(QString::fromLatin1(name));
    toggle->setChecked(on);
    // Connected after setChecked, so that setting the starting state does not count as a change by
    // the person.
    QObject::connect(toggle, &ToggleSwitch::toggled, parent, std::move(changed));
    row->addWidget(toggle);
    into->addLayout(row);
    return row;
}

// The rule number as the field shows it: whole numbers without decimals.
QString rulesNumberText(const Number& n)
{
    // 7.0 shows as "7", while 1.5 falls through to the number's own text. The bound keeps the cast
    // within qint64 and within the range where a double holds whole numbers exactly; infinity
    // passes the floor test but fails the bound.
    const double v = n.toDouble();
    if (std::floor(v) == v && std::abs(v) < 1e15) return QString::number(static_cast<qint64>(v));
    return n.toText();
}

// The rule's number with what it counts, and for the rest rule an example.
QLineEdit* addRosterRuleNumber(QDialog* dialog, QVBoxLayout* layout, const RosterRule& rule)
{
    // The field is filled from the rule but does not write back to it. The caller passes the
    // returned field on to addRosterRuleButtons, which reads it on Save.
    const bool rest = rule.kind == RosterRuleKind::restPerDuty;
    layout->addWidget(new QLabel(rest ? QStringLiteral("Days of rest for each duty day") : QStringLiteral("Most duty days in a row"), dialog));
    auto* number = new QLineEdit(rulesNumberText(rule.number), dialog);
    number->setObjectName(QStringLiteral("rule-number"));
    // This only steers on-screen keyboards; other text can still be typed or pasted, so Save has
    // to parse and check it.
    number->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(number);
    if (rest) {
        auto* hint = new QLabel(QStringLiteral("1: after 7 duty days, 7 days of rest before the next duty"), dialog);
        hint->setProperty("textStyle", QStringLiteral("bodySmall"));
        layout->addWidget(hint);
    }
    return number;
}

// "All Flight Crew" and a chip for each role; the working rule's roles follow them.
QWidget* rosterRuleRoleChips(QDialog* dialog, const std::shared_ptr<RosterRule>& working)
{
    // An empty role list means the whole crew, so "All Flight Crew" is lit exactly when no role is
    // stored. Unchecking the last role chip therefore lights it again.
    auto* chips = new QWidget(dialog);
    auto* flow = new FlowLayout(chips, 6, 6);
    // The order here is the order of the chips and of the roles written back. roleChips runs
    // parallel to it, so index i means the same role in both lists.
    static const QList<UserRole> chipRoles{UserRole::pilot, UserRole::copilot, UserRole::technician, UserRole::tcm,
                                           UserRole::nurse, UserRole::doctor, UserRole::alpineRescuer};
    auto* all = new QPushButton(QStringLiteral("All Flight Crew"), chips);
    all->setObjectName(QStringLiteral("rule-all"));
    all->setCheckable(true);
    all->setProperty("chip", true);
    flow->addWidget(all);
    QList<QPushButton*> roleChips;
    for (UserRole role : chipRoles) {
        auto* chip = new QPushButton(label(role), chips);
        chip->setObjectName(QStringLiteral("rule-role-") + key(role));
        chip->setCheckable(true);
        chip->setProperty("chip", true);
        flow->addWidget(chip);
        roleChips.append(chip);
    }
    // Brings the chips in line with the working rule. It runs once at the start and again after
    // each change of the roles.
    const auto showRoles = [working, all, roleChips] {
        all->setChecked(working->roles.isEmpty());
        for (int i = 0; i < chipRoles.size(); ++i) {
            // setChecked would emit toggled, and that handler rewrites the roles from the chips.
            // With pilot and nurse stored, checking the pilot chip first would store pilot alone
            // and lose nurse before its chip is reached. The "all" chip needs no block, because
            // its handler listens to clicked, which setChecked does not emit.
            const QSignalBlocker block(roleChips[i]);
            roleChips[i]->setChecked(working->roles.contains(chipRoles[i]));
        }
    };
    // Clicking the chip while it is lit unchecks it first; showRoles then checks it again, since
    // the list is empty. It can be left only by choosing a role.
    QObject::connect(all, &QPushButton::clicked, dialog, [working, showRoles] {
        working->roles.clear();
        showRoles();
    });
    // The whole list is read anew from the chips at each toggle. A stored role without a chip
    // survives as long as no role chip is toggled.
    for (int i = 0; i < chipRoles.size(); ++i)
        QObject::connect(roleChips[i], &QPushButton::toggled, dialog, [working, showRoles, roleChips] {
            // The chips' roles in chip order; roles without a chip go.
            QList<UserRole> roles;
            for (int j = 0; j < chipRoles.size(); ++j)
                if (roleChips[j]->isChecked()) roles.append(chipRoles[j]);
            working->roles = roles;
            showRoles();
        });
    showRoles();
    return chips;
}

// Cancel, and Save, which keeps the dialog open while the number is not one above 0.
void addRosterRuleButtons(QDialog* dialog, QVBoxLayout* layout, QLineEdit* number, const std::shared_ptr<RosterRule>& working)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("rule-cancel"));
    auto* save = new QPushButton(QStringLiteral("Save"), dialog);
    save->setObjectName(QStringLiteral("rule-save"));
    save->setProperty("filled", true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The number enters the working rule only here, while the roles and switches have been writing
    // to it all along. accept() is what makes edit() return the rule.
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, number, working] {
        // Empty or unreadable text gives no value. The check is written as "not above 0" so that
        // NaN, which compares false with everything, is turned away too.
        const std::optional<double> value = Numbers::parseReal(number->text());
        // Not a number, or not above 0: the dialog stays.
        if (!value || !(*value > 0) || !std::isfinite(*value)) return;
        // Whole values are stored as integers and others as decimals: 7.0 becomes the integer 7,
        // 0.5 stays 0.5. The same bound as in rulesNumberText keeps the cast in range.
        working->number = std::floor(*value) == *value && *value < 1e15 ? Number(static_cast<qint64>(*value)) : Number(*value);
        dialog->accept();
    });
}

} // namespace

RosterRulesScreen::RosterRulesScreen(Repo& repo, QWidget* parent)
    : PageScaffold(QStringLiteral("Roster rules"), new QWidget, parent), repo_(repo)
{
    setObjectName(QStringLiteral("roster-rules-screen"));
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo, [this] { return build(); }, body());
    layout->addWidget(builder_);
    // The first page is asked for here, once the builder sits in the layout.
    builder_->rebuild();
}

// Replaces the stored list, so a rule left out of the argument is removed. Callers pass the full
// list, freshly read.
void RosterRulesScreen::save(Repo& repo, const QList<RosterRule>& rules)
{
    JsonArray list;
    for (const RosterRule& r : rules) list.push_back(r.toJson());
    repo.patch(QStringLiteral("settings"), QStringLiteral("settings"), {{QStringLiteral("rosterRules"), Json(std::move(list))}});
}

// Only departures from the plain case are named, which is why the simulator note appears when its
// flag is off. A rule with standby as duty that is switched off gives "Standby counts as duty ·
// Switched off"; with nothing to say the text is empty and ruleCard hides the label.
QString RosterRulesScreen::notes(const RosterRule& rule)
{
    QStringList n;
    if (rule.standbyIsDuty) n << QStringLiteral("Standby counts as duty");
    if (!rule.hangarIsDuty) n << QStringLiteral("Simulator and aircraft are not duty");
    if (rule.restOnlyOff) n << QStringLiteral("Only Off is rest");
    if (!rule.active) n << QStringLiteral("Switched off");
    return n.join(QStringLiteral(" · "));
}

QWidget* RosterRulesScreen::build()
{
    // Settled before the cards are made, so that cards and foot agree within one page.
    const bool editable = rulesEditable(repo_);
    const QList<RosterRule> rules = RosterRuleLookups::rosterRules(repo_);
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new PageBody(900, {12, 12, 12, 96});
    outer->addWidget(body, 1);
    auto* intro = new QLabel(QStringLiteral("A broken rule never blocks the roster: the day shows a warning with the rule and why, because exceptions happen. Duty: a shift or extra duty, an office or maintenance day, standby and simulator or aircraft days (unless switched off). Rest: a day without duty; travelling is no rest."));
    intro->setObjectName(QStringLiteral("rules-intro"));
    intro->setWordWrap(true);
    intro->setProperty("textStyle", QStringLiteral("bodySmall"));
    body->addWidget(intro);
    if (rules.isEmpty()) body->addWidget(new EmptyHint(QStringLiteral("rule"), QStringLiteral("No rules")));
    for (const RosterRule& rule : rules) body->addWidget(ruleCard(rule, editable));
    // Added to the outer layout and not to the page body, which puts the button below the list of
    // rules.
    if (editable) addRuleButton(page, outer);
    return page;
}

// A rule with its notes; where it may be edited, its switch, its remove button, and a tap on
// its empty parts opens it.
QWidget* RosterRulesScreen::ruleCard(const RosterRule& rule, bool editable)
{
    auto* card = new TapArea;
    card->setTappable(editable);
    card->setHighlight(editable);
    card->setObjectName(QStringLiteral("rule-") + rule.id);
    card->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(card);
    auto* icon = new QLabel(card);
    icon->setPixmap(materialIcon(rule.kind == RosterRuleKind::maxInARow ? QStringLiteral("linear_scale") : QStringLiteral("bedtime_outlined"))
                        .pixmap(24, 24));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(rule.description(), card);
    title->setObjectName(QStringLiteral("rule-title"));
    title->setWordWrap(true);
    // A switched-off rule stays in the list with its title greyed.
    title->setEnabled(rule.active);
    texts->addWidget(title);
    auto* sub = new QLabel(notes(rule), card);
    sub->setObjectName(QStringLiteral("rule-notes"));
    sub->setProperty("textStyle", QStringLiteral("bodySmall"));
    sub->setVisible(!sub->text().isEmpty());
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    // Readers get the card without switch, remove button or tap handler.
    if (!editable) return card;
    auto* on = new ToggleSwitch(card);
    on->setObjectName(QStringLiteral("rule-active"));
    on->setChecked(rule.active);
    // The handlers keep a copy of the id, because the rule refers to a list that is gone once
    // build() returns.
    const QString id = rule.id;
    // The list is read at the moment of the toggle, not taken from the build, so changes made
    // since the card was drawn are kept. If the rule is no longer there, the list goes back as it
    // was read.
    connect(on, &ToggleSwitch::toggled, this, [this, id](bool active) {
        QList<RosterRule> list = RosterRuleLookups::rosterRules(repo_);
        for (RosterRule& r : list)
            if (r.id == id) r.active = active;
        save(repo_, list);
    });
    row->addWidget(on);
    auto* remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("rule-remove"));
    remove->setIcon(materialIcon(QStringLiteral("delete_outline")));
    remove->setToolTip(QStringLiteral("Remove the rule"));
    connect(remove, &QToolButton::clicked, this, [this, id] { removeRule(id); });
    row->addWidget(remove);
    connect(card, &TapArea::tapped, this, [this, id] { editRule(id); });
    return card;
}

// "Add rule" at the foot, with a menu of the kinds.
void RosterRulesScreen::addRuleButton(QWidget* page, QVBoxLayout* outer)
{
    auto* add = new QToolButton(page);
    add->setObjectName(QStringLiteral("rules-add"));
    add->setText(QStringLiteral("Add rule"));
    add->setIcon(materialIcon(QStringLiteral("add")));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setToolTip(QStringLiteral("Add a rule"));
    // The button has no action of its own; a press opens the menu, and the chosen kind starts
    // addRule.
    add->setPopupMode(QToolButton::InstantPopup);
    add->setProperty("fab", true);
    auto* menu = new QMenu(add);
    menu->setObjectName(QStringLiteral("rules-add-menu"));
    for (RosterRuleKind kind : allRosterRuleKinds) {
        QAction* a = menu->addAction(label(kind));
        a->setObjectName(QStringLiteral("rules-add-") + key(kind));
        connect(a, &QAction::triggered, this, [this, kind] { addRule(kind); });
    }
    add->setMenu(menu);
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(12, 0, 16, 16);
    foot->addStretch();
    foot->addWidget(add);
    outer->addLayout(foot);
}

QCoro::Task<> RosterRulesScreen::addRule(RosterRuleKind kind)
{
    // The screen can be destroyed while the dialog is open. The guarded pointer tells, after the
    // wait, whether the members may still be touched.
    QPointer<RosterRulesScreen> self(this);
    const std::optional<RosterRule> rule = co_await edit(this, RosterRule::newRule(kind));
    if (!self || !rule) co_return;
    // Read after the wait, so rules changed while the dialog was open are not overwritten with an
    // older list.
    QList<RosterRule> list = RosterRuleLookups::rosterRules(repo_);
    list.append(*rule);
    save(repo_, list);
}

// The id is taken by value because the coroutine still runs after the caller's own string may have
// ended.
QCoro::Task<> RosterRulesScreen::editRule(QString id)
{
    QPointer<RosterRulesScreen> self(this);
    std::optional<RosterRule> current;
    for (const RosterRule& r : RosterRuleLookups::rosterRules(repo_))
        if (r.id == id) current = r;
    // A rule removed since the card was drawn opens no dialog.
    if (!current) co_return;
    const std::optional<RosterRule> edited = co_await edit(this, *current);
    if (!self || !edited) co_return;
    // The edited rule replaces its namesake by id and keeps its place in the list. If it was
    // removed during the dialog, nothing matches and the edit is dropped.
    QList<RosterRule> list = RosterRuleLookups::rosterRules(repo_);
    for (RosterRule& r : list)
        if (r.id == edited->id) r = *edited;
    save(repo_, list);
}

QCoro::Task<> RosterRulesScreen::removeRule(QString id)
{
    QPointer<RosterRulesScreen> self(this);
    const bool sure = co_await confirmDelete(this, QStringLiteral("this rule"));
    if (!self || !sure) co_return;
    // Removal is by id in the current list, so a changed order does not matter.
    QList<RosterRule> list = RosterRuleLookups::rosterRules(repo_);
    list.removeIf([&](const RosterRule& r) { return r.id == id; });
    save(repo_, list);
}

QCoro::Task<std::optional<RosterRule>> RosterRulesScreen::edit(QWidget* context, RosterRule rule)
{
    // Shared by the dialog's handlers and this coroutine, because the dialog deletes itself on
    // closing while the result is read afterwards. The argument itself stays unchanged, so
    // cancelling leaves no trace.
    auto working = std::make_shared<RosterRule>(rule);
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("roster-rule-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(label(rule.kind));
    dialog->setFixedWidth(440);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(label(rule.kind), dialog);
    title->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(title);
    QLineEdit* number = addRosterRuleNumber(dialog, layout, rule);
    layout->addWidget(new QLabel(QStringLiteral("For"), dialog));
    layout->addWidget(rosterRuleRoleChips(dialog, working));
    rulesSwitchRow(dialog, layout, QStringLiteral("Standby counts as duty"), {}, "rule-standby", rule.standbyIsDuty,
                   [working](bool on) { working->standbyIsDuty = on; });
    rulesSwitchRow(dialog, layout, QStringLiteral("Simulator and aircraft days count as duty"), {}, "rule-hangar", rule.hangarIsDuty,
                   [working](bool on) { working->hangarIsDuty = on; });
    // Only the rest rule has this switch. For the other kind restOnlyOff keeps the value it came
    // with.
    if (rule.kind == RosterRuleKind::restPerDuty)
        rulesSwitchRow(dialog, layout, QStringLiteral("Only days marked Off count as rest"),
                       QStringLiteral("Otherwise every day without duty (not travelling) is rest"), "rule-rest-off", rule.restOnlyOff,
                       [working](bool on) { working->restOnlyOff = on; });
    addRosterRuleButtons(dialog, layout, number, working);
    // Taken before the dialog opens, so that its closing cannot be missed. open() returns at once
    // and the coroutine waits on this result.
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    const std::optional<int> code = co_await closed;
    // A close without a code counts as 0, which is QDialog::Rejected, and gives no rule.
    if (code.value_or(0) != QDialog::Accepted) co_return std::nullopt;
    co_return *working;
}
