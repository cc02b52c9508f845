#pragma once

// A filled company request form (a fixed letter with blanks) printed as a PDF letter.
//
// The forms themselves belong with the personnel records; until that area has them, the
// form, its fields, lines and the values of its data sources come in as the plain values
// below.

#include "pdf/resources.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// How each line prints, in this declared order.
enum class RequestLineStyle { right, rightBold, title, subtitle, body, indent, small, gap, signature, rule, receipt };
enum class RequestFieldKind { text, date };

struct RequestField {
    QString id;
    QString label;
    // The data source key; empty for a field only typed by hand.
    QString source;
    RequestFieldKind kind = RequestFieldKind::text;
    // Underscores printed while the field has no value.
    int blankWidth = 12;
};

struct RequestLine {
    // May hold tokens: a field id between braces, "{rank}".
    QString text;
    RequestLineStyle style = RequestLineStyle::body;
};

struct RequestForm {
    QString id;
    QString title;
    // The small print of the footer (annex and procedure number).
    QString reference;
    QString section;
    QString description;
    QList<RequestField> fields;
    QList<RequestLine> lines;
    // The e-mail's subject and text; "{name}" stands for the person's formal name.
    QString mailSubject = {};
    QString mailBody = {};

    // The first field with that id.
    const RequestField* field(const QString& id) const;
    // "Richiesta_" + title + ("_" + name) + ".pdf", each with runs of characters other than
    // A-Z, a-z, 0-9 made one "_" and one "_" at either end removed.
    QString fileName(const QString& formalName) const;
};

struct RequestFill {
    // The values of the data sources on the fill's context, by source key.
    QHash<QString, QString> sources;
    // The values typed by the user, by field id (also empty ones).
    QHash<QString, QString> values;

    // The value of the field's data source; "" without a source key or value.
    QString sourceValue(const RequestField& field) const;
    // The formal name of the person the form is for (source "person.formalName").
    QString who() const;
};

namespace RequestFormPdf {

QByteArray build(const RequestFill& fill, const RequestForm& form, const PdfResources& res);
QString fileName(const RequestForm& form, const RequestFill& fill);

} // namespace RequestFormPdf
