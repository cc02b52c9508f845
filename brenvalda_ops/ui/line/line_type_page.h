#pragma once

// The page that edits one of the line's trip types: its pilots' and passengers' routes, the
// stops' landing sites and the leg times.

#include "line/booking.h"
#include "ui/widgets/page_scaffold.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>
#include <utility>

class PageBody;
class PresetRoute;
class QColor;
class QVBoxLayout;
class Repo;
class RepoBuilder;
class WebsiteSettings;

class LineTypePage : public PageScaffold {
    Q_OBJECT
public:
    LineTypePage(Repo& repo, const LineRoute& type, QWidget* parent = nullptr);

    // The route as the page edits it.
    LineRoute routeNow() const;
    bool save();

private:
    void scheduleRebuild();
    QWidget* build();
    void addTripTypeBox(PageBody* page);
    std::optional<PresetRoute> addPilotsRouteBox(PageBody* page, const QList<PresetRoute>& flyable, const QColor& warn);
    QVBoxLayout* addPaxRouteBox(PageBody* page, const QList<PresetRoute>& flyable, const std::optional<PresetRoute>& pilots);
    void addPaxStops(QVBoxLayout* box, const LineRoute& now, const WebsiteSettings& website, const QColor& warn);
    void addLegTimes(QVBoxLayout* box, const LineRoute& now, const WebsiteSettings& website);
    LineRoute type() const;
    std::optional<LineRoute> builtIn() const;
    std::pair<QStringList, QMap<QString, QString>> stopsNow() const;
    QCoro::Task<> remove();
    // The title and the roster preview follow the typing without a rebuild, which would take the focus.
    void refreshPreview();

    Repo& repo_;
    LineRoute given_;
    // In the latest build (a build that could not be shown goes with its preview).
    QPointer<QWidget> preview_;
    bool loaded_ = false;
    QString name_;
    QString code_;
    QString dir_;
    std::optional<QString> preset_;
    std::optional<QString> paxPreset_;
    QMap<QString, QString> legs_;
    // Landing-site choices changed on the page, by stop key; none is back to automatic.
    QMap<QString, std::optional<QString>> pendingSites_;
    QWidget* stopSiteRow(const QString& key, const QString& name, const WebsiteSettings& website);
    QString ground_;
    QVBoxLayout* layout_;
    RepoBuilder* builder_ = nullptr;
};
