#pragma once

// The company's weather minima, entered on one screen: ceiling and visibility pairs by day and
// by night, wind, weather codes, how TEMPO and PROB groups count and what the brief looks at.

#include "model/wx_brief.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QVBoxLayout;
class Repo;

// The screen's texts and choices, read into minima without widgets.
struct WxMinimaForm {
    using Pair = std::pair<QString, QString>; // ceiling, visibility

    QList<Pair> day;
    QList<Pair> night;
    QString maxWind, maxGust, margin, noGoCodes, warnCodes, radius, window, source;
    bool noGoCb = false;
    WxTemporaryRule tempo = WxTemporaryRule::marginal;
    WxTemporaryRule prob = WxTemporaryRule::marginal;

    static WxMinimaForm of(const WxMinima& minima);
    // Trimmed text read as an integer; anything else (empty, 12.5, letters) is none.
    static std::optional<int> wholeNumber(const QString& text);
    // Split at runs of commas and white space, upper-cased, in order.
    static QStringList codes(const QString& text);
    WxMinima value() const;
};

class WxMinimaScreen : public QWidget {
    Q_OBJECT
public:
    explicit WxMinimaScreen(Repo& repo, QWidget* parent = nullptr);

    bool canEdit() const { return canEdit_; }
    const WxMinimaForm& form() const { return form_; }
    // Stores the minima of the fields and closes.
    void save();

private:
    void rebuild();
    QWidget* bandCard(const QString& key, const QString& title, const QString& line, QList<WxMinimaForm::Pair>& rows);
    QWidget* numberField(const QString& id, const QString& label, const QString& unit, QString& text);
    QWidget* numberField(const QString& id, const QString& label, const QString& unit, const QString& text,
                         std::function<void(const QString&)> set);
    QWidget* textField(const QString& id, const QString& label, QString& text);
    QWidget* ruleChoice(const QString& key, const QString& label, WxTemporaryRule& rule);

    Repo& repo_;
    bool canEdit_;
    WxMinimaForm form_;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
};
