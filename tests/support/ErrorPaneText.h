#pragma once
// The Errors pane as a user reads it, for tests: its rows' text, and the report's pieces as one report.
#include "components/editor/ErrorRowHtml.h"
#include "components/editor/ErrorRowsView.h"

#include <QFont>
#include <QStringList>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The text of each row, with "*" in front of one marked new (bold) when marked asks for it.
inline QStringList PaneRows(const ErrorRowsView& pane, bool marked = false) {
    QStringList rows;
    for (int row = 0; row < pane.model()->rowCount(); ++row) {
        const QModelIndex index = pane.model()->index(row, 0);
        const bool bold = index.data(Qt::FontRole).value<QFont>().bold();
        rows << (marked && bold ? "*" : "") + index.data().toString();
    }
    return rows;
}

// A point inside the first row whose text holds text.
inline QPoint PointOfRow(const ErrorRowsView& pane, const QString& text) {
    const QStringList rows = PaneRows(pane);
    for (int row = 0; row < rows.size(); ++row)
        if (rows[row].contains(text)) return pane.RowRect(row).center();
    return {-1, -1};
}

// The pieces of a report as one: "<BODY>", the rows of every piece in order, "</BODY>".
inline std::string WholeReport(const std::vector<std::shared_ptr<const std::string>>& pieces) {
    std::string report = "<BODY>\n";
    for (const auto& piece : pieces) {
        std::istringstream lines(*piece);
        for (std::string line; std::getline(lines, line);)
            if (ErrorRowHtml::IsRow(line)) report += line + "\n";
    }
    return report + "</BODY>\n";
}
