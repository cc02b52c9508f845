/*
 * Stores a complete duty day and gives tests a context for a form of that day, or its finished
 * PDF. The constructor writes people, base, activity, duty, flight and legs, linked by their ids;
 * daily() and flightForm() then build a context from the store by form id, and input() adds typed
 * values to a form. pdfOf() runs the form type's PDF builder to its end, with formDefsBlobs
 * standing in for the blob store. Images are found by id prefix, so a new signature or photo id
 * needs one of the prefixes listed there.
 */
#pragma once

// One HEMS day at a base: a full crew of six, a helicopter, one flight of two legs and a
// fuel uplift, from which every operational form of the day is created.

#include "forms/form_catalog.h"
#include "support/forms_fixture.h"
#include "support/pdf_fixture.h"
#include "support/png_fixture.h"

#include <QBuffer>
#include <QImage>

inline QByteArray formDefsPng(QColor colour, int w = 60, int h = 20)
{
    return TestPng::filled(QSize(w, h), colour);
}

// Profile signatures and photos as PNG; "gif", "pdf" and "short" are bytes of other kinds;
// "fail" throws; anything else is missing.
inline QCoro::Task<std::optional<QByteArray>> formDefsBlobs(QString id)
{
    // Matches by prefix, chart ids included, so sig-cap and sig-doc both give the same dark blue
    // image. The kinds below match the whole id.
    if (id.startsWith(QLatin1String("sig-")) || id.startsWith(QLatin1String("photo")) || id.startsWith(QLatin1String("chart")))
        co_return formDefsPng(Qt::darkBlue);
    if (id == QLatin1String("gif")) co_return QByteArray("GIF89a..........");
    if (id == QLatin1String("pdf")) co_return QByteArray("%PDF-1.4 not an image");
    // Three bytes, the start of the PNG signature cut off before its end.
    if (id == QLatin1String("short")) co_return QByteArray("\x89PN");
    // Thrown inside a coroutine, so the error is kept in the task and reaches the caller when it
    // awaits the task.
    if (id == QLatin1String("fail")) throw std::runtime_error("blob store offline");
    co_return std::nullopt;
}

struct FormDefsFixture : FormsFixture {
    // Activity, date and shift in this id repeat the fields of the duty record written below.
    // Daily form ids end with it, as in form:meteo:duty:act:2024-03-05:day.
    QString dutyId = QStringLiteral("duty:act:2024-03-05:day");

    FormDefsFixture()
    {
        // The six weights add up to 470. Only cap, doc and ar have a profile signature, so the
        // crew covers both cases.
        person("cap", "Anna", "Rossi", {{"roles", JsonArray{"pilot"}}, {"signature", "sig-cap"}, {"weight", 82}});
        person("cop", "Luca", "Bruni", {{"roles", JsonArray{"pilot"}}, {"weight", 78}});
        person("tcm", "Carlo", "Neri", {{"weight", 75}});
        person("doc", "Bruno", "Verdi", {{"signature", "sig-doc"}, {"weight", 90}});
        person("nur", "Elena", "Galli", {{"weight", 60}});
        person("ar", "Marco", "Fontana", {{"signature", "sig-ar"}, {"weight", 85}});
        put("base", "b1", {{"name", "Trento"}, {"code", "TN"}, {"icaos", JsonArray{"LIDT"}}});
        put("activity", "act",
            {{"name", "HEMS"}, {"baseId", "b1"}, {"operation", "HEMS day"},
             {"forms", JsonArray{"start_end_duty", "passenger_briefing", "prepost_checklist", "ofp", "meteo", "brogliaccio",
                                 "atl", "scheda_operativa", "refuelling", "alpine_report"}},
             {"roles", JsonArray{"commander", "copilot", "tcm", "doctor", "nurse", "alpine_rescuer"}}});
        put("helicopter", "heli", {{"registration", "I-BRVA"}, {"model", "AW169"}});
        put("duty", dutyId,
            {{"activityId", "act"}, {"date", "2024-03-05"}, {"shift", "day"}, {"helicopterId", "heli"},
             {"crew.commander", JsonObject{{"userId", "cap"}}}, {"crew.copilot", JsonObject{{"userId", "cop"}}},
             {"crew.tcm", JsonObject{{"userId", "tcm"}}}, {"crew.doctor", JsonObject{{"userId", "doc"}}},
             {"crew.nurse", JsonObject{{"userId", "nur"}}}, {"crew.alpine_rescuer", JsonObject{{"userId", "ar"}}}});
        put("form", "flight-1", {{"formType", "ofp"}, {"dutyId", toJson(dutyId)}, {"createdAt", "2024-03-05T07:00:00Z"}});
        put("leg", "leg-1", {{"flightId", "flight-1"}, {"dutyId", toJson(dutyId)}, {"index", 0}, {"lid", "1201"}, {"from", "LIDT"},
                             {"to", "Malga Fassa"}, {"blockOff", "08:05"}, {"takeoff", "08:10"}, {"landing", "08:40"},
                             {"blockOn", "08:45"}, {"fob", 500}, {"paxA", 2}});
        // The times come in three spellings, 0910, 9.15 and 09:50. Block time is 45 minutes here
        // and 40 on leg-1, 85 in all; from takeoff to landing it is 35 and 30, 65 in all. Only
        // this leg has a landings count.
        put("leg", "leg-2", {{"flightId", "flight-1"}, {"dutyId", toJson(dutyId)}, {"index", 1}, {"lid", "1202"},
                             {"from", "Malga Fassa"}, {"to", "LIDT"}, {"blockOff", "0910"}, {"takeoff", "9.15"},
                             {"landing", "09:50"}, {"blockOn", "09:55"}, {"fob", 420.5}, {"landings", 2}});
    }

    FormContext daily(const QString& typeId) { return *formContext(store, "form:" + typeId + ":" + dutyId, now); }
    FormContext flightForm(const QString& typeId, const QString& flight = "flight-1")
    {
        // The flight record is itself the ofp form, so its id is used as it stands; another type
        // gets an id such as form:atl:flight-1. The result is dereferenced unchecked, so the id
        // must resolve to a context.
        return *formContext(store, typeId == QLatin1String("ofp") ? flight : "form:" + typeId + ":" + flight, now);
    }
    void input(const QString& formId, const QString& key, Json value)
    {
        // Typed values live under "f.", apart from the "sig." keys that sign() writes.
        put("form", formId, {{("f." + key).toStdString(), std::move(value)}});
    }
    static QByteArray pdfOf(const FormContext& ctx)
    {
        return awaitTask(ctx.formType().buildPdf(ctx, PdfFixture::resources(), &formDefsBlobs));
    }
};
