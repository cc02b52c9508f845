#pragma once

// Dates of the holder as documents print them: a year, perhaps a month, perhaps a day.

#include <QString>

#include <compare>
#include <optional>

class PartialDate
{
public:
    // EidRangeError naming "month" or "day"; EidArgumentError "day" for a day without a month.
    explicit PartialDate(int year, std::optional<int> month = {}, std::optional<int> day = {});

    int year() const { return _year; }
    std::optional<int> month() const { return _month; }
    std::optional<int> day() const { return _day; }
    bool isComplete() const { return _month && _day; }

    // An unknown month or day counts as 0, so a partial date sorts first.
    int compareTo(const PartialDate& other) const;
    QString toString() const;

    friend bool operator==(const PartialDate&, const PartialDate&) = default;

private:
    int _year;
    std::optional<int> _month;
    std::optional<int> _day;
};

enum class Sex { male, female, unspecified };

QString toString(Sex sex);
