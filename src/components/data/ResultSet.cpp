/*
 * Keeps a result's rows and a cursor over them. Entries are appended and only marked when removed,
 * so an entry's index stays good until the next Open. Order and groups are lists of such indexes,
 * and the cursor is a place in whichever list Scope gives.
 */
#include "components/data/ResultSet.h"

#include <algorithm>
#include <map>

namespace {

struct KeyLess {
    bool operator()(const DataRow& a, const DataRow& b) const {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](const DataValue& x, const DataValue& y) { return DataValue::Compare(x, y) < 0; });
    }
};

}  // namespace

void ResultSet::Open(std::vector<RowPointer> rows, std::vector<int> columns, int orderColumn, bool descending,
                     std::vector<int> splitColumns) {
    Clear();
    mOpen = true;
    mEntries.reserve(rows.size());
    for (RowPointer& row : rows) {
        mOrder.push_back(static_cast<int32_t>(mEntries.size()));
        mEntries.push_back({std::move(row)});
    }
    mCount = static_cast<int32_t>(mEntries.size());
    mColumns = std::move(columns);
    mOrderColumn = orderColumn;
    mDescending = descending;
    mSplitColumns = std::move(splitColumns);
    BuildGroups();
}

const std::vector<int32_t>& ResultSet::Scope() const {
    static const std::vector<int32_t> none;
    if (!mInGroup) return mOrder;
    return mGroup < mGroups.size() ? mGroups[mGroup] : none;
}

void ResultSet::SkipRemoved() {
    const auto& scope = Scope();
    while (mCursor < scope.size() && mEntries[scope[mCursor]].removed)
        ++mCursor;
}

// The cursor still counts within the group here, so each caller next sets it to a place in mOrder.
void ResultSet::LeaveGroup() {
    mInGroup = false;
}

void ResultSet::MoveFirst() {
    mCursor = 0;
    SkipRemoved();
}

void ResultSet::MoveNext() {
    // Stepping on from a removed row reaches the one after it, so deleting while moving forward
    // skips none.
    if (mCursor < Scope().size()) ++mCursor;
    SkipRemoved();
}

void ResultSet::MoveLast() {
    LeaveGroup();
    mCursor = mOrder.size();
    for (size_t i = mOrder.size(); i-- > 0;) {
        if (!mEntries[mOrder[i]].removed) {
            mCursor = i;
            break;
        }
    }
}

const ResultSet::RowPointer* ResultSet::Current() const {
    const auto& scope = Scope();
    if (mCursor >= scope.size()) return nullptr;
    const Entry& entry = mEntries[scope[mCursor]];
    return entry.removed ? nullptr : &entry.row;
}

int32_t ResultSet::Locator() const {
    // The entry's index plus one, not its place in the order: a third entry sorted into second
    // place has locator 3.
    return Current() ? Scope()[mCursor] + 1 : 0;
}

bool ResultSet::MoveTo(int32_t locator) {
    LeaveGroup();
    mCursor = mOrder.size();
    // Zero asks for no current row and succeeds; a removed or unknown locator also leaves none,
    // but fails.
    if (locator == 0) return true;
    if (locator < 0 || locator > static_cast<int32_t>(mEntries.size()) || mEntries[locator - 1].removed)
        return false;
    mCursor = std::find(mOrder.begin(), mOrder.end(), locator - 1) - mOrder.begin();
    return true;
}

bool ResultSet::Find(const std::function<bool(const DataRow&)>& test) {
    LeaveGroup();
    // Searches from the first row every time; a miss leaves no row current.
    for (mCursor = 0; mCursor < mOrder.size(); ++mCursor) {
        const Entry& entry = mEntries[mOrder[mCursor]];
        if (!entry.removed && test(*entry.row)) return true;
    }
    return false;
}

void ResultSet::BuildGroups() {
    mGroups.clear();
    if (mSplitColumns.empty()) return;
    std::map<DataRow, std::vector<int32_t>, KeyLess> groups;
    DataRow key(mSplitColumns.size());
    for (int32_t index : mOrder) {
        if (mEntries[index].removed) continue;
        for (size_t k = 0; k < mSplitColumns.size(); ++k)
            key[k] = (*mEntries[index].row)[mSplitColumns[k]];
        groups[key].push_back(index);
    }
    for (auto& [ignored, members] : groups)
        mGroups.push_back(std::move(members));
}

void ResultSet::FirstSplit() {
    // Built anew, as rows may have been added, changed or removed since; NextSplit keeps to these
    // groups.
    BuildGroups();
    mGroup = 0;
    mInGroup = true;
    mCursor = 0;
}

void ResultSet::NextSplit() {
    if (mGroup < mGroups.size()) ++mGroup;
    mInGroup = true;
    MoveFirst();
}

void ResultSet::ReplaceCurrent(RowPointer row) {
    // Needs a current row. The new row keeps the old one's place even when its order column
    // changed.
    mEntries[Scope()[mCursor]].row = std::move(row);
}

void ResultSet::RemoveCurrent() {
    // The entry stays, with the cursor on it, so Current gives null until the next move.
    Entry& entry = mEntries[Scope()[mCursor]];
    entry.removed = true;
    entry.row.reset();
    --mCount;
}

void ResultSet::Add(RowPointer row) {
    auto index = static_cast<int32_t>(mEntries.size());
    auto place = mOrder.end();
    if (mOrderColumn >= 0) {
        const DataValue& key = (*row)[mOrderColumn];
        // Stops before the first row that sorts after the new one, so equal rows stay ahead of it.
        // Ascending, 20 added to 10 and 30 becomes entry 2, the order 0, 2, 1 and the cursor 1.
        place = std::find_if(mOrder.begin(), mOrder.end(), [&](int32_t other) {
            const Entry& entry = mEntries[other];
            if (entry.removed) return false;
            int order = DataValue::Compare(key, (*entry.row)[mOrderColumn]);
            return mDescending ? order > 0 : order < 0;
        });
    }
    mEntries.push_back({std::move(row)});
    LeaveGroup();
    auto inserted = mOrder.insert(place, index);
    mCursor = inserted - mOrder.begin();
    ++mCount;
}
