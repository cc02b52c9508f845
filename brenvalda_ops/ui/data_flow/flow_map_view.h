#pragma once

// The full map of the guide: tabs, records, server jobs and documents joined by what they save,
// show and make, with the chart of tab connections; a tap on a box explains it.

#include "ui/data_flow/flow_geometry.h"

#include <QFrame>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <optional>

class FlowFocus;
class FlowMapBox;
class FlowMapCanvas;
class QToolButton;
class TabRadialChart;
class ZoomPanController;
class ZoomPanView;

class FlowMapView : public QWidget {
    Q_OBJECT
public:
    explicit FlowMapView(FlowFocus* focus, QWidget* parent = nullptr);

    const FlowGraph& graph() const { return graph_; }
    const FlowMapLayout& mapLayout() const { return layout_; }
    const QList<TabLink>& links() const { return links_; }
    const QString& selected() const { return selected_; }
    // The connected set of the selection, none while nothing is selected.
    const std::optional<QSet<QString>>& lit() const { return lit_; }
    ZoomPanController* zoom() const { return zoom_; }
    ZoomPanView* view() const { return view_; }
    FlowMapBox* box(const QString& id) const;
    TabRadialChart* radial() const { return radial_; }
    QWidget* canvas() const;
    QWidget* info() const { return info_; }
    QWidget* hint() const { return hint_; }

    // The same id clears the selection, another selects it, an empty one clears.
    void select(const QString& id);
    void openDoc(int kindIndex);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void focused();
    void refit();
    void rebuildInfo();
    void placeOverlays();

    FlowFocus* focus_;
    FlowGraph graph_;
    FlowMapLayout layout_;
    QList<TabLink> links_;
    ZoomPanController* zoom_;
    FlowMapCanvas* canvas_;
    ZoomPanView* view_;
    TabRadialChart* radial_;
    QHash<QString, FlowMapBox*> boxes_;
    QToolButton* fitButton_;
    QFrame* info_ = nullptr;
    QWidget* hint_;
    QString selected_;
    std::optional<QSet<QString>> lit_;
    std::optional<QSize> lastSize_;
};
