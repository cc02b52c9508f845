#pragma once

#include "ui/data_flow/flow_geometry.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

class TapArea;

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
