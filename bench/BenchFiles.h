#pragma once
// Sample files for the benchmarks: PHP mixed with HTML, as the sites our users look after are written,
// made from a fixed seed so every run measures the same bytes. Big ones are made once and kept in
// /tmp/penwick-bench/, because writing 100 MB would cost more than the benchmark itself.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

inline std::string CacheFolder() {
    const std::string folder = "/tmp/penwick-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

// One line at a time, without its break, from a small set of shapes real templates are made of.
class SampleLines {
public:
    explicit SampleLines(uint32_t seed) : mRandom(seed) {}

    std::string Next() {
        std::string line(Pick(4) * 4, ' ');
        line += Shape();
        return line;
    }

    // ASCII words, to lengthen a line to an exact size.
    std::string Filler(size_t length) {
        std::string out;
        while (out.size() < length) {
            out += Word();
            out += ' ';
        }
        out.resize(length);
        return out;
    }

private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(mRandom); }
    int Number() { return static_cast<int>(Pick(10000)); }
    std::string Word() {
        static const char* const words[] = {
            "user",    "total",  "price", "order",   "item",    "name",   "title", "row",  "result", "page",
            "session", "config", "query", "cart",    "email",   "id",     "count", "link", "menu",   "date",
            "status",  "form",   "error", "message", "product", "amount", "label", "path"};
        return words[Pick(std::size(words))];
    }

    // Now and then a line carries text outside ASCII, as shop and news sites do.
    std::string Shape() {
        if (Pick(400) == 0) return Accented();
        const std::string a = Word(), b = Word(), c = Word();
        const std::string n = std::to_string(Number());
        switch (Pick(16)) {
        case 0:
            return "$" + a + " = $this->" + b + "('" + c + "', " + n + ");";
        case 1:
            return "if ($" + a + " > " + n + " && !empty($_POST['" + b + "'])) {";
        case 2:
            return "}";
        case 3:
            return "return $" + a + "['" + b + "'] ?? null;";
        case 4:
            return "echo '<div class=\"" + a + "-" + b + "\">' . htmlspecialchars($" + c + ") . '</div>';";
        case 5:
            return "<td><a href=\"/" + a + "/" + b + ".php?id=<?= $" + c + " ?>\">" + a + " " + n +
                   "</a></td>";
        case 6:
            return "// " + a + " " + b + " " + c + ": checked before the " + a + " is saved";
        case 7:
            return "function " + a + "_" + b + "($" + c + ", $options = array())";
        case 8:
            return "foreach ($" + a + "s as $" + b + " => $" + c + ") {";
        case 9:
            return "$sql = \"SELECT " + a + ", " + b + " FROM " + c + " WHERE id = \" . (int)$id;";
        case 10:
            return "<input type=\"text\" name=\"" + a + "\" value=\"<?php echo $" + b + "; ?>\" size=\"" + n +
                   "\">";
        case 11:
            return "";
        case 12:
            return "<li class=\"" + a + "\"><?php echo $" + b + "['" + c + "']; ?></li>";
        case 13:
            return "$_SESSION['" + a + "'][] = array('" + b + "' => $" + c + ", 'n' => " + n + ");";
        case 14:
            return "<p>Please enter your " + a + " and " + b + " below.</p>";
        default:
            return "} elseif ($" + a + " === '" + b + "') {";
        }
    }

    std::string Accented() {
        static const char* const lines[] = {
            "$label = 'Café crème — naïve façade';", "<p>Prix : 12,50 € TTC</p>",
            "<span lang=\"ja\">日本語のページ</span>", "// Grüße aus München ✓"};
        return lines[Pick(std::size(lines))];
    }

    std::mt19937 mRandom;
};

// The text of a sample file of exactly bytes bytes in exactly lines LF-ended lines. Line lengths follow
// the remaining average, so the size comes out right without every line looking alike.
inline std::string SampleText(size_t bytes, size_t lines, uint32_t seed,
                              const std::string& firstLine = "<?php") {
    SampleLines source(seed);
    std::string text;
    text.reserve(bytes);
    text += firstLine + "\n";
    // The last lines are comments cut to size: they absorb what the shapes left over.
    const size_t closing = std::min<size_t>(lines - 1, 1000);
    for (size_t n = 1; n < lines - closing; ++n) {
        const size_t average = (bytes - text.size()) / (lines - n);
        std::string line = source.Next();
        // Blank lines and lone braces stay as they are: templates are full of them.
        if (line.find_first_not_of(" }") != std::string::npos && line.size() + 1 + 24 < average)
            line += " // " + source.Filler(average - line.size() - 5 + n % 24);
        text += line + "\n";
    }
    for (size_t left = closing; left > 0; --left) {
        const size_t size = (bytes - text.size()) / left;
        if (size == 0) return {};  // the shapes overshot; callers check the size
        text += size > 3 ? "// " + source.Filler(size - 4) + "\n" : std::string(size - 1, ' ') + "\n";
    }
    return text;
}

// Written under another name first: a run stopped halfway leaves no file of the right name and wrong bytes.
inline void WriteWhole(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".part";
    std::ofstream(temporary, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    std::filesystem::rename(temporary, path);
}

// A sample file, made unless an earlier run left it there whole.
inline std::string CachedSampleFile(const std::string& name, size_t bytes, size_t lines, uint32_t seed,
                                    const std::string& firstLine = "<?php") {
    const std::string path = CacheFolder() + "/" + name;
    std::error_code error;
    if (std::filesystem::file_size(path, error) == bytes) return path;
    WriteWhole(path, SampleText(bytes, lines, seed, firstLine));
    return path;
}

// The file of the 100 MB benchmarks: 100 MiB in 1.5 million lines.
constexpr size_t kBigFileBytes = 100u << 20;
constexpr size_t kBigFileLines = 1'500'000;
inline std::string BigSampleFile() {
    return CachedSampleFile("site-100mb.php", kBigFileBytes, kBigFileLines, 20240611);
}

// The file users open in the 100 MB window benchmarks: 100 MiB in 1.6 million lines of the same sample
// text, but plain text for every editor (named .txt, and no "<?php" first line, by which editors know PHP
// whatever the name), so that both sides show it plain and none spends its time on a PHP parser; and with
// a word on its last line that is found nowhere else, for Find.
constexpr size_t kUserFileLines = 1'600'000;
constexpr const char* kLastLineWord = "Quillfeather";
inline std::string UserSampleFile() {
    const std::string path = CacheFolder() + "/export-100mb-1.6m-lines.txt";
    std::error_code error;
    if (std::filesystem::file_size(path, error) == kBigFileBytes) return path;
    std::string text =
        SampleText(kBigFileBytes, kUserFileLines, 20261215, "// the site's templates, one file");
    const size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
    text.replace(lastLine + 3, std::string(kLastLineWord).size(), kLastLineWord);  // after its "// "
    WriteWhole(path, text);
    return path;
}

// The whole file read into memory; empty when it cannot be read.
inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::filesystem::file_size(path), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return in ? bytes : std::string();
}

}  // namespace bench
