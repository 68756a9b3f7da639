#pragma once
// A file as Penwick names it from one run to the next: a local path, or a server file in its full form
// ("sftp://anna@example.org:2222/htdocs/index.php", never a password) with the name of the saved site it
// was opened through, so that it connects again the way that site does.
#include <string>

struct RememberedFile {
    std::string path;
    bool onServer = false;
    std::string site;  // the saved site's name; "" when none is known

    bool operator==(const RememberedFile&) const = default;
};
