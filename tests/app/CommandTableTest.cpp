// The main window's command table as the keyboard meets it: every key of every row, a hidden item's too,
// runs that row's command and no other. Two rows sharing a key would run neither (Qt drops an ambiguous
// shortcut), and a key mistyped in a row would run nothing.
#include "MainWindowFixture.h"

#include <QMainWindow>
#include <QTest>

using Commands = MainWindowFixture;

TEST_F(Commands, EveryKeyRunsItsOwnCommandOnce) {
    Start();
    // The window's rows, each run replaced by a note of which one ran, on a window of their own.
    std::vector<std::string> ran;
    std::vector<CommandRow> rows = window->Commands().Rows();
    for (CommandRow& row : rows)
        if (row.run) row.run = [&ran, id = row.id](CommandContext&) { ran.push_back(id); };
    QMainWindow host;
    auto* focus = new QWidget(&host);
    focus->setFocusPolicy(Qt::StrongFocus);
    host.setCentralWidget(focus);
    CommandTable table(CommandContext{platform, &host, nullptr}, rows);
    table.Install(host);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    focus->setFocus();

    int keys = 0;
    for (const CommandRow& row : rows) {
        for (const QKeySequence& key : KeysOf(row)) {
            SCOPED_TRACE(row.id + " " + key.toString().toStdString());
            EXPECT_FALSE(key.isEmpty());
            ran.clear();
            QTest::keySequence(focus, key);
            EXPECT_EQ(ran, std::vector<std::string>{row.id});
            ++keys;
        }
    }
    EXPECT_GT(keys, 0);
}
