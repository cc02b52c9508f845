#pragma once

// What the cargo card and the cargo panel share.

#include "model/duty.h"
#include "services/repo.h"
#include "ui/widgets/live_swap.h"
#include "ui/widgets/rebuild_gate.h"

#include <QObject>
#include <QString>

#include <optional>

namespace CargoParts {

// Whole kilograms.
QString kgText(double kg);

std::optional<Duty> duty(const Repo& repo, const QString& id);

void remove(Repo& repo, const QString& dutyId, const QString& key);

// Coalesced rebuilds on store changes, that wait while the add dialog or a menu is open and
// keep the open sections. A drag ends by itself and writes the store, which rebuilds after it.
template <typename W>
void followStore(W* widget, Repo& repo)
{
    auto* gate = new RebuildGate(
        widget,
        [widget] {
            const LiveSwap::Hold hold = LiveSwap::holdOf(widget);
            return hold == LiveSwap::Hold::dialog || hold == LiveSwap::Hold::popup;
        },
        [widget] {
            const LiveSwap::ViewState view = LiveSwap::capture(widget);
            widget->rebuild();
            LiveSwap::restore(widget, view);
        });
    QObject::connect(&repo, &Repo::changed, gate, &RebuildGate::request);
}

} // namespace CargoParts
