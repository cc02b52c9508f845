#pragma once

// A request to the aviation authority or to a training organisation being filled, as the
// request PDFs read it, and the file name of the request PDF.
//
// Requests and their templates belong with the personnel records; until that area has them,
// what the PDFs print comes in as the plain values below, filled by the request screens. The
// people, the training duty, its checklists and the logbook are read from the store.

#include "model/duty.h"
#include "model/person.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

enum class AuthorityAttachmentKind { skill, licence, trainingReport, logbook, upload };

struct AuthorityAttachment {
    QString id;
    QString label;
    AuthorityAttachmentKind kind = AuthorityAttachmentKind::upload;
    // Empty when none.
    QString note;
    // Files attached to it (their bytes reach the package as images).
    int files = 0;
    // The program makes its pages itself: a training report of a linked training duty with
    // checklists, or logbook pages of the request's person with a logbook type.
    bool covered = false;
};

struct AuthorityFieldValue {
    QString id;
    QString label;
    // Typed, else the template default, else the data source's value; trimmed.
    QString value;
};

// One printed line of an authority licensing form.
struct EnacLine {
    QString text;
    bool bold = false;
    double spaceAbove = 0;
};

struct EnacFormPrint {
    // Printed after "Modulo ENAC ", the second in brackets.
    QString reference;
    QString secondReference;
    // The form's lines with the request's values filled in.
    QList<EnacLine> lines;
};

struct AuthorityConfirmation {
    // ISO 8601 time.
    QString at;
    QString userId;
};

struct AuthorityFill {
    const RecordLookup* store = nullptr;
    // The template's name as stored (see templateName()).
    QString name;
    QString recipient;
    std::optional<EnacFormPrint> enacForm;
    // The template names the training organisation's applicant form.
    bool atoForm = false;
    std::optional<AuthorityConfirmation> confirmed;
    std::optional<Person> person;
    std::optional<Duty> trainingDuty;
    // The request's date (ISO), the day the fill was made.
    QString date;
    QList<AuthorityFieldValue> fields;
    QList<AuthorityAttachment> attachments;
    QString logbookType;
    // Who or what the request is about ("Marco Bianchi", "Training 05/03/2024 · I-BRNV · …").
    QString subjectLabel;

    // The trimmed name, "Untitled request" when empty.
    QString templateName() const;
    // The current value of a field, "" for a field the template lacks.
    QString value(const QString& id) const;
    // Full name of the person who confirmed the request; "" when unknown.
    QString confirmerName() const;
};

namespace AuthorityPdf {

// <today yyyy-mm-dd>_<template>_<subject>.pdf, template and subject with runs of characters
// other than A-Z, a-z, 0-9 made one "-" and a "-" at either end removed.
QString fileName(const AuthorityFill& fill, const QDateTime& now = QDateTime());

} // namespace AuthorityPdf
