#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;

// The 3D model of a helicopter type in its web page: an error, the page, or a progress mark
// while it starts.
class HeliModelView : public QWidget {
    Q_OBJECT
public:
    // Starts the page of a model: the page's view, or the failure. The 3D views register it in
    // the store.
    using PageStarter = std::function<QWidget*(const QString& modelId, QWidget* parent, QString* error)>;
    static PageStarter& pageStarter(const Repo& store);

    HeliModelView(const Repo& store, const QString& modelId, int height, QWidget* parent = nullptr);
    bool isReady() const { return ready_; }
    const std::optional<QString>& startError() const { return error_; }
    QWidget* page() const { return page_; }
    // "The 3D model could not start: " and the reason, in place of the page.
    void showStartError(const QString& reason);

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();

    const Repo& store_;
    QString modelId_;
    bool ready_ = false;
    std::optional<QString> error_;
    QPointer<QWidget> page_;
};
