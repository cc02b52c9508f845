// The host program as it ships (the same code, loading the application library from "data"
// beside it), watched from inside by nothing but Qt's own objects: the start-up benchmark runs
// it in a fresh process under a real display. Once the shell's navigation has been painted and
// that frame handed to the display, it prints the monotonic time then (seconds), its CPU time,
// its resident bytes and what it checked on the screen: the navigation entries shown, read back
// from the display's own pixels; 0 when the frame did not show them. Then it ends.
#include "host_run.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QWidget>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long long residentBytes()
{
    long long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4096;
}

// Distinct colours in a part of an image: a drawn bar has its text and icons, an empty one one
// colour.
int coloursIn(const QImage& image, const QRect& area)
{
    QSet<QRgb> seen;
    const QRect in = area & image.rect();
    for (int y = in.top(); y <= in.bottom(); y += 2)
        for (int x = in.left(); x <= in.right(); x += 2) seen.insert(image.pixel(x, y));
    return int(seen.size());
}

class FirstShellFrame : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QString name = watched->objectName();
            if (name == QLatin1String("side-bar") || name == QLatin1String("bottom-bar")) {
                seen_ = true;
                bar_ = static_cast<QWidget*>(watched);
                // After the rest of this paint, which hands the frame to the display, and ahead of
                // what the program posted to do once its first frame is up.
                QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
            }
        }
        return false;
    }

    void customEvent(QEvent*) override { report(); }

private:
    void report()
    {
        const double at = monotonicSeconds();
        const double cpu = cpuSeconds();
        const long long resident = residentBytes();
        QWidget* window = bar_->window();
        int entries = 0;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && (w->objectName().startsWith(QLatin1String("rail-")) || w->objectName().startsWith(QLatin1String("group-"))))
                ++entries;
        // What the display shows of the window: the bar and the page beside it drawn.
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
        const QRect bar(bar_->mapTo(window, QPoint(0, 0)), bar_->size());
        const QRect page = bar.right() < window->width() / 2 ? QRect(bar.right() + 1, 0, window->width() - bar.right() - 1, window->height())
                                                             : QRect(0, 0, window->width(), bar.top());
        const bool drawn = !shown.isNull() && coloursIn(shown, bar) > 3 && coloursIn(shown, page) > 3;
        std::printf("%.6f %.6f %lld %d\n", at, cpu, resident, drawn ? entries : 0);
        std::fflush(stdout);
        std::_Exit(0);
    }

    bool seen_ = false;
    QWidget* bar_ = nullptr;
};

void watchForTheShell()
{
    qApp->installEventFilter(new FirstShellFrame(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForTheShell)

int main(int argc, char** argv)
{
    return runHost(argc, argv);
}
