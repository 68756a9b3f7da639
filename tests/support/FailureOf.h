#pragma once
// The description of the Failure an operation raises; a test failure when it raises none.
#include "components/base/Failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

inline std::string FailureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const Failure& failure) {
        return failure.Description();
    }
    ADD_FAILURE() << "no Failure";
    return {};
}
