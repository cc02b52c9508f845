#pragma once

// The built-in guide to how data flows through the system: the pipeline of one working day, the
// people, devices and servers that exchange data, and the full map of tabs, records, server jobs
// and documents with the chart of tab connections. It reads and writes no records.

#include "ui/data_flow/flow_geometry.h"
#include "ui/widgets/tap_area.h"

#include <QFrame>
#include <QObject>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVariantAnimation;
class ZoomPanController;
class ZoomPanView;

// The id the map is asked to select; announces every set, a repeated id included.
class FlowFocus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<QString>& value() const { return value_; }
    void set(std::optional<QString> value);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> value_;
};

// One box of the map: a node's icon and label, fading when it is not connected to the selection.
class FlowMapBox : public TapArea {
    Q_OBJECT
public:
    FlowMapBox(const FlowNode& node, QWidget* parent);
    const FlowNode& node() const { return node_; }
    void setLook(bool lit, bool selected);
    double targetOpacity() const { return target_; }
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    FlowNode node_;
    QVariantAnimation* fade_;
    double opacity_ = 1;
    double target_ = 1;
    bool selected_ = false;
};

// The tabs on a circle, joined where they share records; its labels select a tab.
class TabRadialChart : public QWidget {
    Q_OBJECT
public:
    TabRadialChart(const FlowGraph& graph, const QList<TabLink>& links, QWidget* parent);
    void setSelected(const QString& id);
    // The selection when it is one of the chart's tabs, else empty.
    QString selection() const { return selection_; }
    QWidget* label(const QString& tabId) const;
    double labelOpacity(const QString& tabId) const;
    QPointF anchor(const QString& tabId, double radius) const;

Q_SIGNALS:
    void selectRequested(const QString& id);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void place();
    QColor colorOf(const QString& tabId) const;

    const FlowGraph& graph_;
    const QList<TabLink>& links_;
    QStringList tabs_;
    QList<TapArea*> labels_;
    QString selection_;
};

class FlowMapCanvas;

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

class DataFlowScreen : public QWidget {
    Q_OBJECT
public:
    explicit DataFlowScreen(QWidget* parent = nullptr);
    ~DataFlowScreen() override;

    QTabBar* tabs() const { return tabs_; }
    QVariantAnimation* pulse() const { return pulse_; }
    FlowFocus* focus() const { return focus_; }
    FlowMapView* map() const { return map_; }
    QWidget* currentView() const;

    // Selects the first id in the full map and switches to it; nothing for an empty list.
    void showInMap(const QStringList& ids);
    void help();

private:
    void buildViews();

    QTabBar* tabs_;
    QStackedWidget* views_;
    QVariantAnimation* pulse_;
    FlowFocus* focus_;
    FlowMapView* map_;
};
