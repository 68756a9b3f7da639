#pragma once
// Runs server work (RemoteSession calls, which may block for seconds) on a worker thread while the window
// thread waits in a local event loop, so windows keep painting. Mouse and keys are kept from the windows
// that were open when the work began; windows opened meanwhile (a host key question) take them. After a
// short moment a modal progress window shows the label, the bytes moved and Cancel; Cancel makes the
// work's TransferProgress answer false, and the transfer core then gives up with a Failure, which comes
// back as a Cancelled. Whatever else the work raises is raised again on the calling thread.
//
//     TransferRunner::Run(this, "Saving index.php to ftp://example.org/", [&](const TransferProgress& p) {
//         session.Upload(path, bytes, p);
//     });
//     auto entries = TransferRunner::Fetch(this, label, [&](const TransferProgress&) { return
//     session.List(f); });
#include "components/base/TransferProgress.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

class TransferRunner {
public:
    using Work = std::function<void(const TransferProgress&)>;

    // Called off the window thread, the work simply runs there.
    static void Run(QWidget* owner, const QString& label, const Work& work);

    // Run for work that answers something.
    template <class F> static auto Fetch(QWidget* owner, const QString& label, F&& work) {
        using R = std::invoke_result_t<F&, const TransferProgress&>;
        std::optional<R> result;
        Run(owner, label, [&](const TransferProgress& progress) { result.emplace(work(progress)); });
        return std::move(*result);
    }

    // "512 bytes", "12.5 KB", "3.4 MB", "1.2 GB".
    static QString SizeText(uint64_t bytes);

    // How long work may run before the progress window shows.
    static constexpr int kProgressDelayMs = 400;
};
