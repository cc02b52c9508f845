/*
 * Puts three views of the data flow behind a tab bar and keeps what they share: a looping pulse
 * and a focus object. The story view calls back into showInMap, which writes the id to the focus
 * and then turns to the map tab, while the map is built on that same focus. Tab index and stack
 * index are the same number, so both must keep one order. A new look destroys the views and builds
 * them again, but the pulse and the focus live on until the destructor.
 */
#include "ui/data_flow/data_flow_screen.h"

#include "ui/data_flow/doc_creation_help.h"
#include "ui/data_flow/flow_focus.h"
#include "ui/data_flow/flow_map_view.h"
#include "ui/data_flow/flow_network_view.h"
#include "ui/data_flow/flow_story_view.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

DataFlowScreen::DataFlowScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("data-flow"));
    focus_ = new FlowFocus(this);
    pulse_ = new QVariantAnimation(this);
    pulse_->setStartValue(0.0);
    pulse_->setEndValue(1.0);
    pulse_->setDuration(3000);
    // A loop count of -1 repeats the three-second run until stop() is called, which the destructor
    // does.
    pulse_->setLoopCount(-1);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tabs_ = new QTabBar;
    tabs_->setObjectName(QStringLiteral("flow-tabs"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    styleFromLook(tabs_, [](const DisplayTheme& theme) {
        return QStringLiteral("QTabBar::tab { color: %1; } QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }")
            .arg(theme.scheme.onSurfaceVariant.name(), theme.scheme.primary.name());
    });
    struct FlowScreenTab {
        const char* key;
        const char* text;
        const char* icon;
    };
    static const FlowScreenTab tabRows[] = {{"flow-tab-story", "Pipeline", "timeline"},
                                            {"flow-tab-network", "Devices && servers", "hub"}, // "&&" shows one "&"
                                            {"flow-tab-map", "Full map", "account_tree"}};
    for (const FlowScreenTab& t : tabRows) {
        const int i = tabs_->addTab(materialIcon(QString::fromLatin1(t.icon)), QString::fromLatin1(t.text));
        tabs_->setTabData(i, QString::fromLatin1(t.key));
    }
    column->addWidget(tabs_);
    views_ = new QStackedWidget;
    buildViews();
    column->addWidget(views_, 1);
    // The index is passed on unchanged, so the rows of tabRows and the pages added in buildViews
    // must stay in the same order.
    connect(tabs_, &QTabBar::currentChanged, views_, &QStackedWidget::setCurrentIndex);
    // The views take the look's colours as they are built: a new look builds them again, on the
    // same tab and with the same box chosen.
    onLookChange(this, [this] {
        // Read before the loop, since the map it comes from is destroyed there. Deleting a page
        // also takes it out of the stack, so index 0 is the next page until none is left.
        const QString selected = map_->selected();
        while (views_->count() > 0) delete views_->widget(0);
        buildViews();
        // A refilled stack shows its first page, while the tab bar has kept its index; without
        // this line the two would disagree.
        views_->setCurrentIndex(tabs_->currentIndex());
        // The new map takes the focus as it was last set; the person may have chosen since.
        if (map_->selected() != selected) map_->select(selected.isEmpty() ? map_->selected() : selected);
    });

    auto* scaffold = new PageScaffold(QStringLiteral("Data Flow"), body);
    auto* helpButton = new QToolButton;
    helpButton->setObjectName(QStringLiteral("flow-help"));
    helpButton->setToolTip(QStringLiteral("How documents are made"));
    helpButton->setIcon(materialIcon(QStringLiteral("help_outline")));
    helpButton->setAutoRaise(true);
    connect(helpButton, &QToolButton::clicked, this, &DataFlowScreen::help);
    scaffold->addAction(helpButton);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);
    pulse_->start();
}

// Adds the pages in tab order and points map_ at the new map. On a rebuild the old pages must be
// gone first, or the new ones would land behind them at indexes 3 to 5.
void DataFlowScreen::buildViews()
{
    views_->addWidget(new FlowStoryView(pulse_, [this](const QStringList& ids) { showInMap(ids); }));
    views_->addWidget(new FlowNetworkView(pulse_));
    map_ = new FlowMapView(focus_);
    views_->addWidget(map_);
}

DataFlowScreen::~DataFlowScreen()
{
    // The views hold the pulse and the focus: they go first.
    pulse_->stop();
    // Left to the base class, the children would be deleted in the order they were added, which
    // puts the focus and the pulse before the views that use them.
    delete views_;
    delete pulse_;
    delete focus_;
}

QWidget* DataFlowScreen::currentView() const { return views_->currentWidget(); }

void DataFlowScreen::showInMap(const QStringList& ids)
{
    // An empty list has no first id to read; the tab and the selection stay as they are.
    if (ids.isEmpty()) return;
    // Through none, so a repeated id is announced again after the selection was cleared.
    focus_->set(std::nullopt);
    // The focus is set before the tab changes, so the map has been told of the id by the time it
    // comes into sight. Index 2 is the map's place in both tabRows and buildViews.
    focus_->set(ids.first());
    tabs_->setCurrentIndex(2);
}

void DataFlowScreen::help()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("flow-help-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumWidth(720);
    // Leaves 48 units of the window free, within fixed limits: a window of 1000 by 600 gives a
    // dialog of 720 by 552, and a very small one still gives 360 by 300.
    dialog->resize(std::min(720, std::max(360, window()->width() - 48)), std::min(720, std::max(300, window()->height() - 48)));
    auto* column = new QVBoxLayout(dialog);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new DocCreationHelp(dialog));
    column->addWidget(scroll, 1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("flow-help-close"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    column->addLayout(row);
    // open() returns at once and blocks only the parent window, so the dialog must outlive this
    // function; it lives on the heap and WA_DeleteOnClose frees it.
    dialog->open();
}
