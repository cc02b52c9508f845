/*
 * These tests check how a request form is filled from a stored person, a card number and typed
 * values, and how its file name and mail texts are put together. Two helpers carry the cases: one
 * stores a person in an entity fixture, the other builds a context at a fixed moment and fills the
 * form sources from it. The tests then read the result through the static lookups, which need both
 * the form and the fill made for it.
 */
#include "util/dates.h"
#include "personnel/request_forms.h"
#include "util/dates.h"

#include "support/entity_fixture.h"

#include <gtest/gtest.h>

namespace {

// The extra vehicle fields are laid over the base name fields and stored under the fixed id
// u-anna, so one fixture holds one such person at a time.
Person requestFormsPerson(EntityFixture& f, const JsonObject& vehicles)
{
    JsonObject fields{{"firstName", "Anna"}, {"lastName", "Rossi"}};
    for (const auto& v : vehicles) fields[v.key()] = v.value();
    return Person(f.put("user", "u-anna", fields));
}

// The clock is pinned to 1 May 2024, 10:00 local time, which is what makes the "date" value come
// out as 01/05/2024 on any machine. An empty person is accepted, for the texts that must work
// without a name.
RequestFill requestFormsFill(const std::optional<Person>& p, const QString& number = {}, const QHash<QString, QString>& typed = {})
{
    return RequestForms::fill(RequestContext::make(p, number, QDateTime(QDate(2024, 5, 1), QTime(10, 0), localZone())), typed);
}

} // namespace

TEST(RequestForms, VehiclesFillTheCarAndMotorcycleSourcesByPlate)
{
    // In the first case the plates are stored as "b" then "A", so the expected "A", "B" shows both
    // that cars are ordered by plate and that plates come out in upper case.
    const struct {
        const char* name;
        JsonObject vehicles;
        QStringList expected; // car1 plate, car2 plate, moto plate, moto model
    } cases[] = {
        {"two cars by plate and a motorcycle",
         {{"vehicle.1", JsonObject{{"plate", "b"}, {"type", "Car"}, {"model", "Panda"}}},
          {"vehicle.2", JsonObject{{"plate", "A"}, {"type", "Car"}, {"model", "Golf"}}},
          {"vehicle.3", JsonObject{{"plate", "M1"}, {"type", "Motorcycle"}, {"model", "Tenere"}}}},
         {"A", "B", "M1", "Tenere"}},
        {"a van is a car, a bicycle is neither",
         {{"vehicle.1", JsonObject{{"plate", "V1"}, {"type", "Van"}}}, {"vehicle.2", JsonObject{{"plate", "AA"}, {"type", "Bicycle"}}}},
         {"V1", "", "", ""}},
        {"only a scooter", {{"vehicle.1", JsonObject{{"plate", "S1"}, {"type", "Scooter"}, {"model", "Vespa"}}}}, {"", "", "S1", "Vespa"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case keeps the vehicle fields of one case out of the next, since all
        // of them write the same person id.
        EntityFixture f;
        const RequestFill fill = requestFormsFill(requestFormsPerson(f, c.vehicles));
        EXPECT_EQ((QStringList{fill.sources.value("car1.plate"), fill.sources.value("car2.plate"), fill.sources.value("moto.plate"),
                               fill.sources.value("moto.model")}),
                  c.expected);
    }
}

TEST(RequestForms, TypedValuesLinksAndTheIdCardNumber)
{
    EntityFixture f;
    const Person anna = requestFormsPerson(f, {});
    const RequestForm a1 = RequestForms::of().first();
    // This has to stop the test on failure, because the next lines dereference fields that only
    // this form is known to have.
    ASSERT_EQ(a1.id, "request_tessera_a1");
    const RequestField& name = *a1.field("name");
    const RequestField& idNumber = *a1.field("idNumber");
    const RequestField& rank = *a1.field("rank");

    RequestFill fill = requestFormsFill(anna);
    EXPECT_EQ(RequestForms::value(a1, fill, "name"), "Rossi Anna");
    EXPECT_TRUE(RequestForms::isLinked(fill, name));
    EXPECT_EQ(RequestForms::value(a1, fill, "date"), "01/05/2024");
    EXPECT_FALSE(RequestForms::isLinked(fill, idNumber)) << "no number yet";
    // Relinking needs a source with a value: without a card number there is nothing to link back
    // to.
    EXPECT_FALSE(RequestForms::canRelink(fill, idNumber));
    EXPECT_EQ(RequestForms::value(a1, fill, "nothing"), "");
    EXPECT_EQ(RequestForms::sourceName(name), "your profile");
    EXPECT_EQ(RequestForms::sourceName(rank), "");

    // The blanks around the number are trimmed, and having a number is enough to make the field
    // linked.
    fill = requestFormsFill(anna, "  CA12345AB ");
    EXPECT_EQ(RequestForms::value(a1, fill, "idNumber"), "CA12345AB");
    EXPECT_TRUE(RequestForms::isLinked(fill, idNumber));

    // A typed empty value stays empty, is not linked, and may be linked again.
    fill = requestFormsFill(anna, {}, {{"name", ""}, {"rank", "Cap."}});
    EXPECT_EQ(RequestForms::value(a1, fill, "name"), "");
    EXPECT_FALSE(RequestForms::isLinked(fill, name));
    EXPECT_TRUE(RequestForms::canRelink(fill, name));
    EXPECT_FALSE(RequestForms::canRelink(fill, rank)) << "no source to go back to";
}

TEST(RequestForms, FileNamesAndMailTextsCarryTheName)
{
    EntityFixture f;
    const RequestForm a1 = RequestForms::of().first();
    // The trailing blank is dropped before inner blanks become underscores, so the name does not
    // end in one. An empty name also leaves out the underscore that would join it.
    EXPECT_EQ(a1.fileName("Rossi Anna "), "Richiesta_Tessera_Mod_A1_Rossi_Anna.pdf");
    EXPECT_EQ(a1.fileName(""), "Richiesta_Tessera_Mod_A1.pdf");
    const RequestFill named = requestFormsFill(requestFormsPerson(f, {}));
    EXPECT_EQ(RequestForms::withName(a1.mailSubject, named), "Richiesta tessera Mod. A1 - Rossi Anna");
    EXPECT_TRUE(RequestForms::withName(a1.mailBody, named).endsWith("Cordiali saluti\nRossi Anna"));
    // Without a person the name is replaced by nothing, and the separator before it stays in the
    // subject.
    EXPECT_EQ(RequestForms::withName(a1.mailSubject, requestFormsFill(std::nullopt)), "Richiesta tessera Mod. A1 - ");
    const RequestForm pass = RequestForms::of().at(1);
    EXPECT_EQ(pass.id, "request_pass_auto_d");
    for (const RequestForm& form : RequestForms::of())
        for (const RequestLine& line : form.lines)
            if (line.style == RequestLineStyle::gap || line.style == RequestLineStyle::rule) {
                // Gap and rule lines are drawn by style alone, so every form must leave their text
                // empty.
                EXPECT_TRUE(line.text.isEmpty()) << form.id.toStdString();
            }
}
