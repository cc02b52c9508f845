#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class TapArea;

namespace Shell {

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
