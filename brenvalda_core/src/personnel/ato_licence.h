#pragma once

// The helicopter licences a student of the training organisation applies for, the documents
// and flight experience the authority wants for each, and one person's application package:
// the files added per document (the person's field "ato.<licence>"), what is still missing and
// what the profile gives for the application form.

#include "logbook/logbook_entries.h"
#include "model/field_changes.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "util/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

enum class AtoLicence { ppl, cpl, atpl };
inline constexpr std::array allAtoLicences{AtoLicence::ppl, AtoLicence::cpl, AtoLicence::atpl};

enum class AtoDocKind { form, upload, logbook, payment };

struct AtoDocSpec {
    QString id;
    // The authority's own (Italian) title.
    QString title;
    QString description;
    AtoDocKind kind = AtoDocKind::upload;
    bool required = true;
    // A validly held skill whose lower-case name contains it covers the document.
    QString skill;
    QString note;
};

struct AtoExperience {
    QString id;
    QString label;
    // Minutes of flight time; for a requirement checked by hand, a number of flights.
    int minutes = 0;
    std::optional<LogColumn> column;
    // At most this much simulator time counts as well.
    int simMinutes = 0;
    bool byHand = false;
    QString unit;
};

struct AtoExperienceState {
    AtoExperience requirement;
    qint64 minutes = 0;

    // 0 for a requirement checked by hand or of 0; else reached over required within 0..1.
    double share() const;
    bool met() const;
};

struct AtoFormField {
    QString label;
    // The AtoPackage::profile key; none for a field always written by hand.
    std::optional<QString> profileKey;
    bool optional = false;
};

struct AtoFormSection {
    QString title;
    QString formText;
    QList<AtoFormField> fields;
};

namespace AtoLicences {

QString key(AtoLicence licence);
// "PPL(H)", "CPL(H)", "ATPL(H)".
QString title(AtoLicence licence);
QString fullName(AtoLicence licence);
// The resource path of the authority's blank form; only the private licence has one.
std::optional<QString> formAsset(AtoLicence licence);
QString formPage(AtoLicence licence);
QString docsPage(AtoLicence licence);
// The licence whose key is a whole word of the name (anything but A-Z separates words);
// ppl, cpl, atpl tried in this order.
std::optional<AtoLicence> forSkillName(const QString& name);
const QList<AtoDocSpec>& docs(AtoLicence licence);
const QList<AtoExperience>& experience(AtoLicence licence);
const QList<AtoFormSection>& formSections(AtoLicence licence);
// Done outside the program: exams and courses.
QStringList outsideSteps(AtoLicence licence);

// The authority's certified mail address for applications and its online-services page.
QString pecAddress();
QString onlineServicesPage();

} // namespace AtoLicences

struct AtoFile {
    QString blob;
    QString name;
    bool pdf = false;
    JsonObject toJson() const;
};

class AtoPackage
{
public:
    // today: the ISO date held skills are judged on.
    AtoPackage(const RecordLookup& store, const Person& person, AtoLicence licence, QString today);

    static QString storeKey(AtoLicence licence) { return QStringLiteral("ato.") + AtoLicences::key(licence); }

    AtoLicence licence() const { return licence_; }
    const QString& personId() const { return personId_; }
    const QList<AtoExperienceState>& experience() const { return experience_; }

    // Document id to the files added for it, read from the store at every call.
    QList<std::pair<QString, QList<AtoFile>>> added() const;
    QList<AtoFile> addedFor(const QString& docId) const;
    bool skillMet(const AtoDocSpec& doc) const;
    // A file was added for it or a held skill covers it.
    bool present(const AtoDocSpec& doc) const;
    QList<AtoDocSpec> missingDocs() const;
    QList<AtoExperienceState> missingExperience() const;
    // The profile's text for a form field key; "" when it gives nothing.
    QString profile(const QString& key) const;
    // The patch of the person's record that appends the file to the document.
    FieldChanges addPatch(const QString& docId, const AtoFile& file) const;

private:
    const RecordLookup& store_;
    QString personId_;
    Person fallback_;
    AtoLicence licence_;
    QString today_;
    QList<AtoExperienceState> experience_;
};
