#pragma once

#include "ui/shared/pdf/pdf_pages.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class ZoomPanController;

// The page area alone: rasterises its bytes on a worker when it starts and when given others,
// with a progress indicator meanwhile.
class PannablePdf : public QWidget {
    Q_OBJECT
public:
    explicit PannablePdf(QByteArray bytes, QWidget* parent = nullptr);
    ~PannablePdf() override;

    void setBytes(QByteArray bytes);
    const QList<PdfPageImage>& pages() const { return pages_; }
    bool loaded() const { return loaded_; }
    const std::optional<QString>& error() const { return error_; }
    ZoomPanController* controller() const { return controller_; }

Q_SIGNALS:
    void pagesReady();

private:
    void load();
    static QCoro::Task<> draw(QPointer<PannablePdf> self, int generation, QByteArray bytes);
    void showBody(QWidget* body);

    QByteArray bytes_;
    QList<PdfPageImage> pages_;
    bool loaded_ = false;
    std::optional<QString> error_;
    ZoomPanController* controller_;
    QWidget* body_ = nullptr;
    int generation_ = 0;
};
