#pragma once

// One document kind drawn as a diagram: its data sources on the left, a sketch of its paper with
// one box per part on the right, and arrows from each source to the parts that take data from
// it; a narrow card lists the parts with chips naming their sources.

#include "ui/data_flow/data_flow_glass.h"
#include "ui/data_flow/flow_geometry.h"

#include <QWidget>

class DocDiagramWide;

class DocDiagramCard : public DataFlowGlass {
    Q_OBJECT
public:
    explicit DocDiagramCard(DocKind kind, QWidget* parent = nullptr);

    bool isWide() const;
    DocDiagramWide* wide() const { return wide_; }
    QWidget* narrow() const { return narrow_; }
    // The width the diagram is given, which chooses between the two.
    QWidget* diagramArea() const { return area_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose();

    DocKind kind_;
    QWidget* area_;
    DocDiagramWide* wide_;
    QWidget* narrow_;
};
