#pragma once

// A full page on which a handwritten signature is drawn with mouse or pen. "Use this signature"
// gives a tightly cropped PNG with a transparent background at three times the drawn size; the
// page stores nothing itself.

#include "ui/widgets/modal_result.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;
class QToolButton;
class SignatureBox;

struct SignaturePadOptions {
    bool firstSignature = false;
    std::optional<QString> title = {};
    std::optional<QString> hint = {};
};

class SignaturePadScreen : public QWidget {
    Q_OBJECT
public:
    explicit SignaturePadScreen(SignaturePadOptions options = {}, QWidget* parent = nullptr);
    ~SignaturePadScreen() override;

    // The PNG bytes, or none when the page is left without them.
    ModalResult<QByteArray> result() const { return result_; }
    SignatureBox* box() const { return box_; }

private:
    void refresh();
    void done();

    ModalResult<QByteArray> result_;
    SignatureBox* box_;
    QToolButton* clear_;
    QPushButton* use_;
};
