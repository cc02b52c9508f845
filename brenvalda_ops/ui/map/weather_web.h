#pragma once

// The weather service's full page inside the program's windows, in the host's web engine as an
// outside page (no channel to the program, web addresses only).

#include "services/platform/plugin_registry.h"
#include <QUrl>
#include <QWidget>

#include <memory>

class Repo;

// The page "Windy": the service's page once loaded, a spinner before; the action "Open in the
// browser". Without a web engine, or when the page cannot start, the address goes to the
// system browser and the page closes.
class WindyPage : public QWidget {
    Q_OBJECT

public:
    WindyPage(const Repo& store, QUrl address, QWidget* parent = nullptr);
    ~WindyPage() override;
    bool ready() const { return ready_; }
    const QUrl& address() const { return address_; }

private:
    void start();

    const Repo& store_;
    QUrl address_;
    QWidget* body_ = nullptr;
    std::unique_ptr<WebViewFactory::WebPage> page_;
    bool ready_ = false;
};

