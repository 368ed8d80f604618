/*
 * Shows a period's event episodes as a flat, non-expandable list with four columns: start, end,
 * hours and event. Show replaces the whole content with the given rows, puts the last cell's text
 * in its tooltip, and sizes every column but the stretching last one to its contents.
 */
#include "EventEpisodeList.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kt41::pages {

EventEpisodeList::EventEpisodeList(QWidget* parent) : QGroupBox(" События периода ", parent) {
    setObjectName("GroupBox_Events");
    Tree_Events = new QTreeWidget(this);
    Tree_Events->setObjectName("Tree_Events");
    Tree_Events->setAccessibleName("События периода");
    Tree_Events->setRootIsDecorated(false);
    Tree_Events->setUniformRowHeights(true);
    Tree_Events->setHeaderLabels({"Начало", "Конец", "Часов", "Событие"});
    Tree_Events->header()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tree_Events);
}

// Clearing first means a call with an empty vector leaves an empty list.
void EventEpisodeList::Show(const std::vector<QStringList>& rows) {
    Tree_Events->clear();
    for (const QStringList& row : rows) {
        auto* item = new QTreeWidgetItem(Tree_Events, row);
        // The tooltip shows the full event text, which may not fit the last column.
        item->setToolTip(int(row.size()) - 1, row.value(row.size() - 1));
    }
    // The last column is skipped because the header stretches it to the remaining width.
    for (int column = 0; column + 1 < Tree_Events->columnCount(); ++column) {
        Tree_Events->resizeColumnToContents(column);
    }
}

} // namespace kt41::pages
