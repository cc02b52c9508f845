/*
 * Serves and starts the web page that draws a helicopter model, and links it to the widget it was
 * started for. start() describes the page to the factory with callbacks for its files, its
 * messages and its end; once the page reports "ready", the mesh scripts for the model are run in
 * it. Errors known at once come back through the error argument, later ones go to the
 * HeliModelView. install() puts start() behind the views of a store.
 */
#include "ui/admin/heli_model_page.h"

#include "services/platform/plugin_registry.h"
#include "ui/map/terrain3d_view.h"
#include "ui/shared/fleet/heli_model_view.h"
#include "ui/theme/hud.h"
#include "util/json.h"

#include <QColor>
#include <QFile>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

// The ground the model turns on, also while the page loads.
QColor heliModelPageGround() { return Hud::s().surfaceContainerLowest; }

// A file that cannot be opened gives no value, which differs from an empty file.
std::optional<QByteArray> heliModelPageResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// Keeps the page (and so its view) as long as the widget it was made for.
class HeliModelPageHolder : public QObject {
public:
    HeliModelPageHolder(std::unique_ptr<WebViewFactory::AppPage> page, QObject* parent)
        : QObject(parent), page_(std::move(page))
    {
    }
    // reset() empties the pointer before it deletes the page, so a run() reached during the page's
    // teardown finds nothing to run on.
    ~HeliModelPageHolder() override { page_.reset(); }
    void run(const QString& script)
    {
        if (page_) page_->runScript(script);
    }

private:
    std::unique_ptr<WebViewFactory::AppPage> page_;
};

} // namespace

namespace HeliModelPage {

// The three values go in with one arg() call, which replaces all markers in a single pass, so a
// percent sign within the JSON is not taken for a marker. The start object is set ahead of
// heli_model.js so that the script can find it when it loads.
QString html(const QString& modelId)
{
    const JsonObject start{{"model", toJson(modelId)}};
    return QStringLiteral(
               "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<style>html,body{margin:0;height:100%;overflow:hidden;background:%2}"
               "#model{position:absolute;inset:0;width:100%;height:100%;touch-action:none;cursor:grab}"
               "#error{display:none;position:absolute;inset:0;align-items:center;justify-content:center;"
               "padding:16px;color:%3;font-family:sans-serif;text-align:center}</style>"
               "<script src=\"/qwebchannel.js\"></script>"
               "<script src=\"/heli_models.js\"></script>"
               "<script src=\"/host_channel.js\"></script>"
               "</head><body><canvas id=\"model\"></canvas><div id=\"error\"></div>"
               "<script>window.__heliModelStart = %1;</script>"
               "<script src=\"/heli_model.js\"></script></body></html>\n")
        .arg(Terrain3d::jsonForScript(start), heliModelPageGround().name(), Hud::amber().name());
}

// Paths are compared whole with a fixed list and are never used as file names themselves. The
// index page is made anew for each request; the scripts come from the program's resources, and one
// that cannot be read gives none as well.
std::optional<File> file(const QString& path, const QString& modelId)
{
    const auto resource = [](const QString& at, const char* mime) -> std::optional<File> {
        auto data = heliModelPageResource(at);
        if (!data) return std::nullopt;
        return File{mime, std::move(*data)};
    };
    if (path == u"/index.html") return File{"text/html", html(modelId).toUtf8()};
    if (path == u"/heli_models.js") return resource(QStringLiteral(":/terrain3d/heli_models.js"), "application/javascript");
    if (path == u"/host_channel.js") return resource(QStringLiteral(":/terrain3d/host_channel.js"), "application/javascript");
    if (path == u"/heli_model.js") return resource(QStringLiteral(":/heli_model/heli_model.js"), "application/javascript");
    return std::nullopt;
}

QWidget* start(WebViewFactory* factory, const QString& modelId, QWidget* parent, QString* error)
{
    if (!factory || !factory->available() || !factory->version()) {
        if (error) *error = QStringLiteral("The web engine is not installed");
        return nullptr;
    }
    WebViewFactory::AppPageSpec spec;
    spec.background = heliModelPageGround();
    spec.file = [modelId](const QString& path) -> std::optional<WebViewFactory::PageFile> {
        std::optional<File> f = file(path, modelId);
        if (!f) return std::nullopt;
        return WebViewFactory::PageFile{f->mimeType, f->data};
    };
    // The holder is made after the page; the page's messages reach it only while it lives.
    auto holder = std::make_shared<QPointer<HeliModelPageHolder>>();
    const QPointer<QWidget> view(parent);
    // The spec is handed to the factory before the holder exists, so the callback shares a slot
    // that is filled after the page is made.
    spec.onMessage = [holder, view, modelId](const QString& message) {
        const std::optional<Json> json = JsonText::tryParse(message.toStdString());
        // Text that is not a JSON object is dropped, and so is a message that comes before the
        // slot is filled or after the holder is destroyed.
        if (!json || !json->is_object() || !*holder) return;
        const JsonObject& m = json->as_object();
        const Json* type = m.if_contains("type");
        if (!type || !type->is_string()) return;
        if (type->as_string() == "ready") {
            for (const QString& script : heliMeshScripts({modelId})) (*holder)->run(script);
        } else if (type->as_string() == "error") {
            const Json* text = m.if_contains("text");
            const QString why = text && text->is_string() ? toQString(text->as_string()) : QStringLiteral("unknown error");
            // The cast gives null both for a view already destroyed and for a parent of another
            // class, and the error is then not shown.
            if (auto* model = qobject_cast<HeliModelView*>(view.data())) model->showStartError(why);
        }
    };
    // The page's process ended: the model's place says why, and the helicopter type stays open.
    spec.onEnded = [view](const QString& why) {
        if (auto* model = qobject_cast<HeliModelView*>(view.data())) model->showStartError(why);
    };
    QString why;
    std::unique_ptr<WebViewFactory::AppPage> page = factory->createAppPage(parent, std::move(spec), &why);
    if (!page) {
        if (error) *error = why.isEmpty() ? QStringLiteral("The web view could not be made") : why;
        return nullptr;
    }
    // Fetched first, because page is empty once it has been moved into the holder.
    QWidget* widget = page->widget();
    *holder = new HeliModelPageHolder(std::move(page), parent);
    return widget;
}

void install(const Repo& store, WebViewFactory* factory)
{
    // A reference to the store's own starter, so the assignments below take effect there.
    HeliModelView::PageStarter& starter = HeliModelView::pageStarter(store);
    if (!factory) {
        starter = {};
        return;
    }
    // The factory is captured as a bare pointer and has to outlive the starter; calling install()
    // with nullptr clears the starter.
    starter = [factory](const QString& modelId, QWidget* parent, QString* error) { return start(factory, modelId, parent, error); };
}

} // namespace HeliModelPage
