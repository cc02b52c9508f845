#pragma once

// The weather section of a duty's weather form: what the server last fetched for the duty's
// base (reports per station, NOTAMs, charts, radar and the low-level charts the PDF carries),
// "Fetch now", which asks the server to fetch again, and the wind map at the base.

#include "forms/form_context.h"

#include <QWidget>

class Base;
class Meteo;
class Repo;
class QVBoxLayout;

class MeteoView : public QWidget {
    Q_OBJECT
public:
    MeteoView(Repo& repo, const FormContext& ctx, QWidget* parent = nullptr);
    bool busy() const { return busy_; }

private:
    void build();
    QWidget* fetchHeader(const Meteo* meteo, const Base* base);
    void addNotams(const Meteo& meteo);
    void addPdfExtras(const Meteo& meteo);
    void refresh();

    Repo& repo_;
    FormContext ctx_;
    QVBoxLayout* layout_;
    bool busy_ = false;
};
