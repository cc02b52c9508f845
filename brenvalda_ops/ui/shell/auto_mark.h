#pragma once

#include <QFont>
#include <QSize>
#include <QWidget>

namespace Shell {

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

} // namespace Shell
