#include "ui/ato/ato_licence.h"

#include "model/access.h"
#include "model/lookups.h"
#include "pdf/ato_pages.h"
#include "services/repo.h"
#include "skills/skill_rights.h"
#include "ui/courses/partner_course_card.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/list_parts.h"
#include "ui/widgets/pdf_viewer.h"
#include "ui/widgets/pdf_worker.h"
#include "ui/widgets/work_busy.h"
#include "ui/widgets/skill_files.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/zoom_pan.h"

#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

std::optional<Person> atoPerson(const Repo& repo, const QString& id) { return Lookups::person(repo, id); }

QString atoStyle(const QColor& c) { return QStringLiteral("color: %1;").arg(c.name()); }

} // namespace

namespace AtoColours {
QColor present() { return ScreenColours::now().green; }
QColor missing() { return ScreenColours::now().orange; }
QColor neutral() { return ScreenColours::now().quiet; }
} // namespace AtoColours

namespace AtoLinks {

SavePdf& saver()
{
    static SavePdf save = [](QWidget* from, const QByteArray& bytes, const QString& name) { return savePdfWithDialog(from, bytes, name); };
    return save;
}

std::optional<QByteArray> blankForm(AtoLicence licence)
{
    const std::optional<QString> path = AtoLicences::formAsset(licence);
    if (!path) return std::nullopt;
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

QString packageFileName(AtoLicence licence, const QString& fullName)
{
    QString name;
    for (QChar c : fullName) name += (c.isLetterOrNumber() || c == u' ' || c == u'-') ? c : QChar(u'-');
    return QStringLiteral("ENAC ") + AtoLicences::title(licence) + u' ' + name.trimmed() + QStringLiteral(".pdf");
}

QUrl mailLink(AtoLicence licence, const QString& fullName)
{
    const QString subject = QStringLiteral("Domanda ") + AtoLicences::title(licence) + QStringLiteral(" - ") + fullName;
    return QUrl(QStringLiteral("mailto:") + AtoLicences::pecAddress() + QStringLiteral("?subject=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(subject)),
                QUrl::StrictMode);
}

} // namespace AtoLinks

QString atoHm(qint64 minutes)
{
    return QString::number(minutes / 60) + u':' + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QCoro::Task<QByteArray> buildAtoPackage(Repo& repo, QString personId, AtoLicence licence, std::shared_ptr<WorkControl> control)
{
    const std::optional<Person> person = atoPerson(repo, personId);
    if (!person) throw std::runtime_error("The person is not on this device");
    const AtoPackage package(repo, *person, licence, skillsToday(repo));
    const QList<std::pair<QString, QList<AtoFile>>> added = package.added();
    // The files as they are, in order (with whether each is a PDF); drawn and joined on a worker.
    QList<std::pair<QByteArray, bool>> files;
    if (package.addedFor(QStringLiteral("form")).isEmpty()) {
        if (AtoLicences::formAsset(licence)) {
            const std::optional<QByteArray> form = AtoLinks::blankForm(licence);
            if (!form) throw std::runtime_error("The blank form cannot be read");
            files.append({*form, true});
        }
    }
    for (const AtoDocSpec& doc : AtoLicences::docs(licence)) {
        for (const AtoFile& f : package.addedFor(doc.id)) {
            const std::optional<QByteArray> bytes = co_await repo.blob(f.blob);
            if (bytes) files.append({*bytes, f.pdf});
        }
    }
    std::function<QByteArray()> join = [files, control] {
        QList<QByteArray> images;
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (control) control->step(int(i), int(files.size()));
            const auto& [bytes, pdf] = files[i];
            if (!pdf) {
                images.append(bytes);
                continue;
            }
            for (const PdfPageImage& page : rasterisePdf(bytes, 150)) images.append(page.png);
        }
        return AtoPages::merge(images);
    };
    // Awaited apart: GCC 12 destroys the temporaries of a co_await inside ?: twice.
    PdfWork joined;
    if (control) joined = co_await runPdfWork(std::move(join), control);
    else joined = co_await runPdfWork(std::move(join));
    if (joined.cancelled) throw WorkCancelled();
    if (!joined.error.isEmpty()) throw std::runtime_error(joined.error.toStdString());
    co_return joined.value;
}

AtoPill::AtoPill(const QString& text, const QColor& colour, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("ato-pill"));
    QColor fill = colour;
    fill.setAlphaF(0.16f);
    QColor border = colour;
    border.setAlphaF(0.7f);
    setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 11px; padding: 2px 8px; border-radius: 9px;"
                                 "background: %2; border: 1px solid %3;")
                      .arg(colour.name(), fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
}

AtoSection::AtoSection(const QString& icon, const QString& title, int count, bool expanded, QWidget* parent)
    : QFrame(parent), body_(new QWidget), lines_(new QVBoxLayout(body_)), count_(count)
{
    setObjectName(QStringLiteral("ato-section"));
    setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(this);
    auto* header = new QToolButton;
    header->setObjectName(QStringLiteral("ato-section-header"));
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setIcon(materialIcon(icon, AtoColours::neutral()));
    header->setText(title);
    header->setAutoRaise(true);
    header->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto* row = new QHBoxLayout;
    row->addWidget(header, 1);
    if (count >= 1) row->addWidget(new AtoPill(QString::number(count), AtoColours::missing()));
    l->addLayout(row);
    lines_->setContentsMargins(8, 0, 8, 4);
    l->addWidget(body_);
    body_->setVisible(expanded);
    connect(header, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
}

void AtoSection::addLine(QWidget* line) { lines_->addWidget(line); }
bool AtoSection::isExpanded() const { return !body_->isHidden(); }
void AtoSection::setExpanded(bool expanded) { body_->setVisible(expanded); }

QWidget* atoLine(const QString& icon, const QString& text, const QColor& colour, const QString& note, QWidget* action)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("ato-line"));
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 2, 0, 2);
    l->addWidget(new IconLabel(icon, 16, colour), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* t = new QLabel(text);
    t->setObjectName(QStringLiteral("ato-line-text"));
    t->setWordWrap(true);
    texts->addWidget(t);
    if (!note.isEmpty()) {
        auto* n = new QLabel(note);
        n->setObjectName(QStringLiteral("ato-line-note"));
        n->setWordWrap(true);
        n->setStyleSheet(atoStyle(colour) + QStringLiteral("font-size: 11px;"));
        texts->addWidget(n);
    }
    l->addLayout(texts, 1);
    if (action) l->addWidget(action);
    w->setProperty("lineColour", colour);
    return w;
}

AtoExperienceBar::AtoExperienceBar(const AtoExperienceState& state, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ato-experience-") + state.requirement.id);
    const QColor c = state.requirement.byHand ? AtoColours::neutral() : state.met() ? AtoColours::present() : AtoColours::missing();
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 2, 0, 2);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(state.requirement.label);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    auto* amount = new QLabel(state.requirement.byHand ? QStringLiteral("check by hand")
                                                       : atoHm(state.minutes) + QStringLiteral(" / ") + atoHm(state.requirement.minutes));
    amount->setObjectName(QStringLiteral("ato-amount"));
    amount->setStyleSheet(atoStyle(c) + QStringLiteral("font-weight: 700;"));
    row->addWidget(amount);
    l->addLayout(row);
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("ato-bar"));
    bar->setRange(0, 1000);
    bar->setValue(int(state.share() * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(5);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: 2px; }")
                           .arg(cssColour(ScreenColours::now().track), c.name()));
    l->addWidget(bar);
    setProperty("barColour", c);
}

AtoLicenceCard::AtoLicenceCard(Repo& repo, QString personId, AtoLicence licence, QWidget* parent)
    : QFrame(parent), repo_(repo), personId_(std::move(personId)), licence_(licence)
{
    setObjectName(QStringLiteral("ato-card"));
    setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(this);
    const std::optional<Person> person = atoPerson(repo_, personId_);
    if (!person) return;
    const AtoPackage package(repo_, *person, licence_, skillsToday(repo_));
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
    if (!edit) {
        auto* note = new QLabel(QStringLiteral("Only the person or the office adds documents and sends."));
        note->setObjectName(QStringLiteral("ato-note"));
        note->setProperty("muted", true);
        l->addWidget(note);
    }
}

bool AtoLicenceCard::canEdit() const
{
    const SyncRecord* me = repo_.me();
    return me && SkillRights::canEditPackage(Person(*me), personId_);
}

QCoro::Task<> addAtoDocument(QWidget* context, Repo& repo, QString personId, AtoLicence licence)
{
    QPointer<QWidget> page(context);
    std::optional<Person> person = atoPerson(repo, personId);
    if (!person) co_return;
    const AtoPackage package(repo, *person, licence, skillsToday(repo));
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    auto* heading = new QLabel(QStringLiteral("Which document?"));
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    l->addWidget(heading);
    auto* sheet = new BottomSheet(context, content, {});
    sheet->setObjectName(QStringLiteral("ato-which"));
    for (const AtoDocSpec& d : AtoLicences::docs(licence)) {
        const bool present = package.present(d);
        auto* b = new QPushButton(materialIcon(present ? QStringLiteral("check") : QStringLiteral("radio_button_unchecked"),
                                               present ? AtoColours::present() : AtoColours::missing()),
                                  d.description);
        b->setObjectName(QStringLiteral("ato-doc-") + d.id);
        b->setFlat(true);
        QObject::connect(b, &QPushButton::clicked, sheet, [sheet, id = d.id] { sheet->close(id); });
        l->addWidget(b);
    }
    const std::optional<QVariant> chosen = co_await sheet->open();
    if (!chosen || !page) co_return;
    const QString docId = chosen->toString();
    const std::optional<SkillFile> file = co_await pickSkillFile(page, repo);
    if (!file || !page) co_return;
    person = atoPerson(repo, personId);
    if (!person) co_return;
    const AtoPackage now(repo, *person, licence, skillsToday(repo));
    repo.patch(Person::recordType, personId, now.addPatch(docId, AtoFile{file->blob, file->name, file->pdf}));
    QString description = docId;
    for (const AtoDocSpec& d : AtoLicences::docs(licence))
        if (d.id == docId) description = d.description;
    showMessage(page, QStringLiteral("Added to \"") + description + u'"');
}

QCoro::Task<> sendAtoPec(QWidget* context, Repo& repo, QString personId, AtoLicence licence)
{
    QPointer<QWidget> page(context);
    const std::optional<Person> person = atoPerson(repo, personId);
    if (!person) co_return;
    const QString fullName = person->fullName();
    const AtoPackage package(repo, *person, licence, skillsToday(repo));
    const QList<AtoDocSpec> missing = package.missingDocs();
    QString message;
    if (!missing.isEmpty()) {
        QStringList names;
        for (const AtoDocSpec& d : missing) names << d.description;
        message = QStringLiteral("Still missing: ") + names.join(QStringLiteral("; ")) + QStringLiteral(". ENAC wants everything in one PDF; send anyway?");
    } else {
        message = QStringLiteral("One PDF with the form and every added document will be saved, and your mail app opens addressed to ") +
                  AtoLicences::pecAddress() + QStringLiteral(". Nothing is sent until you press Send there.");
    }
    if (!co_await confirm(context, QStringLiteral("Prepare the PEC to ENAC?"), message, QStringLiteral("Continue")) || !page) co_return;
    try {
        std::optional<WorkBusy> busy(std::in_place, page.data(), QStringLiteral("Making the PDF"));
        const QByteArray pdf = co_await buildAtoPackage(repo, personId, licence, busy->control());
        busy.reset();
        if (!page) co_return;
        const QString error = AtoLinks::saver()(page, pdf, AtoLinks::packageFileName(licence, fullName));
        if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
        PartnerLinks::browser()(AtoLinks::mailLink(licence, fullName));
    } catch (const WorkCancelled&) {
    } catch (const std::exception& e) {
        if (page) showMessage(page, QStringLiteral("Could not prepare the PDF: ") + QString::fromUtf8(e.what()), {.error = true});
    }
}

AtoMissingScreen::AtoMissingScreen(Repo& repo, QString personId, AtoLicence licence, QWidget* parent)
    : QWidget(parent), repo_(repo), personId_(std::move(personId)), licence_(licence)
{
    setObjectName(QStringLiteral("ato-missing-screen"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new BuiltPage(repo, AtoLicences::title(licence) + QStringLiteral(" · missing requirements"), [this](BuiltPage*) { return build(); }));
}

QWidget* AtoMissingScreen::build()
{
    const std::optional<Person> person = atoPerson(repo_, personId_);
    if (!person) return new QWidget;
    const AtoPackage package(repo_, *person, licence_, skillsToday(repo_));
    auto* body = new PageBody(900);
    if (!package.experience().isEmpty()) {
        const QList<AtoExperienceState> missing = package.missingExperience();
        auto* s = new AtoSection(QStringLiteral("timer"), QStringLiteral("Flight experience (Part-FCL, from the logbook)"), int(missing.size()),
                                 !missing.isEmpty());
        s->setObjectName(QStringLiteral("ato-experience"));
        for (const AtoExperienceState& e : package.experience()) s->addLine(new AtoExperienceBar(e));
        for (const AtoExperienceState& e : missing) {
            const qint64 left = std::clamp<qint64>(e.requirement.minutes - e.minutes, 0, e.requirement.minutes);
            s->addLine(atoLine(QStringLiteral("error_outline"),
                               QStringLiteral("Still to fly: ") + atoHm(left) + QStringLiteral(" of \"") + e.requirement.label + u'"',
                               AtoColours::missing()));
        }
        body->addWidget(s);
    } else {
        auto* s = new AtoSection(QStringLiteral("info"), QStringLiteral("Flight experience"), 0, false);
        s->setObjectName(QStringLiteral("ato-experience"));
        auto* t = new QLabel(QStringLiteral("The hours depend on the course route (integrated or modular). The app does not check them; the ATO's declaration states them."));
        t->setWordWrap(true);
        t->setStyleSheet(atoStyle(AtoColours::neutral()));
        s->addLine(t);
        body->addWidget(s);
    }
    auto* outside = new AtoSection(QStringLiteral("checklist"), QStringLiteral("Done outside the app"), 0, false);
    outside->setObjectName(QStringLiteral("ato-outside"));
    for (const QString& step : AtoLicences::outsideSteps(licence_))
        outside->addLine(atoLine(QStringLiteral("radio_button_unchecked"), step, AtoColours::neutral()));
    body->addWidget(outside);
    const QList<AtoDocSpec> missingDocs = package.missingDocs();
    auto* docs = new AtoSection(QStringLiteral("folder"), QStringLiteral("Documents for ENAC (list updated 05/11/2025)"), int(missingDocs.size()),
                                !missingDocs.isEmpty());
    docs->setObjectName(QStringLiteral("ato-documents"));
    for (const AtoDocSpec& d : AtoLicences::docs(licence_)) {
        const bool present = package.present(d);
        const QColor c = present ? AtoColours::present() : d.required ? AtoColours::missing() : AtoColours::neutral();
        const QString icon = present ? QStringLiteral("check") : d.required ? QStringLiteral("error_outline") : QStringLiteral("remove_circle_outline");
        QString text = d.description;
        if (!d.note.isEmpty()) text += QStringLiteral(" (") + d.note + u')';
        QString note;
        QWidget* action = nullptr;
        if (d.kind == AtoDocKind::payment && !present) {
            note = QStringLiteral("Pay EUR 283 on ENAC online services, then add the receipt");
            auto* site = new QPushButton(QStringLiteral("ENAC site"));
            site->setObjectName(QStringLiteral("ato-enac-site"));
            connect(site, &QPushButton::clicked, site, [] { PartnerLinks::browser()(QUrl(AtoLicences::onlineServicesPage())); });
            action = site;
        }
        QWidget* line = atoLine(icon, text, c, note, action);
        line->setObjectName(QStringLiteral("ato-doc-") + d.id);
        docs->addLine(line);
    }
    body->addWidget(docs);
    auto* list = new QPushButton(materialIcon(QStringLiteral("open_in_new")), QStringLiteral("ENAC's own list"));
    list->setObjectName(QStringLiteral("ato-enac-list"));
    list->setFlat(true);
    connect(list, &QPushButton::clicked, list, [l = licence_] { PartnerLinks::browser()(QUrl(AtoLicences::docsPage(l))); });
    body->addWidget(list);
    return body;
}

AtoPdfScreen::AtoPdfScreen(Repo& repo, QString personId, AtoLicence licence, QWidget* parent)
    : QWidget(parent), repo_(repo), personId_(std::move(personId)), licence_(licence)
{
    setObjectName(QStringLiteral("ato-pdf-screen"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* page = new BuiltPage(repo, QStringLiteral("ENAC · ") + AtoLicences::title(licence), [this](BuiltPage* p) {
        QList<QWidget*> actions;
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
    builder_ = page->builder();
    l->addWidget(page);
    load();
}

void AtoPdfScreen::load()
{
    const std::optional<QByteArray> form = AtoLinks::blankForm(licence_);
    if (form) drawPreview(QPointer<AtoPdfScreen>(this), *form);
}

QCoro::Task<> AtoPdfScreen::drawPreview(QPointer<AtoPdfScreen> self, QByteArray form)
{
    std::function<QList<PdfPageImage>()> draw = [form] { return rasterisePdf(form, 110); };
    const WorkerResult<QList<PdfPageImage>> drawn = co_await runOnWorker(std::move(draw));
    // Without pages the loading text stays.
    if (!self || !drawn.error.isEmpty() || drawn.value.isEmpty()) co_return;
    self->formPdf_ = form;
    self->preview_ = drawn.value.first().png;
    if (self->builder_) self->builder_->scheduleRebuild();
}

void AtoPdfScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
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
    QList<QWidget*> lines;
    int count = 0;
    auto* caption = new QLabel(section.formText);
    caption->setWordWrap(true);
    caption->setStyleSheet(atoStyle(AtoColours::neutral()) + QStringLiteral("font-size: 11px;"));
    lines << caption;
    for (const AtoFormField& f : section.fields) {
        if (!f.profileKey) {
            lines << atoLine(QStringLiteral("edit"), f.label + QStringLiteral(": write by hand before signing"), AtoColours::neutral());
            continue;
        }
        const QString value = package.profile(*f.profileKey);
        if (!value.isEmpty() || f.optional) {
            lines << atoLine(QStringLiteral("check"), f.label + QStringLiteral(": ") + (value.isEmpty() ? QStringLiteral("not applicable") : value),
                             AtoColours::present());
        } else {
            lines << atoLine(QStringLiteral("error_outline"), f.label + QStringLiteral(": missing in the profile"), AtoColours::missing());
            ++count;
        }
    }
    auto* s = new AtoSection(QStringLiteral("description"), section.title, count, count > 0);
    s->setObjectName(QStringLiteral("ato-form-") + section.title);
    for (QWidget* line : lines) s->addLine(line);
    return s;
}

// The documents the PDF still lacks, with the way to pay the fee.
QWidget* atoStillToAddCard(const AtoPackage& package)
{
    const QList<AtoDocSpec> missing = package.missingDocs();
    auto* docs = new AtoSection(QStringLiteral("folder"), QStringLiteral("Still to add to the PDF"), int(missing.size()), true);
    docs->setObjectName(QStringLiteral("ato-still-to-add"));
    if (missing.isEmpty()) docs->addLine(atoLine(QStringLiteral("check"), QStringLiteral("Every required document is in."), AtoColours::present()));
    for (const AtoDocSpec& d : missing) {
        QString note;
        QWidget* action = nullptr;
        if (d.kind == AtoDocKind::payment) {
            note = QStringLiteral("Pay EUR 283 on the ENAC online services (registration needed), then add the receipt.");
            auto* site = new QPushButton(QStringLiteral("ENAC site"));
            site->setObjectName(QStringLiteral("ato-enac-site"));
            QObject::connect(site, &QPushButton::clicked, site, [] { PartnerLinks::browser()(QUrl(AtoLicences::onlineServicesPage())); });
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
        auto* text = new QLabel(AtoLicences::formAsset(licence_)
                                    ? QStringLiteral("Loading the ENAC form...")
                                    : QStringLiteral("ENAC publishes the ") + AtoLicences::title(licence_) +
                                          QStringLiteral(" form as an editable file, not a PDF: open it on the ENAC page."));
        text->setObjectName(QStringLiteral("ato-preview-text"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(atoStyle(AtoColours::neutral()));
        pl->addWidget(text);
        auto* page = new QPushButton(QStringLiteral("ENAC form page"));
        page->setObjectName(QStringLiteral("ato-form-page"));
        connect(page, &QPushButton::clicked, page, [l = licence_] { PartnerLinks::browser()(QUrl(AtoLicences::formPage(l))); });
        pl->addWidget(page, 0, Qt::AlignCenter);
        pl->addStretch();
    }
    return preview;
}

QWidget* AtoPdfScreen::build()
{
    auto* root = new QWidget;
    auto* split = wide_ ? static_cast<QBoxLayout*>(new QHBoxLayout(root)) : static_cast<QBoxLayout*>(new QVBoxLayout(root));
    split->setContentsMargins(0, 0, 0, 0);
    QWidget* preview = buildPreview();
    const std::optional<Person> person = atoPerson(repo_, personId_);
    auto* checklist = new PageBody(380, {8, 8, 8, 8});
    checklist->setObjectName(QStringLiteral("ato-checklist"));
    if (person) {
        const AtoPackage package(repo_, *person, licence_, skillsToday(repo_));
        for (const AtoFormSection& section : AtoLicences::formSections(licence_))
            checklist->addWidget(atoPdfParts::atoFormSectionCard(package, section));
        checklist->addWidget(atoPdfParts::atoStillToAddCard(package));
    }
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
