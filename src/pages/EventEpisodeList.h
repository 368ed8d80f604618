#pragma once

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QTreeWidget;

namespace kt41::pages {

// The events of the listed period, one row per episode (first hour, last
// hour, hours, event), beside the archive grid.
class EventEpisodeList : public QGroupBox {
    Q_OBJECT
public:
    explicit EventEpisodeList(QWidget* parent = nullptr);

    // Shows `rows` (each as many cells as the columns) in place of those shown.
    void Show(const std::vector<QStringList>& rows);

    QTreeWidget* Tree_Events = nullptr;
};

} // namespace kt41::pages
