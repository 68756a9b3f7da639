#pragma once
// The kinds of libcurl request a session makes, each on the session's connection: look at one file, fetch
// it, send it, run server commands, list a folder. Outcomes are libcurl's codes; the session turns them
// into what users read.
#include "components/remote/RemoteConnection.h"
#include "components/remote/RemoteListing.h"

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class RemoteRequests {
public:
    RemoteRequests(const ServerAddress& address, RemoteConnection& connection)
        : mAddress(address), mConnection(connection) {}

    // Logs in (if not logged in) and nothing more.
    CURLcode Touch(const std::string& folder);
    // Size and time of a file; exists stays false for CURLE_REMOTE_FILE_NOT_FOUND. sizeKnown is false
    // where the size reads as 0 without libcurl being sure of it.
    CURLcode Probe(const std::string& path, RemoteStat& stat, bool& sizeKnown);
    // Why a Fetch stopped taking bytes: it had them all, or it would not take more.
    enum class FetchEnd { Whole, PastLimit, OutOfMemory };
    // The file's bytes, at most limit of them: one more ends the transfer (CURLE_WRITE_ERROR, end
    // PastLimit), as does running out of memory (OutOfMemory).
    CURLcode Fetch(const std::string& path, std::string& bytes, const TransferProgress& progress,
                   uint64_t sizeHint, uint64_t limit, FetchEnd& end);
    // The bytes from offset on, to take as they arrive; take answering false ends the transfer with
    // CURLE_WRITE_ERROR.
    CURLcode FetchFrom(const std::string& path, uint64_t offset,
                       const std::function<bool(std::string_view)>& take, const TransferProgress& progress);
    // The server decides the new file's permissions.
    CURLcode Send(const std::string& path, std::string_view bytes, const TransferProgress& progress);
    // Appends nothing to an existing file (APPE of no bytes): whether the server lets it be written,
    // without changing it.
    CURLcode ProbeWrite(const std::string& path);
    // Server commands, in order; the first one refused ends the request with CURLE_QUOTE_ERROR.
    CURLcode Run(const std::vector<std::string>& commands);
    // progress answering false ends the listing with CURLE_ABORTED_BY_CALLBACK.
    CURLcode ListFolder(const std::string& folder, std::vector<RemoteListedEntry>& entries,
                        const TransferProgress& progress = {});
    // Raises what the progress function of the last Fetch or Send raised, if it did.
    void RaiseCallbackError();

    std::vector<std::string> RenameCommands(const std::string& from, const std::string& to) const;
    std::string DeleteCommand(const std::string& path) const;
    std::string MakeFolderCommand(const std::string& folder) const;
    std::string RemoveFolderCommand(const std::string& folder) const;
    std::string ChmodCommand(const std::string& path, int permissions) const;
    // FTP: a command that fails when folder does not exist.
    std::string FolderCommand(const std::string& folder) const;

private:
    CURLcode ListFtp(const std::string& folder, const char* command, std::vector<RemoteListedEntry>& entries,
                     const TransferProgress& progress);
    std::string FolderUrl(const std::string& folder) const;
    std::string Argument(const std::string& path) const;

    const ServerAddress& mAddress;
    RemoteConnection& mConnection;
    std::exception_ptr mCallbackError;
    enum class HiddenFiles { Untried, Listed, Refused } mHiddenFiles = HiddenFiles::Untried;
};
