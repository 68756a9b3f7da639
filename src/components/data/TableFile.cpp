#include "components/data/TableFile.h"

#include "components/data/TableRows.h"
#include "platform/Failure.h"

#include <array>
#include <charconv>
#include <climits>

namespace {

constexpr std::string_view kMagic = "Penwick table file ";
constexpr std::string_view kFormat = "1";
constexpr size_t kLongestText = 65535;

[[noreturn]] void Bad(const std::string& fileName, const std::string& what) {
    throw Failure("The table file " + fileName + " cannot be read: " + what + ".");
}

std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Raw bytes of a damaged file, as a message can show them: printable ASCII as itself, other bytes as <FD>.
std::string Printable(std::string_view raw) {
    std::string shown;
    raw = raw.substr(0, 40);
    for (size_t i = 0; i < raw.size(); ++i) {
        auto code = static_cast<unsigned char>(raw[i]);
        shown += code >= 0x20 && code < 0x7F ? std::string(1, raw[i]) : "<" + Hex(raw.substr(i, 1)) + ">";
    }
    return shown;
}

// "FF FE": two hexadecimal digits a byte, separated by one blank.
bool ParseHex(std::string_view text, std::string& bytes) {
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 3) {
        if (i + 2 > text.size() || (i + 2 < text.size() && text[i + 2] != ' ')) return false;
        unsigned value = 0;
        auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        if (error != std::errc() || end != text.data() + i + 2) return false;
        bytes += static_cast<char>(value);
    }
    return !bytes.empty();
}

template <typename Number> bool ParseUnsigned(std::string_view text, Number& number) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool ParseType(std::string_view type, DataColumn& column) {
    if (type == "Integer") {
        column.kind = DataColumn::Kind::Integer;
        return true;
    }
    column.kind = DataColumn::Kind::Text;
    if (type == "Text") return true;
    if (!type.starts_with("String(") || !type.ends_with(")")) return false;
    std::string_view digits = type.substr(7, type.size() - 8);
    return ParseUnsigned(digits, column.maxLength) && column.maxLength > 0 &&
           column.maxLength <= kLongestText;
}

// Reads the head line by line; each line has one fixed place and form.
class HeadReader {
public:
    HeadReader(std::string_view bytes, const std::string& fileName) : mBytes(bytes), mFileName(fileName) {}

    bool Complete() const { return mComplete; }
    size_t Length() const { return mPos; }

    // Answers false when the bytes end first.
    bool Line(std::string_view& line) {
        size_t end = mBytes.find('\n', mPos);
        if (end == std::string_view::npos) return false;
        line = mBytes.substr(mPos, end - mPos);
        mPos = end + 1;
        return true;
    }

    // "name: value", or false when the bytes end first.
    bool Item(std::string_view name, std::string_view& value) {
        std::string_view line;
        if (!Line(line)) return false;
        if (!line.starts_with(name) || line.substr(name.size()).substr(0, 2) != ": ")
            Bad(mFileName, "its head should have '" + std::string(name) + ": ' where it has '" +
                               std::string(line.substr(0, 40)) + "'");
        value = line.substr(name.size() + 2);
        return true;
    }

    bool Delimiter(std::string_view name, std::string& bytes) {
        std::string_view value;
        if (!Item(name, value)) return false;
        if (!ParseHex(value, bytes))
            Bad(mFileName, "the " + std::string(name) + " is not written as hex bytes");
        return true;
    }

    // The column lines up to the blank line that ends the head.
    bool Columns(TableSchema& schema) {
        for (;;) {
            size_t start = mPos;
            std::string_view line;
            if (!Line(line)) return false;
            if (line.empty()) break;
            mPos = start;
            std::string_view value;
            Item("column", value);
            schema.columns.push_back(Column(value, schema));
        }
        if (schema.columns.empty()) Bad(mFileName, "it names no columns");
        mComplete = true;
        return true;
    }

private:
    DataColumn Column(std::string_view value, const TableSchema& schema) const {
        size_t blank = value.find(' ');
        DataColumn column;
        column.name = std::string(value.substr(0, blank));
        if (blank == std::string_view::npos || !TableSchema::IsName(column.name) ||
            !ParseType(value.substr(blank + 1), column))
            Bad(mFileName, "the column '" + Printable(value) + "' is not a name and a type");
        if (schema.Find(column.name) >= 0) Bad(mFileName, "the column " + column.name + " is named twice");
        return column;
    }

    std::string_view mBytes;
    const std::string& mFileName;
    size_t mPos = 0;
    bool mComplete = false;
};

void CheckMagic(std::string_view bytes, const std::string& fileName) {
    std::string_view start = bytes.substr(0, kMagic.size());
    if (kMagic.substr(0, start.size()) != start) Bad(fileName, "it is not a Penwick table file");
    size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return;
    std::string_view format = bytes.substr(kMagic.size(), end - kMagic.size());
    if (format != kFormat)
        Bad(fileName, "it is in format '" + Printable(format) + "', not " + std::string(kFormat));
}

// Walks the records after the head. Delimiter bytes never occur inside a value, so a field ends at
// the first such byte and a qualified text at the next qualifier.
class RecordReader {
public:
    RecordReader(std::string_view body, const TableSchema& schema, const std::string& fileName)
        : mBody(body), mSchema(schema), mFileName(fileName) {
        for (const std::string* part :
             {&schema.delimiters.record, &schema.delimiters.field, &schema.delimiters.qualifier})
            for (unsigned char c : *part)
                mSpecial[c] = true;
    }

    bool AtEnd() const { return mPos == mBody.size(); }

    DataRow Record() {
        ++mRow;
        DataRow row;
        row.reserve(mSchema.columns.size());
        for (size_t column = 0; column < mSchema.columns.size(); ++column) {
            row.push_back(Field(column));
            bool last = column + 1 == mSchema.columns.size();
            Expect(last ? mSchema.delimiters.record : mSchema.delimiters.field,
                   last ? "the record delimiter after its last field"
                        : "the field delimiter after " + mSchema.columns[column].name);
        }
        return row;
    }

private:
    DataValue Field(size_t column) {
        const DataColumn& target = mSchema.columns[column];
        const std::string& qualifier = mSchema.delimiters.qualifier;
        if (mBody.substr(mPos, qualifier.size()) == qualifier) {
            size_t start = mPos + qualifier.size();
            size_t end = mBody.find(qualifier, start);
            if (end == std::string_view::npos) Fail("the file ends inside the text of " + target.name);
            mPos = end + qualifier.size();
            return Text(column, mBody.substr(start, end - start));
        }
        size_t start = mPos;
        while (mPos < mBody.size() && !mSpecial[static_cast<unsigned char>(mBody[mPos])])
            ++mPos;
        std::string_view raw = mBody.substr(start, mPos - start);
        if (raw.empty()) return DataValue();
        if (target.kind == DataColumn::Kind::Text) return Text(column, raw);
        int64_t number = 0;
        if (!DataValue::ParseWhole(raw, number) || number < INT32_MIN || number > INT32_MAX)
            Fail(target.name + " holds '" + Printable(raw) + "', not a whole number");
        return DataValue(number);
    }

    DataValue Text(size_t column, std::string_view text) {
        const DataColumn& target = mSchema.columns[column];
        if (target.kind == DataColumn::Kind::Integer) Fail(target.name + " holds a text, not a whole number");
        if (!TableSchema::IsUtf8(text)) Fail(target.name + " holds text that is not valid UTF-8");
        return DataValue(text);
    }

    void Expect(const std::string& delimiter, const std::string& what) {
        if (mBody.substr(mPos, delimiter.size()) == delimiter) {
            mPos += delimiter.size();
            return;
        }
        std::string_view rest = mBody.substr(mPos);
        bool cut = rest.size() < delimiter.size() && std::string_view(delimiter).starts_with(rest);
        Fail(cut ? "the file ends before " + what : "expected " + what);
    }

    [[noreturn]] void Fail(const std::string& what) const {
        Bad(mFileName, "row " + std::to_string(mRow) + ": " + what);
    }

    std::string_view mBody;
    const TableSchema& mSchema;
    const std::string& mFileName;
    std::array<bool, 256> mSpecial{};
    size_t mPos = 0;
    size_t mRow = 0;
};

void AppendField(std::string& out, const DataValue& value, const TableDelimiters& delimiters) {
    if (value.IsNumber()) {
        out += value.Text();
    } else if (value.IsText()) {
        out += delimiters.qualifier;
        out += value.TextRef();
        out += delimiters.qualifier;
    }
}

}  // namespace

bool TableFile::ParseHead(std::string_view bytes, const std::string& fileName, TableSchema& schema,
                          uint64_t& generation, size_t& headLength, size_t& rowCount) {
    CheckMagic(bytes, fileName);
    HeadReader head(bytes, fileName);
    std::string_view line, value;
    if (!head.Line(line) || !head.Item("generation", value)) return false;
    if (!ParseUnsigned(value, generation)) Bad(fileName, "its generation is not a number");
    if (!head.Item("rows", value)) return false;
    if (!ParseUnsigned(value, rowCount)) Bad(fileName, "its row count is not a number");
    schema = TableSchema();
    TableDelimiters& delimiters = schema.delimiters;
    if (!head.Delimiter("record delimiter", delimiters.record) ||
        !head.Delimiter("field delimiter", delimiters.field) ||
        !head.Delimiter("text qualifier", delimiters.qualifier))
        return false;
    try {
        TableSchema::CheckDelimiters(delimiters);
    } catch (const Failure& failure) {
        std::string description = failure.Description();
        Bad(fileName, description.substr(0, description.size() - 1));
    }
    if (!head.Columns(schema)) return false;
    headLength = head.Length();
    return true;
}

TableData TableFile::Parse(std::string_view bytes, const std::string& fileName) {
    TableData table;
    size_t headLength = 0, rowCount = 0;
    if (!ParseHead(bytes, fileName, table.schema, table.generation, headLength, rowCount))
        Bad(fileName, "the file ends inside its head");
    RecordReader records(bytes.substr(headLength), table.schema, fileName);
    while (!records.AtEnd())
        table.rows.push_back(std::make_shared<const DataRow>(records.Record()));
    // A file cut short right after a record would otherwise read as a smaller table.
    if (table.rows.size() != rowCount)
        Bad(fileName, "its head counts " + std::to_string(rowCount) + " rows, but it holds " +
                          std::to_string(table.rows.size()));
    TableRows::SortById(table);
    return table;
}

std::string TableFile::Write(const TableData& table) {
    const TableSchema& schema = table.schema;
    std::string out = std::string(kMagic) + std::string(kFormat) + "\n";
    out += "generation: " + std::to_string(table.generation) + "\n";
    out += "rows: " + std::to_string(table.rows.size()) + "\n";
    out += "record delimiter: " + Hex(schema.delimiters.record) + "\n";
    out += "field delimiter: " + Hex(schema.delimiters.field) + "\n";
    out += "text qualifier: " + Hex(schema.delimiters.qualifier) + "\n";
    for (const DataColumn& column : schema.columns)
        out += "column: " + column.name + " " + column.TypeName() + "\n";
    out += "\n";
    size_t size = out.size();
    for (const auto& row : table.rows)
        for (const DataValue& value : *row)
            size += (value.IsText() ? value.TextRef().size() : 0) + 16;
    out.reserve(size);
    for (const auto& row : table.rows) {
        for (size_t column = 0; column < row->size(); ++column) {
            if (column) out += schema.delimiters.field;
            AppendField(out, (*row)[column], schema.delimiters);
        }
        out += schema.delimiters.record;
    }
    return out;
}
