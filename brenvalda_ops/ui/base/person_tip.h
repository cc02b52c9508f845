#pragma once

// A person's mark on a roster (a code, an avatar, a name) that shows who the person is: resting
// the pointer on it for a moment, or touching it, opens a small card with the name, roles,
// aircraft types and a few lines about the mark.

#include "model/person.h"
#include "ui/base/person_tip_popup.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class Repo;

// How a touch opens the tip.
enum class TipTrigger { longPress, tap, manual };

// Wraps a child so that it opens the person's card.
class PersonTip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRestMs = 250;
    static constexpr int kLongPressMs = 500;

    PersonTip(Repo& repo, const Person& person, QWidget* child, const QStringList& lines = {},
              TipTrigger trigger = TipTrigger::longPress, QWidget* parent = nullptr);
    ~PersonTip() override;

    // The full name followed by the lines, joined by " · ".
    static QString labelOf(const Person& person, const QStringList& lines);
    QString label() const { return labelOf(person(), lines_); }
    Person person() const { return Person(record_); }
    QWidget* child() const { return child_; }
    TipTrigger trigger() const { return trigger_; }

    void showTip();
    void hideTip();
    // The open card's popup, or null.
    PersonTipPopup* popup() const { return popup_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Repo& repo_;
    // A copy, so that the tip stays valid while the store changes.
    SyncRecord record_;
    QWidget* child_;
    QStringList lines_;
    TipTrigger trigger_;
    QTimer rest_;
    QTimer press_;
    QPointer<PersonTipPopup> popup_;
};
