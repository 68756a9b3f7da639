#pragma once
// A site folder whose error_log PHP itself writes: small scripts raise warnings, a notice, a deprecation,
// an uncaught exception with its stack trace, and a warning whose message names a path and a line of its
// own. The php command-line program runs them with its errors logged into the folder, as a web server's
// PHP logs them.
#include "ServerProcess.h"
#include "Subprocess.h"
#include "components/base/Failure.h"

#include <filesystem>
#include <string>

class PhpErrorsSite {
public:
    // The rows the scripts give for a tab on index.php (PHP writes its log in this order) and on cart.php;
    // the rows of lib/index.php and myindex.php name their file.
    static constexpr const char* kIndexRows =
        "<a href='Line#2'>2:  PHP Warning:  Undefined variable $undefined</a><br>\n"
        "<a href='Line#5'>5:  PHP Warning:  Undefined array key &quot;&lt;img src=x "
        "onerror=&#39;alert(1)&#39;&gt; &amp; co&quot;</a><br>\n"
        "<a href='Line#6'>6:  PHP Warning:  cannot read in /etc/app.ini on line 4</a><br>\n"
        "<a href='Line#7'>7:  PHP Notice:  cache is cold</a><br>\n"
        "<a href='Line#8'>8:  PHP Fatal error:  Uncaught RuntimeException: boom</a><br>\n"
        "<a href='Line#3@lib/index.php'>3: [lib/index.php]  PHP Warning:  foreach() argument must be of type "
        "array|object, "
        "null given</a><br>\n"  // the same name in another folder
        "<a href='Line#2@myindex.php'>2: [myindex.php]  PHP Warning:  Undefined variable $title</a><br>\n";
    static constexpr const char* kCartRows =
        "<a href='Line#2'>2:  PHP Deprecated:  use checkout() instead</a><br>\n"
        "<a href='Line#3'>3:  PHP Warning:  Undefined variable $cart</a><br>\n";

    explicit PhpErrorsSite(std::string folder) : mFolder(std::move(folder)) {
        RequireProgram(kPhp, "php-cli");
        std::filesystem::create_directories(mFolder + "/lib");
        WriteWholeFile(Path("index.php"),
                       "<?php\n"
                       "echo $undefined;\n"
                       "$key = \"<img src=x onerror='alert(1)'> & co\";\n"
                       "$prices = [];\n"
                       "echo $prices[$key];\n"
                       "trigger_error(\"cannot read in /etc/app.ini on line 4\", E_USER_WARNING);\n"
                       "trigger_error(\"cache is cold\", E_USER_NOTICE);\n"
                       "function fail() { throw new RuntimeException(\"boom\"); }\n"
                       "fail();\n");
        WriteWholeFile(Path("lib/index.php"), "<?php\n$rows = null;\nforeach ($rows as $row) {}\n");
        WriteWholeFile(Path("myindex.php"), "<?php\necho $title;\n");
        WriteWholeFile(Path("cart.php"),
                       "<?php\ntrigger_error(\"use checkout() instead\", E_USER_DEPRECATED);\necho $cart;\n");
    }

    // Runs every script, in the order of the rows above.
    void RunAll() const {
        for (const char* script : {"index.php", "lib/index.php", "myindex.php", "cart.php"})
            Run(script);
    }

    // Runs one script; its errors go to the folder's error_log, nothing to its output.
    void Run(const std::string& script) const {
        const SubprocessResult result =
            Subprocess::Run({kPhp, "-n", "-d", "log_errors=1", "-d", "display_errors=0", "-d",
                             "error_log=" + Path("error_log"), "-d", "error_reporting=-1", "-d",
                             "date.timezone=UTC", "-d", "html_errors=0", Path(script)});
        if (!result.output.empty()) throw Failure("php " + script + " printed: " + result.output);
    }

    std::string Path(const std::string& name) const { return mFolder + "/" + name; }

private:
    static constexpr const char* kPhp = "/usr/bin/php";
    std::string mFolder;
};
