#pragma once
// The one type of raised failure: it carries the description that the user sees.
#include <stdexcept>
#include <string>

class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& description) : std::runtime_error(description) {}
    std::string Description() const { return what(); }
};

// The user stopped the work (Cancel in the progress window); what it would have changed is unchanged.
class Cancelled : public Failure {
public:
    using Failure::Failure;
};
