#pragma once

// Coroutines of a service may resume after the service is gone (a reply or timer that ends
// late). They keep a token and stop when it reads false; the owner ends the guard first
// thing in its destructor.

#include <memory>

class LifeGuard {
public:
    using Token = std::shared_ptr<const bool>;

    LifeGuard() : alive_(std::make_shared<bool>(true)) {}
    ~LifeGuard() { end(); }
    LifeGuard(const LifeGuard&) = delete;
    LifeGuard& operator=(const LifeGuard&) = delete;

    Token token() const { return alive_; }
    void end() { *alive_ = false; }

private:
    std::shared_ptr<bool> alive_;
};
