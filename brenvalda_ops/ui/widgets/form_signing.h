#pragma once

// Signing the signature fields of a form: one's own fields, a field on behalf of its signer,
// drawing a missing profile signature, removing a mark; the image placed follows the company's
// signature mode. A mark counts only for the field's assigned signer.

#include "forms/form_context.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QWidget>

#include <optional>

class Repo;
class QLabel;

// The canvas of the signature pad: a line follows the pressed mouse or finger.
class SignatureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit SignatureCanvas(QWidget* parent = nullptr);
    bool isEmpty() const { return strokes_.isEmpty(); }
    // The drawing as PNG in black ink on transparent, cut to what was drawn.
    QByteArray png() const;
    QSize sizeHint() const override { return {480, 180}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QList<QList<QPointF>> strokes_;
};

// Opens the pad; the PNG bytes of the drawing, none when left without drawing. The profile
// flag gives the pad its own title and prompt.
QCoro::Task<std::optional<QByteArray>> drawSignature(QWidget* context, bool profile, QString title, QString prompt);

QCoro::Task<bool> signSlots(QWidget* page, Repo& repo, FormContext ctx, QList<FieldDef> fields);
QCoro::Task<bool> signFor(QWidget* page, Repo& repo, FormContext ctx, FieldDef field, Person person);
QCoro::Task<bool> ensureSignature(QWidget* page, Repo& repo);
void unsign(Repo& repo, const FormContext& ctx, const FieldDef& field);

// A slightly turned, stretched, slanted and shifted copy; empty for bytes that are no image.
QByteArray varySignature(const QByteArray& png);
// Stores a varied copy of a stored signature; none when there is no image or anything fails.
QCoro::Task<std::optional<QString>> variedSignature(Repo& repo, std::optional<QString> blobId);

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
