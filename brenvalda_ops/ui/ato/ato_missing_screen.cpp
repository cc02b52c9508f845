/*
 * Lists what an application still needs in three sections: flight experience, steps done outside
 * the app, and documents. The constructor only sets up a BuiltPage and gives it build() as a
 * callback. build() reads the person and the package afresh and returns a new widget tree, keeping
 * nothing between calls, so it can be run again at any time.
 */
#include "ui/ato/ato_missing_screen.h"

#include "services/repo.h"
#include "ui/ato/ato_experience_bar.h"
#include "ui/ato/ato_licence.h"
#include "ui/ato/ato_parts.h"
#include "ui/ato/ato_section.h"
#include "ui/shared/people/skill_files.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AtoMissingScreen::AtoMissingScreen(Repo& repo, QString personId, AtoLicence licence, QWidget* parent)
    : QWidget(parent), repo_(repo), personId_(std::move(personId)), licence_(licence)
{
    setObjectName(QStringLiteral("ato-missing-screen"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Capturing this is sound because the page sits in this widget's layout and so is destroyed
    // with it.
    l->addWidget(new BuiltPage(repo, AtoLicences::title(licence) + QStringLiteral(" · missing requirements"), [this](BuiltPage*) { return build(); }));
}

QWidget* AtoMissingScreen::build()
{
    const std::optional<Person> person = AtoParts::person(repo_, personId_);
    // An empty widget, not null, so the callback has something to return even without a person.
    if (!person) return new QWidget;
    const AtoPackage package(repo_, *person, licence_, skillsToday(repo_));
    auto* body = new PageBody(900);
    if (!package.experience().isEmpty()) {
        const QList<AtoExperienceState> missing = package.missingExperience();
        // The count and the flag come from the missing requirements alone, while the bars below
        // cover the met ones too.
        auto* s = new AtoSection(QStringLiteral("timer"), QStringLiteral("Flight experience (Part-FCL, from the logbook)"), int(missing.size()),
                                 !missing.isEmpty());
        s->setObjectName(QStringLiteral("ato-experience"));
        for (const AtoExperienceState& e : package.experience()) s->addLine(new AtoExperienceBar(e));
        for (const AtoExperienceState& e : missing) {
            // With 600 minutes required and 475 flown, 125 are left, shown as "2:05". The clamp
            // keeps the result from going below zero or above the requirement, and needs a
            // requirement that is not negative.
            const qint64 left = std::clamp<qint64>(e.requirement.minutes - e.minutes, 0, e.requirement.minutes);
            s->addLine(atoLine(QStringLiteral("error_outline"),
                               QStringLiteral("Still to fly: ") + atoHm(left) + QStringLiteral(" of \"") + e.requirement.label + u'"',
                               AtoColours::missing()));
        }
        body->addWidget(s);
    } else {
        // Without experience requirements an explanation takes their place, so an empty list is
        // not read as everything being met. The object name is the same in both branches.
        auto* s = new AtoSection(QStringLiteral("info"), QStringLiteral("Flight experience"), 0, false);
        s->setObjectName(QStringLiteral("ato-experience"));
        auto* t = new QLabel(QStringLiteral("The hours depend on the course route (integrated or modular). The app does not check them; the ATO's declaration states them."));
        t->setWordWrap(true);
        t->setStyleSheet(AtoParts::style(AtoColours::neutral()));
        s->addLine(t);
        body->addWidget(s);
    }
    auto* outside = new AtoSection(QStringLiteral("checklist"), QStringLiteral("Done outside the app"), 0, false);
    outside->setObjectName(QStringLiteral("ato-outside"));
    // Nothing records whether these steps are done, so they keep the open circle and neutral
    // colour and add nothing to a count.
    for (const QString& step : AtoLicences::outsideSteps(licence_))
        outside->addLine(atoLine(QStringLiteral("radio_button_unchecked"), step, AtoColours::neutral()));
    body->addWidget(outside);
    const QList<AtoDocSpec> missingDocs = package.missingDocs();
    auto* docs = new AtoSection(QStringLiteral("folder"), QStringLiteral("Documents for ENAC (list updated 05/11/2025)"), int(missingDocs.size()),
                                !missingDocs.isEmpty());
    docs->setObjectName(QStringLiteral("ato-documents"));
    // Goes through the full list so that documents already present stay visible beside the missing
    // ones.
    for (const AtoDocSpec& d : AtoLicences::docs(licence_)) {
        const bool present = package.present(d);
        // Presence is tested first, so an added document is shown as present whether or not it is
        // required. An absent one is marked missing only if required; an optional one stays
        // neutral. The icon below follows the same order.
        const QColor c = present ? AtoColours::present() : d.required ? AtoColours::missing() : AtoColours::neutral();
        const QString icon = present ? QStringLiteral("check") : d.required ? QStringLiteral("error_outline") : QStringLiteral("remove_circle_outline");
        QString text = d.description;
        if (!d.note.isEmpty()) text += QStringLiteral(" (") + d.note + u')';
        QString note;
        QWidget* action = nullptr;
        // Only an unpaid fee gets a note and a button; once the receipt is there the line looks
        // like any other.
        if (d.kind == AtoDocKind::payment && !present) {
            note = QStringLiteral("Pay EUR 283 on ENAC online services, then add the receipt");
            auto* site = new QPushButton(QStringLiteral("ENAC site"));
            site->setObjectName(QStringLiteral("ato-enac-site"));
            connect(site, &QPushButton::clicked, site, [this] { LinkOpener::open(repo_, QUrl(AtoLicences::onlineServicesPage())); });
            action = site;
        }
        QWidget* line = atoLine(icon, text, c, note, action);
        // Replaces the general name set by atoLine, so each document's line can be found by its
        // id.
        line->setObjectName(QStringLiteral("ato-doc-") + d.id);
        docs->addLine(line);
    }
    body->addWidget(docs);
    auto* list = new QPushButton(materialIcon(QStringLiteral("open_in_new")), QStringLiteral("ENAC's own list"));
    list->setObjectName(QStringLiteral("ato-enac-list"));
    list->setFlat(true);
    connect(list, &QPushButton::clicked, list, [this, l = licence_] { LinkOpener::open(repo_, QUrl(AtoLicences::docsPage(l))); });
    body->addWidget(list);
    return body;
}
