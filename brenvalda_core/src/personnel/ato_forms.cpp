/*
 * Describes an applicant's form for a training organisation as data: its key, title, layout name
 * and fields. templateFrom gathers these into one JSON template, together with an attachment and
 * preset values. key, title, layout and fields ignore their AtoForm argument and give the same
 * answer for any value, so supporting a second form means adding a choice to each of them and to
 * tryParse.
 */
#include "personnel/ato_forms.h"

namespace {

// Lets the table below use plain UTF-8 literals. `required` comes last here so that it can default
// to true, while AuthorityField takes it before the section.
AuthorityField atoField(const char* id, const char* label, const char* source, const char* section, bool required = true)
{
    return {QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(source), required, QString::fromUtf8(section)};
}

} // namespace

namespace AtoForms {

// templateFrom stores this text as "atoForm", and tryParse accepts the same text: change both
// together, or templates already stored no longer parse.
QString key(AtoForm) { return QStringLiteral("applicant"); }
std::optional<AtoForm> tryParse(const QString& text)
{
    // The match is exact and case matters: "Applicant" gives none.
    return text == u"applicant" ? std::optional(AtoForm::applicant) : std::nullopt;
}
QString title(AtoForm) { return QStringLiteral("Applicant's personal details"); }
QString layout(AtoForm) { return QStringLiteral("ATO_TM_F1 Ed.7 Rev.1"); }

QList<AuthorityField> fields(AtoForm)
{
    // The third argument is a dotted source such as "person.lastName", left empty where a field
    // has none, as in the three course fields. Only additionalRatings and certificates are
    // optional; the others take the default and are required. The list goes to fieldsJson in this
    // order, with the fields of a section side by side.
    return {
        atoField("courseType", "Course type", "", "Course"),
        atoField("courseCode", "ATO course code", "", "Course"),
        atoField("department", "Department / AOC requesting training", "", "Course"),
        atoField("lastName", "Last name", "person.lastName", "Applicant"),
        atoField("firstName", "First name", "person.firstName", "Applicant"),
        atoField("birthPlace", "Place of birth", "person.birthPlace", "Applicant"),
        atoField("birthDate", "Date of birth", "person.birthDate", "Applicant"),
        atoField("company", "Company", "", "Applicant"),
        atoField("phone", "Phone contact", "person.phone", "Applicant"),
        atoField("address", "Home address", "person.address", "Applicant"),
        atoField("email", "E-mail", "person.email", "Applicant"),
        atoField("licenceKind", "Licence held", "licence.kind", "Licences"),
        atoField("licenceCategory", "Licence category (A / H)", "licence.category", "Licences"),
        atoField("licenceNumber", "Licence number", "person.licence", "Licences"),
        atoField("typeRatings", "Type ratings held", "person.types", "Licences"),
        atoField("additionalRatings", "Additional ratings held", "", "Licences", false),
        atoField("certificates", "Certificates", "", "Licences", false),
        atoField("flightTotal", "Flight time, total", "log.total", "Flight experience"),
        atoField("flightPic", "Flight time, total PIC", "log.pic", "Flight experience"),
        atoField("flight12", "Flight time, last 12 months", "recent.hours12", "Flight experience"),
        atoField("multiTotal", "Multi engine, total", "log.multiEngine", "Flight experience"),
        atoField("multi12", "Multi engine, last 12 months", "recent.multiEngine12", "Flight experience"),
        atoField("ifrTotal", "IFR time, total", "log.ifr", "Flight experience"),
        atoField("ifr12", "IFR time, last 12 months", "recent.ifr12", "Flight experience"),
        atoField("nightTotal", "Night time, total", "log.night", "Flight experience"),
        atoField("night12", "Night time, last 12 months", "recent.night12", "Flight experience"),
        atoField("medicalClass", "Medical certificate class", "", "Medical certificate"),
        atoField("medicalUntil", "Medical certificate valid until", "medical.validUntil", "Medical certificate"),
        atoField("typesTotal", "Flight time on types held, total", "log.typesTotal", "Flight time on types held"),
        atoField("types12", "Flight time on types held, last 12 months", "recent.types12Hours", "Flight time on types held"),
        atoField("emergency", "Emergency contact (person or organisation and phone)", "person.emergency", "Emergency contact"),
        atoField("headOfTraining", "Head of Training", "", "Declaration"),
        atoField("data", "Date", "doc.today", "Declaration"),
    };
}

JsonObject templateFrom(AtoForm form)
{
    JsonObject o;
    o["name"] = toJson(QStringLiteral("ATO · ") + title(form));
    o["subject"] = "person";
    o["recipient"] = "Approved Training Organisation";
    o["atoForm"] = toJson(key(form));
    // These two keys are "d." followed by the ids of the company and department fields, which have
    // no source of their own. An id renamed in fields() has to be renamed here too.
    o["d.company"] = "Brenvalda";
    o["d.department"] = "Brenvalda";
    // Built from fields() at each call, so a change to the table reaches new templates without an
    // edit here.
    o["fields"] = AuthorityTemplate::fieldsJson(fields(form));
    o["attachments"] = JsonArray{AuthorityAttachmentDef{QStringLiteral("identity"), QStringLiteral("Copy of an identity document"),
                                                        AttachmentKind::upload, QString(), true, QString()}
                                     .toJson()};
    // The layout name is taken from layout(), so the note opens with "Layout of ATO_TM_F1 Ed.7
    // Rev.1." and follows when that name changes.
    o["notes"] = toJson(QStringLiteral("Layout of ") + layout(form) +
                        QStringLiteral(". Personal data stays on the server and is shown to the person and the company only."));
    return o;
}

} // namespace AtoForms
