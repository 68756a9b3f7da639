// The Code Library's rules that need no window: where its data folder is, how the display measures
// and scrolls, and how a snippet's values are read and its code's line breaks kept.
#include "codelib/LibraryFolder.h"
#include "codelib/OutputMetrics.h"
#include "codelib/SnippetText.h"
#include "components/base/Failure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

TEST(LibraryFolderRule, AnInstallationNamedDataProcessingUsesTheFixedFolders) {
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString fallback = dir.filePath(QStringLiteral("fallback"));
    // An installed program keeps its tables in the user's folder (own), unless it is such an installation.
    const QString own = QStringLiteral("/home/anna/.local/share/Penwick/Penwick");
    struct Case {
        const char* program;
        bool sharedExists;
        QString ownFolder;
        QString chosen;
    } cases[] = {
        {"/usr/lib/penwick", true, {}, QStringLiteral("/usr/lib/penwick")},
        {"/srv/DataProcessing/penwick", true, {}, shared},
        {"/srv/DataProcessing/penwick", false, {}, fallback},
        {"/srv/dataprocessing/penwick",
         true,
         {},
         QStringLiteral("/srv/dataprocessing/penwick")},  // exact case only
        {"/usr/bin", true, own, own},
        {"/opt/DataProcessing/bin", true, own, shared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.program << (c.sharedExists ? " with" : " without")
                                        << " shared, own " << c.ownFolder.toStdString());
        if (c.sharedExists)
            ASSERT_TRUE(QDir().mkpath(shared));
        else
            ASSERT_TRUE(QDir(shared).removeRecursively());
        EXPECT_EQ(LibraryFolder::Choose({QString::fromLatin1(c.program), shared, fallback, c.ownFolder}),
                  c.chosen);
    }
}

TEST(LibraryFolderRule, ExistenceTests) {
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("Authors.dat"))).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir(QStringLiteral("SnippetTypes.dat"));
    EXPECT_TRUE(LibraryFolder::FolderExists(dir.path()));
    EXPECT_TRUE(LibraryFolder::FolderExists(dir.path() + QLatin1Char('/')));
    EXPECT_FALSE(LibraryFolder::FolderExists(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(LibraryFolder::FolderExists(QString()));
    EXPECT_TRUE(LibraryFolder::FileExists(LibraryFolder::TableFile(dir.path(), QStringLiteral("Authors"))));
    // A folder named like a table is no table.
    EXPECT_FALSE(
        LibraryFolder::FileExists(LibraryFolder::TableFile(dir.path(), QStringLiteral("SnippetTypes"))));
    EXPECT_FALSE(LibraryFolder::FileExists(QString()));
    EXPECT_THROW(LibraryFolder::Create(dir.filePath(QStringLiteral("no/such/parent"))), Failure);
}

TEST(OutputMetricsRules, TheWidthOfATextIsItsWidestLineWithRoomToSpare) {
    // Widths by line text, in inches.
    const std::map<QString, float> widths = {{"five", 5.0f}, {"fivepoint1", 5.1f}, {"one", 1.0f}, {"", 0.0f}};
    auto measure = [&](const QString& line) { return widths.at(line); };
    struct Case {
        const char* text;
        float width;
    } cases[] = {
        {"", 0.0f},
        {"five\r\nfivepoint1", 5.2f},  // the second line is no wider than the first plus the room
        {"fivepoint1\r\nfive", 5.3f},
        {"one\nfive", 5.2f},    // line feeds end lines too
        {"one\rfive\r", 5.2f},  // so do carriage returns; the empty last line measures 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(OutputMetrics::TextWidth(QString::fromLatin1(c.text), measure), c.width);
    }
    // A text without a line break is measured whole.
    EXPECT_FLOAT_EQ(
        OutputMetrics::TextWidth(QStringLiteral("abc def"),
                                 [](const QString& line) { return static_cast<float>(line.size()); }),
        7.2f);
}

TEST(OutputMetricsRules, HeightsAndScrollOffsets) {
    EXPECT_FLOAT_EQ(OutputMetrics::FittedHeight(3.0f, 1.0f), 2.8f);  // short: the viewport less the margin
    EXPECT_FLOAT_EQ(OutputMetrics::FittedHeight(3.0f, 4.0f), 4.4f);  // long: a tenth more than printed
    EXPECT_FLOAT_EQ(OutputMetrics::ScrollOffset(3.0f, 4.4f, 0, 2500), 0.0f);
    EXPECT_FLOAT_EQ(OutputMetrics::ScrollOffset(3.0f, 4.4f, 2500, 2500), -1.6f);
    EXPECT_FLOAT_EQ(OutputMetrics::ScrollOffset(3.0f, 4.4f, 1250, 2500), -0.8f);
}

TEST(SnippetTextRules, ValuesAndLineBreaks) {
    EXPECT_EQ(SnippetText::TrimBlanks(QStringLiteral("  a b \t ")), QStringLiteral("a b \t"));
    EXPECT_EQ(SnippetText::WholeNumber(DataValue("  42abc")), 42);
    EXPECT_EQ(SnippetText::WholeNumber(DataValue("none")), 0);
    EXPECT_EQ(SnippetText::WholeNumber(DataValue(int64_t{-1})), -1);
    EXPECT_THROW(SnippetText::WholeNumber(DataValue(int64_t{1} << 40)), Failure);

    struct Case {
        const char* original;
        const char* edited;  // as the editing box gives it back
        const char* stored;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n", "a\r\nb\r\n"},  // unchanged: the original itself
        {"a\r\nb\n", "a\nb\n", "a\r\nb\n"},      // mixed, unchanged: kept as it is
        {"a\r\nb", "a\nB", "a\r\nB"},            // changed: CR LF where the original had it
        {"a\nb", "a\nB\nc", "a\nB\nc"},         {"", "new", "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original);
        EXPECT_EQ(SnippetText::ForStore(QString::fromLatin1(c.edited), QString::fromLatin1(c.original)),
                  QString::fromLatin1(c.stored));
    }
}
