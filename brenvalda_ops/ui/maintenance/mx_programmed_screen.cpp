/*
 * Lists the programmed maintenance by planned date, for all helicopters or the one chosen in the
 * chips. The choice is kept in selected_, outside the page content: a chip changes it and calls
 * rebuild(), and the MxScreen callback then filters and draws the list anew. Editors can mark work
 * done, open it in the item dialog or plan new work. These actions write through the repo or are
 * left to the dialog.
 */
#include "ui/maintenance/mx_programmed_screen.h"

#include "ui/maintenance/mx_screens.h"
#include "maintenance/mx_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/maintenance/heli_chips.h"
#include "ui/maintenance/mx_screen.h"
#include "ui/maintenance/mx_expiries.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/section_card.h"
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

MxProgrammedScreen::MxProgrammedScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-programmed-screen"));
    // Unlike a callback that needs just the repo, this one also captures the widget, because it
    // reads and changes selected_ between runs.
    screen_ = new MxScreen(repo, QStringLiteral("Programmed maintenance"), [this, &repo](MxScreen* screen, QVBoxLayout* page) {
        const bool editor = MxRepo::mxCanEdit(repo);
        const QString today = MxRepo::today(repo);
        QList<MxItem> items = MaintenancePlanLookups::mxItems(repo, false, {.kind = QStringLiteral("programmed")});
        // Dates are compared as text, which needs them written year first. Work without a date
        // counts as "9999" and so comes after "2031-05-02"; the stable sort keeps items of the
        // same date in the order they were read.
        std::stable_sort(items.begin(), items.end(), [](const MxItem& a, const MxItem& b) {
            return a.plannedDate().value_or(QStringLiteral("9999")) < b.plannedDate().value_or(QStringLiteral("9999"));
        });
        // Without a choice nothing is removed and the work of every helicopter stays.
        if (selected_)
            items.erase(std::remove_if(items.begin(), items.end(), [this](const MxItem& i) { return i.helicopterId() != *selected_; }),
                        items.end());
        page->addWidget(mxBanner(repo, QStringLiteral("Technicians plan work; changes are saved for everybody")));
        auto* chips = new QHBoxLayout;
        auto* all = new QPushButton(QStringLiteral("All"));
        all->setObjectName(QStringLiteral("mx-heli-all"));
        all->setCheckable(true);
        // The button is made anew on each run, so its checked state is taken from selected_ and
        // not from the earlier click.
        all->setChecked(!selected_);
        all->setProperty("outlined", true);
        connect(all, &QPushButton::clicked, this, [this] {
            // The choice has to change before rebuild(), since the callback reads it to filter the
            // items and mark the chips.
            selected_.reset();
            screen_->rebuild();
        });
        chips->addWidget(all, 0, Qt::AlignTop);
        chips->addWidget(new HeliChips(repo, selected_, [this](const QString& id) {
            selected_ = id;
            screen_->rebuild();
        }), 1);
        page->addLayout(chips);
        if (items.isEmpty()) page->addWidget(new EmptyHint(QStringLiteral("event_note"), QStringLiteral("No work planned")));
        for (const MxItem& item : items) {
            const auto planned = item.plannedDate();
            // An empty helicopter id is passed as no id at all, so that it is not looked up as if
            // it were one.
            const auto heli = Lookups::helicopter(repo, item.helicopterId().isEmpty() ? std::nullopt : std::optional(item.helicopterId()));
            QStringList sub{planned ? formDate(*planned) : QStringLiteral("No date yet")};
            // The id is used only if it leads to a record of the site type; otherwise the place is
            // simply left out of the subtitle.
            if (const SyncRecord* site = repo.get(item.record().str("siteId").value_or(QString())); site && site->type == MxSite::recordType)
                sub << (site->flag("sample") ? QStringLiteral("[Sample] ") : QString()) + site->str("name").value_or(QString());
            sub << label(item.category());
            QWidget* trailing = nullptr;
            const QString id = item.id();
            if (editor) {
                auto* done = new QToolButton;
                done->setObjectName(QStringLiteral("mx-done-") + id);
                done->setIcon(materialIcon(QStringLiteral("check"), MxColours::ok()));
                done->setToolTip(QStringLiteral("Done"));
                connect(done, &QToolButton::clicked, done, [&repo, id] {
                    // Marking work done needs a signed-in person, who is recorded together with
                    // the time; with nobody signed in the click changes nothing.
                    if (const auto me = repo.signedInPerson()) repo.patch(MxItem::recordType, id, MxItem::markDone(*me, MxRepo::now(repo)));
                });
                trailing = done;
            }
            // If the helicopter cannot be found, its id stands in for the registration.
            auto* row = new ListEntry(item.label() + QStringLiteral(" · ") + (heli ? heli->registration() : item.helicopterId()),
                                      {.subtitle = sub.join(QStringLiteral(" · ")), .trailing = trailing, .tappable = editor});
            row->setObjectName(QStringLiteral("mx-prog-") + id);
            // Only a date before today is critical: with today at 2031-05-02, work planned for
            // 2031-05-01 is, while work for 2031-05-02 or without a date is not.
            mxScreensLead(row, new IconLabel(QStringLiteral("event"), 20,
                                             planned && *planned < today ? MxColours::critical() : MxColours::soon()));
            if (editor)
                connect(row, &ListEntry::tapped, row, [row, &repo, id] {
                    // The item is read again at the tap, and a record that is gone opens no
                    // dialog.
                    if (const SyncRecord* r = repo.get(id)) showMxItemDialog(row, repo, MxItem(*r).helicopterId(), {.item = MxItem(*r)});
                });
            page->addWidget(row);
        }
        const QList<Helicopter> helicopters = Lookups::helicopters(repo);
        if (editor && (selected_ || !helicopters.isEmpty())) {
            // New work goes to the chosen helicopter, or to the first one when all are shown. The
            // condition above ensures that front() is not called on an empty list.
            const QString heliId = selected_ ? *selected_ : helicopters.front().id();
            screen->setFab(QStringLiteral("add"), QStringLiteral("Plan work"), QStringLiteral("mx-add-programmed"), [screen, &repo, heliId] {
                showMxItemDialog(screen, repo, heliId, {.kind = QStringLiteral("programmed")});
            });
        } else {
            // Clears the button, as there is no helicopter to plan for or the user may not edit.
            screen->setFab({}, {}, {}, {});
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}
