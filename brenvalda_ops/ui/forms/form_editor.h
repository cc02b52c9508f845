#pragma once

// The page on which one form instance is filled in, checked and signed: a card for hand-made
// drafts, the status banner (what is still missing, the state of the server's PDF) and one
// collapsible card per visible section. It rebuilds on every change of the store.

#include "forms/doc_status.h"
#include "forms/form_context.h"

#include <QHash>
#include <QSet>
#include <QVariantMap>
#include <QWidget>

class Repo;
class RepoBuilder;
class PageScaffold;

// Highlighted as still needed.
bool fieldNeedsInput(const FormContext& ctx, const SectionDef& section, const FieldDef& field);
DocStatus docStatusOf(const FormStatus& status);

class FormEditorScreen : public QWidget {
    Q_OBJECT
public:
    FormEditorScreen(Repo& repo, QString formId, QWidget* parent = nullptr);
    const QString& formId() const { return formId_; }
    RepoBuilder* builder() const { return builder_; }
    PageScaffold* scaffold() const { return scaffold_; }

private:
    // What a section card shows, worked out once before it is built.
    struct SectionView {
        QList<FieldDef> visible;
        QList<FieldDef> checks;
        QSet<QString> needs;
        bool allTicked = false;
        QString cardKey;
        bool open = false;
    };

    QWidget* build();
    QWidget* section(const FormContext& ctx, const SectionDef& section);
    class QPushButton* sectionToggle(const SectionDef& s, const SectionView& view, QWidget* header);
    void addSectionBody(class QVBoxLayout* l, const FormContext& ctx, const SectionDef& s, const SectionView& view, QWidget* card);
    QWidget* statusBanner(const FormContext& ctx);
    QWidget* draftCard(const FormContext& ctx);
    void deleteForm();
    void regenerate();
    // Sample values for the section's empty fields (creators only).
    void fillSamples(const QList<FieldDef>& fields, const QString& editorKey);

    Repo& repo_;
    QString formId_;
    PageScaffold* scaffold_ = nullptr;
    RepoBuilder* builder_ = nullptr;
    class QToolButton* more_ = nullptr;
    class QToolButton* serverPdf_ = nullptr;
    // The open state of each section card while the page shows it.
    QHash<QString, bool> open_;
    // Cards toggled since the last build: their new arrow turns from where the old one stood.
    QSet<QString> turning_;
    // Whether the status banner's list of what is missing is unfolded.
    bool missingOpen_ = false;
    // What the section editors keep while the page shows them, by section card.
    QHash<QString, QVariantMap> sectionState_;
};
