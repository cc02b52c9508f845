#pragma once

#include <QCoroTask>
#include <QImage>
#include <QWidget>

#include <optional>

class Repo;

// A stored signature image at the given height; inverted on a dark theme.
class SignatureImage : public QWidget {
    Q_OBJECT
public:
    SignatureImage(Repo& repo, std::optional<QString> blobId, int height, QWidget* parent = nullptr);
    void setBlob(const std::optional<QString>& blobId);
    const QImage& image() const { return image_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> load(QString id);
    Repo& repo_;
    std::optional<QString> blobId_;
    int height_;
    QImage image_;
};
