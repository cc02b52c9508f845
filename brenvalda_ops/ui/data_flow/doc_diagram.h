#pragma once

// One document kind drawn as a diagram: its data sources on the left, a sketch of its paper with
// one box per part on the right, and arrows from each source to the parts that take data from
// it; a narrow card lists the parts with chips naming their sources. And the help that explains
// how every document is made, with the legend of the sources.

#include "ui/data_flow/flow_geometry.h"

#include <QFrame>
#include <QList>
#include <QWidget>

class QLabel;

namespace DataFlowUi {
// A label in a colour, size (logical pixels) and weight; wrapping when asked.
QLabel* text(const QString& text, double pixels, int weight, const QColor& color, bool wrap = false);
// The rgba() form of a colour for style sheets.
QString rgba(const QColor& color);
} // namespace DataFlowUi

// The rounded card of the guide: the high surface colour, radius 16, a 1-unit border in the
// given colour (the outline-variant colour when none).
class DataFlowGlass : public QFrame {
    Q_OBJECT
public:
    explicit DataFlowGlass(QColor border = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor border_;
};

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

// "How every document is made" and the legend of the sources.
class DocCreationHelp : public QWidget {
    Q_OBJECT
public:
    explicit DocCreationHelp(QWidget* parent = nullptr);
};
