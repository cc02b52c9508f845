#pragma once

// The home page: every section the user may open, as tiles in blocks (the primary sections,
// then one block per group), sized so that the whole grid fits the window where it can. A tap
// on a tile opens its section.

#include "ui/shell/nav_model.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;

namespace Shell {

// The head-up colours (Hud) a block takes.
enum class HomeTint { cyan, green, amber, primary, red };
QColor tintColour(HomeTint tint);

struct HomeBlock {
    HomeTint tint = HomeTint::cyan;
    QString head;
    QList<int> items; // section indices
    QString sub;
};

// The PRIMARY block, then the groups map, you, crew, ops, maintenance, docs, ato, safety,
// system; a group keeps the tint of its position even when earlier blocks are left out.
std::vector<HomeBlock> homeBlocks(const QList<Section>& sections);

struct HomeLayout {
    int columns = 4;
    double tileWidth = 0;
    double tileHeight = 0;
    int rows = 0;
};

// For the width and height the grid has and the number of items of each block.
HomeLayout homeLayout(double width, double height, const std::vector<int>& blockSizes);

// The shell's home page factory.
QWidget* homePage(const QList<Section>& sections, std::function<void(int)> open);

class HomeGrid : public QWidget {
    Q_OBJECT
public:
    HomeGrid(QList<Section> sections, std::function<void(int)> open, QWidget* parent = nullptr);

    const std::vector<HomeBlock>& blocks() const { return blocks_; }
    const HomeLayout& layoutNow() const { return layout_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // A button at the end of the head row (built again with the grid); none when empty.
    void setHeaderAction(std::function<QWidget*()> action);
    QWidget* headerAction() const { return headerAction_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // A tile's inner measures, from the tile height of the layout.
    struct TileMetrics {
        int iconSize = 0;
        int pad = 0;
        int gap = 0;
    };

    // The grid: the head row, then each block's heading and a tile per section.
    void rebuild();
    void buildHeader(QWidget* content);
    QWidget* blockHeading(const HomeBlock& block, const QColor& colour, QWidget* content);
    QWidget* sectionTile(int index, const QColor& colour, const TileMetrics& metrics, QWidget* content);
    void arrange();

    QList<Section> sections_;
    std::function<void(int)> open_;
    std::vector<HomeBlock> blocks_;
    HomeLayout layout_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    QWidget* header_ = nullptr;
    std::vector<QWidget*> headings_;
    std::vector<std::vector<QWidget*>> tiles_;
    bool restylePending_ = false;
    std::function<QWidget*()> makeHeaderAction_;
    QWidget* headerAction_ = nullptr;
};

} // namespace Shell
