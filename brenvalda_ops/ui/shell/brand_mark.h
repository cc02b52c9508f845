#pragma once

#include <QSize>
#include <QWidget>

namespace Shell {

// The square brand mark: the company's mark image, the same as on the home page.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int size_;
};

} // namespace Shell
