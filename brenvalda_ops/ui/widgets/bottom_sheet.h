#pragma once

// A modal sheet rising from the foot of the window, with a drag handle: a scrim over the window
// (a tap on it dismisses), the sheet panel holding the content. Closing gives a result; dismissal
// (scrim, Escape, dragging the handle down) gives none.

#include "ui/widgets/modal_result.h"

#include <QVariant>
#include <QWidget>

class QFrame;
class QScrollArea;

class BottomSheet : public QWidget {
    Q_OBJECT
public:
    struct Options {
        double maxHeightFraction = 0.9; // of the window's height
        bool fullHeight = false;         // the sheet may take the whole height
        bool dragHandle = true;
        int maxWidth = 640;
    };

    // The sheet lives in the window of anchor and owns content.
    BottomSheet(QWidget* anchor, QWidget* content, Options options);
    ~BottomSheet() override;

    // Shows the sheet; the awaitable completes when it closes.
    ModalResult<QVariant> open();
    void close(const QVariant& result);
    void dismiss();

    QWidget* content() const { return content_; }
    QFrame* panel() const { return panel_; }
    // The sheet that holds a widget (walking up), or nullptr.
    static BottomSheet* of(const QWidget* widget);

Q_SIGNALS:
    void closed(const QVariant& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();
    void finish(std::optional<QVariant> result);

    Options options_;
    QWidget* content_;
    QFrame* panel_;
    QFrame* handle_ = nullptr;
    QScrollArea* scroll_;
    ModalResult<QVariant> result_;
    int dragStartY_ = -1;
    bool finished_ = false;
};
