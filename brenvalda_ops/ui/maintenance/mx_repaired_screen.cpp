/*
 * Lists the repaired entries as rows that cannot be tapped. The constructor hands MxScreen a build
 * function and places that screen in a layout without margins, so it fills the widget. The
 * function fetches the entries anew on every run, so no list is kept between builds.
 */
#include "ui/maintenance/mx_repaired_screen.h"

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
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/scope_chip.h"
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

MxRepairedScreen::MxRepairedScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-repaired-screen"));
    // The function outlives this constructor, so the repo it refers to has to outlive the screen.
    screen_ = new MxScreen(repo, QStringLiteral("Repaired"), [&repo](MxScreen*, QVBoxLayout* page) {
        page->addWidget(new ScopeBanner(DataScope::company, QStringLiteral("Defects solved, work done and parts fitted")));
        const QList<MxRepairedEntry> entries = MxRepaired::entries(repo);
        if (entries.isEmpty()) page->addWidget(new EmptyHint(QStringLiteral("handyman"), QStringLiteral("Nothing repaired yet")));
        for (const MxRepairedEntry& e : entries) {
            // An entry without a date shows its text alone, with no separator in front.
            auto* row = new ListEntry(e.title, {.subtitle = e.date.isEmpty() ? e.text : formDate(e.date) + QStringLiteral(" · ") + e.text,
                                                .dense = true, .tappable = false});
            row->setObjectName(QStringLiteral("mx-repaired-row"));
            mxScreensLead(row, new IconLabel(e.icon, 20, MxColours::ok()));
            // Room for two lines of the title's own font plus 2 pixels; with the word wrap below,
            // a longer title is cut off after the second line.
            row->titleLabel()->setMaximumHeight(row->titleLabel()->fontMetrics().lineSpacing() * 2 + 2);
            row->titleLabel()->setWordWrap(true);
            page->addWidget(row);
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}
