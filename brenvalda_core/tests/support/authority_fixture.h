/*
 * Keeps the records behind an authority package in a store of its own and hands tests a filled-in
 * request built on them. The constructor writes the people, helicopter, checklist, check flight
 * and logbook lines; fill() reads the person and the duty back from that store and adds the
 * request's texts, confirmation and attachments. Each call of fill() returns a new value, so a
 * test can change one fill without altering the next. Records and fill are tied by ids such as
 * u-exam and duty:t1, which must change together.
 */
#pragma once

// A pilot with logbook lines and a confirmed authority request, for the package PDFs.

#include "model/duty.h"
#include "model/lookups.h"
#include "pdf/authority_package_pdf.h"
#include "support/pdf_logbook_fixture.h"
#include "support/png_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QTimeZone>

inline QByteArray authorityTestPng(const QColor& colour)
{
    return TestPng::filled(QSize(120, 160), colour);
}

// A pilot with logbook lines, an examiner who confirmed the request and a check flight with
// one graded checklist.
struct AuthorityTestStore : PdfLogbookFixture {
    AuthorityTestStore()
    {
        pilot();
        put(QStringLiteral("user"), QStringLiteral("u-exam"), {{"firstName", "Laura"}, {"lastName", "Verdi"}});
        put(QStringLiteral("helicopter"), QStringLiteral("heli:1"), {{"registration", "I-BRNV"}, {"model", "AW169"}});
        put(QStringLiteral("checklist"), QStringLiteral("checklist:pc"),
            {{"name", "Proficiency check"},
             {"audience", "examiner"},
             {"sections", JsonArray{JsonObject{{"id", "s1"},
                                               {"title", "Pre-flight"},
                                               {"items", JsonArray{JsonObject{{"id", "i1"}, {"text", "Walk-around"}},
                                                                   JsonObject{{"id", "i2"}, {"text", "Briefing"}},
                                                                   JsonObject{{"id", "i3"}, {"text", "Autorotation"}}}}}}}});
        // A result key is the checklist id without its "checklist:" prefix, then section and item:
        // training.t.pc.s1.i1 grades Walk-around. Item i2 has no key, so it stays ungraded beside
        // one sat and one unsat. The duty also lists checklist:gone, which this constructor does
        // not store.
        put(QStringLiteral("duty"), QStringLiteral("duty:t1"),
            {{"date", "2024-03-04"},
             {"helicopterId", "heli:1"},
             {"training.kind", "OPC"},
             {"training.role.u-exam", "examiner"},
             {"training.role.u-pilot", "trainee"},
             {"training.checklists", JsonArray{"checklist:pc", "checklist:gone"}},
             {"training.t.pc.s1.i1", JsonObject{{"result", "sat"}, {"by", "u-exam"}, {"at", "2024-03-04T10:15:00.000Z"}}},
             {"training.t.pc.s1.i3", JsonObject{{"result", "unsat"}, {"by", "u-exam"}, {"at", "2024-03-04T10:40:00.000Z"}}}});
        // Gives 2024-02-10, 2024-02-11 and 2024-02-12, 60 minutes each. The counter is the last
        // digit of the day, so it must stay below ten.
        for (int i = 0; i < 3; ++i)
            flight(QStringLiteral("2024-02-1%1").arg(i), QStringLiteral("10:00"), QStringLiteral("11:00"), 60);
        // 45 minutes on another type than the AW169 that fill() sets as logbookType.
        flight(QStringLiteral("2024-02-20"), QStringLiteral("10:00"), QStringLiteral("11:00"), 45,
               {{"aircraftType", "H145"}});
    }

    AuthorityFill fill()
    {
        AuthorityFill f;
        // Points into this fixture, which must therefore outlive the fill.
        f.store = &store;
        f.name = QStringLiteral("  Rinnovo abilitazione AW169 ");
        f.recipient = QStringLiteral("ENAC - Direzione Licenze");
        f.person = Lookups::person(store, personId);
        f.trainingDuty = Duty(*store.get(QStringLiteral("duty:t1")));
        f.date = QStringLiteral("2024-03-05");
        f.subjectLabel = QStringLiteral("Marco Bianchi");
        // The note has a null value, so the request carries one filled and one blank field.
        f.fields = {{QStringLiteral("licenceNumber"), QStringLiteral("Licenza"), QStringLiteral("IT.FCL.1234")},
                    {QStringLiteral("note"), QStringLiteral("Note"), QString()}};
        f.confirmed = AuthorityConfirmation{QStringLiteral("2024-03-05T07:30:00.000Z"), QStringLiteral("u-exam")};
        f.logbookType = QStringLiteral("AW169");
        f.attachments = {
            {QStringLiteral("a1"), QStringLiteral("Licenza"), AuthorityAttachmentKind::upload, QString(), 1, false},
            {QStringLiteral("a2"), QStringLiteral("Certificato medico"), AuthorityAttachmentKind::upload,
             QStringLiteral("copia"), 1, false},
            {QStringLiteral("a3"), QStringLiteral("Training report"), AuthorityAttachmentKind::trainingReport, QString(), 0, true},
            {QStringLiteral("a4"), QStringLiteral("Libretto"), AuthorityAttachmentKind::logbook, QString(), 0, true},
            {QStringLiteral("a5"), QStringLiteral("Skill test"), AuthorityAttachmentKind::skill, QString(), 0, false},
        };
        return f;
    }
};

// 90 minutes after the confirmation time in fill().
inline const QDateTime authorityBuildTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc());

