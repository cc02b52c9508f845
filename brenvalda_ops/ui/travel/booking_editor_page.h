/*
 * Declares a page that holds a draft of a booking, apart from the stored trip, until save() is
 * called.
 */
#pragma once

// The booking editor: one ticket or hotel of a trip. It writes only when saved and closes
// afterwards.

#include "travel/travel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class Repo;

class BookingEditorPage : public QWidget {
    Q_OBJECT
public:
    // Without a booking the page makes a new one, prefilled from the trip; means matters only
    // then.
    BookingEditorPage(Repo& repo, const Trip& trip, std::optional<TravelBooking> booking = std::nullopt,
                      std::optional<TravelMeans> means = std::nullopt, QWidget* parent = nullptr);

    void setMeans(TravelMeans means);
    void pickHotel(const QString& hotelId);
    void save();
    TravelMeans means() const { return means_; }
    QString field(const QString& key) const;
    void setField(const QString& key, const QString& text);

private:
    void rebuild();
    QWidget* meansChips();
    void addHotelChoice(QVBoxLayout* l);
    void addBookingFields(QVBoxLayout* l, bool hotel);
    QWidget* fileChips();

    Repo& repo_;
    // The trip as it was on opening; save() prefers the stored one.
    SyncRecord trip_;
    std::optional<TravelBooking> booking_;
    TravelMeans means_;
    // Raw texts by field key, including those the current means does not show.
    QHash<QString, QString> texts_;
    QList<TravelFile> files_;
    std::optional<QString> hotelId_;
    QVBoxLayout* column_;
    // The part that rebuild() replaces; null before the first build.
    QWidget* content_ = nullptr;
};
