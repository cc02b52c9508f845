/*
 * Builds the card that edits a list of LID presets. The card has no changing list of its own: each
 * handler holds a copy of the presets the card was made with, alters a copy of that and passes it
 * whole to onChanged. Fields change one part, the remove button drops one entry after a
 * confirmation, and the add button appends an empty preset.
 */
#include "ui/admin/lid_presets.h"

#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/section_card.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using LidPresetsChanged = std::function<void(const QList<LidPreset>&)>;

// Confirms and removes one preset. The list comes by value, as the coroutine goes on after the
// click handler has returned, and index must be a valid position in it.
QCoro::Task<> lidPresetsRemove(QPointer<QWidget> from, QList<LidPreset> presets, int index, LidPresetsChanged onChanged)
{
    const LidPreset& p = presets[index];
    // The route joins the ends that are set: A and B give "A → B", A alone gives "A".
    QStringList route;
    if (!p.from.isEmpty()) route << p.from;
    if (!p.to.isEmpty()) route << p.to;
    if (!from || !from->isVisible()) co_return;
    const QString what = QStringLiteral("LID ") + (p.lid.isEmpty() ? QStringLiteral("preset") : p.lid);
    const bool ok = co_await confirm(from, QStringLiteral("Remove ") + what + QStringLiteral("?"), route.join(QStringLiteral(" → ")), QStringLiteral("Remove"));
    if (!ok) co_return;
    // p refers into this list, so it is not used after the entry is removed.
    presets.removeAt(index);
    if (onChanged) onChanged(presets);
}

} // namespace

SectionCard* makeLidPresetsCard(LidPresetsCardOptions options)
{
    auto* card = new SectionCard(options.title, {.subtitle = options.subtitle, .icon = QStringLiteral("bookmarks_outlined")});
    card->setObjectName(QStringLiteral("lid-presets-card"));
    for (QWidget* w : options.leading) card->addWidget(w);
    const QList<LidPreset> presets = options.presets;
    const LidPresetsChanged onChanged = options.onChanged;
    const int count = static_cast<int>(presets.size());
    for (int i = 0; i < count; ++i) {
        auto* row = new QWidget(card);
        // The name carries position and count, so the first of three rows is lidPreset/0/3.
        row->setObjectName(QStringLiteral("lidPreset/%1/%2").arg(i).arg(count));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        // The helper runs at once and may capture by reference; the handler inside it runs later
        // and copies what it needs. The member pointer part tells which text of the preset the
        // field edits.
        const auto field = [&](const QString& key, const QString& value, const QString& label, const QString& hint,
                               QString LidPreset::* part, int stretch) {
            auto* f = new AutoField(value,
                                    [presets, i, onChanged, part](const QString& typed) {
                                        QList<LidPreset> next = presets;
                                        next[i].*part = typed.trimmed();
                                        if (onChanged) onChanged(next);
                                    },
                                    {.label = label, .hint = hint, .dense = true}, row);
            f->setObjectName(QStringLiteral("lid-preset-") + key);
            h->addWidget(f, stretch);
        };
        const LidPreset& p = presets[i];
        field(QStringLiteral("lid"), p.lid, QStringLiteral("LID"), QString(), &LidPreset::lid, 2);
        field(QStringLiteral("from"), p.from, QStringLiteral("From"), QString(), &LidPreset::from, 2);
        field(QStringLiteral("to"), p.to, QStringLiteral("To"), QString(), &LidPreset::to, 2);
        field(QStringLiteral("note"), p.note, QStringLiteral("Note"), QStringLiteral("e.g. morning line to the islands"), &LidPreset::note, 3);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("lid-preset-remove"));
        remove->setIcon(materialIcon(QStringLiteral("delete_outline")));
        remove->setToolTip(QStringLiteral("Remove preset"));
        QObject::connect(remove, &QToolButton::clicked, remove,
                         [remove, presets, i, onChanged] { lidPresetsRemove(QPointer<QWidget>(remove), presets, i, onChanged); });
        h->addWidget(remove);
        card->addWidget(row);
    }
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add LID"), card);
    add->setObjectName(QStringLiteral("lid-preset-add"));
    add->setFlat(true);
    QObject::connect(add, &QPushButton::clicked, add, [presets, onChanged] {
        QList<LidPreset> next = presets;
        // The empty entry goes to the end; if it is removed before a LID is typed, the
        // confirmation calls it "LID preset".
        next.append(LidPreset{});
        if (onChanged) onChanged(next);
    });
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch();
    card->bodyLayout()->addLayout(addRow);
    return card;
}
