/*
 * Sums up one person's licence application in a card: a pill with the number of missing items, a
 * bar for each experience requirement, and buttons that open the detail screens or start the add
 * and send actions. The constructor does the whole job once, from the records as they are then,
 * and has no way to refresh itself. canEdit() decides whether the two changing actions or a short
 * note appear.
 */
#include "ui/ato/ato_licence_card.h"

#include "model/access.h"
#include "services/repo.h"
#include "skills/skill_rights.h"
#include "ui/ato/ato_experience_bar.h"
#include "ui/ato/ato_licence.h"
#include "ui/ato/ato_missing_screen.h"
#include "ui/ato/ato_parts.h"
#include "ui/ato/ato_pdf_screen.h"
#include "ui/ato/ato_pill.h"
#include "ui/courses/partner_course_card.h"
#include "ui/shared/people/skill_files.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AtoLicenceCard::AtoLicenceCard(Repo& repo, QString personId, AtoLicence licence, QWidget* parent)
    : QFrame(parent), repo_(repo), personId_(std::move(personId)), licence_(licence)
{
    setObjectName(QStringLiteral("ato-card"));
    setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(this);
    // Uses the member, since the parameter has been moved from. If the person is not found the
    // card stays an empty frame.
    const std::optional<Person> person = AtoParts::person(repo_, personId_);
    if (!person) return;
    const AtoPackage package(repo_, *person, licence_, skillsToday(repo_));
    // Experience and documents count together: one requirement short and two documents absent read
    // "3 missing". "Ready" appears only at zero.
    const qsizetype missing = package.missingExperience().size() + package.missingDocs().size();
    auto* header = new QHBoxLayout;
    header->addWidget(new IconLabel(QStringLiteral("shield"), 20));
    auto* title = new QLabel(QStringLiteral("ENAC licence request · ") + AtoLicences::title(licence_));
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    header->addWidget(title, 1);
    auto* pill = missing > 0 ? new AtoPill(QString::number(missing) + QStringLiteral(" missing"), AtoColours::missing())
                             : new AtoPill(QStringLiteral("Ready"), AtoColours::present());
    header->addWidget(pill);
    l->addLayout(header);
    for (const AtoExperienceState& s : package.experience()) l->addWidget(new AtoExperienceBar(s));
    auto* buttons = new QWidget;
    auto* bl = new FlowLayout(buttons, 8, 8);
    // Captures by reference, which is fine because it is called only inside this constructor. The
    // handler passed in outlives it and therefore captures just this.
    const auto button = [&](const QString& icon, const QString& text, const QString& key, std::function<void()> act) {
        auto* b = new QPushButton(materialIcon(icon), text);
        b->setObjectName(key);
        connect(b, &QPushButton::clicked, this, std::move(act));
        bl->addWidget(b);
    };
    button(QStringLiteral("checklist"), QStringLiteral("Show missing requirements"), QStringLiteral("ato-missing"),
           [this] { pushPage(this, new AtoMissingScreen(repo_, personId_, licence_)); });
    button(QStringLiteral("picture_as_pdf"), QStringLiteral("Show ENAC PDF"), QStringLiteral("ato-pdf"),
           [this] { pushPage(this, new AtoPdfScreen(repo_, personId_, licence_)); });
    const bool edit = canEdit();
    if (edit) {
        button(QStringLiteral("note_add"), QStringLiteral("Add document to ENAC PDF"), QStringLiteral("ato-add"),
               [this] { addAtoDocument(this, repo_, personId_, licence_); });
        button(QStringLiteral("forward_to_inbox"), QStringLiteral("Send documentation to ENAC via PEC"), QStringLiteral("ato-pec"),
               [this] { sendAtoPec(this, repo_, personId_, licence_); });
    }
    l->addWidget(buttons);
    // Tells a reader without the right why the two buttons are absent.
    if (!edit) {
        auto* note = new QLabel(QStringLiteral("Only the person or the office adds documents and sends."));
        note->setObjectName(QStringLiteral("ato-note"));
        note->setProperty("muted", true);
        l->addWidget(note);
    }
}

// Compares the signed-in person with the card's person through SkillRights. Without a record for
// me() the answer is no.
bool AtoLicenceCard::canEdit() const
{
    const SyncRecord* me = repo_.me();
    return me && SkillRights::canEditPackage(Person(*me), personId_);
}
