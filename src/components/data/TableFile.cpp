/*
 * Converts tables to and from the bytes of their files: a head of text lines, a blank line, then
 * the records framed by the delimiters that the head names. Reading goes through HeadReader and
 * then RecordReader, and it remembers for each row which bytes it came from. Writing uses that
 * memory: a row that is still the same object is copied from the old bytes, and only new rows and
 * the head are formatted. This works because rows are not changed in place but replaced by new
 * objects. Damaged input ends in a Failure that names the file.
 */
#include "components/data/TableFile.h"

#include "components/base/Failure.h"
#include "components/data/TableRows.h"
#include "components/text/MemoryAdvice.h"
#include "components/text/Utf8.h"

#include <array>
#include <charconv>
#include <climits>

namespace {

// The first line of a file is these two joined. The format is compared as text, so 01 would not be
// accepted for 1.
constexpr std::string_view kMagic = "Penwick table file ";
constexpr std::string_view kFormat = "1";
constexpr size_t kLongestText = 65535;

// Adds the final period itself, so what is passed in must be a phrase without one.
[[noreturn]] void Bad(const std::string& fileName, const std::string& what) {
    throw Failure("The table file " + fileName + " cannot be read: " + what + ".");
}

// Writes the form that ParseHex reads back; CR LF becomes 0D 0A.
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
    // Limits how much of a damaged file can enter a message; a byte shown as its code takes four
    // characters.
    raw = raw.substr(0, 40);
    for (size_t i = 0; i < raw.size(); ++i) {
        auto code = static_cast<unsigned char>(raw[i]);
        if (code >= 0x20 && code < 0x7F) {
            shown += raw[i];
        } else {
            shown += '<';
            shown += Hex(raw.substr(i, 1));
            shown += '>';
        }
    }
    return shown;
}

// "FF FE": two hexadecimal digits a byte, separated by one blank.
bool ParseHex(std::string_view text, std::string& bytes) {
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 3) {
        // Each step covers two digits and the blank after them, and the last byte needs no blank.
        // FF FE is read at 0 and 3; a single digit at the end is refused.
        if (i + 2 > text.size() || (i + 2 < text.size() && text[i + 2] != ' ')) return false;
        unsigned value = 0;
        auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        // The end is tested as well because from_chars stops without an error at the first
        // character that does not fit: FG would otherwise read as F.
        if (error != std::errc() || end != text.data() + i + 2) return false;
        bytes += static_cast<char>(value);
    }
    // An empty delimiter is refused, as it would match everywhere and frame nothing.
    return !bytes.empty();
}

// The whole text must be digits that fit the type. A sign, a blank, trailing characters or an
// overflow answer false.
template <typename Number> bool ParseUnsigned(std::string_view text, Number& number) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool ParseType(std::string_view type, DataColumn& column) {
    if (type == "Integer") {
        column.kind = DataColumn::Kind::Integer;
        return true;
    }
    // Text and String(n) share one kind and differ only in maxLength.
    column.kind = DataColumn::Kind::Text;
    if (type == "Text") return true;
    if (!type.starts_with("String(") || !type.ends_with(")")) return false;
    // Seven characters stand before the digits and one after: String(50) has 10 characters, so 2
    // are taken from place 7. The two tests above need at least 8 characters, so the subtraction
    // cannot wrap around.
    std::string_view digits = type.substr(7, type.size() - 8);
    return ParseUnsigned(digits, column.maxLength) && column.maxLength > 0 &&
           column.maxLength <= kLongestText;
}

// Reads the head line by line; each line has one fixed place and form.
class HeadReader {
public:
    // Keeps only a view of the bytes and a reference to the name, so both must outlive the reader.
    HeadReader(std::string_view bytes, const std::string& fileName) : mBytes(bytes), mFileName(fileName) {}

    bool Complete() const { return mComplete; }
    size_t Length() const { return mPos; }

    // Answers false when the bytes end first.
    bool Line(std::string_view& line) {
        // An incomplete line leaves mPos where it was. Only LF ends a line; a CR before it would
        // stay part of the line.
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

    // Delimiters are stored as hex because a raw one may contain the LF that ends a head line.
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
            // The line was read only to see whether it is blank. Going back lets Item read it
            // again and check its name; that call cannot run out of bytes, since the line is known
            // to be complete.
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
        // The missing blank must be tested first: npos + 1 wraps to 0, and the whole line would be
        // taken as the type.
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

// The bytes may be only the beginning of a file, so a start shorter than the magic is compared as
// far as it goes. Without a complete first line nothing is said about the format, and ParseHead
// then answers false.
void CheckMagic(std::string_view bytes, const std::string& fileName) {
    std::string_view start = bytes.substr(0, kMagic.size());
    if (kMagic.substr(0, start.size()) != start) Bad(fileName, "it is not a Penwick table file");
    size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return;
    // The magic contains no LF and has matched, so the LF found lies behind it and the length
    // cannot wrap around.
    std::string_view format = bytes.substr(kMagic.size(), end - kMagic.size());
    if (format != kFormat)
        Bad(fileName, "it is in format '" + Printable(format) + "', not " + std::string(kFormat));
}

// Walks the records after the head. Delimiter bytes never occur inside a value, so a field ends at
// the first such byte and a qualified text at the next qualifier.
class RecordReader {
public:
    RecordReader(std::shared_ptr<const std::string> bytes, size_t start, const TableSchema& schema,
                 const std::string& fileName)
        : mBytes(std::move(bytes)), mBody(std::string_view(*mBytes).substr(start)), mSchema(schema),
          mFileName(fileName) {
        // Marks each byte that occurs in a delimiter, so that an unqualified field can be scanned
        // with one lookup a byte. The index is unsigned because bytes from 0x80 up may be negative
        // as plain char.
        for (const std::string* part :
             {&schema.delimiters.record, &schema.delimiters.field, &schema.delimiters.qualifier})
            for (unsigned char c : *part)
                mSpecial[c] = true;
    }

    bool AtEnd() const { return mPos == mBody.size(); }
    size_t Offset() const { return mPos; }
    std::string_view Body() const { return mBody; }

    // Reads one field for each column, every one followed by its delimiter. The record delimiter
    // is required after the last row too, so a record takes at least one byte and the loop in
    // Parse moves forward.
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
    // A field has three forms: qualified text, nothing at all, or bare characters up to the next
    // delimiter byte. With a comma, a double quote and LF as delimiters, 7,"ab", and then LF gives
    // 7, the text ab and an empty value.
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
        // Nothing between delimiters is an empty value, while two qualifiers side by side are a
        // text of length 0. AppendField keeps the same distinction when writing.
        if (raw.empty()) return DataValue();
        if (target.kind == DataColumn::Kind::Text) return Text(column, raw);
        int64_t number = 0;
        if (!DataValue::ParseWhole(raw, number) || number < INT32_MIN || number > INT32_MAX)
            Fail(target.name + " holds '" + Printable(raw) + "', not a whole number");
        return DataValue(number);
    }

    // The value is made as a slice of the file's bytes and is given the shared pointer to them
    // together with the view, so the text must lie within mBytes.
    DataValue Text(size_t column, std::string_view text) {
        const DataColumn& target = mSchema.columns[column];
        if (target.kind == DataColumn::Kind::Integer) Fail(target.name + " holds a text, not a whole number");
        if (!Utf8::IsValid(text)) Fail(target.name + " holds text that is not valid UTF-8");
        return DataValue::Slice(mBytes, text);
    }

    void Expect(const std::string& delimiter, const std::string& what) {
        if (mBody.substr(mPos, delimiter.size()) == delimiter) {
            mPos += delimiter.size();
            return;
        }
        std::string_view rest = mBody.substr(mPos);
        // Tells a file cut short from one with wrong bytes. If CR LF is expected and only CR is
        // left, or nothing, the file ends too early; if other bytes are there, the delimiter is
        // missing.
        bool cut = rest.size() < delimiter.size() && std::string_view(delimiter).starts_with(rest);
        Fail(cut ? "the file ends before " + what : "expected " + what);
    }

    [[noreturn]] void Fail(const std::string& what) const {
        Bad(mFileName, "row " + std::to_string(mRow) + ": " + what);
    }

    // Must be declared before mBody: members are initialised in the order of declaration, and
    // mBody views the string this one holds.
    std::shared_ptr<const std::string> mBytes;
    std::string_view mBody;
    const TableSchema& mSchema;
    const std::string& mFileName;
    std::array<bool, 256> mSpecial{};
    size_t mPos = 0;
    size_t mRow = 0;
};

// Writes what Field reads: numbers bare, texts between qualifiers, nothing for an empty value.
// There is no escaping, so a text must not contain delimiter bytes.
void AppendField(std::string& out, const DataValue& value, const TableDelimiters& delimiters) {
    if (value.IsNumber()) {
        out += value.Text();
    } else if (value.IsText()) {
        out += delimiters.qualifier;
        out += value.TextRef();
        out += delimiters.qualifier;
    }
}

// A row of 7, an empty value and the text ab becomes 7, two field delimiters, ab between
// qualifiers, and the record delimiter.
void AppendRecord(std::string& out, const DataRow& row, const TableDelimiters& delimiters) {
    for (size_t column = 0; column < row.size(); ++column) {
        if (column) out += delimiters.field;
        AppendField(out, row[column], delimiters);
    }
    out += delimiters.record;
}

// The names and order of the lines must match what ParseHead expects, and the blank line at the
// end is what stops HeadReader::Columns. Parse compares the row count with the records it finds.
std::string Head(const TableData& table) {
    const TableSchema& schema = table.schema;
    std::string out = std::string(kMagic) + std::string(kFormat) + "\n";
    out += "generation: " + std::to_string(table.generation) + "\n";
    out += "rows: " + std::to_string(table.rows.size()) + "\n";
    out += "record delimiter: " + Hex(schema.delimiters.record) + "\n";
    out += "field delimiter: " + Hex(schema.delimiters.field) + "\n";
    out += "text qualifier: " + Hex(schema.delimiters.qualifier) + "\n";
    for (const DataColumn& column : schema.columns)
        out += "column: " + column.name + " " + column.TypeName() + "\n";
    return out + "\n";
}

// The record a row was read as; empty for a row made since (a record is never empty).
std::string_view RecordOf(const RecordBytes* source, const DataRow* row) {
    if (!source) return {};
    // Rows are looked up by address. A changed row is a new object, so it is not found and gets
    // formatted.
    auto found = source->records.find(row);
    return found == source->records.end() ? std::string_view() : found->second;
}

// The parts of a file's bytes while they are gathered: copied from the bytes a table was read from,
// or formatted, both as places that stay valid while `formatted` grows.
class PieceList {
public:
    PieceList(const RecordBytes* source, const std::string& formatted)
        : mSource(source), mFormatted(formatted) {}

    // Records that lay side by side in the file stay one piece, so that an unchanged table is
    // written in one go.
    void Add(bool copied, size_t offset, size_t length) {
        // Only neighbours of the same kind that touch can be joined: copied pieces at 100 of
        // length 20 and at 120 of length 30 become one at 100 of length 50.
        if (!mPieces.empty() && mPieces.back().copied == copied &&
            mPieces.back().offset + mPieces.back().length == offset) {
            mPieces.back().length += length;
            return;
        }
        mPieces.push_back({copied, offset, length});
    }

    // Call this only after the last byte was added to the formatted string, since growth may move
    // that string and leave earlier views dangling.
    std::vector<std::string_view> Views() const {
        std::vector<std::string_view> views;
        for (const Piece& piece : mPieces) {
            std::string_view from =
                piece.copied ? std::string_view(*mSource->bytes) : std::string_view(mFormatted);
            views.push_back(from.substr(piece.offset, piece.length));
        }
        return views;
    }

private:
    struct Piece {
        bool copied;
        size_t offset;
        size_t length;
    };

    const RecordBytes* mSource;
    const std::string& mFormatted;
    std::vector<Piece> mPieces;
};

}  // namespace

// Answers false when the bytes end before the head does and throws when they are wrong, so a
// caller can try with the beginning of a file and come back with more. The results are complete
// only when the answer is true.
bool TableFile::ParseHead(std::string_view bytes, const std::string& fileName, TableSchema& schema,
                          uint64_t& generation, size_t& headLength, size_t& rowCount) {
    CheckMagic(bytes, fileName);
    HeadReader head(bytes, fileName);
    std::string_view line, value;
    // The first line is only stepped over here, as CheckMagic has already judged it.
    if (!head.Line(line) || !head.Item("generation", value)) return false;
    if (!ParseUnsigned(value, generation)) Bad(fileName, "its generation is not a number");
    if (!head.Item("rows", value)) return false;
    if (!ParseUnsigned(value, rowCount)) Bad(fileName, "its row count is not a number");
    // Starts from an empty schema, so that a second try with the same object does not add to the
    // columns of the first.
    schema = TableSchema();
    TableDelimiters& delimiters = schema.delimiters;
    if (!head.Delimiter("record delimiter", delimiters.record) ||
        !head.Delimiter("field delimiter", delimiters.field) ||
        !head.Delimiter("text qualifier", delimiters.qualifier))
        return false;
    if (std::string problem = TableSchema::DelimiterProblem(delimiters); !problem.empty())
        Bad(fileName, problem.substr(0, problem.size() - 1));  // the sentence goes inside another
    if (!head.Columns(schema)) return false;
    headLength = head.Length();
    return true;
}

TableData TableFile::Parse(std::string_view bytes, const std::string& fileName) {
    return Parse(std::make_shared<const std::string>(bytes), fileName);
}

TableData TableFile::Parse(std::shared_ptr<const std::string> bytes, const std::string& fileName) {
    TableData table;
    size_t headLength = 0, rowCount = 0;
    if (!ParseHead(*bytes, fileName, table.schema, table.generation, headLength, rowCount))
        Bad(fileName, "the file ends inside its head");
    auto source = std::make_shared<RecordBytes>();
    // Kept so that WritePieces can tell whether the old records still fit the table's columns and
    // delimiters.
    source->schema = table.schema;
    source->bytes = bytes;
    RecordReader records(std::move(bytes), headLength, table.schema, fileName);
    // The head's count is only a hint here: a damaged one must not ask for memory the file cannot fill.
    source->records.reserve(std::min(rowCount, records.Body().size()));
    while (!records.AtEnd()) {
        size_t start = records.Offset();
        auto row = std::make_shared<const DataRow>(records.Record());
        // The stored view runs from the first field through the record delimiter, so the record
        // can later be copied as it stands.
        source->records.emplace(row.get(), records.Body().substr(start, records.Offset() - start));
        table.rows.push_back(std::move(row));
    }
    // A file cut short right after a record would otherwise read as a smaller table.
    if (table.rows.size() != rowCount)
        Bad(fileName, "its head counts " + std::to_string(rowCount) + " rows, but it holds " +
                          std::to_string(table.rows.size()));
    // Holding the rows here keeps their addresses from being reused: a new row at the address of a
    // freed one would be written with the old row's bytes.
    source->rows = table.rows;
    table.source = std::move(source);
    // Sorting does not disturb the remembered records, which are found by address and not by
    // position.
    TableRows::SortById(table);
    return table;
}

// The views answered point into formatted and into the bytes held by the table's source, so both
// must stay alive and unchanged while the pieces are used.
std::vector<std::string_view> TableFile::WritePieces(const TableData& table, std::string& formatted) {
    const TableDelimiters& delimiters = table.schema.delimiters;
    // Once columns or delimiters differ from those read, the old records no longer have the right
    // form, and all rows are formatted.
    const RecordBytes* source =
        table.source && table.source->schema == table.schema ? table.source.get() : nullptr;
    formatted = Head(table);
    size_t size = formatted.size();
    // An estimate, not a limit: the text's bytes and 16 more a value for digits and delimiters. A
    // longer result only makes the string grow, which the pieces survive because they hold
    // offsets.
    for (const auto& row : table.rows)
        if (RecordOf(source, row.get()).empty())
            for (const DataValue& value : *row)
                size += (value.IsText() ? value.TextRef().size() : 0) + 16;
    formatted.reserve(size);
    // Fresh memory, like reading, is most of what formatting a large table costs.
    PreferHugePages(formatted.data(), formatted.capacity());
    PieceList pieces(source, formatted);
    // The head is formatted on each write, as it holds the generation and the row count. For an
    // unchanged table in file order the result is two pieces, the head and all records; replacing
    // the middle one of three rows gives four.
    pieces.Add(false, 0, formatted.size());
    for (const auto& row : table.rows) {
        std::string_view record = RecordOf(source, row.get());
        if (!record.empty()) {
            // The offset counts from the start of the whole file, head included, because Views
            // cuts from the complete bytes.
            pieces.Add(true, record.data() - source->bytes->data(), record.size());
            continue;
        }
        size_t start = formatted.size();
        AppendRecord(formatted, *row, delimiters);
        pieces.Add(false, start, formatted.size() - start);
    }
    return pieces.Views();
}

// Joins the pieces into one string, with the total counted first so that the memory is reserved
// once.
std::string TableFile::Write(const TableData& table) {
    std::string formatted, out;
    std::vector<std::string_view> pieces = WritePieces(table, formatted);
    size_t size = 0;
    for (std::string_view piece : pieces)
        size += piece.size();
    out.reserve(size);
    for (std::string_view piece : pieces)
        out += piece;
    return out;
}
