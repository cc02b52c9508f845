#pragma once

// Small pieces of the shell's navigation: the decorated tab icon, the AUTO mark, the brand mark
// and the logo that opens home.

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class DecoratedIcon;
class TapArea;

namespace Shell {

// The icon of a tab with its marks: red glow with flash, the attention dot with dot, a count
// badge for a badge of 1 or more.
DecoratedIcon* tabIcon(const QString& icon, int badge, bool dot, bool flash, int size = 24, QWidget* parent = nullptr);
// The same marks in words, for screen readers ("3 waiting", "needs attention"); empty for none.
QString marksDescription(int badge, bool dot, bool flash);

// "AUTO" in the primary colour on a faint primary box: which entry a group or the Map tab
// opens. Key "auto-tab".
class AutoMark : public QWidget {
    Q_OBJECT
public:
    explicit AutoMark(bool compact, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont markFont() const;
    bool compact_;
};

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

// The times of the logo's recent taps. The side bar is built again when a tap opens home, so the
// shell keeps them for the logo of the next side bar.
using LogoTaps = QList<qint64>;

// The logo: every tap runs onTap; taps older than 900 ms are forgotten, and a tap that finds
// two remembered taps clears them and runs onTripleTap. Without a memory of its own given, the
// logo keeps the taps itself.
class TripleTapLogo : public QWidget {
    Q_OBJECT
public:
    TripleTapLogo(std::function<void()> onTap, std::function<void()> onTripleTap, QWidget* parent = nullptr,
                  std::function<qint64()> clock = {}, std::shared_ptr<LogoTaps> memory = {});
    void tap();
    TapArea* area() const { return area_; }

private:
    std::function<void()> onTap_;
    std::function<void()> onTripleTap_;
    std::function<qint64()> clock_;
    std::shared_ptr<LogoTaps> taps_;
    TapArea* area_;
};

} // namespace Shell
