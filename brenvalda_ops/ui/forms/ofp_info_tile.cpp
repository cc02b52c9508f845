/*
 * Draws one field of the form as a small framed tile, worked out once in the constructor. It does
 * not follow later changes of the value, so its owner makes a new tile to show one.
 */
#include "ui/forms/ofp_info_tile.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

OfpInfoTile::OfpInfoTile(const FormContext& ctx, const FieldDef& field, const QString& icon, QWidget* parent) : QFrame(parent)
{
    setObjectName(ctx.formId() + QLatin1Char('/') + field.key + QStringLiteral("/tile"));
    QString value = ctx.text(field.key);
    if (field.kind == FieldKind::date && !value.trimmed().isEmpty()) value = formDate(value);
    // Blank is settled before the placeholder goes in; afterwards the text is "Missing" or "-" and
    // would no longer test as empty.
    const bool blank = value.trimmed().isEmpty();
    const bool required = field.isRequired(ctx);
    if (blank) value = required ? QStringLiteral("Missing") : QStringLiteral("-");
    setProperty("blank", blank);
    const ScreenColours& colours = ScreenColours::now();
    // A slash cannot stand in a stylesheet id, so the rule names the widget with underscores and
    // the widget is renamed to match below.
    setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border-radius:10px;border:1px solid %3;}")
                      .arg(QString(objectName()).replace(u'/', u'_'), cssColour(withOpacity(colours.neutral, 20 / 255.0)),
                           cssColour(blank && required ? colours.orange : withOpacity(colours.neutral, 120 / 255.0))));
    setObjectName(QString(objectName()).replace(u'/', u'_'));
    setProperty("fieldKey", field.key);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(10, 6, 10, 6);
    auto* top = new QHBoxLayout;
    top->addWidget(new IconLabel(icon, 16, palette().color(QPalette::Highlight), this));
    QString label = field.label;
    // Drops a closing bracket part to save room: "Fuel (kg)" becomes "Fuel".
    label.remove(QRegularExpression(QStringLiteral("\\s*\\(.*\\)$")));
    label_ = new QLabel(label, this);
    label_->setStyleSheet(QStringLiteral("font-size:11px;"));
    label_->setProperty("muted", true);
    top->addWidget(label_, 1);
    // The bolt marks a value that came by itself: there is an automatic value and nobody has
    // overridden it.
    if (!ctx.isOverridden(field.key) && !ctx.autoValue(field.key).is_null()) {
        QWidget* bolt = LinkedLook::bolt(QStringLiteral("the records of the duty"), this);
        bolt->setObjectName(QStringLiteral("tile-bolt"));
        top->addWidget(bolt);
    }
    l->addLayout(top);
    value_ = new QLabel(value, this);
    value_->setObjectName(QStringLiteral("tile-value"));
    // Both placeholders are orange, while the border turns orange only for a required field.
    value_->setStyleSheet(QStringLiteral("font-weight:600;font-size:15px;") +
                          (blank ? QStringLiteral("color:%1;").arg(cssColour(colours.orange)) : QString()));
    l->addWidget(value_);
}

QString OfpInfoTile::valueText() const { return value_->text(); }
QString OfpInfoTile::labelText() const { return label_->text(); }
