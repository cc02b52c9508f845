#pragma once

// The QRH documents of the checklists: kept in memory for the run and in a file on the device,
// fetched from the server's blobs once, one shared load per document; the keep tile, the pages
// button and the pages screen that shows a section's pages as images.

#include "model/checklists.h"
#include "services/signal_await.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

class ApiClient;
class QLabel;
#include <QPushButton>
class Repo;
class ZoomPanController;

class QrhDocuments {
public:
    // The documents of the running program (memory and pending loads are shared by all screens).
    static QrhDocuments& shared();

    // Memory, else the kept file, else the server (then kept); none when none of them has it.
    // A server failure reaches every caller of that load, and the next call starts anew.
    QCoro::Task<std::optional<QByteArray>> load(std::shared_ptr<ApiClient> client, QString directory, QString id);
    bool isKept(const QString& directory, const QString& id) const;
    // Whether the file stands on the device (memory does not count).
    static bool isOnDisk(const QString& directory, const QString& id);
    bool inMemory(const QString& id) const { return memory_.contains(id); }
    bool isLoading(const QString& id) const { return loading_.contains(id); }
    // What a restart of the program forgets.
    void forgetMemory() { memory_.clear(); }

private:
    struct Pending {
        std::optional<QByteArray> bytes;
        std::exception_ptr error;
        Latch done;
    };
    QCoro::Task<> run(std::shared_ptr<Pending> pending, std::shared_ptr<ApiClient> client, QString directory, QString id);

    QHash<QString, QByteArray> memory_;
    QHash<QString, std::shared_ptr<Pending>> loading_;
};

// The server client of the widget's session; nullptr without services or a server address.
std::shared_ptr<ApiClient> qrhClientOf(const QWidget* widget);

// " (2.3 MB)", " (24 MB)", or empty without a size.
QString qrhSizeText(const std::optional<qint64>& bytes);
// The listed pages (counted from 1) of the PDF as PNG images, in list order, repeats kept;
// pages beyond the end are left out. Throws std::runtime_error for a PDF that cannot be read.
QList<QByteArray> rasteriseQrhPages(const QByteArray& pdf, const QList<int>& pages, int dpi = 170);

class QrhKeepTile : public QWidget {
    Q_OBJECT
public:
    QrhKeepTile(Repo& repo, const Checklist& checklist, QWidget* parent = nullptr);
    // Another checklist: checks again only when its document differs.
    void setChecklist(const Checklist& checklist);
    // nullopt while undecided.
    std::optional<bool> kept() const { return kept_; }
    bool busy() const { return busy_; }
    QPushButton* keepButton() const { return button_; }

private:
    QCoro::Task<> check();
    QCoro::Task<> keep();
    void refresh();

    Repo& repo_;
    std::optional<QString> document_;
    std::optional<qint64> size_;
    std::optional<bool> kept_;
    bool busy_ = false;
    int checks_ = 0;
    QLabel* keptLine_;
    QPushButton* button_;
};

class QrhPagesButton : public QPushButton {
    Q_OBJECT
public:
    QrhPagesButton(Repo& repo, const Checklist& checklist, const ChecklistSection& section, QWidget* parent = nullptr);
};

class QrhPagesScreen : public QWidget {
    Q_OBJECT
public:
    QrhPagesScreen(Repo& repo, const Checklist& checklist, const ChecklistSection& section, QWidget* parent = nullptr);
    ~QrhPagesScreen() override;

    bool isReady() const { return ready_; }
    // The PNG images shown, one per listed page.
    const QList<QByteArray>& pages() const { return pages_; }
    // The failure shown, empty otherwise.
    QString failure() const { return failure_; }
    ZoomPanController* controller() const { return controller_; }

private:
    QCoro::Task<> open();
    void showPages();
    void showFailure(const QString& message);

    Repo& repo_;
    std::optional<QString> document_;
    ChecklistSection section_;
    ZoomPanController* controller_;
    QWidget* body_;
    QList<QByteArray> pages_;
    QString failure_;
    bool ready_ = false;
};
