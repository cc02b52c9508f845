#pragma once

class Repo;

// What the signed-in person may change on the base pages, decided once before a page is built.
struct BaseRights {
    bool manageBases = false;
    bool categorySettings = false;

    static BaseRights of(const Repo& repo);
};
