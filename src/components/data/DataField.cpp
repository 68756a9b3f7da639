/*
 * Hands each call to the engine with the column's index; the field itself stores no value.
 */
#include "components/data/DataField.h"

#include "components/data/DataEngine.h"

std::string DataField::Name() const {
    return mEngine->FieldName(mIndex);
}

DataValue DataField::Value() const {
    return mEngine->FieldValue(mIndex);
}

void DataField::SetValue(const DataValue& value) {
    mEngine->SetFieldValue(mIndex, value);
}
