#pragma once

// The navigation frame of narrow windows: the primary sections and "More".

#include "ui/shell/nav_bars.h"

#include <QString>
#include <QWidget>

class QHBoxLayout;
class TapArea;

namespace Shell {

class BottomBar : public QWidget {
    Q_OBJECT
public:
    explicit BottomBar(NavInputs inputs, QWidget* parent = nullptr);

    // The index a tap on the Map tab opens: the preferred map page, else the Map section.
    int mapEntry() const;
    void openMore();
    void mapSheet();
    // The sections' marks shown in place; sections that differ from this bar's in more than
    // their marks need a new bar.
    void showMarks(const QList<Section>& sections);

private:
    TapArea* addTab(const QString& key, const QString& icon, const QString& label, bool selected,
                    DecoratedIcon::Marks marks, bool warn);
    // The sections under "More".
    QList<int> moreMembers() const;

    NavInputs in_;
    QHBoxLayout* row_;
};

} // namespace Shell
