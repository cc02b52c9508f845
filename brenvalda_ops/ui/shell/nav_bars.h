#pragma once

// What the two navigation frames of the shell share: the bottom bar of narrow windows and the
// side bar of wide ones get the same inputs, know the same map pages and show their entries
// with the same button.

#include "ui/shell/nav_model.h"
#include "ui/shell/triple_tap_logo.h"
#include "ui/widgets/decorated_icon.h"
#include "ui/widgets/tap_area.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace Shell {

// What the shell hands its frame: the sections, the current one (-1 for home) and what to do.
struct NavInputs {
    QList<Section> sections;
    int current = -1;
    std::function<void(int)> select;
    std::function<void()> home;
    NavPrefs prefs;
    std::function<void(Group, int)> setPreferred;
    // The side bar's logo taps, kept across side bars.
    std::shared_ptr<LogoTaps> logoTaps;
    // The synchronisation state button the side bar shows at its foot; none without one.
    std::function<QWidget*()> syncBadge;
};

// The map pages: the Map section, then the pages of group map by label.
QList<int> mapEntries(const QList<Section>& sections);

// A section's marks, and those of several together (their badges added up).
DecoratedIcon::Marks marksOf(const Section& section);
DecoratedIcon::Marks marksOf(const QList<Section>& sections, const QList<int>& members);

// One navigation entry: an icon in a pill (filled while selected) above a label. Its colours
// come from the look in force whenever the look changes, not only when it is built.
class NavButton : public TapArea {
public:
    NavButton(const QString& icon, const QString& text, bool selected, DecoratedIcon::Marks marks, bool warn,
              QWidget* parent);

    bool isSelected() const { return selected_; }
    QString text() const;
    DecoratedIcon* icon() const { return icon_; }
    void setMarks(DecoratedIcon::Marks marks, bool warn);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColours();

    bool selected_;
    bool warn_;
    DecoratedIcon* icon_;
    QLabel* label_;
};

// The bars stand on the scheme's surface-container colour (the style sheet's rule for them).
void fillSurface(QWidget* widget);

} // namespace Shell
