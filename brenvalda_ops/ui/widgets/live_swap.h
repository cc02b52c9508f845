#pragma once

// Replacing a built widget tree with a newer build of it without taking away what the person is
// doing: a held button, an open menu or dialog and work in progress wait; the field being typed
// in moves into the new tree in place of its twin (and where it has none, the old tree waits
// until it is left); the scroll positions, the
// open sections, the chosen tabs and the focus are put back on the new tree by path.
//
// A path names a widget below a root by the object names of its ancestors (class names where
// a widget has none), each with its index among the siblings of that name, so the third of
// three fields named alike is found again as the third.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLayout;

namespace LiveSwap {

// What keeps a tree from being replaced now.
enum class Hold {
    none,
    pressed, // a mouse button is down
    popup,   // a menu or a drop-down list is open
    dialog,  // a dialog opened from inside the tree is showing
    working, // a widget inside shows work in progress (property "workInProgress")
};
Hold holdOf(const QWidget* root);
// Whether the focus is in a text editor inside the tree.
bool typingIn(const QWidget* root);
// Starts following the mouse buttons (once per program), before any hold is asked about.
void watchPresses();

// Marks a widget as showing work in progress: the tree it is in is not replaced meanwhile.
void setWorking(QWidget* widget, bool working);

QString pathOf(const QWidget* root, const QWidget* widget);
QWidget* find(QWidget* root, const QString& path);

// What a person set on a tree that a rebuild would lose.
struct ViewState {
    QString focusPath;
    QHash<QString, QPair<int, int>> scrolls; // path → horizontal, vertical
    QHash<QString, QVariant> states;         // path → the widget's "viewState" property or a known state
};
ViewState capture(QWidget* root);
// Scroll positions are put back once the new tree's ranges hold them.
void restore(QWidget* root, const ViewState& state, bool focus = true);

// Text the person typed into a tree's own editors and has not sent or saved: an AutoField's
// editor saves itself and is left out.
struct Typed {
    QString path;
    QString name;      // the editor's object name
    QByteArray kind;   // its class
    QString text;      // plain text, or HTML for a rich text editor
    int cursor = 0;
};
QList<Typed> typedIn(QWidget* root);
// Puts typed text into the editors of a new build of the tree: the one at the same path, or
// the only one of its kind and name. Returns how many found no editor to go into.
int putTyped(QWidget* root, const QList<Typed>& typed);

// The widget that carries the focus's typing across a rebuild: the focused field that can move
// to the new tree (an AutoField, a widget with the property "keepsOwnState", or a plain text
// editor), or null.
QWidget* movableFocus(QWidget* root);

// Puts `old` into `next` in place of its twin at the same path, which takes over the twin's
// part in the new tree (AutoField::adoptFrom) and is deleted. False when `next` has no twin, or
// the twin sits where another cannot take its place: in a layout of our own, or in a widget
// that places its children itself unless it says it places them in their order (the property
// "placesChildrenInOrder").
bool moveInto(QWidget* oldRoot, QWidget* old, QWidget* next);

// Puts the Tab stops of a tree right after `after` (or the Tab stop before it, when `after`
// takes no focus), in their order.
void placeInTabOrder(QWidget* after, QWidget* tree);
// The last Tab stop inside a tree in its window's chain; the tree itself when it holds none.
QWidget* lastTabStopIn(QWidget* tree);
// The first Tab stop inside a tree in its window's chain, or null.
QWidget* firstTabStopIn(QWidget* tree);
// Puts the Tab stops of a tree in the order its page reads (its layouts' order, nested layouts
// and children in place), whatever order its widgets were made or given their parents in.
void orderTabsAsLaidOut(QWidget* tree);
// The last Tab stop that comes before a widget as its page reads (the widgets laid out before
// it, up through its parents' layouts), or null: where something new in it goes in the chain.
QWidget* tabStopBefore(QWidget* widget);

// The number of rebuilds on the stack that a store notice or a change of look started; a
// focused widget deleted or hidden meanwhile was taken from the person (the tests check it).
int rebuilding();
class Rebuilding {
public:
    Rebuilding();
    ~Rebuilding();
    Rebuilding(const Rebuilding&) = delete;
    Rebuilding& operator=(const Rebuilding&) = delete;
};

// Called (by the tests) whenever a rebuild took the focus from a text editor.
void setFocusTakenHook(std::function<void(const QString& what)> hook);

// Replaces `old` with `next` in `layout` keeping what `capture` and `movableFocus` keep; the
// caller has made sure nothing else holds the old tree. `old` is deleted once the event running
// in it is over. When the field being typed in has no twin in `next`, `next` is deleted
// instead and false returned: the old tree stays until the field is left.
// A plain text editor that moved keeps the signals of the build before; onLeft runs once it is
// left, to build it afresh.
bool replace(QLayout* layout, QWidget* old, QWidget* next, const std::function<void()>& onLeft = {});

} // namespace LiveSwap
