#pragma once

// The title-bar button of the synchronisation state: an icon per state with the count of
// changes not yet sent, the status line as its tooltip; pressing it runs a synchronisation now
// and shows the status line for 3 seconds.

#include <QColor>
#include <QToolButton>

class DecoratedIcon;
class SyncService;
enum class SyncState;

class SyncBadge : public QToolButton {
    Q_OBJECT
public:
    explicit SyncBadge(SyncService& sync, QWidget* parent = nullptr);

    struct Look {
        QString icon;  // Material icon name
        QColor colour; // invalid: the default icon colour
    };
    static Look lookFor(SyncState state, int pending);
    DecoratedIcon* mark() const { return icon_; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void press();
    void refresh();

    SyncService& sync_;
    DecoratedIcon* icon_;
};
