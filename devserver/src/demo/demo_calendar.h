#pragma once

// The span of the demo's operations, in days from the day of the seed: rosters from the first
// day to the last, duties up to today, missions and their flights from the first flown day. The
// crews closed the duties of the days before the kept ones (their forms went to the day folders
// as PDFs; the flights and legs stay); the kept days still hold their forms, checklist runs and
// medical sheets.

#include "demo/demo_context.h"

namespace DevServer::Demo::Calendar {

inline int firstDay(const Context& demo) { return demo.large() ? -5 * 365 : -56; }
inline constexpr int lastDay = 23;
inline constexpr int keptDays = 9;
// The lake helicopter's rotor dampers are replaced on this day; the spare of North Valley, on
// today's line, covers the lake base and so moves between the bases on the roster.
inline constexpr int lakeDamperDay = 9;
inline int firstFlownDay(const Context& demo) { return firstDay(demo); }
// Before its last four months the large company flies one duty in four, so that its years of
// missions, flights and legs stay within the size of an operator's store.
inline constexpr int busyDays = 120;
// The forms of the closed days went with their closing: the large company writes those of the
// last days only (the day before the kept ones is closed by the seed itself).
inline int firstFormDay(const Context& demo) { return demo.large() ? -keptDays - 1 : firstDay(demo); }

} // namespace DevServer::Demo::Calendar
