#pragma once
// The PHP function index in the editor: the words PHP tabs complete and their call tips come from
// PHPDeclares.txt in the folder Penwick writes its files to (the user's data folder once installed); F1
// opens the manual's page of the function at the caret; ParsePHPDocumentation builds the index anew.
#include <QString>

#include <functional>
#include <memory>

class Inkwell;
class PhpFunctionSource;
class Platform;
class QWidget;

class PhpFunctionHelp {
public:
    struct Parts {
        Platform* platform = nullptr;
        QWidget* window = nullptr;
        Inkwell* editor = nullptr;
        QString writableFolder;                   // where PHPDeclares.txt is
        QString manualSite;                       // the PHP manual's site
        std::function<void(const QString&)> say;  // the status bar
    };
    // Gives the editor's completion its PHP function names, read when first wanted.
    explicit PhpFunctionHelp(Parts parts);

    // The PHP manual's page of the function at the caret, in the desktop's browser.
    void OpenManualPage();
    // Reads the function pages of the manual into a new index, behind a progress window that can cancel.
    void BuildIndex();

private:
    Parts mParts;
    std::shared_ptr<PhpFunctionSource> mFunctions;
};
