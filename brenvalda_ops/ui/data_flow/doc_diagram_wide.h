#pragma once

// One document kind drawn wide: its data sources on the left, a sketch of its paper with one
// box per part on the right, and arrows from each source to the parts that take data from it.

#include "ui/data_flow/flow_geometry.h"

#include <QList>
#include <QWidget>

#include <utility>

// The wide diagram; paints its arrows beneath the boxes and measures them after each layout.
class DocDiagramWide : public QWidget {
    Q_OBJECT
public:
    DocDiagramWide(const DocKind& kind, QWidget* parent = nullptr);

    const QList<DocLink>& links() const { return links_; }
    // How often the measured arrows changed (the card settles after one change).
    int linkChanges() const { return linkChanges_; }
    QWidget* partBox(int index) const { return parts_.value(index); }
    QWidget* sourceBox(DocSource source) const;
    // Measures the boxes now and takes the arrows when they moved.
    void measure();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void scheduleMeasure();

    DocKind kind_;
    QList<QWidget*> parts_;
    QList<std::pair<DocSource, QWidget*>> sources_;
    QList<DocLink> links_;
    int linkChanges_ = 0;
    bool measureQueued_ = false;
};
