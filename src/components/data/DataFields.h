#pragma once
// The columns of an engine's current row. A column is named (without regard to case) or counted
// from 0 in the order of the statement's columns.
#include "components/data/DataField.h"

#include <cstdint>
#include <string_view>

class DataEngine;

class DataFields {
public:
    DataFields(const DataFields&) = delete;
    DataFields& operator=(const DataFields&) = delete;

    DataField Item(std::string_view name);
    DataField Item(int32_t index);
    // The index of a named column, for Item; raises the engine's Error for a column it lacks.
    int32_t IndexOf(std::string_view name);
    int32_t Count() const;

private:
    friend class DataEngine;
    explicit DataFields(DataEngine& engine) : mEngine(engine) {}

    DataEngine& mEngine;
};
