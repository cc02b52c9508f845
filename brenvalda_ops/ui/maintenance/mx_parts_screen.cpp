/*
 * Shows the parts order grouped by status, and supplies a count of parts that need attention. The
 * MxScreen callback reads the parts, leaves out those merely needed and fills one collapsible
 * section per status. Editors can move a part on to its next status with the row's button, open it
 * in the part dialog by tapping the row, or add a new one. Status changes go straight to the repo
 * as a patch of that one field.
 */
#include "ui/maintenance/mx_parts_screen.h"

#include "ui/maintenance/mx_screens.h"
#include "maintenance/mx_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/maintenance/mx_screen.h"
#include "ui/maintenance/mx_expiries.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/scope_banner.h"
#include "util/dates.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The count goes through the repo's cache under the key "parts"; the counting itself is passed
// along as a function for the cache to call.
int MxPartsScreen::attention(const Repo& repo)
{
    return MxRepo::cachedCount(repo, QStringLiteral("parts"), [&repo] { return MxParts::attention(repo); });
}

MxPartsScreen::MxPartsScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-parts-screen"));
    screen_ = new MxScreen(repo, QStringLiteral("Parts order"), [&repo](MxScreen* screen, QVBoxLayout* page) {
        const bool editor = MxRepo::mxCanEdit(repo);
        page->addWidget(mxBanner(repo, QStringLiteral("Parts from CAMO and parts added by hand; changes are saved for everybody")));
        QList<MxPart> parts;
        for (const MxPart& p : MaintenancePlanLookups::mxParts(repo))
            if (p.status() != MxPartStatus::needed) parts.append(p);
        // Tested after the needed parts are left out, so a repo that holds only those shows the
        // hint as well.
        if (parts.isEmpty()) page->addWidget(new EmptyHint(QStringLiteral("inventory_2"), QStringLiteral("No parts to order")));
        // This list sets the order of the sections and decides which statuses are shown: a new
        // status has to be added here to appear.
        for (MxPartStatus status : {MxPartStatus::toOrder, MxPartStatus::ordered, MxPartStatus::arrived, MxPartStatus::fitted}) {
            QList<MxPart> of;
            for (const MxPart& p : parts)
                if (p.status() == status) of.append(p);
            if (of.isEmpty()) continue;
            // Fitted parts start folded away, while the sections still in progress start open.
            auto* section = new CollapsibleSection(QStringLiteral("mx.parts.") + key(status), label(status),
                                                   {.icon = QStringLiteral("inventory_2"), .summary = QString::number(of.size()),
                                                    .initiallyOpen = status != MxPartStatus::fitted});
            section->setObjectName(QStringLiteral("mx-parts-") + key(status));
            for (const MxPart& part : of) {
                const QString id = part.id();
                QWidget* trailing = nullptr;
                // The button appears only for editors and only when MxParts::next gives a
                // following status; otherwise the row has nothing at its end.
                if (editor)
                    if (const auto next = MxParts::next(status)) {
                        auto* step = new QPushButton(QStringLiteral("Mark ") + label(*next).toLower());
                        step->setObjectName(QStringLiteral("mx-part-next-") + id);
                        // The target status is settled when the row is built, so a click writes
                        // the status named on the button.
                        const QString nextKey = key(*next);
                        QObject::connect(step, &QPushButton::clicked, step, [&repo, id, nextKey] {
                            repo.patch(MxPart::recordType, id, FieldChanges().set(QStringLiteral("status"), nextKey));
                        });
                        trailing = step;
                    }
                QStringList sub{MelList::heliName(repo, part.helicopterId()),
                                part.source() == MxSource::camo ? QStringLiteral("From CAMO") : QStringLiteral("Added by hand")};
                // A missing note and an empty one are treated alike and add nothing to the
                // subtitle.
                if (const QString note = part.record().str("note").value_or(QString()); !note.isEmpty()) sub << note;
                // Two pieces labelled "Filter" with part number "A1" read "2 × Filter · A1";
                // without a number the title ends after the label.
                QString title = QString::number(part.quantity()) + QStringLiteral(" × ") + part.label();
                if (!part.partNumber().isEmpty()) title += QStringLiteral(" · ") + part.partNumber();
                auto* row = new ListEntry(title, {.subtitle = sub.join(QStringLiteral(" · ")), .trailing = trailing, .tappable = editor});
                row->setObjectName(QStringLiteral("mx-part-") + id);
                mxScreensLead(row, new MxDot(mxPartColour(status)));
                if (editor)
                    QObject::connect(row, &ListEntry::tapped, row, [row, &repo, id] {
                        // Reads the part again at the tap, so the dialog opens on its present
                        // values, or not at all if the record is gone.
                        if (const SyncRecord* r = repo.get(id)) showMxPartDialog(row, repo, MxPart(*r).helicopterId(), {.part = MxPart(*r)});
                    });
                section->addWidget(row);
            }
            page->addWidget(section);
        }
        const QList<Helicopter> helicopters = Lookups::helicopters(repo);
        // A new part is opened for a helicopter, the first in the list, so without helicopters
        // there is no add button.
        if (editor && !helicopters.isEmpty()) {
            const QString first = helicopters.front().id();
            screen->setFab(QStringLiteral("add"), QStringLiteral("Add part"), QStringLiteral("mx-add-part"),
                           [screen, &repo, first] { showMxPartDialog(screen, repo, first); });
        } else {
            screen->setFab({}, {}, {}, {});
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}
