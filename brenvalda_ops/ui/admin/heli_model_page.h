#pragma once

// The page behind HeliModelView: one helicopter type's 3D model drawn by the shipped model
// scripts in a program page of the host's web view, its body mesh handed over once the page
// is ready.

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;
class Repo;
class WebViewFactory;

namespace HeliModelPage {

struct File {
    QByteArray mimeType;
    QByteArray data;
};

// The page text for a model id.
QString html(const QString& modelId);
// A file of the page by its path; none for anything else.
std::optional<File> file(const QString& path, const QString& modelId);
// The page's view under parent, or nullptr with the reason in error. A failure the page reports
// later (no WebGL) is shown by the HeliModelView it was started for.
QWidget* start(WebViewFactory* factory, const QString& modelId, QWidget* parent, QString* error);
// Makes every HeliModelView of the store start its page in the factory's views; nullptr: none
// can start.
void install(const Repo& store, WebViewFactory* factory);

} // namespace HeliModelPage
