#pragma once

// The company's two built-in request forms of the military airport command that hosts the
// base (the A1 access card and the private-vehicle pass, model D): their fields, printed lines
// with "{field}" placeholders and mail texts, the data sources that prefill fields from the
// person's profile, ID card and vehicles, and the fill that puts typed values over them.

#include "model/person.h"
#include "personnel/paycheck.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// How each line prints, in this declared order.
enum class RequestLineStyle { right, rightBold, title, subtitle, body, indent, small, gap, signature, rule, receipt };
enum class RequestFieldKind { text, date };
enum class RequestSection { other };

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
    // May hold placeholders: a field id between braces, "{rank}".
    QString text;
    RequestLineStyle style = RequestLineStyle::body;
};

struct RequestForm {
    QString id;
    QString title;
    // The small print of the footer (annex and procedure number).
    QString reference;
    RequestSection section = RequestSection::other;
    QString description;
    QList<RequestField> fields;
    QList<RequestLine> lines;
    // Every "{name}" becomes the person's formal name when the form is mailed.
    QString mailSubject;
    QString mailBody;

    // The first field with that id.
    const RequestField* field(const QString& id) const;
    // "Richiesta_" + title + ("_" + subject) + ".pdf", each with runs of characters other than
    // A-Z, a-z, 0-9 made one "_" and one "_" at either end removed; made with the PDF's names.
    QString fileName(const QString& subject) const;
};

// What the fields are prefilled from.
struct RequestContext {
    std::optional<Person> person;
    // As the company server reports it, trimmed; empty until it has arrived.
    QString idCardNumber;
    // ISO date of the moment the context was made.
    QString today;

    // today: an ISO day; the local day of now when empty.
    static RequestContext make(std::optional<Person> person, const QString& idCardNumber, QString today = {});
    // The person's vehicles by plate; none without a person.
    QList<Vehicle> vehicles() const;
    // Every kind but motorcycles, scooters and bicycles.
    QList<Vehicle> cars() const;
    QList<Vehicle> motos() const;
};

struct RequestSource {
    QString key;
    QString label;
    std::function<QString(const RequestContext&)> read;

    static const QList<RequestSource>& all();
    // nullptr for a key not in the list.
    static const RequestSource* byKey(const QString& key);
};

struct RequestFill {
    RequestForm form;
    RequestContext context;
    // Typed by the person, by field id; an entry (also an empty one) wins over the source.
    QHash<QString, QString> values;

    // "" for a field the form does not have.
    QString value(const QString& fieldId) const;
    QString sourceValue(const RequestField& field) const;
    // The label of the field's source; "" without one.
    QString sourceName(const RequestField& field) const;
    bool isLinked(const RequestField& field) const;
    // A typed value over a source: removing it links the field again.
    bool canRelink(const RequestField& field) const;
    // The formal name of the person: "{name}" of the mail and the PDF's author.
    QString who() const;
    // The mail texts with "{name}" filled in.
    QString mailSubject() const;
    QString mailBody() const;
};

// Where the forms are handed in: values of the deployment, printed in the address, the
// place-and-date lines and the release clauses.
struct RequestDeployment {
    // The airport's place name ("Bolzano").
    QString airport;
    // The airport command's name as it is addressed.
    QString command;
};

namespace RequestForms {

// The A1 card first, then the vehicle pass.
QList<RequestForm> of(const RequestDeployment& deployment);

} // namespace RequestForms
