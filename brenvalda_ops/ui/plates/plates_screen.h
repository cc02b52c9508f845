#pragma once

// The charts of one aerodrome: the chart list with its kind chips and the offline banner, and
// the chart viewer (chart_view.h) beside it from 900 pixels across, otherwise a chart opens as
// its own page.

#include "planning/plates.h"
#include "ui/widgets/page_scaffold.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ChartView;
class PlatesSource;
class QToolButton;
class QVBoxLayout;
class Repo;

struct PlatesOptions {
    // The charts client of the session; none while no server address is known. From the
    // window's services when empty.
    std::function<std::shared_ptr<PlatesSource>(QWidget*)> source = {};
    // Hands the PDF on under a file name; an error text, empty on success or cancel.
    std::function<QString(QWidget*, const QByteArray&, const QString&)> share = {};
};

namespace PlatesTexts {
// The title bar: the code, and two blanks and the name once known.
QString title(const QString& icao, const std::optional<AirportPlates>& list);
// The footer under the list.
QString footer(const AirportPlates& list);
// The file name of a chart handed on: "<ICAO> <title>.pdf", made safe for a file system.
QString shareName(const QString& icao, const PlateChart& chart);
// The kinds that have charts, in their order.
QList<ChartKind> kindsPresent(const AirportPlates& list);
} // namespace PlatesTexts

namespace PlatesScreen {
// Opens the charts of the code (trimmed, upper-cased) as a page over from's page; the viewers
// keep their settings in the store.
void open(QWidget* from, const Repo& store, const QString& icao, PlatesOptions options = {});
} // namespace PlatesScreen
class AirportPlatesScreen : public PageScaffold {
    Q_OBJECT
public:
    static constexpr int wideFrom = 900;

    AirportPlatesScreen(const Repo& store, QString icao, PlatesOptions options = {}, QWidget* parent = nullptr);
    ~AirportPlatesScreen() override;

    const QString& icao() const { return icao_; }
    const std::optional<AirportPlates>& list() const { return list_; }
    const std::optional<QString>& error() const { return error_; }
    bool offline() const { return offline_; }
    const std::optional<ChartKind>& filter() const { return filter_; }
    QCoro::Task<> reload();

Q_SIGNALS:
    void loaded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* chartList();
    QWidget* offlineBanner(QWidget* box);
    QWidget* kindChips(QWidget* box, const AirportPlates& plates, const QList<ChartKind>& kinds);
    QWidget* chartRow(QWidget* rows, const PlateChart& chart, ChartKind kind);
    void choose(const PlateChart& chart);
    std::shared_ptr<PlatesSource> source();

    const Repo& store_;
    QString icao_;
    PlatesOptions options_;
    std::optional<AirportPlates> list_;
    std::optional<QString> error_;
    std::optional<ChartKind> filter_;
    std::optional<PlateChart> selected_;
    bool offline_ = false;
    bool wide_ = false;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    QPointer<ChartView> viewer_;
};
