#pragma once

// The working surface of a leg's loadsheet: the cabin drawn from the mass-and-balance
// definition with who or what sits on every place, a sheet that sets one station's load, the
// swap of two stations' loads, the duty's cargo on seats and bays, a warning for people without
// a seat, and the mass-and-balance summary beside or below the cabin. Stores nothing of its
// own: every change is a loadsheet input or a cargo move of the duty.

#include "forms/form_context.h"
#include "forms/loadsheet_form.h"

#include <QCoroTask>
#include <QWidget>

class Repo;
struct LineLoad;
struct TopViewPlace;

class LoadsheetCabin : public QWidget {
    Q_OBJECT
public:
    LoadsheetCabin(Repo& repo, const FormContext& context, QWidget* parent = nullptr);

    // What the cabin tells the place of a key ("pic", "sic", "baggage", "bay.front",
    // "bay.rear" or a station id).
    static TopViewPlace place(Repo& repo, const FormContext& context, const MbDefinition& definition, const MbResult& result, const QString& key);
    // Exchanges the loads of two stations, derived loads included; nothing unless both are
    // stations of the definition.
    static void swap(Repo& repo, const FormContext& context, const MbDefinition& definition, const QString& dragged, const QString& target);
    // Where a line flight's loads come from (bookings or the desk), what they add up to, what the
    // crew must see to, and the way back to them once the pilot typed over some.
    static QWidget* lineLayers(Repo& repo, const FormContext& context, const MbDefinition& definition, const LineLoad& load,
                               QWidget* parent);

protected:
    void resizeEvent(class QResizeEvent* event) override;

private:
    void build(bool wide);
    Repo& repo_;
    FormContext ctx_;
    QWidget* content_ = nullptr;
    int wide_ = -1;
};

// The sheet that sets the load of one station; writes the choice.
QCoro::Task<> editStation(QWidget* context, Repo& repo, FormContext form, MbStation station, MbDefinition definition);
