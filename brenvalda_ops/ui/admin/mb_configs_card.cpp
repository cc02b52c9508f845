/*
 * Builds the configurations card: a button that shows the current configuration and opens a list
 * to pick from, an add button, and below them the editor of the current configuration. The actions
 * keep the record's kind and id and write through ConfigTarget. Which configuration is shown comes
 * from a state object shared with the caller, so a card built again from the same state shows the
 * same choice. Adding, renaming and removing are coroutines that wait for a dialog before they
 * write.
 */
#include "ui/admin/mb_configs_card.h"

#include "mb/sample_mb_definition.h"
#include "model/ids.h"
#include "services/repo.h"
#include "ui/admin/mb_config_editor.h"
#include "ui/shared/fleet/config_symbols.h"
#include "ui/theme/hud.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/section_card.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// What an action needs once it no longer relies on the card. It is copied into each lambda and
// coroutine: the QPointer becomes null when the repo is destroyed, and the shared pointer keeps
// the state alive.
struct MbConfigsRef {
    QPointer<Repo> repo;
    QString kind;
    QString recordId;
    std::shared_ptr<MbConfigsState> state;
};

// Adds a copy of the source, or the sample definition when there is none. The parameters are taken
// by value because the coroutine goes on after its caller has returned, when references could
// dangle.
QCoro::Task<> mbConfigsAdd(QPointer<QWidget> context, MbConfigsRef ref, std::optional<HeliConfig> source)
{
    // A named value, not a temporary, in the co_await: g++ 12 releases the temporary's texts
    // once too often.
    const AskTextOptions ask{.initial = source ? source->name + QStringLiteral(" (copy)") : QString(), .label = QStringLiteral("Name")};
    const auto name = co_await askText(context, QStringLiteral("New configuration"), ask);
    // The repo is checked after the wait, as it may have gone while the dialog was open.
    if (!name || name->isEmpty() || !ref.repo) co_return;
    // The list is read only now, so configurations saved while the dialog was open stay in it.
    const auto target = ConfigTarget::load(*ref.repo, ref.kind, ref.recordId);
    if (!target) co_return;
    // The new id keeps the copy apart from its source, since updates and removals match by id. The
    // sample definition is marked as an estimate; a copy takes over the mark of its source.
    HeliConfig made{.id = newId(), .name = *name, .mb = source ? source->mb : sampleMbDefinition().toJson(),
                    .estimate = source ? source->estimate : true};
    QList<HeliConfig> list = target->configurations;
    list.append(made);
    ConfigTarget::save(*ref.repo, ref.kind, ref.recordId, list);
    // The new configuration is the one shown next, even when another is preferred.
    ref.state->chosenId = made.id;
}

QCoro::Task<> mbConfigsRename(QPointer<QWidget> context, MbConfigsRef ref, HeliConfig config)
{
    const AskTextOptions ask{.initial = config.name, .label = QStringLiteral("Name")};
    const auto name = co_await askText(context, QStringLiteral("Rename configuration"), ask);
    if (!name || name->isEmpty() || !ref.repo) co_return;
    ConfigTarget::update(*ref.repo, ref.kind, ref.recordId, config.copyWith({.name = *name}));
}

QCoro::Task<> mbConfigsRemove(QPointer<QWidget> context, MbConfigsRef ref, HeliConfig config)
{
    const bool ok = co_await confirm(context, QStringLiteral("Remove ") + config.name + QStringLiteral("?"),
                                     QStringLiteral("Duties that use it switch to the preferred configuration."), QStringLiteral("Remove"));
    if (!ok || !ref.repo) co_return;
    ConfigTarget::remove(*ref.repo, ref.kind, ref.recordId, config.id);
    // With no chosen id, shown() falls back to the preferred or first remaining configuration.
    ref.state->chosenId.reset();
}

// For display only: the stored name stays empty, and the rename dialog starts from that empty
// text.
QString mbConfigsName(const HeliConfig& c) { return c.name.isEmpty() ? QStringLiteral("Unnamed") : c.name; }

// A button's face laid out of its own parts (star, symbols, name...), which pass their clicks on.
QHBoxLayout* mbConfigsFace(QPushButton* button)
{
    auto* face = new QHBoxLayout(button);
    face->setContentsMargins(10, 4, 10, 4);
    face->setSpacing(8);
    return face;
}

// Makes the mouse reach the button beneath the part, and returns the part so that the call can
// stand inside addWidget().
QWidget* mbConfigsPart(QWidget* part)
{
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
    return part;
}

IconLabel* mbConfigsStar(bool preferred, int size)
{
    return new IconLabel(preferred ? QStringLiteral("star") : QStringLiteral("star_outline"), size, preferred ? Hud::amber() : QColor());
}

// Opens the list of configurations and returns at once. The choice comes back through the shared
// state and its refresh callback, not as a result.
void mbConfigsPick(QWidget* context, const ConfigTarget& target, const std::optional<HeliConfig>& shown, MbConfigsRef ref)
{
    // The parent is the top-level window rather than the card, so the dialog does not go away with
    // a card that is replaced.
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(QStringLiteral("config-picker-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Choose the configuration"));
    dialog->setMinimumWidth(520);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(QStringLiteral("Choose the configuration"));
    title->setProperty("textStyle", QStringLiteral("titleLarge"));
    layout->addWidget(title);
    // The list scrolls beyond 60 % of the window's height.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("config-picker-list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A window 900 pixels high limits the list to 540.
    scroll->setMaximumHeight(int(context->window()->height() * 0.6));
    auto* list = new QWidget;
    auto* lines = new QVBoxLayout(list);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    scroll->setWidget(list);
    layout->addWidget(scroll);
    for (const HeliConfig& c : target.configurations) {
        const bool preferred = target.preferredId == c.id;
        auto* line = new QPushButton;
        line->setObjectName(QStringLiteral("config-option-") + c.id);
        line->setAccessibleName(mbConfigsName(c));
        line->setCheckable(true);
        // The check marks the configuration shown now, the star the preferred one; they can be on
        // different lines.
        line->setChecked(shown && shown->id == c.id);
        line->setFlat(true);
        line->setMinimumHeight(40);
        QHBoxLayout* face = mbConfigsFace(line);
        face->addWidget(mbConfigsPart(mbConfigsStar(preferred, 18)));
        face->addWidget(mbConfigsPart(new ConfigSymbols(c.name, {.size = 15})));
        auto* name = new QLabel(mbConfigsName(c));
        name->setObjectName(QStringLiteral("config-option-name"));
        face->addWidget(mbConfigsPart(name), 1);
        // A copy for the lambda, because c refers into the caller's target, which need not exist
        // at the time of the click.
        const QString id = c.id;
        QObject::connect(line, &QPushButton::clicked, dialog, [dialog, ref, id] {
            // The id is stored before refresh runs, so that a card built by it already finds the
            // new choice. Deletion on close waits for the event loop, which leaves ref usable
            // after accept().
            ref.state->chosenId = id;
            dialog->accept();
            if (ref.state->refresh) ref.state->refresh();
        });
        lines->addWidget(line);
    }
    // Keeps a short list at the top instead of spreading its lines over the height.
    lines->addStretch(1);
    dialog->open();
}

} // namespace

// The user's choice comes first. A chosen id that the target does not contain, such as that of a
// removed configuration, gives way to the preferred or first one; only an empty list gives none.
std::optional<HeliConfig> MbConfigsCard::shown(const ConfigTarget& target, const MbConfigsState& state)
{
    if (const auto c = target.byId(state.chosenId)) return c;
    return target.config();
}

MbConfigsCard::MbConfigsCard(Repo& repo, ConfigTarget target, std::shared_ptr<MbConfigsState> state, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mb-configs"));
    // Made once per state and then kept, so each card built from this state gives its editor the
    // same key.
    if (state->editorKey.isEmpty()) state->editorKey = newId();
    const MbConfigsRef ref{&repo, target.kind, target.recordId, state};
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QStringList subtitle;
    if (target.typeName)
        subtitle << QStringLiteral("From type %1: change here only what differs for this helicopter.").arg(*target.typeName);
    subtitle << (target.isType() ? QStringLiteral("Shared by every helicopter of this type. The star marks the one chosen automatically.")
                                 : QStringLiteral("Chosen in the Duty tab when the duty starts. The star marks the one chosen "
                                                  "automatically for this helicopter."));
    auto* card = new SectionCard(QStringLiteral("Configurations"), {.subtitle = subtitle.join(QLatin1Char(' ')), .icon = QStringLiteral("tune")});
    card->setObjectName(QStringLiteral("mb-configs-card"));
    const std::optional<HeliConfig> current = shown(target, *state);
    if (target.configurations.isEmpty()) {
        auto* red = new QLabel(QStringLiteral("No configuration yet: loadsheets cannot be generated for this %1.")
                                   .arg(target.isType() ? QStringLiteral("type") : QStringLiteral("helicopter")));
        red->setObjectName(QStringLiteral("config-none"));
        red->setWordWrap(true);
        red->setStyleSheet(QStringLiteral("color: %1;").arg(Hud::red().name()));
        card->addWidget(red);
    }
    auto* row = new QWidget;
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    // False without a current configuration, which gives the outlined star.
    const bool preferred = current && target.preferredId == current->id;
    // The star, the symbols before the name, the count and the drop-down arrow.
    const QString pickerName = current ? mbConfigsName(*current) : QStringLiteral("No configuration");
    auto* picker = new QPushButton;
    picker->setObjectName(QStringLiteral("config-picker"));
    picker->setAccessibleName(pickerName);
    picker->setMinimumHeight(48);
    QHBoxLayout* face = mbConfigsFace(picker);
    face->addWidget(mbConfigsPart(mbConfigsStar(preferred, 18)));
    if (current) face->addWidget(mbConfigsPart(new ConfigSymbols(current->name, {.size = 15})));
    auto* name = new ElidedLabel(pickerName);
    name->setObjectName(QStringLiteral("config-picker-name"));
    face->addWidget(mbConfigsPart(name), 1);
    auto* count = new QLabel(QString::number(target.configurations.size()));
    count->setObjectName(QStringLiteral("config-picker-count"));
    count->setProperty("textStyle", QStringLiteral("bodySmall"));
    face->addWidget(mbConfigsPart(count));
    face->addWidget(mbConfigsPart(new IconLabel(QStringLiteral("arrow_drop_down"), 24)));
    // With an empty list there is nothing to pick, but adding still works and starts from the
    // sample definition.
    picker->setEnabled(!target.configurations.isEmpty());
    // Target and current are copied, so the dialog lists the configurations this card was built
    // with.
    connect(picker, &QPushButton::clicked, this, [this, target, current, ref] { mbConfigsPick(this, target, current, ref); });
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("config-add"));
    add->setMinimumHeight(48);
    // The task is not awaited: the coroutine starts with the click and continues by itself after
    // the lambda returns.
    connect(add, &QPushButton::clicked, this, [this, ref, current] { mbConfigsAdd(QPointer<QWidget>(this), ref, current); });
    rl->addWidget(picker, 1);
    rl->addWidget(add);
    card->addWidget(row);
    layout->addWidget(card);

    // The editor needs a configuration, so an empty list ends the card here.
    if (!current) return;
    const HeliConfig c = *current;
    MbConfigEditorInputs in{.editorKey = state->editorKey, .config = c, .preferred = preferred};
    // Only a configuration that also exists in the helicopter's type gets the type name, the
    // changed keys and a reset action. For a type target, or one the helicopter has alone, these
    // stay unset.
    if (target.inherited(c.id)) {
        in.typeName = target.typeName;
        in.changedKeys = target.changedKeys.value(c.id);
        in.reset = [ref, id = c.id] {
            if (ref.repo) ConfigTarget::reset(*ref.repo, ref.recordId, id);
        };
    }
    // Captures no card pointer, so an edit can still be written when this card has been replaced.
    in.changed = [ref](const HeliConfig& next) {
        if (ref.repo) ConfigTarget::update(*ref.repo, ref.kind, ref.recordId, next);
    };
    in.makePreferred = [ref, id = c.id] {
        if (!ref.repo) return;
        // The list is loaded again and saved as it stands, with only the preferred id given; the
        // list held by this card could be older than the stored one.
        if (const auto t = ConfigTarget::load(*ref.repo, ref.kind, ref.recordId)) ConfigTarget::save(*ref.repo, ref.kind, ref.recordId, t->configurations, id);
    };
    // The card serves only as the dialog's context and is passed as a QPointer, which turns null
    // if the card is deleted.
    in.rename = [this, ref, c] { mbConfigsRename(QPointer<QWidget>(this), ref, c); };
    in.remove = [this, ref, c] { mbConfigsRemove(QPointer<QWidget>(this), ref, c); };
    layout->addWidget(new MbConfigEditor(in));
}
