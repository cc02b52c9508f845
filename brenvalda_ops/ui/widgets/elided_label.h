#pragma once

// A one-line label that asks for the width of its whole text, takes what its layout gives and
// cuts the text with an ellipsis where that is too narrow; the whole text stays in fullText()
// and in the tooltip once cut.

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return full_; }
    // The whole text's size; the minimum is a few letters.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    QString full_;
};
