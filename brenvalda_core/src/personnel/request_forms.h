#pragma once

// The company's two printed request forms of the airport command (the A1 access card and the
// private-vehicle pass), the data sources that fill their fields from the person's profile,
// ID card number and vehicles, and the fill that combines typed values with those sources.

#include "model/person.h"
#include "pdf/request_form_pdf.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct RequestContext {
    std::optional<Person> person;
    // As the server reports it, trimmed; empty until it arrived.
    QString idCardNumber;
    // The ISO day of the moment the context was made, local time.
    QString today;

    static RequestContext make(std::optional<Person> person, const QString& idCardNumber, const QDateTime& now);
};

struct RequestSource {
    QString key;
    QString label;
    std::function<QString(const RequestContext&)> read;

    static const QList<RequestSource>& all();
    static const RequestSource* byKey(const QString& key);
};

namespace RequestForms {

// The A1 card first, then the vehicle pass.
QList<RequestForm> of();

// The fill of a form: every source read on the context, the typed values by field id.
RequestFill fill(const RequestContext& context, const QHash<QString, QString>& typed);
// The typed value when there is one (also an empty one), else the source's; "" for an id the
// form lacks.
QString value(const RequestForm& form, const RequestFill& fill, const QString& fieldId);
// Follows its source: a source, nothing typed, and the source gives something.
bool isLinked(const RequestFill& fill, const RequestField& field);
// Typed over a source, so that dropping the typed value links it again.
bool canRelink(const RequestFill& fill, const RequestField& field);
// The label of the field's source; "" without one.
QString sourceName(const RequestField& field);
// The subject or text with every "{name}" replaced by the fill's formal name.
QString withName(const QString& text, const RequestFill& fill);

} // namespace RequestForms
