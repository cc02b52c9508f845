#pragma once

// One entry of a list: an optional leading icon, a title (with views after it), a sub-title as
// text or as a view, an optional trailing view. The content is inset 12 logical pixels at the
// sides unless told otherwise, and none above and below.

#include "ui/widgets/tap_area.h"

#include <QColor>

class QHBoxLayout;
class QLabel;
class IconLabel;

struct ListEntryOptions {
    QString icon = {};              // Material icon name of the leading icon
    QString subtitle = {};
    QWidget* subtitleView = nullptr; // below the title, instead of a text
    int subtitleGap = 0;            // space between the title and the sub-title view
    QWidget* trailing = nullptr;
    int sideInset = 12;
    bool dense = false;
    bool tappable = true;
};

class ListEntry : public TapArea {
    Q_OBJECT
public:
    ListEntry(const QString& title, ListEntryOptions options = {}, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    IconLabel* leading() const { return icon_; }
    // Adds a view right after the title (a chip, a mark).
    void addTitleView(QWidget* view);
    // A border (and fill) around the entry with rounded corners.
    void setFrame(const QColor& border, double width, const QColor& fill, double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconLabel* icon_ = nullptr;
    QLabel* title_;
    QLabel* subtitle_ = nullptr;
    QHBoxLayout* titleRow_;
    QColor border_, fill_;
    double borderWidth_ = 0, radius_ = 0;
};
