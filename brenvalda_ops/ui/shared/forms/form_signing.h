#pragma once

// Signing the signature fields of a form: one's own fields, a field on behalf of its signer,
// drawing a missing profile signature, removing a mark; the image placed follows the company's
// signature mode. A mark counts only for the field's assigned signer.

#include "forms/form_context.h"

#include <QByteArray>
#include <QCoroTask>
#include <QWidget>

#include <optional>

class Repo;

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
