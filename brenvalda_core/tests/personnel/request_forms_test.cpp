#include "personnel/request_forms.h"
#include "support/entity_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const RequestDeployment requestFormsTestPlace{QStringLiteral("Bolzano"), QStringLiteral("F. Baracca")};

RequestForm requestFormsTestForm(const QString& id)
{
    for (const RequestForm& f : RequestForms::of(requestFormsTestPlace))
        if (f.id == id) return f;
    ADD_FAILURE() << "no form " << id.toStdString();
    return {};
}

JsonObject requestFormsTestVehicle(const char* plate, const char* type, const char* model)
{
    return JsonObject{{"plate", plate}, {"type", type}, {"model", model}};
}

} // namespace

TEST(RequestForms, TheTwoFormsPrintOnlyTheirOwnFieldsAndKnownSources)
{
    const QList<RequestForm> forms = RequestForms::of(requestFormsTestPlace);
    ASSERT_EQ(forms.size(), 2);
    EXPECT_EQ(forms[0].id, "request_tessera_a1");
    EXPECT_EQ(forms[1].id, "request_pass_auto_d");
    static const QRegularExpression token(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    for (const RequestForm& form : forms) {
        QSet<QString> printed;
        for (const RequestLine& line : form.lines) {
            if (line.style == RequestLineStyle::gap || line.style == RequestLineStyle::rule) {
                EXPECT_TRUE(line.text.isEmpty());
            }
            for (auto m = token.globalMatch(line.text); m.hasNext();) {
                const QString id = m.next().captured(1);
                EXPECT_NE(form.field(id), nullptr) << form.id.toStdString() << " prints {" << id.toStdString() << "}";
                printed.insert(id);
            }
        }
        for (const RequestField& f : form.fields) {
            EXPECT_TRUE(printed.contains(f.id)) << form.id.toStdString() << " never prints " << f.id.toStdString();
            if (!f.source.isEmpty()) {
                EXPECT_NE(RequestSource::byKey(f.source), nullptr) << f.source.toStdString();
            }
        }
    }
    EXPECT_EQ(forms[0].lines[2].text, "AL COMANDO AEROPORTO \"F. BARACCA\"");
    EXPECT_EQ(forms[1].lines[1].text, "AL COMANDO AEROPORTO \"F.BARACCA\"") << "no space after the initial";
    EXPECT_EQ(forms[1].reference, "ALLEGATO \"Q\" · F. Baracca");
    EXPECT_EQ(RequestSource::byKey("nothing"), nullptr);
}

TEST(RequestForms, VehiclesFillTheCarsAndTheMotorcycle)
{
    EntityFixture f;
    struct Case {
        const char* id;
        JsonObject vehicles;
        const char* car1;
        const char* car2;
        const char* moto;
    };
    const Case cases[] = {
        {"mixed",
         {{"vehicle.b", requestFormsTestVehicle("B1", "Car", "Panda")}, {"vehicle.a", requestFormsTestVehicle("A1", "Car", "Golf")},
          {"vehicle.m", requestFormsTestVehicle("M1", "Motorcycle", "Guzzi")}},
         "A1", "B1", "M1"},
        {"van-and-bike",
         {{"vehicle.v", requestFormsTestVehicle("V1", "Van", "Ducato")}, {"vehicle.c", requestFormsTestVehicle("C1", "Bicycle", "Bianchi")}},
         "V1", "", ""},
        {"scooter", {{"vehicle.s", requestFormsTestVehicle("S1", "Scooter", "Vespa")}}, "", "", "S1"},
        {"none", {}, "", "", ""},
    };
    const RequestForm pass = requestFormsTestForm("request_pass_auto_d");
    for (const Case& c : cases) {
        JsonObject fields = c.vehicles;
        fields["firstName"] = "Anna";
        const Person person(f.put("user", c.id, fields));
        const RequestFill fill{.form = pass, .context = RequestContext::make(person, {}, "2024-05-01")};
        EXPECT_EQ(fill.value("car1Plate"), c.car1) << c.id;
        EXPECT_EQ(fill.value("car2Plate"), c.car2) << c.id;
        EXPECT_EQ(fill.value("motoPlate"), c.moto) << c.id;
    }
    const RequestFill scooter{.form = pass, .context = RequestContext::make(Person(*f.store.get("scooter")), {}, "2024-05-01")};
    EXPECT_EQ(scooter.value("motoModel"), "Vespa");
    EXPECT_EQ(scooter.value("car1Model"), "");
}

TEST(RequestForms, TypedValuesLinkingAndTheIdCardNumber)
{
    EntityFixture f;
    const Person anna(f.put("user", "u-a", {{"firstName", " Anna "}, {"lastName", "Rossi"}}));
    const RequestForm a1 = requestFormsTestForm("request_tessera_a1");
    RequestFill fill{.form = a1, .context = RequestContext::make(anna, "  ", "2024-05-01")};
    const RequestField& name = *a1.field("name");
    const RequestField& number = *a1.field("idNumber");
    EXPECT_EQ(fill.value("name"), "Rossi Anna");
    EXPECT_TRUE(fill.isLinked(name));
    EXPECT_EQ(fill.sourceName(name), "your profile");
    EXPECT_EQ(fill.value("date"), "01/05/2024");
    EXPECT_EQ(fill.value("nothing"), "");
    // No number yet: empty and not linked; once it arrives, linked.
    EXPECT_EQ(fill.value("idNumber"), "");
    EXPECT_FALSE(fill.isLinked(number));
    fill.context = RequestContext::make(anna, " CA1234 ", "2024-05-01");
    EXPECT_EQ(fill.value("idNumber"), "CA1234");
    EXPECT_TRUE(fill.isLinked(number));
    // Typed empty: stays empty, is not linked and can be linked again.
    fill.values["name"] = "";
    EXPECT_EQ(fill.value("name"), "");
    EXPECT_FALSE(fill.isLinked(name));
    EXPECT_TRUE(fill.canRelink(name));
    EXPECT_FALSE(fill.canRelink(*a1.field("rank"))) << "a field without a source has nothing to link";
    fill.values.remove("name");
    EXPECT_TRUE(fill.isLinked(name));

    EXPECT_EQ(fill.mailSubject(), "Richiesta tessera Mod. A1 - Rossi Anna");
    EXPECT_TRUE(fill.mailBody().endsWith("Cordiali saluti\nRossi Anna"));
    EXPECT_EQ(a1.fileName("Rossi Anna "), "Richiesta_Tessera_Mod_A1_Rossi_Anna.pdf");
    EXPECT_EQ(a1.fileName(""), "Richiesta_Tessera_Mod_A1.pdf");
    const RequestFill nobody{.form = a1, .context = RequestContext::make(std::nullopt, {}, "2024-05-01")};
    EXPECT_EQ(nobody.who(), "");
    EXPECT_FALSE(nobody.isLinked(name));
}
