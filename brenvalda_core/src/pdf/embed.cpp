/*
 * Turns a form's records into marked Base64 text for a PDF attachment and reads them back from the
 * raw bytes of a file. On the way out, attach passes the payload through toJson and wrap; on the
 * way in, inspect runs find and then fromJson, and extract keeps just the payload. Reading reports
 * failure in its return values: fromJson catches what its member readers throw, and find returns a
 * state.
 */
#include "pdf/embed.h"

#include "model/json_members.h"

#include <QStringDecoder>

#include <stdexcept>

namespace {

// A member of the wrong kind: the payload does not read.
struct EmbedBadMember : std::runtime_error {
    EmbedBadMember() : std::runtime_error("embedded payload member of the wrong kind") {}
};

const auto embedBadMember = [](std::string_view) { return EmbedBadMember(); };

bool embedSpace(char c)
{
    // The whitespace of a regular expression within Latin-1: tab to carriage return, blank
    // and the no-break space.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x09 && u <= 0x0d) || u == 0x20 || u == 0xa0;
}

} // namespace

JsonObject PdfPayload::toJson() const
{
    JsonObject json;
    json["app"] = "brenvalda";
    json["v"] = 1;
    json["formId"] = ::toJson(formId);
    json["formType"] = ::toJson(formType);
    json["generatedAt"] = ::toJson(generatedAt);
    // The key is left out when there is no server, so reading back gives none again and not an
    // empty text.
    if (server)
        json["server"] = ::toJson(*server);
    JsonArray list;
    for (const SyncRecord& record : records)
        list.push_back(record.toJson());
    json["records"] = std::move(list);
    return json;
}

std::optional<PdfPayload> PdfPayload::fromJson(const JsonObject& json)
{
    // The id must be there. Other absent members are accepted: texts become empty, the server
    // stays none and the record list is empty.
    const std::optional<QString> formId = JsonMembers::string(json, "formId");
    if (!formId)
        return std::nullopt;
    PdfPayload payload;
    payload.formId = *formId;
    try {
        payload.formType = JsonMembers::strictString(json, "formType", embedBadMember).value_or(QString());
        payload.generatedAt = JsonMembers::strictString(json, "generatedAt", embedBadMember).value_or(QString());
        payload.server = JsonMembers::strictString(json, "server", embedBadMember);
        if (const JsonArray* records = JsonMembers::strictList(json, "records", embedBadMember))
            for (const Json& item : *records) {
                // One bad item rejects the whole payload, so a caller does not get part of the
                // records.
                if (!item.is_object())
                    return std::nullopt;
                payload.records << SyncRecord::fromJson(item);
            }
    } catch (const std::exception&) {
        // A member of the wrong kind or a record that does not read.
        return std::nullopt;
    }
    return payload;
}

namespace PdfMarked {

QByteArray wrap(const Markers& markers, const JsonObject& json)
{
    // Base64 has no colon, so the encoded data cannot contain the end marker and the first one
    // after the start is the right one.
    return markers.start + JsonText::serialize(Json(json)).toBase64() + markers.end;
}

Read find(const QByteArray& pdf, const Markers& markers)
{
    // A byte search is the Latin-1 text search without decoding the whole file.
    const qsizetype start = pdf.lastIndexOf(markers.start);
    if (start < 0)
        return {};
    const qsizetype end = pdf.indexOf(markers.end, start);
    if (end < 0)
        return {Found::damaged, {}};
    QByteArray base64;
    base64.reserve(end - start);
    for (qsizetype i = start + markers.start.size(); i < end; ++i) {
        // The strict decoder below fails on characters outside the Base64 alphabet, so white space
        // has to go first.
        if (!embedSpace(pdf[i]))
            base64.append(pdf[i]);
    }
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {Found::damaged, {}};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder runs when its result becomes a QString, so this must come before hasError.
    // Stateless makes a sequence cut off at the end count as an error.
    const QString text = utf8(*decoded);
    if (utf8.hasError())
        return {Found::damaged, {}};
    const auto json = JsonText::tryParse(toStdView(*decoded));
    if (!json || !json->is_object())
        return {Found::damaged, {}};
    return {Found::object, json->get_object()};
}

} // namespace PdfMarked

namespace PdfData {

void attach(Pdf::Document& document, const PdfPayload& payload)
{
    document.setAttachments({Pdf::Attachment{.name = fileName,
                                             .data = PdfMarked::wrap(PdfMarked::dataMarkers, payload.toJson())}});
}

Inspection inspect(const QByteArray& pdf)
{
    const PdfMarked::Read read = PdfMarked::find(pdf, PdfMarked::dataMarkers);
    if (read.found == PdfMarked::Found::none)
        return {std::nullopt, QStringLiteral("This PDF carries no Brenvalda Ops form data.")};
    if (read.found == PdfMarked::Found::object) {
        // An object that fromJson rejects falls through to the damaged message.
        if (auto payload = PdfPayload::fromJson(read.object))
            return {std::move(payload), {}};
    }
    return {std::nullopt, QStringLiteral("The Brenvalda Ops form data in this PDF is damaged and cannot be read.")};
}

std::optional<PdfPayload> extract(const QByteArray& pdf) { return inspect(pdf).payload; }

} // namespace PdfData
