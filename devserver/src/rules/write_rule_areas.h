#pragma once

// The write rules of each area, one file each (write_rules_<area>.cpp); WriteRules::standard
// registers them all.

namespace DevServer {

class WriteRules;

// "user", "peopleGroup", the company "settings" and the server's "backup" status.
void addPeopleWriteRules(WriteRules& rules);
// The roster board: shifts, team rosters, events, labels, day states, the draft, activities.
void addRosterWriteRules(WriteRules& rules);
// Duties, their legs and taskings.
void addDutyWriteRules(WriteRules& rules);
// Forms, their templates, and the documents and weather the server writes for them.
void addFormWriteRules(WriteRules& rules);
// Recorded flights, shared positions, logbooks, procedures and landing sites.
void addFlightWriteRules(WriteRules& rules);
// Chats, notifications, the operation centre's regions, pre-alerts and fallback, frequencies, manuals.
void addCommsWriteRules(WriteRules& rules);
// The safety office's records, feedback, polls and votes.
void addSafetyWriteRules(WriteRules& rules);
// Medical sheets and patient summaries.
void addMedicalWriteRules(WriteRules& rules);
// Defects, the MEL, releases, maintenance data, equipment, checklists and fuel.
void addMaintenanceWriteRules(WriteRules& rules);
// Helicopters, their types, other aircraft, simulators and bases.
void addFleetWriteRules(WriteRules& rules);
// Line flights, terminals and preset routes.
void addLineWriteRules(WriteRules& rules);
// Trips and places to stay.
void addTravelWriteRules(WriteRules& rules);
// Paychecks, service types, authority requests, notices to crew and reading confirmations.
void addPersonnelWriteRules(WriteRules& rules);

} // namespace DevServer
