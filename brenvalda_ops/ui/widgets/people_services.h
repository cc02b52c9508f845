#pragma once

// What the screens about people and accounts need of the running app: the store, and the
// session and synchronisation where the caller has them (else the screen finds the window's).

class Repo;
class Session;
class SyncService;

struct PeopleServices {
    Repo* repo = nullptr; // a pointer, so that the bundle stays assignable and is built field by field
    Session* session = nullptr;
    SyncService* sync = nullptr;
};
