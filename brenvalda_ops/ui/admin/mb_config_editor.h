#pragma once

// The mass-and-balance definition of one cabin configuration in six collapsible sections:
// basics, the C.G. envelope, the lateral envelope, crew and cabin, fuel and loadsheet notes.
// Every edit replaces one key of the configuration's "mb" map and hands the configuration on.

#include "mb/mb_definition.h"
#include "model/helicopter.h"
#include "ui/shared/fleet/helicopter_top_view.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AutoField;
class CollapsibleSection;
class QVBoxLayout;

struct MbConfigEditorInputs {
    QString editorKey;
    HeliConfig config;
    bool preferred = false;
    // Only for a configuration inherited from the type.
    std::optional<QString> typeName;
    QStringList changedKeys;
    std::function<void()> reset = {};
    std::function<void(const HeliConfig&)> changed;
    std::function<void()> makePreferred = {};
    std::function<void()> rename = {};
    std::function<void()> remove = {};
};

class MbConfigEditor : public QWidget {
    Q_OBJECT
public:
    explicit MbConfigEditor(MbConfigEditorInputs inputs, QWidget* parent = nullptr);

    // The name of a definition key in texts ("empty weight", "cabin"); other keys unchanged.
    static QString fieldName(const QString& key);
    // "Empty 3603.5 kg · C.G. 5431 mm · MTOM 4800 kg", parts left out where unknown.
    static QString summary(const JsonObject& mb);
    static std::optional<double> emptyCg(const JsonObject& mb);

    // From this width on the sections stand in two columns under the notices.
    static constexpr int twoColumnWidth = 1000;
    bool twoColumns() const { return twoColumns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    using SetKey = std::function<void(const QString& key, Json value)>;
    // What an envelope's chart and point table show.
    struct EnvelopeSpec {
        const char* name;
        const char* key;
        QString title, icon, subtitle, axis;
        int height;
        std::optional<double> cg;
        QStringList columns;
        QList<JsonArray> points;
    };

    SetKey keySetter() const;
    std::optional<double> number(const char* key) const;
    QList<JsonArray> pointsOf(const char* key, int n) const;
    AutoField* numberField(const char* key, const QString& label, const QString& unit) const;
    AutoField* notesField(const char* key, const QString& label) const;
    QWidget* noted(AutoField* field, const QString& note) const;
    CollapsibleSection* section(const char* name, const QString& title, const QString& icon, const QString& subtitle) const;
    QWidget* inheritedNotice();
    QWidget* estimateNotice();
    QWidget* basicsActions();
    QWidget* basicsSection();
    QWidget* envelopeSection(const EnvelopeSpec& spec);
    void addEnvelopeSections(QVBoxLayout* layout);
    QWidget* cabinSection(const std::optional<MbDefinition>& parsed);
    QWidget* fuelSection();
    QWidget* notesSection();
    void buildColumns();
    void arrange(bool two);

    MbConfigEditorInputs in_;
    // What this editor last handed on: each edit starts from it, so two edits before the store's
    // rebuild do not undo each other.
    std::shared_ptr<HeliConfig> latest_;
    QList<QWidget*> order_;
    QWidget* columns_ = nullptr;
    bool twoColumns_ = false;
};

// The label and detail of a place of the cabin top view.
TopViewPlace layoutPlace(const MbDefinition& definition, const QString& key);
