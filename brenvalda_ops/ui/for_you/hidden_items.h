#pragma once

// For you items a person chose not to see. Stored on the person's own user record, one field
// "foryouHide." + tab + "|" + title per item, so hiding follows them to every device.

#include "ui/for_you/for_you_items.h"

#include <QWidget>
#include <QPoint>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class Person;
class Repo;

namespace HiddenItems {

QString keyOf(const ForYouItem& item);
// The hide keys of the person; empty without one.
QSet<QString> of(const std::optional<Person>& person);
bool isHidden(const QSet<QString>& keys, const ForYouItem& item);
// Patches the signed-in person's record with the time of hiding (UTC); nothing without one.
void hide(Repo& repo, const ForYouItem& item);
void unhide(Repo& repo, const ForYouItem& item);

} // namespace HiddenItems

// A popup menu at the global position with the single entry "Hide".
void showHideMenu(QWidget* context, const QPoint& globalPosition, std::function<void()> onHide);

// Passes every pointer event through to the child; a right click opens the hide menu, and so
// does a long press when asked.
class HideOnSecondaryTap : public QWidget {
    Q_OBJECT
public:
    HideOnSecondaryTap(std::function<void()> onHide, QWidget* child, bool longPress = false, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onHide_;
    QWidget* child_;
    bool longPress_;
    class QTimer* press_ = nullptr;
    QPoint pressAt_;
};

// "Hidden items (n)", closed at first; each row offers "Unhide". Keyed "foryou-hidden".
QWidget* hiddenItemsCard(const QList<ForYouItem>& items, std::function<void(const ForYouItem&)> onUnhide);
