/*
 * Hands out pages that draw nothing and only record what is asked of them, so a test can read the
 * requests back from the factory. App pages write into one script list of the factory, outside
 * pages into a record each, shared between page and factory, so it stays readable after its page
 * is gone.
 */
#pragma once

// A web engine for map tests: every page it makes keeps the scripts the program runs in it,
// and the spec of the last page asked for.

#include "services/platform/plugin_registry.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class ScriptRecordingViews : public WebViewFactory {
public:
    bool available() const override { return true; }
    std::optional<QString> version() const override { return QStringLiteral("1.0"); }
    QWidget* createLocalPage(QWidget*, const QColor&, const QString&, QString*) override { return nullptr; }
    std::unique_ptr<AppPage> createAppPage(QWidget* parent, AppPageSpec s, QString*) override
    {
        spec = std::move(s);
        // The page keeps a pointer to this list, so the factory must outlive it; a second page
        // appends to the same list.
        return std::make_unique<Page>(parent, &scripts);
    }
    // Outside pages: each keeps its loads and scripts; the test ends their loads.
    struct OutsidePage {
        WebPageSpec spec;
        QWidget* widget = nullptr;
        QList<QUrl> loads;
        QStringList scripts;
    };
    std::unique_ptr<WebPage> createWebPage(QWidget* parent, WebPageSpec s, QString* error) override
    {
        if (refuseWebPages) {
            if (error) *error = QStringLiteral("The page could not start.");
            return nullptr;
        }
        auto record = std::make_shared<OutsidePage>();
        record->spec = std::move(s);
        // Belongs to the parent, not to the page: the pointer is valid only while the parent
        // lives.
        record->widget = new QWidget(parent);
        outside.push_back(record);
        return std::make_unique<Outside>(record);
    }
    AppPageSpec spec;
    QStringList scripts;
    std::vector<std::shared_ptr<OutsidePage>> outside;
    bool refuseWebPages = false;

private:
    class Outside : public WebPage {
    public:
        explicit Outside(std::shared_ptr<OutsidePage> record) : record_(std::move(record)) {}
        QWidget* widget() const override { return record_->widget; }
        bool load(const QUrl& address) override
        {
            // A refused address, such as one with the scheme file, leaves the loads unchanged.
            if (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http")) return false;
            record_->loads << address;
            return true;
        }
        void runScript(const QString& script) override { record_->scripts << script; }

    private:
        std::shared_ptr<OutsidePage> record_;
    };

    class Page : public AppPage {
    public:
        Page(QWidget* parent, QStringList* scripts) : widget_(new QWidget(parent)), scripts_(scripts) {}
        // The page must go before its parent widget: a parent deletes its children, and the widget
        // would then be deleted twice.
        ~Page() override { delete widget_; }
        QWidget* widget() const override { return widget_; }
        void runScript(const QString& script) override { *scripts_ << script; }
        void setSuspended(bool) override {}

    private:
        QWidget* widget_;
        QStringList* scripts_;
    };
};
