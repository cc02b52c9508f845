#pragma once

// Special prices of line segments on days or runs of days: the calendar page where they are
// set and removed, each change written at once.

#include "line/line_prices.h"
#include "ui/widgets/page_scaffold.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class PageBody;
class QVBoxLayout;
class Repo;

using LineSegment = std::pair<QString, QString>;

class LinePricingEditor : public PageScaffold {
    Q_OBJECT
public:
    explicit LinePricingEditor(Repo& repo, QWidget* parent = nullptr);

    // Every pair of an earlier and a later stop of each trip type, once, never a stop to itself.
    static QList<LineSegment> allSegments(const Repo& repo);
    // 4900 as "49", 4950 as "49,50"; "" for none.
    static QString plain(std::optional<int> cents);

    std::optional<std::pair<QString, QString>> range() const;
    LineSegment segment() const { return seg_; }
    QDate shownMonth() const { return month_; }
    void pick(const QDate& day);
    void apply();
    void removeSelected();

private:
    void rebuild();
    QWidget* endPicker(const QString& key, const QString& label, bool fromEnd);
    QWidget* priceFields();
    QWidget* priceButtons();
    void addSegmentRules(PageBody* page);
    QWidget* ruleRow(const LinePriceRule& rule);
    QWidget* calendar();
    QWidget* grid();
    void persist();
    QString name(const QString& stop) const;
    void chooseFrom(const QString& stop);
    void chooseTo(const QString& stop);

    Repo& repo_;
    QList<LinePriceRule> rules_;
    QList<LineSegment> segments_;
    LineSegment seg_;
    QDate month_;
    std::optional<QDate> first_;
    std::optional<QDate> last_;
    QString adult_;
    QString child_;
    QString infant_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
};
