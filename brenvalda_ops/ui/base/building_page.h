#pragma once

// The web page of a base's buildings: inside the program where an embedded web view can be had,
// else in the system's browser. The page gets no channel to the program, and only http and https
// addresses with a host are opened.

#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Repo;

namespace BuildingLinks {

// The address to open, none for a text that is no usable web address ("https://" is put in
// front of a text without a scheme).
std::optional<QUrl> buildingUri(const QString& text);

// The embedded view of the store's pages where the host has a web engine. Null when none can
// be had; none set: every page opens in the browser.
using WebViewFactory = std::function<QWidget*(const QUrl&, QWidget* parent)>;
void setWebViewFactory(const Repo& store, WebViewFactory factory);

} // namespace BuildingLinks

class BuildingPage : public QWidget {
    Q_OBJECT
public:
    BuildingPage(const Repo& store, QUrl address, QString title, QWidget* parent = nullptr);
    bool ready() const { return view_ != nullptr; }

private:
    void start();

    const Repo& store_;
    QUrl address_;
    QWidget* view_ = nullptr;
    QWidget* body_ = nullptr;
};

// Pushes the page for the address when an embedded view can be had, else opens the browser.
void showBuilding(QWidget* context, const Repo& store, const QUrl& address, const QString& title);
