#include "ui/base/scans/scan_capture_screen.h"

#include "services/api_exception.h"
#include "ui/base/scans/photo_uploader.h"
#include "ui/base/scans/scan_api.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ScanCapture {

FileChooser& fileChooser()
{
    static FileChooser chooser = [](QWidget* parent) {
        return QFileDialog::getOpenFileNames(parent, QStringLiteral("Choose the photos of the building"), {},
                                             QStringLiteral("Photos (*.jpg *.jpeg)"));
    };
    return chooser;
}

CameraCheck& cameraCheck()
{
    static CameraCheck check = [] { return QStringLiteral("No camera found on this device."); };
    return check;
}

} // namespace ScanCapture

namespace {

QString scanCaptureErrorText(std::exception_ptr failure)
{
    if (!failure) return QStringLiteral("no connection");
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        return e.message();
    } catch (const NetworkError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("no connection");
}

} // namespace

ScanCaptureScreen::ScanCaptureScreen(std::shared_ptr<ScanApi> api, BuildingScan scan, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), scan_(std::move(scan)), nextIndex_(static_cast<int>(scan_.photoCount))
{
    setObjectName(QStringLiteral("scan-capture"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    const QString scanId = scan_.id;
    std::weak_ptr<ScanApi> weakApi = api_;
    QPointer<ScanCaptureScreen> self(this);
    uploader_ = std::make_unique<PhotoUploader>(
        [weakApi, scanId](int index, QByteArray jpeg) -> QCoro::Task<> {
            std::shared_ptr<ScanApi> api = weakApi.lock();
            if (!api) throw ApiException(0, QStringLiteral("The scan is closed"));
            co_await api->putPhoto(scanId, index, jpeg);
        },
        [self] {
            if (self) self->rebuild();
        },
        api_->clock());
    cameraError_ = ScanCapture::cameraCheck()();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch();
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("no_photography")).pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* error = new QLabel(cameraError_);
    error->setObjectName(QStringLiteral("scan-camera-error"));
    error->setAlignment(Qt::AlignCenter);
    error->setWordWrap(true);
    column->addWidget(error);
    auto* stays = new QLabel(QStringLiteral(
        "The building stays in the list. You can take photos later, or choose photos from files now."));
    stays->setAlignment(Qt::AlignCenter);
    stays->setWordWrap(true);
    column->addWidget(stays);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("scan-capture-status"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    column->addWidget(status_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    choose_ = new QPushButton(materialIcon(QStringLiteral("photo_library")), QStringLiteral("Choose photos from files"));
    choose_->setObjectName(QStringLiteral("scan-choose-files"));
    connect(choose_, &QPushButton::clicked, this, &ScanCaptureScreen::chooseFiles);
    row->addWidget(choose_);
    finish_ = new QPushButton(QStringLiteral("OK"));
    finish_->setObjectName(QStringLiteral("scan-capture-done"));
    finish_->setProperty("filled", true);
    connect(finish_, &QPushButton::clicked, this, [this]() -> QCoro::Task<> {
        if (taken_ == 0) {
            close(false);
            co_return;
        }
        co_await done();
    });
    row->addWidget(finish_);
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
    rebuild();
}

ScanCaptureScreen::~ScanCaptureScreen()
{
    uploader_->dispose();
    if (!closed_ && onClosed) onClosed(false);
}

void ScanCaptureScreen::rebuild()
{
    if (!status_) return;
    QString text;
    if (uploader_->refused() > 0)
        text = QStringLiteral("%1 photo(s) refused by the server: %2").arg(uploader_->refused()).arg(uploader_->lastRefusal());
    else if (finishing_)
        text = QStringLiteral("Sending the last photos: %1 left").arg(uploader_->waiting());
    else if (taken_ > 0)
        text = QStringLiteral("%1 photo(s) chosen, %2 waiting to be sent").arg(taken_).arg(uploader_->waiting());
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
    finish_->setText(taken_ == 0 ? QStringLiteral("OK") : QStringLiteral("Done"));
    choose_->setEnabled(!finishing_);
    finish_->setEnabled(!finishing_);
}

void ScanCaptureScreen::chooseFiles()
{
    if (finishing_) return;
    const QStringList files = ScanCapture::fileChooser()(this);
    int leftOut = 0;
    for (const QString& path : files) {
        if (nextIndex_ >= ScanCapture::maxPhotos) {
            ++leftOut;
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ++leftOut;
            continue;
        }
        const QByteArray bytes = file.readAll();
        uploader_->add(nextIndex_++, bytes);
        ++taken_;
    }
    rebuild();
    if (leftOut > 0) {
        const bool tooMany = nextIndex_ >= ScanCapture::maxPhotos;
        showMessage(this, tooMany ? QStringLiteral("%1 photo(s) left out: at most 400 per scan").arg(leftOut)
                                  : QStringLiteral("%1 photo(s) could not be read").arg(leftOut));
    }
}

QCoro::Task<> ScanCaptureScreen::done()
{
    if (finishing_) co_return;
    QPointer<ScanCaptureScreen> self(this);
    finishing_ = true;
    rebuild();
    const bool empty = co_await uploader_->flush();
    if (!self || closed_) co_return;
    if (!empty) {
        auto* dialog = new QDialog(this);
        dialog->setObjectName(QStringLiteral("scan-photos-not-sent"));
        dialog->setWindowTitle(QStringLiteral("Photos not sent yet"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(dialog);
        auto* title = new QLabel(QStringLiteral("Photos not sent yet"));
        title->setProperty("textStyle", QStringLiteral("titleMedium"));
        layout->addWidget(title);
        auto* text = new QLabel(QStringLiteral("%1 photo(s) could not be sent (%2). Leaving now loses them; you can also "
                                               "wait and try again.")
                                    .arg(uploader_->waiting())
                                    .arg(scanCaptureErrorText(uploader_->lastError())));
        text->setObjectName(QStringLiteral("dialog-message"));
        text->setWordWrap(true);
        layout->addWidget(text);
        auto* buttons = new QDialogButtonBox;
        auto* wait = buttons->addButton(QStringLiteral("Wait"), QDialogButtonBox::RejectRole);
        wait->setObjectName(QStringLiteral("scan-wait"));
        auto* leave = buttons->addButton(QStringLiteral("Leave"), QDialogButtonBox::AcceptRole);
        leave->setObjectName(QStringLiteral("scan-leave"));
        leave->setProperty("filled", true);
        connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        layout->addWidget(buttons);
        ModalResult<bool> answer;
        connect(dialog, &QDialog::finished, dialog, [answer](int code) { answer.complete(code == QDialog::Accepted); });
        connect(dialog, &QObject::destroyed, [answer] { answer.complete(false); });
        dialog->open();
        const bool left = (co_await answer).value_or(false);
        if (!self || closed_) co_return;
        if (!left) {
            finishing_ = false;
            rebuild();
            co_return;
        }
    }
    close(uploader_->sent() > 0);
}

void ScanCaptureScreen::close(bool answer)
{
    if (closed_) return;
    closed_ = true;
    uploader_->dispose();
    if (onClosed) onClosed(answer);
    if (!popPage(this)) deleteLater();
}

void ScanCaptureScreen::keyPressEvent(QKeyEvent* event)
{
    // Leaving is blocked while photos may be on their way: it starts finishing instead.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        if (!cameraError_.isEmpty() && taken_ == 0)
            close(false);
        else if (!finishing_)
            done();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<bool> captureBuilding(QWidget* context, std::shared_ptr<ScanApi> api, BuildingScan scan)
{
    auto* screen = new ScanCaptureScreen(std::move(api), std::move(scan));
    ModalResult<bool> answer;
    screen->onClosed = [answer](bool sent) { answer.complete(sent); };
    if (!pushPage(context, screen)) co_return false;
    co_return (co_await answer).value_or(false);
}
