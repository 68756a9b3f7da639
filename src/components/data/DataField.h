#pragma once
// One column of an engine's current row. Its value is read from the row each time, so a field kept
// across moves reads the row that is current then. A field whose look-up failed (and whose Error was
// handled) reads empty, and setting it raises the Error again.
#include "components/data/DataValue.h"

#include <cstdint>
#include <string>

class DataEngine;

class DataField {
public:
    std::string Name() const;
    // The value of the current row; empty when no row is current.
    DataValue Value() const;
    // Sets the value that Update will store; the value is checked against the column first.
    void SetValue(const DataValue& value);

private:
    friend class DataFields;
    DataField(DataEngine* engine, int32_t index) : mEngine(engine), mIndex(index) {}

    DataEngine* mEngine;
    int32_t mIndex;
};
