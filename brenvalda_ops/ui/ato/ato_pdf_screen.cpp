/*
 * Shows the first page of a licence application's blank form beside a checklist of what the
 * profile fills in, what is written by hand and what is missing. The constructor makes a page
 * whose callback calls build(), then load() starts a coroutine that draws the form on a worker.
 * When the pages arrive, the coroutine keeps the form and its first page and schedules a rebuild,
 * so the preview takes the place of the loading text. Crossing a width of 800 also schedules a
 * rebuild, which switches between two columns and a stack.
 */
#include "ui/ato/ato_pdf_screen.h"

#include "pdf/ato_pages.h"
#include "services/repo.h"
#include "ui/ato/ato_licence.h"
#include "ui/ato/ato_parts.h"
#include "ui/ato/ato_section.h"
#include "ui/shared/pdf/pdf_pages.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/shared/pdf/pdf_worker.h"
#include "ui/shared/people/skill_files.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/zoom_pan_image.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

AtoPdfScreen::AtoPdfScreen(Repo& repo, QString personId, AtoLicence licence, QWidget* parent)
    : QWidget(parent), repo_(repo), personId_(std::move(personId)), licence_(licence)
{
    setObjectName(QStringLiteral("ato-pdf-screen"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* page = new BuiltPage(repo, QStringLiteral("ENAC · ") + AtoLicences::title(licence), [this](BuiltPage* p) {
        QList<QWidget*> actions;
        // The form is kept only once its pages have been drawn, so the button is absent at first
        // and appears with the rebuild that drawPreview() schedules.
        if (!formPdf_.isEmpty()) {
            auto* open = new QToolButton;
            open->setObjectName(QStringLiteral("ato-open-form"));
            open->setIcon(materialIcon(QStringLiteral("open_in_full")));
            open->setToolTip(QStringLiteral("Open full form"));
            connect(open, &QToolButton::clicked, this, [this] {
                pushPage(this, new PdfViewScreen(formPdf_, QStringLiteral("ENAC ") + AtoLicences::title(licence_) + QStringLiteral(" form.pdf")));
            });
            actions << open;
        }
        p->setActions(actions);
        return build();
    });
    // Taken before load(), because drawPreview() needs the builder to ask for the rebuild that
    // shows its result.
    builder_ = page->builder();
    l->addWidget(page);
    load();
}

void AtoPdfScreen::load()
{
    const std::optional<QByteArray> form = AtoLinks::blankForm(licence_);
    // A licence without a blank form starts no worker, and buildPreview() then offers the form's
    // web page instead.
    if (form) drawPreview(QPointer<AtoPdfScreen>(this), *form);
}

// Static, with its arguments by value, because the screen can be closed while the worker draws:
// the coroutine owns its copies and reaches the screen only through the QPointer, which turns null
// on deletion.
QCoro::Task<> AtoPdfScreen::drawPreview(QPointer<AtoPdfScreen> self, QByteArray form)
{
    // The lambda holds its own copy of the bytes, so the worker reads nothing that belongs to the
    // screen.
    std::function<QList<PdfPageImage>()> draw = [form] { return rasterisePdf(form, 110); };
    const WorkerResult<QList<PdfPageImage>> drawn = co_await runOnWorker(std::move(draw));
    // Without pages the loading text stays.
    if (!self || !drawn.error.isEmpty() || drawn.value.isEmpty()) co_return;
    // Both members are set together before the rebuild, so the preview and the button for the full
    // form appear at the same time.
    self->formPdf_ = form;
    self->preview_ = drawn.value.first().png;
    if (self->builder_) self->builder_->scheduleRebuild();
}

void AtoPdfScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A rebuild is asked for only when the layout changes: going from 900 to 850 does nothing,
    // while 800 to 799 turns the columns into a stack.
    const bool wide = width() >= 800;
    if (wide != wide_) {
        wide_ = wide;
        if (builder_) builder_->scheduleRebuild();
    }
}

namespace atoPdfParts {

// A section of the form: the form's own words, then each field filled from the profile, to
// write by hand, or missing.
QWidget* atoFormSectionCard(const AtoPackage& package, const AtoFormSection& section)
{
    // The lines are collected first because AtoSection takes its count and its open state in the
    // constructor, and both are known only after the last field.
    QList<QWidget*> lines;
    int count = 0;
    auto* caption = new QLabel(section.formText);
    caption->setWordWrap(true);
    caption->setStyleSheet(AtoParts::style(AtoColours::neutral()) + QStringLiteral("font-size: 11px;"));
    lines << caption;
    for (const AtoFormField& f : section.fields) {
        // A field without a profile key can't be filled from the records, so it is listed as
        // handwork and not counted as missing.
        if (!f.profileKey) {
            lines << atoLine(QStringLiteral("edit"), f.label + QStringLiteral(": write by hand before signing"), AtoColours::neutral());
            continue;
        }
        const QString value = package.profile(*f.profileKey);
        // An empty optional field passes as "not applicable". With one handwritten field, one
        // empty optional field and one empty required field, the count is 1 and the card starts
        // open.
        if (!value.isEmpty() || f.optional) {
            lines << atoLine(QStringLiteral("check"), f.label + QStringLiteral(": ") + (value.isEmpty() ? QStringLiteral("not applicable") : value),
                             AtoColours::present());
        } else {
            lines << atoLine(QStringLiteral("error_outline"), f.label + QStringLiteral(": missing in the profile"), AtoColours::missing());
            ++count;
        }
    }
    auto* s = new AtoSection(QStringLiteral("description"), section.title, count, count > 0);
    // Replaces the general name that the AtoSection constructor sets, so that each card can be
    // found by its section's title.
    s->setObjectName(QStringLiteral("ato-form-") + section.title);
    for (QWidget* line : lines) s->addLine(line);
    return s;
}

// The documents the PDF still lacks, with the way to pay the fee.
QWidget* atoStillToAddCard(const Repo& repo, const AtoPackage& package)
{
    const QList<AtoDocSpec> missing = package.missingDocs();
    // Opened whatever the count, so the line saying that everything is in can be seen even when
    // nothing is missing.
    auto* docs = new AtoSection(QStringLiteral("folder"), QStringLiteral("Still to add to the PDF"), int(missing.size()), true);
    docs->setObjectName(QStringLiteral("ato-still-to-add"));
    if (missing.isEmpty()) docs->addLine(atoLine(QStringLiteral("check"), QStringLiteral("Every required document is in."), AtoColours::present()));
    for (const AtoDocSpec& d : missing) {
        QString note;
        // Stays null for every document but the payment, which is the only one that gets a note
        // and a button.
        QWidget* action = nullptr;
        if (d.kind == AtoDocKind::payment) {
            note = QStringLiteral("Pay EUR 283 on the ENAC online services (registration needed), then add the receipt.");
            auto* site = new QPushButton(QStringLiteral("ENAC site"));
            site->setObjectName(QStringLiteral("ato-enac-site"));
            // The button is the context object, so the connection ends with it. The lambda keeps a
            // reference to the repo, which must therefore outlive the card.
            QObject::connect(site, &QPushButton::clicked, site, [&repo] { LinkOpener::open(repo, QUrl(AtoLicences::onlineServicesPage())); });
            action = site;
        }
        docs->addLine(atoLine(QStringLiteral("error_outline"), d.description, AtoColours::missing(), note, action));
    }
    return docs;
}

} // namespace atoPdfParts

// The blank form's first page, or why there is none and the form's page.
QWidget* AtoPdfScreen::buildPreview()
{
    QWidget* preview;
    // Empty until drawPreview() succeeds, and for good when the licence has no blank form or the
    // drawing fails.
    if (!preview_.isEmpty()) {
        auto* image = new QLabel;
        QImage img;
        img.loadFromData(preview_);
        image->setPixmap(QPixmap::fromImage(img));
        image->setAlignment(Qt::AlignCenter);
        preview = new ZoomPanImage(image, 1.0, 4.0);
        preview->setObjectName(QStringLiteral("ato-preview"));
    } else {
        preview = new QWidget;
        preview->setObjectName(QStringLiteral("ato-preview-missing"));
        auto* pl = new QVBoxLayout(preview);
        pl->addStretch();
        pl->addWidget(new IconLabel(QStringLiteral("picture_as_pdf"), 64, AtoColours::neutral()), 0, Qt::AlignCenter);
        // A licence with a form asset is told that the form is loading; one without is sent to the
        // web page. The button below is there in both cases.
        auto* text = new QLabel(AtoLicences::formAsset(licence_)
                                    ? QStringLiteral("Loading the ENAC form...")
                                    : QStringLiteral("ENAC publishes the ") + AtoLicences::title(licence_) +
                                          QStringLiteral(" form as an editable file, not a PDF: open it on the ENAC page."));
        text->setObjectName(QStringLiteral("ato-preview-text"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(AtoParts::style(AtoColours::neutral()));
        pl->addWidget(text);
        auto* page = new QPushButton(QStringLiteral("ENAC form page"));
        page->setObjectName(QStringLiteral("ato-form-page"));
        // The licence is copied into the lambda, while the repo is reached through the screen,
        // which must be alive when the button is clicked.
        connect(page, &QPushButton::clicked, page, [this, l = licence_] { LinkOpener::open(repo_, QUrl(AtoLicences::formPage(l))); });
        pl->addWidget(page, 0, Qt::AlignCenter);
        pl->addStretch();
    }
    return preview;
}

QWidget* AtoPdfScreen::build()
{
    auto* root = new QWidget;
    // Both branches are cast to the shared base class, since the conditional operator can't find a
    // common type for the two layout pointers by itself.
    auto* split = wide_ ? static_cast<QBoxLayout*>(new QHBoxLayout(root)) : static_cast<QBoxLayout*>(new QVBoxLayout(root));
    split->setContentsMargins(0, 0, 0, 0);
    QWidget* preview = buildPreview();
    const std::optional<Person> person = AtoParts::person(repo_, personId_);
    auto* checklist = new PageBody(380, {8, 8, 8, 8});
    checklist->setObjectName(QStringLiteral("ato-checklist"));
    // If the person is no longer in the records, the checklist stays empty and the preview is
    // still shown.
    if (person) {
        // One package serves all the cards of this build, so the section cards and the list of
        // missing documents rest on the same reading of the profile.
        const AtoPackage package(repo_, *person, licence_, skillsToday(repo_));
        for (const AtoFormSection& section : AtoLicences::formSections(licence_))
            checklist->addWidget(atoPdfParts::atoFormSectionCard(package, section));
        checklist->addWidget(atoPdfParts::atoStillToAddCard(repo_, package));
    }
    // Side by side, the checklist has a fixed width and the preview takes the rest; stacked, the
    // preview has a fixed height and the checklist takes the rest.
    if (wide_) {
        split->addWidget(preview, 1);
        checklist->setFixedWidth(380);
        split->addWidget(checklist);
    } else {
        preview->setFixedHeight(260);
        split->addWidget(preview);
        split->addWidget(checklist, 1);
    }
    return root;
}
