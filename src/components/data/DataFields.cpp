/*
 * The engine resolves a name or number to an index once, when the field is made; later reads use
 * that index.
 */
#include "components/data/DataFields.h"

#include "components/data/DataEngine.h"

DataField DataFields::Item(std::string_view name) {
    return DataField(&mEngine, mEngine.FieldIndex(name));
}

DataField DataFields::Item(int32_t index) {
    return DataField(&mEngine, mEngine.FieldAt(index));
}

int32_t DataFields::IndexOf(std::string_view name) {
    return mEngine.FieldIndex(name);
}

int32_t DataFields::Count() const {
    return mEngine.FieldCount();
}
