#pragma once
// Runs the PHP syntax check of a tab's text as just saved, when it is a PHP file: its errors become the
// tab's rows at the top of the Errors pane and marks in the margin, and a check that could not run says
// why in the status bar.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class Inkwell;
class PhpSyntaxChecks;
class QObject;
class TabSet;

class SyntaxCheckRunner {
public:
    struct Parts {
        TabSet* tabs = nullptr;
        Inkwell* editor = nullptr;
        QObject* window = nullptr;                // what is said waits in its event loop for the save to end
        QString command;                          // the setting PhpLintCommand
        std::function<void(const QString&)> say;  // the status bar
    };
    explicit SyntaxCheckRunner(Parts parts);
    ~SyntaxCheckRunner();
    SyntaxCheckRunner(const SyntaxCheckRunner&) = delete;
    SyntaxCheckRunner& operator=(const SyntaxCheckRunner&) = delete;

    // Checks tab n's text as just saved; never holds up the save, never fails it.
    void Check(int32_t n);
    size_t Running() const;

private:
    Parts mParts;
    std::unique_ptr<PhpSyntaxChecks> mChecks;  // made at the first save of a PHP tab
};
