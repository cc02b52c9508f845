/*
 * Fills a definition with fixed example values; a field not assigned here keeps its struct
 * default, so the standard masses come from defaultStandardMasses() and the lateral envelope stays
 * empty.
 */
#include "mb/sample_mb_definition.h"

MbDefinition sampleMbDefinition()
{
    MbDefinition d;
    d.model = QStringLiteral("AW169");
    d.configuration = QStringLiteral("HEMS CONFIGURATION + HOIST + BEAR PAWS");
    d.formRef = QStringLiteral("Form OM-A 8.1.8 Ed. 2 Rev. 00 Apr 25");
    // Mass and moment belong together: 19571077 / 3603.5 gives an empty arm of about 5431 mm,
    // inside the envelope below, whose limits at that mass interpolate to about 5105 and 5445 mm.
    d.emptyMass = 3603.5;
    d.emptyMoment = 19571077;
    d.pilotArm = 3050;
    d.copilotArm = 3050;
    // No station has its own arm, so each takes its row's. No seat has a preference either, so
    // they fill as listed: S1, S2, S3, S4.
    d.rows = {
        {"row 1", 3817, {{.id = "S1", .label = "S1"}, {.id = "S2", .label = "S2"}}},
        {"stretcher", 4418, {{.id = "M", .label = "M", .kind = MbStationKind::stretcher}}},
        {"row 2", 5014, {{.id = "S3", .label = "S3"}, {.id = "S4", .label = "S4"}}},
        {"row 3", 5705, {{.id = "S5", .label = "S5-eqp", .kind = MbStationKind::equipment}}},
    };
    d.baggageFrontArm = 7350;
    d.baggageRearArm = 7350;
    d.baggageMaxKg = 250;
    // With fuelArmTable left empty, this arm holds for every fuel mass.
    d.fuelArm = 5931.7;
    d.fuelConsumptionKgH = 300;
    d.fuelStepMinutes = 20;
    d.fuelSteps = 5;
    d.mtom = 4800;
    d.mlm = 4800;
    d.mtw = 4850;
    d.envelope = {{3300, 5206, 5426}, {3800, 5040, 5458}, {4065, 5040, 5475}, {4200, 5040, 5473}, {4800, 5120, 5464}};
    // Text only: the masses quoted here do not feed standardMasses.
    d.notes = {
        QStringLiteral("The equipped empty weight for HEMS CONFIGURATION + HOIST + BEAR PAWS pax has been defined on the basis "
                       "of CHART C Ed.02 Rev.00 determined by CAMO and notified via email on 12.09.2024"),
        QStringLiteral("For mass/ moments check RFM tables Section 6 and applicable supplement/s"),
        QStringLiteral("Adopted mass as per OM Part A Sect. 8 par. 8.1.8.5.3 Crew 85kg Pax : Male 96kg / Female 78Kg / Child "
                       "35Kg / Infant 0Kg Medical Passengers consider the real mass by daily weighing"),
    };
    d.footnotes = {
        QStringLiteral("Taxi fuel is burnt before take-off and is not part of the take-off mass."),
        QStringLiteral("A last-minute change may not exceed 50 kg."),
        QStringLiteral("Fuel burn at the average consumption of the type."),
        QStringLiteral("Masses in kg, arms in mm from the datum; limits from the flight manual."),
    };
    return d;
}
