#include "services/call_renderer.h"
#pragma once


#include <QPointer>
#include <QWidget>

// A remote or own picture, cropped to fill; the own one mirrored.
class CallVideoView : public QWidget {
    Q_OBJECT
public:
    CallVideoView(CallRenderer* renderer, bool mirrored, QWidget* parent = nullptr);
    bool mirrored() const { return mirrored_; }
    CallRenderer* renderer() const { return renderer_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPointer<CallRenderer> renderer_;
    bool mirrored_;
};
