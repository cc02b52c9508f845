#pragma once

// A web engine for map tests: every page it makes keeps the scripts the program runs in it,
// and the spec of the last page asked for.

#include "services/platform/plugin_registry.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class ScriptRecordingViews : public WebViewFactory {
public:
    bool available() const override { return true; }
    std::optional<QString> version() const override { return QStringLiteral("1.0"); }
    QWidget* createLocalPage(QWidget*, const QColor&, const QString&, QString*) override { return nullptr; }
    std::unique_ptr<AppPage> createAppPage(QWidget* parent, AppPageSpec s, QString*) override
    {
        spec = std::move(s);
        return std::make_unique<Page>(parent, &scripts);
    }
    AppPageSpec spec;
    QStringList scripts;

private:
    class Page : public AppPage {
    public:
        Page(QWidget* parent, QStringList* scripts) : widget_(new QWidget(parent)), scripts_(scripts) {}
        ~Page() override { delete widget_; }
        QWidget* widget() const override { return widget_; }
        void runScript(const QString& script) override { *scripts_ << script; }
        void setSuspended(bool) override {}

    private:
        QWidget* widget_;
        QStringList* scripts_;
    };
};
