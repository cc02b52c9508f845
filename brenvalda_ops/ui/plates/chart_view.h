/*
 * Declares the widget that shows one chart of an aerodrome: it begins in the loading state, and
 * stateChanged() goes with the state that ends as loaded or failed. The plates screen sets it
 * beside its chart list, or wraps it in a page of its own when the window is narrow.
 */
#pragma once

// The viewer of one chart: its pages at 200 dpi, zoom, night colours, share or print.

#include "planning/plates.h"
#include "ui/plates/plates_screen.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <memory>

class PlatesSource;
class QVBoxLayout;
class Repo;
class ZoomPanController;

class ChartView : public QWidget {
    Q_OBJECT
public:
    ChartView(const Repo& store, QString icao, QString airac, PlateChart chart, std::shared_ptr<PlatesSource> source,
              PlatesOptions options, QWidget* parent = nullptr);
    ~ChartView() override;

    enum class State { loading, failed, loaded };
    State state() const { return state_; }
    const QString& error() const { return error_; }
    const QList<QByteArray>& pages() const { return pngs_; }
    ZoomPanController* controller() const { return controller_; }
    // One setting for every chart viewer of the store.
    static bool& night(const Repo& store);

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<> load();
    void setBody(QWidget* body);
    void showLoaded();

    // Held by reference, so the store must outlive the view.
    const Repo& store_;
    QString icao_;
    QString airac_;
    PlateChart chart_;
    // Shared ownership keeps the source alive while the view holds it, even after the screen that
    // made it has let go of its own pointer.
    std::shared_ptr<PlatesSource> source_;
    PlatesOptions options_;
    State state_ = State::loading;
    QString error_;
    QByteArray pdf_;
    QList<QByteArray> pngs_;
    QList<QImage> images_;
    ZoomPanController* controller_;
    QVBoxLayout* layout_;
    QWidget* body_ = nullptr;
    int generation_ = 0;
};
