/*
 * Supplies the wording of the signature modes and of the privacy page. modeText() picks a pair of
 * string literals by mode, while privacySections() builds its array at the first call and hands
 * out the same one from then on. The privacy page shows the sections in array order and numbers
 * its labels by it, so moving an entry moves it on the page too.
 */
#include "ui/settings/settings_texts.h"

namespace SettingsTexts {

ModeText modeText(SignatureMode mode)
{
    // There is no default case, so a compiler with switch warnings on can point out a mode added
    // without a text. The pointers returned are to string literals and stay valid for the whole
    // run.
    switch (mode) {
    case SignatureMode::preset:
        return {"Saved signature", "The signature saved in the profile is placed as it is, for yourself and for others."};
    case SignatureMode::alwaysDraw:
        return {"Always draw by hand", "Whenever anybody signs anything, the signature is drawn by hand each time."};
    case SignatureMode::drawForOthers:
        return {"Draw by hand for others",
                "Your own signature is the saved one; when you sign for somebody else you draw it by hand each time."};
    case SignatureMode::variation:
        return {"Slight variation every time",
                "The saved signature is placed a little different every time (slightly turned, stretched, slanted), as a "
                "real hand would sign."};
    }
    // Reached by a value outside the modes listed above, such as a number cast to the enum: it
    // gets empty texts, not null pointers.
    return {"", ""};
}

const std::array<PrivacySection, 6>& privacySections()
{
    // The size is part of the type. A seventh entry does not compile, but with only five the sixth
    // would be an empty section, shown as a blank heading and text, so change the number here and
    // in the header together with the entries.
    static const std::array<PrivacySection, 6> sections{{
        {QStringLiteral("Who is responsible"),
         QStringLiteral("Brenvalda Srl is the controller of the data in this app, which it keeps on its own server. "
                        "Contact the company for any request (company contacts: the public website, Legal notice page).")},
        {QStringLiteral("What the app keeps"),
         QStringLiteral("Your profile and work data needed to run flights: duties, hours, flight logs, qualifications, "
                        "documents and, where the company asks for it, an identity card and live location while on duty. "
                        "Passengers' data of the website bookings is kept apart from staff data and shown only to the "
                        "people who plan and fly the flight.")},
        {QStringLiteral("What it does not do"),
         QStringLiteral("No advertising, no analytics or crash-reporting service, no sale of data, no profiling for "
                        "marketing. The app contains no tracking SDK.")},
        {QStringLiteral("Other services the app can contact"),
         QStringLiteral("Only when you open the screen that needs them: OpenFreeMap and OpenStreetMap (map backgrounds; "
                        "MapLibre, which draws the 3D terrain view, is shipped inside the app and not loaded from the "
                        "network), AWS Open Data elevation tiles (terrain), Windy (weather view, in a web page), GitHub "
                        "(download of a scan tool). Each sees your device's network address, as any website does. "
                        "Everything else goes to the company server only.")},
        {QStringLiteral("Your rights"),
         QStringLiteral("Access, correction, deletion, restriction and objection (Art. 15-21 GDPR), and a complaint to "
                        "the Garante per la protezione dei dati personali. Ask the company's privacy contact or your "
                        "administrator.")},
        {QStringLiteral("Children"),
         QStringLiteral("The app is for company staff aged 18 or over. It does not collect data of children, except "
                        "passengers entered by their parent or guardian on the public website.")},
    }};
    return sections;
}

} // namespace SettingsTexts
