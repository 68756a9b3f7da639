/*
 * Turns a tab's identity into key and value texts for the journal and back again. Both directions
 * must agree on the keys and on how values are written. Reading takes the entries in any order,
 * and a repeated key's last readable value counts.
 */
#include "documents/TabIdentity.h"

#include "components/remote/ServerAddress.h"

#include <charconv>

namespace {
template <class N> std::optional<N> Number(const std::string& text) {
    N value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12x" stops before its end, and an empty or out-of-range
    // text sets the error, so each gives none.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}
}  // namespace

JournalIdentity TabIdentity::ToJournal() const {
    JournalIdentity out;
    // An untitled tab writes no file entry, which is how reading back knows it.
    if (file.NamesFile())
        out.emplace_back(file.IsRemote() ? "server-file" : "file",
                         file.IsRemote() ? file.RemotePath() : file.FullPath());
    out.emplace_back("charset", encoding.charset);
    out.emplace_back("bom", encoding.bom ? "1" : "0");
    out.emplace_back("kind", kind);
    if (stamp) {
        out.emplace_back("size", std::to_string(stamp->size));
        out.emplace_back("modified", std::to_string(stamp->modified));
    }
    return out;
}

TabIdentity TabIdentity::FromJournal(const JournalIdentity& identity) {
    TabIdentity tab;
    std::optional<uint64_t> size;
    std::optional<int64_t> modified;
    for (const auto& [key, value] : identity) {
        if (key == "file") {
            tab.file.SetFullPath(value);
        } else if (key == "server-file") {
            ServerAddress server;
            std::string path;
            if (ServerAddress::Parse(value, server, path)) tab.file.SetServerFile(server, path);
        } else if (key == "charset") {
            tab.encoding.charset = value;
        } else if (key == "bom") {
            tab.encoding.bom = value == "1";
        } else if (key == "kind") {
            tab.kind = value;
        } else if (key == "size") {
            size = Number<uint64_t>(value);
        } else if (key == "modified") {
            modified = Number<int64_t>(value);
        }
    }
    // Size and time arrive as separate entries, so the stamp is built after the loop, and only
    // from both: half a stamp could not be compared with the file.
    if (size && modified) tab.stamp = FileLink::Stamp{*size, *modified};
    return tab;
}
