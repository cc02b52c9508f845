// A helicopter type's 3D model page in the real web view: it loads from the program's own
// files, says it is ready (or, without WebGL, why not), takes the body mesh in pieces and is
// turned and zoomed within its limits.
#include "web_view_plugin.h"

#include "ui/admin/heli_model_page.h"
#include "ui/map/terrain3d_view.h"
#include "util/json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the page goes before the window that holds it, and
// the window before the factory.
struct HeliModelPageRun {
    std::unique_ptr<WebViewFactory> factory;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<WebViewFactory::AppPage> page;
    QList<JsonObject> messages;
    QStringList requested;

    // Returns the first queued message of one of the types and drops it together with all before
    // it. With "a", "ready", "b" queued, waiting for "ready" leaves only "b". Nothing comes back
    // once the time is up.
    std::optional<JsonObject> waitFor(const QStringList& types, int millis = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < millis) {
            for (qsizetype i = 0; i < messages.size(); ++i)
                if (const Json* t = messages[i].if_contains("type"); t && t->is_string() && types.contains(toQString(t->as_string()))) {
                    // Copied before the removal, which destroys the queued element.
                    JsonObject m = messages[i];
                    messages.remove(0, i + 1);
                    return m;
                }
            // Messages from the page arrive through this thread's event loop, so the wait has to
            // keep it turning.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return std::nullopt;
    }
    // The page's state as JSON text, over the channel.
    std::optional<JsonObject> state()
    {
        // The script's own result is not used; the page sends its state as a "probe" message,
        // which waitFor then picks out.
        page->runScript(QStringLiteral("window.heliModelSend({type:'probe', value: window.heliModelState()});"));
        const std::optional<JsonObject> m = waitFor({QStringLiteral("probe")}, 20000);
        if (!m || !m->at("value").is_object()) return std::nullopt;
        return m->at("value").as_object();
    }
};

} // namespace

TEST(HeliModelPage, LoadsTakesItsMeshAndKeepsTheCameraInItsLimits)
{
    // The web engine reads this when it starts, so it is set before the factory and the page are
    // made.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    HeliModelPageRun run;
    run.factory = makeWebViewFactory();
    run.window = std::make_unique<QWidget>();
    run.window->resize(480, 300);
    WebViewFactory::AppPageSpec spec;
    spec.background = QColor(0x0B, 0x12, 0x20);
    spec.file = [&run](const QString& path) -> std::optional<WebViewFactory::PageFile> {
        // Noted before the lookup, so a path that is not served also shows in the failure text
        // below.
        run.requested << path;
        auto f = HeliModelPage::file(path, QStringLiteral("aw139"));
        if (!f) return std::nullopt;
        return WebViewFactory::PageFile{f->mimeType, f->data};
    };
    spec.onMessage = [&run](const QString& text) {
        const std::optional<Json> json = JsonText::tryParse(text.toStdString());
        // Text that is not a JSON object is dropped, so a malformed message shows up as a wait
        // that runs out.
        if (json && json->is_object()) run.messages << json->as_object();
    };
    QString error;
    run.page = run.factory->createAppPage(run.window.get(), std::move(spec), &error);
    ASSERT_TRUE(run.page) << error.toStdString();
    run.page->widget()->resize(480, 300);
    run.window->show();

    // Either word ends the wait, so a machine without WebGL does not sit out the full minute.
    const std::optional<JsonObject> first = run.waitFor({QStringLiteral("ready"), QStringLiteral("error")});
    ASSERT_TRUE(first) << "the page never spoke; it asked for: " << run.requested.join(u' ').toStdString();
    for (const char* file : {"/index.html", "/heli_models.js", "/host_channel.js", "/heli_model.js"})
        EXPECT_TRUE(run.requested.contains(QString::fromLatin1(file))) << file;
    if (first->at("type").as_string() == "error") {
        // No WebGL here: the reason comes over the channel for the view to show.
        ASSERT_TRUE(first->at("text").is_string());
        EXPECT_FALSE(first->at("text").as_string().empty());
        return;
    }

    // Taken before any mesh is sent, as the triangle count to compare with afterwards.
    const std::optional<JsonObject> before = run.state();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->at("type").as_string(), "aw139");
    EXPECT_EQ(before->at("mesh").as_string(), "missing");
    // The pieces go out in list order and state() sends its probe after them, so the answer shows
    // the finished mesh.
    for (const QString& script : heliMeshScripts({QStringLiteral("aw139")})) run.page->runScript(script);
    const std::optional<JsonObject> after = run.state();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->at("mesh").as_string(), "ready");
    EXPECT_GT(after->at("triangles").to_number<double>(), before->at("triangles").to_number<double>()) << "the full body replaces the simple one";

    // The wheel never brings the camera inside the model nor lets it drift away.
    run.page->runScript(QStringLiteral("for (var i = 0; i < 40; ++i) document.getElementById('model').dispatchEvent("
                                       "new WheelEvent('wheel', {deltaY: -400, cancelable: true}));"));
    const std::optional<JsonObject> near = run.state();
    ASSERT_TRUE(near);
    // Forty steps are more than the way in needs, so the distance rests on its lower limit: 0.55 *
    // 16.62 = 9.141.
    EXPECT_NEAR(near->at("distance").to_number<double>(), 0.55 * 16.62, 1e-6);
    run.page->runScript(QStringLiteral("for (var i = 0; i < 40; ++i) document.getElementById('model').dispatchEvent("
                                       "new WheelEvent('wheel', {deltaY: 400, cancelable: true}));"));
    const std::optional<JsonObject> far = run.state();
    ASSERT_TRUE(far);
    // Starting from 9.141, the same number of steps outward ends on the upper limit: 4 * 16.62 =
    // 66.48.
    EXPECT_NEAR(far->at("distance").to_number<double>(), 4 * 16.62, 1e-6);
}
