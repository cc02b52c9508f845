/*
 * Builds the small controls the hangar screens share and ties them to the store. The fields patch
 * one key of the record named by type and id, through a guarded store pointer, so an edit after
 * the store is gone does nothing.
 */
#include "ui/admin/hangar_fields.h"

#include "services/repo.h"
#include "ui/admin/fleet_common.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/toggle_switch.h"

#include <QHBoxLayout>

namespace HangarFields {

void setTap(TapArea* tile, std::function<void()> onTap)
{
    // Null receiver and method drop every connection of the tile's tapped signal, whoever made it.
    // An empty onTap then leaves the tile without an action.
    QObject::disconnect(tile, &TapArea::tapped, nullptr, nullptr);
    if (onTap) QObject::connect(tile, &TapArea::tapped, tile, std::move(onTap));
}

// The arguments are taken by value because they must outlive the suspension at co_await.
QCoro::Task<> remove(QPointer<QWidget> from, QPointer<Repo> repo, QString type, QString id, QString name, QString label, QString detail)
{
    const bool ok = co_await confirmHangarRemoval(from, name, label, detail);
    // The store may have gone while the question was open.
    if (!ok || !repo) co_return;
    repo->remove(type, id);
    if (from) popPage(from);
}

QWidget* pair(QWidget* a, QWidget* b)
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(a, 1);
    l->addWidget(b, 1);
    return row;
}

AutoField* text(QPointer<Repo> store, QString type, QString id, const char* key, const QString& shown, const QString& label,
                const QString& hint, bool upper, int lines)
{
    const QString k = QString::fromLatin1(key);
    auto* f = new AutoField(
        shown,
        [store, type, id, k, upper](const QString& t) {
            if (store) store->patch(type, id, {{k, toJson(upper ? t.trimmed().toUpper() : t.trimmed())}});
        },
        {.label = label, .hint = hint, .lines = lines});
    f->setObjectName(QStringLiteral("hangar-") + k);
    return f;
}

ToggleSwitch* active(QPointer<Repo> store, QString type, QString id, bool active)
{
    auto* s = new ToggleSwitch;
    s->setObjectName(QStringLiteral("hangar-active"));
    // Set before the connection is made, so showing the stored value does not write it back.
    s->setChecked(active);
    QObject::connect(s, &ToggleSwitch::toggled, s, [store, type, id](bool on) {
        if (store) store->patch(type, id, {{QStringLiteral("active"), on}});
    });
    return s;
}

} // namespace HangarFields
