#pragma once

// A row of content followed by its action buttons. From `inlineFrom` pixels of width on (or
// always, when told so) the actions follow the content in the same row; narrower, they wrap to
// a row of their own under the content, aligned to the end. The layout's minimum width is that
// of the wrapped form, so the row can always be made narrow enough to wrap.

#include <QLayout>

class QWidget;

class ActionsWrapLayout : public QLayout {
public:
    ActionsWrapLayout(QWidget* parent, int inlineFrom);
    ~ActionsWrapLayout() override;

    // The two parts; each is set once.
    void setContent(QWidget* content);
    void setActions(QWidget* actions);
    void setAlwaysInline(bool on);
    // Whether a row of this width puts the actions under the content.
    bool wrapsAt(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // The height of the parts laid out in the layout's whole rectangle, margins included.
    int arrange(const QRect& outer, bool apply) const;
    static int heightOf(QLayoutItem* item, int width);

    QLayoutItem* content_ = nullptr;
    QLayoutItem* actions_ = nullptr;
    int inlineFrom_;
    bool alwaysInline_ = false;
};
