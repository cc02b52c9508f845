#pragma once

// The built-in guide to how data flows through the system: the pipeline of one working day, the
// people, devices and servers that exchange data, and the full map of tabs, records, server jobs
// and documents with the chart of tab connections. It reads and writes no records.

#include <QStringList>
#include <QWidget>

class FlowFocus;
class FlowMapView;
class QStackedWidget;
class QTabBar;
class QVariantAnimation;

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
