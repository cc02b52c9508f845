#pragma once

// One helicopter on the fleet board: its picture with registration, type, status and base,
// and a cockpit-style panel with the empty mass against the MTOM, the fuel burn, the last
// uplift, the pilots on type, the MLM and whether loadsheets can be made. A tap opens the
// helicopter editor.

#include "flight/fuel_uplift.h"
#include "mb/mb_definition.h"
#include "model/base.h"
#include "model/helicopter.h"

#include <QImage>
#include <QWidget>

#include <optional>

class Repo;

namespace HelicopterCardText {
// A mass or rate: "—" for none or 0, else rounded half away from zero.
QString kg(const std::optional<double>& value);
// The mass-and-balance line of the card.
QString mbStatus(const std::optional<MbDefinition>& definition);
} // namespace HelicopterCardText

namespace HelicopterCardLook {
// An out-of-service picture: red, green and blue each 0.33 R + 0.59 G + 0.11 B, opacity kept.
QImage greyed(const QImage& image);
} // namespace HelicopterCardLook

class HelicopterCard : public QWidget {
    Q_OBJECT
public:
    HelicopterCard(Repo& repo, const Helicopter& helicopter, std::optional<Base> base, int pilots,
                   std::optional<FuelUplift> lastUplift, QWidget* parent = nullptr);

    // The definition of the configuration in use; none without usable data.
    static std::optional<MbDefinition> definitionOf(const Helicopter& helicopter);

protected:
    void mouseReleaseEvent(class QMouseEvent* event) override;
    void enterEvent(class QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Repo& repo_;
    QString id_;
    bool hovered_ = false;
};
