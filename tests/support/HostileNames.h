#pragma once
// Names a server (or a file someone sent) can give, made to be laid out as markup where Penwick shows a
// name: in large red letters, as a picture, or with an entity read as the character it names.
#include <QStringList>

inline const QStringList kHostileNames = {
    QStringLiteral("<font size=7 color=red>VIRUS FOUND</font>.php"),
    QStringLiteral("<img src=logo.png>.php"),
    QStringLiteral("&lt;b&gt;invoice.php"),
    QStringLiteral("<b>Your site is hacked.</b> Call 555-0100.php"),
};
