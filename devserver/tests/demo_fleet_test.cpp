#include "seeded_demo.h"

#include "maintenance/daily_check.h"
#include "maintenance/maintenance_plan.h"
#include "maintenance/mel.h"
#include "maintenance/mx_rules.h"
#include "mb/mb_compute.h"
#include "mb/mb_definition.h"
#include "model/base.h"
#include "model/checklists.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/memory_lookup.h"
#include "util/dates.h"

#include <QImage>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace DevServer::Testing {
namespace DemoFleetTest {

// The demo company as the server holds it, read with the program's own lookups.
class DevServerDemoFleet : public SeededDemoTest {
public:
    void SetUp() override
    {
        SeededDemoTest::SetUp();
        auto db = server->database().lock();
        for (const StoredRecord& stored : RecordStore::changedSince(db, 0, 1'000'000))
            records.put(SyncRecord::fromJson(Json(stored.toJson())));
    }

    std::string token(const std::string& username) { return signInByLink(username); }

    std::string blob(const QString& id, const std::string& token)
    {
        const Answer answer = get("/api/blobs/" + id.toStdString(), token);
        EXPECT_EQ(answer.status, 200) << id.toStdString();
        return answer.body;
    }

    MemoryLookup records;
    const QDate today = toLocal(QDateTime::fromMSecsSinceEpoch(startMillis, QTimeZone::utc())).date();
};

// Every configuration of every helicopter, its cabin full and fuelled up to the take-off mass,
// stays inside its envelopes for the whole flight: the loadsheet shows figures and a chart
// without a limit broken.
TEST_F(DevServerDemoFleet, EveryCabinConfigurationLoadsWithinItsLimits)
{
    const QList<Helicopter> fleet = Lookups::helicopters(records);
    ASSERT_EQ(fleet.size(), 4);
    for (const Helicopter& heli : fleet) {
        ASSERT_TRUE(heli.type()) << heli.registration().toStdString();
        EXPECT_GE(heli.configs().size(), 3) << heli.registration().toStdString();
        for (const HeliConfig& listed : heli.configs()) {
            const std::string what = heli.registration().toStdString() + " " + listed.name.toStdString();
            const std::optional<MbDefinition> definition = definitionOf(*heli.config(listed.id), heli.model());
            ASSERT_TRUE(definition) << what;
            MbInput input{.picKg = 85, .sicKg = 85, .taxiFuel = definition->defaultTaxiFuel};
            double zeroFuel = definition->emptyMass + input.picKg + input.sicKg;
            for (const MbStation& station : definition->stations()) {
                const double kg = station.kind == MbStationKind::seat ? 85 : station.kind == MbStationKind::stretcher ? 80 : 40;
                input.stationKg.insert(station.id, kg);
                (station.kind == MbStationKind::seat ? input.paxStations : input.crewStations).insert(station.id);
                zeroFuel += kg;
            }
            input.fob = std::min(900.0, definition->mtom - zeroFuel) + input.taxiFuel;
            ASSERT_GT(input.fob, 300) << what << ": a full cabin leaves no room for fuel";
            const MbResult result = computeMassBalance(*definition, input);
            EXPECT_TRUE(result.ok()) << what << ": " << result.warnings.join(u"; ").toStdString();
            EXPECT_GT(definition->mlm, 0) << what;
        }
    }
    // The kit raises the take-off mass of the helicopters that have it fitted.
    const auto mtomOf = [&](const char* reg) {
        for (const Helicopter& heli : fleet)
            if (heli.registration() == QLatin1String(reg)) return definitionOf(*heli.config(), heli.model())->mtom;
        return 0.0;
    };
    EXPECT_EQ(mtomOf("I-BRVA"), 4800);
    EXPECT_EQ(mtomOf("I-BRVB"), 4600);
}

// The technician's code is the office's grant; every past day of every helicopter has its
// daily check and a release signed with the code, listing the defects open on that day;
// today's are still to do, and the duty helicopter waits for a defect to be compared with the MEL.
TEST_F(DevServerDemoFleet, PastDaysAreReleasedWithTheCodeAndTodayIsTheTechniciansToDo)
{
    const QString technician = ids.at("fritz.technician");
    const SyncRecord* person = records.get(technician);
    ASSERT_TRUE(person);
    ASSERT_TRUE(person->field(u"skill.ca"));
    EXPECT_EQ(*person->field(u"skill.ca")->b, ids.at("olga.office")) << "a right to sign is granted by someone else";
    const QString code = MxCa::codeOf(Person(*person));
    ASSERT_FALSE(code.isEmpty());

    const QString todayIso = isoDate(today);
    for (const Helicopter& heli : Lookups::helicopters(records)) {
        const std::string reg = heli.registration().toStdString();
        EXPECT_FALSE(MaintenancePlanLookups::mxRelease(records, heli.id(), todayIso)) << reg;
        EXPECT_FALSE(MaintenanceLookups::dailyCheckDone(records, heli.id(), todayIso)) << reg;
        for (int daysAgo = 1; daysAgo <= 30; ++daysAgo) {
            const QString day = isoDate(today.addDays(-daysAgo));
            EXPECT_TRUE(MaintenanceLookups::dailyCheckDone(records, heli.id(), day)) << reg << " " << day.toStdString();
            const std::optional<MxRelease> release = MaintenancePlanLookups::mxRelease(records, heli.id(), day);
            ASSERT_TRUE(release && release->isSigned()) << reg << " " << day.toStdString();
            EXPECT_EQ(release->caCode(), code);
            EXPECT_EQ(release->record().str(u"signedBy"), technician);
            // The defects a release lists were reported by then and not closed before.
            for (const MxReleaseDefect& listed : release->defects()) {
                const Defect defect(*records.get(listed.id));
                EXPECT_LE(defect.reportedTime()->date(), today.addDays(-daysAgo)) << listed.text.toStdString();
                if (const std::optional<QString> closed = defect.record().str(u"closedAt")) {
                    EXPECT_EQ(listed.solved, toLocal(QDateTime::fromString(*closed, Qt::ISODate)).date() == today.addDays(-daysAgo));
                }
            }
        }
        // Only machines out of service are no-go; the duty helicopter has today's defect to assess.
        const MelLevel level = MelLookups::melStatus(records, heli.id(), todayIso).level();
        EXPECT_NE(level, MelLevel::noGo) << reg;
        if (reg == "I-BRVA") {
            EXPECT_EQ(level, MelLevel::notAssessed);
        }
    }
    int reserve = 0;
    for (const SyncRecord* aircraft : records.ofType(QStringLiteral("aircraft")))
        if (aircraft->str(u"registration") == u"I-BRVX") {
            ++reserve;
            EXPECT_EQ(MelLookups::melStatus(records, aircraft->id, todayIso).level(), MelLevel::noGo);
        }
    EXPECT_EQ(reserve, 1);
    EXPECT_GT(MxExpiries::attention(records, MxThresholds::fromSettings(records.get(Ids::settings)), todayIso), 0)
        << "some expiries are close to their limit";
}

// The pictures and handbooks the records name are blobs the server hands out: the logos and
// city pictures decode, and each handbook is a PDF with the pages its sections open.
TEST_F(DevServerDemoFleet, PicturesAndHandbooksAreServedAsTheRecordsNameThem)
{
    const std::string pilot = token("anna.pilot");
    for (const Base& base : Lookups::bases(records)) {
        ASSERT_TRUE(base.logoId() && base.cityPhotoId()) << base.name().toStdString();
        for (const QString& id : {*base.logoId(), *base.cityPhotoId()}) {
            const std::string bytes = blob(id, pilot);
            EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(bytes)).isNull()) << base.name().toStdString();
        }
    }
    int handbooks = 0;
    for (const Checklist& checklist : ChecklistLookups::checklists(records)) {
        if (!checklist.document()) continue;
        ++handbooks;
        const std::string pdf = blob(*checklist.document(), pilot);
        EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
        EXPECT_EQ(checklist.documentSize(), qint64(pdf.size()));
        const QRegularExpressionMatch tree = QRegularExpression(QStringLiteral("/Count (\\d+)")).match(QString::fromLatin1(pdf));
        ASSERT_TRUE(tree.hasMatch());
        const int pages = tree.captured(1).toInt();
        for (const ChecklistSection& section : checklist.sections())
            for (const int page : section.pages) EXPECT_LE(page, pages) << section.title.toStdString();
    }
    EXPECT_EQ(handbooks, 2);
}

} // namespace DemoFleetTest
} // namespace DevServer::Testing
