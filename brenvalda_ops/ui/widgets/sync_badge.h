#pragma once

// The title-bar button of the synchronisation state: an icon per state with the count of
// changes not yet sent, the status line as its tooltip; pressing it runs a synchronisation now.

#include <QToolButton>

class DecoratedIcon;
class SyncService;

class SyncBadge : public QToolButton {
    Q_OBJECT
public:
    explicit SyncBadge(SyncService& sync, QWidget* parent = nullptr);

    static QString iconFor(int state);
    DecoratedIcon* mark() const { return icon_; }

    QSize sizeHint() const override;

private:
    void refresh();

    SyncService& sync_;
    DecoratedIcon* icon_;
};
