/*
 * Checks how templates and requests are read from loosely typed records, how they are listed, who
 * may fill a request in, and what the printed forms say. The reading tests store wrong types and
 * missing keys and expect a defined fallback instead of an error. The form tests feed values by
 * field id into EnacForms and compare the printed lines, many of them by position. The last test
 * joins the two sides: a template built from a form goes through the store and has to read back
 * with the same fields.
 */
#include "personnel/ato_forms.h"
#include "personnel/authority.h"
#include "personnel/enac_forms.h"
#include "support/roster_fixture.h"

#include "model/lookups.h"

#include <gtest/gtest.h>

#include <QHash>

TEST(AuthorityTemplate, ReadsFieldsAttachmentsAndRequirements)
{
    RosterFixture f;
    // Of the five field entries two survive. An entry without an id, with an empty id or with a
    // label that is not text is dropped, while an empty label is kept, as for "b".
    const auto& r = f.put("authorityTemplate", "authorityTemplate:1",
                          {{"name", "   "},
                           {"fields", JsonArray{JsonObject{{"id", "a"}, {"label", "A"}, {"required", false}},
                                                JsonObject{{"label", "no id"}},
                                                JsonObject{{"id", ""}, {"label", "empty id"}},
                                                JsonObject{{"id", "c"}, {"label", 3}},
                                                JsonObject{{"id", "b"}, {"label", ""}, {"required", "no"}, {"source", 7}}}},
                           {"attachments", JsonArray{JsonObject{{"id", "x"}, {"label", "X"}, {"kind", "fax"}},
                                                     JsonObject{{"id", "y"}, {"label", "Y"}, {"kind", "logbook"}}}},
                           {"requires", JsonArray{JsonObject{{"id", "r"}, {"label", "R"}, {"min", "5"}},
                                                  JsonObject{{"id", "s"}, {"label", "S"}, {"min", 2.5}}}},
                           {"withChecklists", "true"}});
    const AuthorityTemplate t(r);
    EXPECT_EQ(t.name(), "Untitled request");
    const auto fields = t.fields();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].id, "a");
    EXPECT_FALSE(fields[0].required);
    EXPECT_EQ(fields[1].id, "b");
    EXPECT_TRUE(fields[1].required) << "only false makes a field optional";
    EXPECT_EQ(fields[1].source, "");
    // An unknown kind such as "fax" falls back to a plain upload, so the attachment is still asked
    // for.
    EXPECT_EQ(t.attachments()[0].kind, AttachmentKind::upload);
    EXPECT_EQ(t.attachments()[1].kind, AttachmentKind::logbook);
    EXPECT_EQ(t.requires_()[0].min, Number(0)) << "a minimum stored as text counts 0";
    EXPECT_EQ(t.requires_()[1].min, Number(2.5));
    // Only a real boolean switches this on; the text "true" does not.
    EXPECT_FALSE(t.withChecklists());
    // Writing a field out and reading it again must give an equal field, or saving a template
    // would alter it.
    EXPECT_EQ(AuthorityField::fromJson(fields[0].toJson()), fields[0]);
}

// The status is derived from several keys, not just read. A receipt with a date comes first, then
// a sending time, and after those the stored status, of which "ready" is taken as it stands.
TEST(AuthorityDoc, StatusConfirmationAndFiles)
{
    RosterFixture f;
    const auto doc = [&](const char* id, JsonObject fields) { return AuthorityDoc(f.put("authorityDoc", id, fields)); };
    // The empty received object has no date, so it does not count as a receipt and the sending
    // time decides.
    EXPECT_EQ(doc("d1", {{"sentAt", "2024-01-01T00:00:00.000Z"}, {"received", JsonObject{}}}).status(), AuthorityStatus::sent);
    EXPECT_EQ(doc("d2", {{"received", JsonObject{{"taken", "2024-02-01"}}}, {"status", "draft"}}).status(),
              AuthorityStatus::received);
    // The stored word "sent" without a sending time is not believed, and the request stays a
    // draft.
    EXPECT_EQ(doc("d3", {{"status", "sent"}}).status(), AuthorityStatus::draft);
    EXPECT_EQ(doc("d4", {{"status", "ready"}}).status(), AuthorityStatus::ready);
    // The time of the confirmation is missing, so the user id alone is not enough.
    EXPECT_FALSE(doc("d5", {{"confirmed", JsonObject{{"userId", "u1"}}}}).confirmed());
    const AuthorityDoc d6 = doc("d6", {{"a.licence", JsonArray{JsonObject{{"blob", 5}}, JsonObject{{"blob", "b1"}},
                                                               JsonObject{{"blob", "b2"}, {"name", 12}, {"pdf", true}}, "x"}}});
    // Entries whose blob is not text, or that are not objects, are skipped. A missing name becomes
    // "File" and the number 12 becomes the text "12".
    EXPECT_EQ(d6.files("licence"), (QList<AuthorityFile>{{"b1", "File", false}, {"b2", "12", true}}));
    EXPECT_TRUE(d6.files("other").isEmpty());
}

TEST(AuthorityLookups, OrderFilterAndWhoMayFill)
{
    RosterFixture f;
    f.put("authorityTemplate", "t1", {{"name", "Beta"}});
    f.put("authorityTemplate", "t2", {{"name", "alpha"}});
    f.put("authorityTemplate", "t3", {{"name", "gone"}, {"_deleted", true}});
    QStringList names;
    for (const auto& t : AuthorityLookups::authorityTemplates(f.store)) names.append(t.name());
    // Sorting ignores case: by plain character codes "Beta" would come before "alpha". The deleted
    // template is left out.
    EXPECT_EQ(names, (QStringList{"alpha", "Beta"}));

    f.put("authorityDoc", "r1", {{"templateId", "t1"}, {"createdAt", "2024-01-01"}, {"subjectId", "pilot"}});
    f.put("authorityDoc", "r2", {{"templateId", "t1"}, {"createdAt", "2024-03-01"}, {"subjectId", "duty-1"}});
    f.put("authorityDoc", "r3", {{"createdAt", "2024-02-01"}});
    QStringList ids;
    for (const auto& d : AuthorityLookups::authorityDocs(f.store, QStringLiteral("t1"))) ids.append(d.id());
    // Newest first: March before January. r3 names no template, so it appears only in the
    // unfiltered list of three below.
    EXPECT_EQ(ids, (QStringList{"r2", "r1"}));
    EXPECT_EQ(AuthorityLookups::authorityDocs(f.store).size(), 3);
    // r1 exists, but as a request; a lookup by id must not return a record of another kind.
    EXPECT_FALSE(AuthorityLookups::authorityTemplate(f.store, QStringLiteral("r1")));

    f.person("pilot", "P", "I", {"pilot"});
    f.person("trainer", "T", "R", {"pilot"});
    f.person("office", "O", "F", {"secretary"});
    // r2 has this duty as its subject, so a role on the duty is what links the trainer to that
    // request.
    f.put("duty", "duty-1", {{"date", "2024-03-01"}, {"training.role.trainer", "instructor"}});
    const auto person = [&](const char* id) { return Lookups::person(f.store, QString::fromLatin1(id)); };
    const AuthorityDoc own(*f.store.get("r1")), training(*f.store.get("r2"));
    // A person may fill in a request about herself or about a training in which she has a role.
    // The secretary may do so without either, and with nobody signed in the answer is no.
    EXPECT_TRUE(AuthorityRules::canFill(person("pilot"), own, f.store));
    EXPECT_FALSE(AuthorityRules::canFill(person("trainer"), own, f.store));
    EXPECT_TRUE(AuthorityRules::canFill(person("trainer"), training, f.store));
    EXPECT_FALSE(AuthorityRules::canFill(person("pilot"), training, f.store));
    EXPECT_TRUE(AuthorityRules::canFill(person("office"), training, f.store));
    EXPECT_FALSE(AuthorityRules::canFill(std::nullopt, own, f.store));
}

namespace {

// Ids that are not in the hash give an empty string, so a test names just the fields it cares
// about and the others print as not filled in.
QStringList enacTexts(EnacForm form, const QHash<QString, QString>& values)
{
    QStringList out;
    for (const auto& l : EnacForms::lines(form, [&](const QString& id) { return values.value(id); })) out.append(l.text);
    return out;
}

} // namespace

TEST(EnacForm, PrintedLinesTickTheRightBoxes)
{
    // Form keys are matched with their exact case, so "Renewal" is not a form.
    EXPECT_FALSE(EnacForms::tryParse("Renewal"));
    EXPECT_EQ(EnacForms::tryParse("newRating"), EnacForm::newRating);

    // Eight ellipsis characters are printed where a value is empty.
    const QString dots(8, QChar(u'…'));
    // Blanks and case are ignored when a box is chosen: " cpl " ticks CPL and "h" ticks H.
    QStringList l = enacTexts(EnacForm::revalidation, {{"licenza", " cpl "}, {"categoria", "h"}, {"ristampa", "X"}});
    // Stops the test before index 12 is read from a list that is too short. The positions used
    // below move if a line is added to the form above them.
    ASSERT_GT(l.size(), 12);
    EXPECT_EQ(l[1], "(solo per ristampa)");
    EXPECT_EQ(l[3], "Direzione Territoriale " + dots);
    EXPECT_EQ(l[12], "titolare della licenza: [  ] LAPL  [  ] PPL  [X] CPL  [  ] ATPL   [  ] A  [X] H");
    EXPECT_TRUE(l.contains("Ristampa della licenza: richiesta"));

    l = enacTexts(EnacForm::revalidation, {{"licenza", "CPL(H)"}, {"ristampa", "no"}});
    // "CPL(H)" equals none of the choices, so no box is ticked: neither CPL nor H is picked out of
    // the text.
    EXPECT_EQ(l[12], "titolare della licenza: [  ] LAPL  [  ] PPL  [  ] CPL  [  ] ATPL   [  ] A  [  ] H");
    EXPECT_TRUE(l.contains("Ristampa della licenza: non richiesta"));

    for (const char* yes : {"sì", "SI", "Sí", "si"}) {
        l = enacTexts(EnacForm::renewal, {{"trascrizione", QString::fromUtf8(yes)}});
        const bool accepted = l.contains(QString::fromUtf8("[X] La trascrizione per il ripristino del Class/Type Rating"));
        // qstrcmp gives 0 for equal strings, so acceptance is expected for every spelling but
        // "Sí".
        EXPECT_EQ(accepted, qstrcmp(yes, "Sí") != 0) << yes; // only i and ì count
    }
    l = enacTexts(EnacForm::renewal, {});
    // This box is ticked without any value, while the transcription needs a yes.
    EXPECT_TRUE(l.contains(QString::fromUtf8("[X] L’aggiornamento del database della propria licenza")));
    EXPECT_TRUE(l.contains(QString::fromUtf8("[  ] La trascrizione per il ripristino del Class/Type Rating")));

    // A value that holds its printed label already takes it once.
    const struct {
        const char* id;
        const char* value;
        int line;
        const char* printed;
    } labelled[] = {
        {"direzione", "Nord-Est", 3, "Direzione Territoriale Nord-Est"},
        {"direzione", "direzione territoriale Nord-Est", 3, "direzione territoriale Nord-Est"},
        {"aeroporto", "Aeroporto di Bolzano", 5, "Aeroporto di Bolzano"},
        {"via", "Via Roma 12", 9, "Via Roma 12 CAP "},
        {"via", "Roma 12", 9, "Via Roma 12 CAP "},
        {"via", "Viale Druso 3", 9, "Via Viale Druso 3 CAP "},
    };
    for (const auto& c : labelled) {
        // "Viale Druso 3" starts with the letters of "Via" but not with that word, so the label is
        // still put in front. "Via Roma 12" holds the whole word and prints the same as "Roma 12".
        l = enacTexts(EnacForm::renewal, {{c.id, c.value}});
        EXPECT_TRUE(l[c.line].startsWith(QString::fromUtf8(c.printed))) << c.value << ": " << l[c.line].toStdString();
    }

    l = enacTexts(EnacForm::newRating, {{"abilitazione", "AW139"}});
    EXPECT_NE(l[1], "(solo per ristampa)");
    EXPECT_TRUE(l.contains(QString::fromUtf8("la trascrizione dell’abilitazione: Class rating -   Type rating AW139")));
    // The licence line stands at index 11 here, against 12 in the revalidation form, and starts
    // with PPL because this form has no LAPL box. The 36 characters are the 24 of the label and
    // the first 12 of the boxes.
    EXPECT_EQ(l[11].left(36), "titolare della licenza: [  ] PPL  [ ");
    const auto lines = EnacForms::lines(EnacForm::newRating, [](const QString&) { return QString(); });
    EXPECT_TRUE(lines.last().bold);
    EXPECT_EQ(lines.last().spaceAbove, 10);
}

TEST(AuthorityTemplate, BuiltFromTheFormsReadsBack)
{
    RosterFixture f;
    const auto& enac = f.put("authorityTemplate", "authorityTemplate:e",
                             EnacForms::templateFrom(EnacForm::renewal, "protocollo@pec.example", "www.example"));
    const AuthorityTemplate t(enac);
    EXPECT_EQ(t.name(), QString::fromUtf8("ENAC · Renewal class e type rating"));
    // Equality with the form's own list shows that no field is lost or altered on the way through
    // the store.
    EXPECT_EQ(t.fields(), EnacForms::fields(EnacForm::renewal));
    // The three forms have 21, 20 and 19 fields; adding one to a form means changing its count
    // here.
    EXPECT_EQ(t.fields().size(), 21);
    EXPECT_EQ(t.attachments().size(), 7);
    EXPECT_TRUE(t.withChecklists());
    EXPECT_EQ(t.pecTo(), "protocollo@pec.example");
    // The host is passed bare; the notes put the scheme before it and the path after it.
    EXPECT_TRUE(t.notes().contains("https://www.example/sicurezza-aerea/"));
    EXPECT_EQ(EnacForms::fields(EnacForm::newRating).size(), 20);
    EXPECT_EQ(EnacForms::fields(EnacForm::revalidation).size(), 19);

    const AuthorityTemplate ato(f.put("authorityTemplate", "authorityTemplate:a", AtoForms::templateFrom(AtoForm::applicant)));
    EXPECT_EQ(ato.atoFormKey(), "applicant");
    EXPECT_EQ(ato.fields().size(), 33);
    EXPECT_EQ(ato.defaultValue("company"), "Brenvalda");
    // No address is given for this form, so one has to be entered before a request can go out: an
    // empty address is a blocker.
    EXPECT_EQ(ato.pecTo(), "");
    ASSERT_EQ(ato.attachments().size(), 1);
    EXPECT_EQ(ato.attachments()[0].id, "identity");
    EXPECT_FALSE(AtoForms::tryParse("Applicant"));
}
